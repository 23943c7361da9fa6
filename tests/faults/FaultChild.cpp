// The program under fault: a child process that the fault tests start, kill
// or starve. Each mode prints progress lines on standard output, flushed at
// once, so that the test knows when to strike.
//
//   fault_child ini-writer <file> <sections>
//       Rewrites the settings file for ever: generation g (read from the file
//       as Path/Generation, then counting up) in every key of every game
//       section, all in one batch, then in Path/Generation. Prints "ready"
//       after the first complete write.
//   fault_child launch <app> <emu> <roms> <game> [file-size-limit|- [uid]]
//       Starts <game> in archive mode through the real start operation, with
//       the files it may write limited to <file-size-limit> bytes (writes
//       past it fail, SIGXFSZ ignored), as the user <uid> when given (the
//       test runs as root). Prints "started <pid>" when the
//       emulator runs, "message <text>" for each warning box, "done" at the end.
//   fault_child ini-save <file> <operation> <file-size-limit|-> <nobody|self>
//       One settings write (key, section, batch, folders or initial), with the
//       files it may write limited to <file-size-limit> bytes, and as the user
//       nobody when asked (the test runs as root). Prints "result written",
//       "result unchanged" or "result failed <message>"; "cannot <what>"
//       when the conditions could not be set up.
//   fault_child claim <app>
//       Takes the instance lock of the program folder <app> as the program
//       does; prints "claimed" and holds it until killed, or "refused".
//   fault_child claim-as <uid> <app>
//       The same as the user <uid> (started as root), as a second user of
//       one program folder.
//   fault_child main <app>
//       Runs the whole program on <app>; prints "message <text>" for each box
//       and "exit <code>" at the end.
//       A question is printed as "question <text>" and answered no;
//       with main-yes it is answered yes.
//   fault_child main-play <app>
//       The same, and presses PLAY once the main window is up: prints
//       "window", then "started <pid>" when the emulator runs.
//   fault_child main-play-leave <app>
//       The same, then EXIT answered with "Leave it running": prints "left".
#include "browser/Form_Main.h"
#include "launch/GameLauncher.h"
#include "startup/Main.h"
#include "support/MessageBoxPrompts.h"
#include "platform/MessageBox.h"
#include "settings/IniFile.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <cstdio>
#include <thread>
#include <sys/resource.h>
#include <grp.h>
#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

int iniWriter(const QString& file, int sections)
{
    qint64 generation = Modulo1::ReadIni("Path", "Generation", file).toLongLong();
    bool announced = false;
    for (;;) {
        ++generation;
        const QString value = QString::number(generation);
        IniBatch batch(file);
        for (int s = 0; s < sections; ++s) {
            std::vector<std::pair<QString, QString>> entries;
            for (const char* key : {"ScanLines", "NoSound", "FM", "Joystick", "Sync", "Frame", "Rotate", "VideoMode"})
                entries.emplace_back(QString::fromLatin1(key), value);
            batch.writeSection(QStringLiteral("GAME%1").arg(s, 5, 10, QChar('0')), entries);
        }
        if (!batch.commit())
            return 3;
        // A second kind of write: one key through the single-key operation.
        Modulo1::WriteIni("Path", "Generation", value, file);
        if (!announced) {
            say("ready");
            announced = true;
        }
    }
}

bool becomeUser(uid_t uid);
bool limitFileSize(const QString& limitText);

int launch(const QStringList& args)
{
    if (args.size() >= 5 && !limitFileSize(args[4]))
        return 4;
    if (args.size() >= 6 && !becomeUser(static_cast<uid_t>(args[5].toUInt()))) {
        say("cannot become that user");
        return 4;
    }
    Modulo1::State state;
    state.AppDir = args[0];
    state.PathEmu = args[1];
    state.PathZipRom = args[2];
    state.PathScreenShot = args[0];
    Modulo2::setMessageHook([](const Modulo2::ShownMessage& message) {
        say("message " + QString(message.text).replace('\n', ' '));
    });
    QWidget window;
    GameLauncher launcher(state, messageBoxPrompts());
    QObject::connect(&launcher, &GameLauncher::emulatorStarted, [](qint64 pid) { say("started " + QString::number(pid)); });
    LaunchRequest request;
    request.romMode = 0;
    request.selectedIndex = 0;
    request.listGame = args[3];
    QEventLoop over;
    QObject::connect(&launcher, &GameLauncher::startOver, &over, &QEventLoop::quit);
    launcher.startGame(request);
    if (!launcher.isIdle())
        over.exec();
    say("done");
    Modulo2::setMessageHook({});
    return 0;
}

bool limitFileSize(const QString& limitText)
{
    if (limitText == "-")
        return true;
    const rlim_t limit = limitText.toULongLong();
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit fileSize{limit, limit};
    return setrlimit(RLIMIT_FSIZE, &fileSize) == 0;
}

