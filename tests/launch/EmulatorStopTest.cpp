// Stopping the emulator from the second start's question and from EXIT:
// only processes that are still the emulator's are signalled (never one that
// was given an ended emulator's number), and an emulator started by a
// launcher script is stopped with the script, or named when it cannot be.
#include "LaunchFixtures.h"
#include "launch/GameLauncher.h"
#include "launch/LaunchLog.h"
#include "platform/ProcessProbe.h"
#include "support/PromptRecorder.h"
#include "support/StartOver.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>

#include <gtest/gtest.h>

#ifdef Q_OS_LINUX
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Starts `sleep` as a process that gets the number `wanted`, by setting the
// number the kernel handed out last (root only). Returns its number, or 0
// with the reason in `why`. Other processes of the machine may take the
// number first: a few tries.
pid_t startProcessWithNumber(pid_t wanted, std::string& why)
{
    for (int attempt = 0; attempt < 1000; ++attempt) {
        const int fd = ::open("/proc/sys/kernel/ns_last_pid", O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            why = "/proc/sys/kernel/ns_last_pid cannot be written here (needs root in the initial namespace)";
            return 0;
        }
        const std::string last = std::to_string(wanted - 1);
        const bool written = ::write(fd, last.data(), last.size()) == static_cast<ssize_t>(last.size());
        ::close(fd);
        if (!written) {
            why = "/proc/sys/kernel/ns_last_pid refused the number";
            return 0;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::execl("/bin/sleep", "sleep", "60", static_cast<char*>(nullptr));
            ::_exit(127);
        }
        if (child == wanted)
            return child;
        if (child > 0) {
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
        }
    }
    why = "another process kept taking the number";
    return 0;
}

// True when the process (our child) still runs: a signal sent to it has had
// time to end it.
bool stillRunsUntouched(pid_t child)
{
    return !QTest::qWaitFor([&] { return ::waitpid(child, nullptr, WNOHANG) != 0; }, 500);
}

// True when the process whose number the text holds leads a session.
bool leadsItsOwnSession(const QByteArray& number)
{
    const qint64 pid = number.trimmed().toLongLong();
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (pid <= 0 || !stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 3 && fields[3].toLongLong() == pid;
}

} // namespace

// The emulator ends by itself while the question is open, is reaped, and an
// unrelated process is given its number: the yes must not reach it.
TEST(EmulatorStop, AnEmulatorThatEndedWhileAskedIsNotStoppedAndItsNumberIsLeftAlone)
{
    struct Way
    {
        const char* what;
        bool fromExit;
    };
    const Way ways[] = {{"the second start's question", false}, {"EXIT's Stop it and close", true}};
    for (const Way& way : ways) {
        SCOPED_TRACE(way.what);
        Game g;
        const QString release = g.root.path() + "release";
        g.control({{"MARQUEE_STANDIN_WAIT_FILE", release}});
        PromptRecorder messages;
        LaunchPrompts prompts = messages.prompts();
        pid_t stranger = 0;
        std::string why;
        qint64 emulator = 0;
        // While the question is open: the emulator ends, is reaped, and its
        // number goes to another process.
        const auto endAndReuse = [&] {
            g.root.write("release", "");
            const QString proc = QStringLiteral("/proc/%1").arg(emulator);
            EXPECT_TRUE(QTest::qWaitFor([&] { return !QFileInfo::exists(proc); }, 20000)) << "never reaped";
            stranger = startProcessWithNumber(static_cast<pid_t>(emulator), why);
        };
        prompts.ask = [&](const QString& question) {
            messages.questions << question;
            endAndReuse();
            return true;
        };
        prompts.choose = [&](const QString& question, const QStringList&) {
            messages.questions << question;
            endAndReuse();
            return 0; // Stop it and close
        };
        GameLauncher launcher(g.state, prompts);
        launcher.setStopGraceMs(200);
        bool exitAllowed = false;
        QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&](qint64 processId) {
            emulator = processId;
            ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
            if (way.fromExit)
                exitAllowed = launcher.canExit();
            else
                launcher.startGame(g.request());
        });
        LaunchLogLines log;
        EXPECT_TRUE(startAndWait(launcher, g.request()));

        if (stranger == 0)
            GTEST_SKIP() << "no unrelated process could be given the emulator's number: " << why;
        const bool untouched = stillRunsUntouched(stranger);
        ::kill(stranger, SIGKILL);
        ::waitpid(stranger, nullptr, 0);
        EXPECT_TRUE(untouched) << "the process that got the ended emulator's number was signalled";
        ASSERT_EQ(log.collected.size(), 2);
        EXPECT_EQ(log.collected[1], "end \"Rage.exe puzzle -d384x256 -a\": exit status 0; 2 files removed");
        g.expectClean(way.what);
        if (way.fromExit) {
            EXPECT_TRUE(exitAllowed);
            EXPECT_TRUE(messages.warnings.isEmpty()) << messages.joinedWarnings().toStdString();
        } else {
            EXPECT_EQ(messages.warnings,
                      QStringList{"The emulator of PUZZLE had already ended by itself; nothing was stopped. Its "
                                  "extracted files are removed now."});
        }
    }
}

