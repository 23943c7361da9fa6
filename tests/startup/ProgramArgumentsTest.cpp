// The built program's answers to its command line, and its start where no
// window system can be reached. Every case runs the real program.
#include "support/QtPrinters.h"
#include "support/TempFolder.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <optional>

namespace {

struct ProgramRun
{
    int exitCode = -1;
    QString out;
    QString err;
};

// Runs the program with the window system given by `display` (unset when
// empty) and nothing else of the tests' environment that would choose one.
ProgramRun runProgram(const QStringList& arguments, const std::optional<QString>& display)
{
    TempFolder scratch;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    if (display)
        environment.insert(QStringLiteral("DISPLAY"), *display);
    QProcess program;
    program.setProcessEnvironment(environment);
    program.setWorkingDirectory(scratch.path());
    program.start(QStringLiteral(MARQUEE_PROGRAM_PATH), arguments);
    if (!program.waitForFinished(60000)) {
        program.kill();
        program.waitForFinished();
        ADD_FAILURE() << "the program did not end: " << arguments.join(' ').toStdString();
    }
    ProgramRun run;
    if (program.exitStatus() == QProcess::NormalExit)
        run.exitCode = program.exitCode();
    run.out = QString::fromLocal8Bit(program.readAllStandardOutput());
    run.err = QString::fromLocal8Bit(program.readAllStandardError());
    return run;
}

// A display that cannot be opened: a program that touches the window system
// there fails.
const QString kDeadDisplay = QStringLiteral(":not-a-display");

TEST(ProgramArgumentsTest, TerminalAnswersComeWithoutTheWindowSystem)
{
    struct Case
    {
        QStringList arguments;
        int exitCode;
        QString outStart; // what standard output starts with
        QString errPart;  // what standard error holds ("" for nothing at all)
    };
    const QString usage = QStringLiteral("Usage: marquee [--help | --version]\n");
    const std::vector<Case> cases = {
        {{"--help"}, 0, usage, ""},
        {{"-h"}, 0, usage, ""},
        {{"--version"}, 0, QStringLiteral("MARQUEE " MARQUEE_VERSION "\n"), ""},
        {{"-V"}, 0, QStringLiteral("MARQUEE " MARQUEE_VERSION "\n"), ""},
        {{"--version", "--help"}, 0, usage, ""},
        // A toolkit option beside --help is read as one, not as an unknown option.
        {{"-style", "fusion", "--help"}, 0, usage, ""},
        {{"--frobnicate"}, 2, "", "marquee: unknown option '--frobnicate'\n"},
        {{"-x"}, 2, "", "marquee: unknown option '-x'\n"},
        {{"--help", "--frobnicate"}, 2, "", "unknown option '--frobnicate'"},
        {{"--reverse=yes"}, 2, "", "unknown option '--reverse=yes'"},
        {{"game.zip"}, 2, "", "marquee: unexpected argument 'game.zip'\n"},
        {{"-"}, 2, "", "unexpected argument '-'"},
        {{"-platform"}, 2, "", "option '-platform' needs a value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const ProgramRun run = runProgram(c.arguments, kDeadDisplay);
        EXPECT_EQ(run.exitCode, c.exitCode);
        if (c.outStart.isEmpty())
            EXPECT_EQ(run.out, QString());
        else
            EXPECT_TRUE(run.out.startsWith(c.outStart)) << run.out.toStdString();
        if (c.errPart.isEmpty()) {
            EXPECT_EQ(run.err, QString());
        } else {
            EXPECT_TRUE(run.err.contains(c.errPart)) << run.err.toStdString();
            EXPECT_TRUE(run.err.contains(QStringLiteral("Try 'marquee --help'"))) << run.err.toStdString();
        }
    }
}

TEST(ProgramArgumentsTest, WithoutAReachableDisplayOneLineAndExitCodeOne)
{
    struct Case
    {
        const char* name;
        QStringList arguments;
        std::optional<QString> display;
        QString errPart;
    };
    const std::vector<Case> cases = {
        {"no display set", {}, std::nullopt, "no display is set"},
        {"a display that cannot be opened", {}, kDeadDisplay, "display ':not-a-display'"},
        // The toolkit's own option reaches the toolkit (exit 1, not the refusal's 2).
        {"a window system that does not exist", {"-platform", "no-such-window-system"}, std::nullopt,
         "cannot open a window"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = runProgram(c.arguments, c.display);
        EXPECT_EQ(run.exitCode, 1); // also not the abort's crash
        EXPECT_EQ(run.out, QString());
        const QStringList lines = run.err.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 1) << run.err.toStdString();
        EXPECT_TRUE(lines[0].startsWith(QStringLiteral("marquee: cannot open a window: "))) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(c.errPart)) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains(QStringLiteral("xvfb-run"))) << lines[0].toStdString();
    }
}

} // namespace