// Drops the root rights of the child for good: the user `uid`, no groups.
bool becomeUser(uid_t uid)
{
    return setgroups(0, nullptr) == 0 && setgid(uid) == 0 && setuid(uid) == 0;
}

int iniSave(const QStringList& args)
{
    const QString& file = args[0];
    const QString& operation = args[1];
    if (!limitFileSize(args[2])) {
        say("cannot limit the file size");
        return 4;
    }
    if (args[3] == "nobody") {
        constexpr uid_t kNobody = 65534;
        if (!becomeUser(kNobody)) {
            say("cannot become nobody");
            return 4;
        }
        if (access(QFile::encodeName(file).constData(), R_OK) != 0) {
            say("cannot read the settings file as nobody");
            return 4;
        }
    }
    IniWriteResult result = IniWriteResult::unchanged();
    if (operation == "key") {
        result = Modulo1::WriteIni("GAME00001", "Sync", "1", file);
    } else if (operation == "section") {
        result = Modulo1::WriteIniSection("GAME00001", QStringLiteral("Sync=1%1Frame=1%1").arg(QChar(0)), file);
    } else if (operation == "batch") {
        IniBatch batch(file);
        for (int game = 0; game < 20; ++game)
            batch.writeKey(QStringLiteral("GAME%1").arg(game, 5, 10, QChar('0')), "Rotate", "1");
        result = batch.commit();
    } else if (operation == "folders") {
        result = WriteFolders(file, "/new/emu/", "/new/roms/", "/new/shots/");
    } else if (operation == "initial") {
        result = WriteInitialIni(file, "/new/emu/", "/new/roms/", "/new/shots/");
    }
    switch (result.status()) {
    case IniWriteResult::Status::Done:
        say("result written");
        break;
    case IniWriteResult::Status::Unchanged:
        say("result unchanged");
        break;
    case IniWriteResult::Status::Failed:
        say("result failed " + result.message());
        break;
    }
    return 0;
}

int claim(const QString& programFolder)
{
    Modulo2::FolderLock lock;
    if (!ClaimProgramFolder(lock, programFolder)) {
        say("refused");
        return 1;
    }
    say("claimed");
    for (;;)
        std::this_thread::sleep_for(std::chrono::seconds(1));
}

enum class Run { Idle, Play, PlayAndLeave };

int wholeProgram(const QString& programFolder, Run run = Run::Idle, bool answer = false)
{
    // Looks for the main window once the program waits for events.
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        auto* window = qobject_cast<Form_Main*>(QApplication::activeModalWidget());
        if (!window)
            return;
        look.stop();
        say("window");
        if (run == Run::Idle)
            return;
        QObject::connect(window->launcher(), &GameLauncher::extractionStarted, [] { say("extracting"); });
        QObject::connect(window->launcher(), &GameLauncher::emulatorStarted, [window, run](qint64 pid) {
            say("started " + QString::number(pid));
            if (run != Run::PlayAndLeave)
                return;
            Modulo2::setChoiceHook([](const QString&, const QStringList&) { return 1; }); // Leave it running
            window->Button_Exit_Click();
            say("left");
        });
        window->Button_Run_Click();
    });
    look.start(20);
    Modulo2::setMessageHook([](const Modulo2::ShownMessage& message) {
        say("message " + QString(message.text).replace('\n', ' '));
    });
    Modulo2::setQuestionHook([answer](const QString& question) {
        say("question " + QString(question).replace('\n', ' '));
        return answer;
    });
    Modulo1::State state;
    const int code = Modulo1::Main(state, programFolder);
    say("exit " + QString::number(code));
    return code;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == "ini-writer")
        return iniWriter(args[1], args[2].toInt());
    if (args.size() >= 5 && args[0] == "launch")
        return launch(args.mid(1));
    if (args.size() == 5 && args[0] == "ini-save")
        return iniSave(args.mid(1));
    if (args.size() == 2 && args[0] == "claim")
        return claim(args[1]);
    if (args.size() == 3 && args[0] == "claim-as") {
        if (!becomeUser(static_cast<uid_t>(args[1].toUInt()))) {
            say("cannot become that user");
            return 2;
        }
        return claim(args[2]);
    }
    if (args.size() == 2 && args[0] == "main")
        return wholeProgram(args[1]);
    if (args.size() == 2 && args[0] == "main-yes")
        return wholeProgram(args[1], Run::Idle, true);
    if (args.size() == 2 && args[0] == "main-play")
        return wholeProgram(args[1], Run::Play);
    if (args.size() == 2 && args[0] == "main-play-leave")
        return wholeProgram(args[1], Run::PlayAndLeave);
    std::fprintf(stderr, "usage: fault_child ini-writer <file> <sections> | launch <app> <emu> <roms> <game> [limit|- [uid]]"
                         " | claim <app> | claim-as <uid> <app> | main[-yes] <app> | main-play[-leave] <app>"
                         " | ini-save <file> <operation> <limit|-> <nobody|self>\n");
    return 2;
}