// "Rage.exe" is a script that starts the real emulator and waits for it, as
// players write them; the emulator ignores the terminate signal, so the
// script dies at once and the emulator runs on until it is killed.
TEST(EmulatorStop, AnEmulatorBehindALauncherScriptIsStoppedOrWhatCannotBeIsNamed)
{
    struct Case
    {
        const char* what;
        const char* beforeTheEmulator; // shell lines of the script
        bool leavesAnOutsider;
    };
    const Case cases[] = {
        {"a script that waits for the emulator", "", false},
        {"a script whose helper left the group with setsid", "setsid sleep 60 </dev/null >/dev/null 2>&1 &\necho $! > helper.pid\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Game g;
        ASSERT_TRUE(QFile::rename(g.emu("Rage.exe"), g.emu("rage-real")));
        g.root.write("emu/Rage.exe", QByteArray("#!/bin/sh\n") + c.beforeTheEmulator + "./rage-real \"$@\"\n");
        QFile::setPermissions(g.emu("Rage.exe"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        g.control({{"MARQUEE_STANDIN_WAIT_FILE", g.root.path() + "never"}, {"MARQUEE_STANDIN_IGNORE_TERM", "1"}});
        PromptRecorder messages;
        messages.answer = true;
        GameLauncher launcher(g.state, messages.prompts());
        launcher.setStopGraceMs(300);
        qint64 real = 0;
        QObject::connect(&launcher, &GameLauncher::emulatorStarted, [&] {
            ASSERT_TRUE(QTest::qWaitFor([&] { return g.report().found; }, 20000));
            real = g.report().pid;
            if (c.leavesAnOutsider) {
                // Not before the helper has a session of its own.
                ASSERT_TRUE(QTest::qWaitFor([&] { return leadsItsOwnSession(g.root.read("emu/helper.pid")); }, 20000));
            }
            launcher.startGame(g.request());
        });
        LaunchLogLines log;
        EXPECT_TRUE(startAndWait(launcher, g.request()));

        ASSERT_GT(real, 0);
        // The wait lasted until the real emulator was gone: its files were
        // not removed from under it.
        EXPECT_FALSE(Modulo2::processIsRunning(real)) << "the emulator behind the script runs on";
        g.expectClean(c.what);
        ASSERT_EQ(messages.warnings.size(), 1) << messages.joinedWarnings().toStdString();
        const QString& text = messages.warnings[0];
        EXPECT_TRUE(text.startsWith("The emulator of PUZZLE was stopped. The game's extracted files were removed."))
            << text.toStdString();
        ASSERT_EQ(log.collected.size(), 2);
        EXPECT_TRUE(log.collected[1].contains("stopped from MARQUEE")) << log.collected[1].toStdString();
        if (c.leavesAnOutsider) {
            const qint64 helper = g.root.read("emu/helper.pid").trimmed().toLongLong();
            ASSERT_GT(helper, 0);
            EXPECT_TRUE(Modulo2::processIsRunning(helper));
            const QString named = QStringLiteral("sleep (process %1)").arg(helper);
            EXPECT_TRUE(text.contains("could not be stopped") && text.contains(named)) << text.toStdString();
            EXPECT_TRUE(log.collected[1].endsWith("; could not stop " + named)) << log.collected[1].toStdString();
            ::kill(static_cast<pid_t>(helper), SIGKILL);
        } else {
            EXPECT_FALSE(text.contains("could not be stopped")) << text.toStdString();
        }
    }
}
#endif
