#include "startup/Main.h"

#include "browser/Form_Main.h"
#include "launch/EarlierEmulator.h"
#include "launch/EmulatorStopper.h"
#include "launch/GameLauncher.h"
#include "launch/StagingCleanup.h"
#include "platform/EndRequest.h"
#include "platform/FileNameResolver.h"
#include "platform/FirstPaintReport.h"
#include "platform/FocusReturn.h"
#include "platform/MessageBox.h"
#include "platform/PathRules.h"
#include "startup/FirstSetup.h"
#include "settings/IniFile.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSaveFile>

#include <chrono>
#include <optional>
#include <thread>

namespace {

// Handles events until `done` holds. An application-wide quit makes exec()
// return at once; `done` still decides the end, so wait without spinning.
template <typename Done> void waitUntil(QEventLoop& loop, Done done)
{
    while (!done()) {
        if (loop.exec() < 0 && !done())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
}

// Stops the emulator of an earlier run that its record names; true when it
// no longer runs. No window is open yet: this waits here.
bool stopEmulatorOfEarlierRun(const Modulo1::State& state)
{
    EarlierEmulator earlier;
    std::optional<bool> stopped;
    QEventLoop loop;
    QObject::connect(&earlier, &EarlierEmulator::ended, &loop, [&](bool result) {
        stopped = result;
        loop.quit();
    });
    earlier.stop(state, EmulatorStopper::kDefaultGraceMs);
    waitUntil(loop, [&] { return stopped.has_value(); });
    return *stopped;
}

// The system asks the program to end: as EXIT answered with stop. Boxes and
// dialogs open above the window are cancelled, so that whatever opened them
// returns; the window closes once the emulator has ended and its files are
// removed (at once when none runs).
void endAtSystemRequest(Form_Main& window)
{
    window.launcher()->endForShutdown();
    QWidget* previous = nullptr;
    while (QWidget* open = QApplication::activeModalWidget()) {
        if (open == &window || open == previous)
            break;
        previous = open;
        if (auto* dialog = qobject_cast<QDialog*>(open))
            dialog->reject();
        else
            open->close();
    }
    window.accept();
}

// Names the game whose emulator an instance without a window waits for
// (EXIT answered with "Leave it running"); only there while it waits.
QString backgroundMarkPath(const QString& programFolder)
{
    return withTrailingSeparator(programFolder) + QStringLiteral(".marquee-background");
}

void markBackgroundWait(const QString& programFolder, const QString& game)
{
    QSaveFile mark(backgroundMarkPath(programFolder));
    if (mark.open(QIODevice::WriteOnly)) {
        mark.write(game.toUtf8());
        mark.commit();
    }
}

QString backgroundGame(const QString& programFolder)
{
    QFile mark(backgroundMarkPath(programFolder));
    if (!mark.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(mark.read(1024)).trimmed();
}

// Another instance holds the program folder. When it only waits, without a
// window, for an emulator to end, the user is told so and may stop that
// emulator: the waiting instance then cleans up and ends, and this one
// takes the folder over. True when this instance may go on.
bool takeOverFromBackground(Modulo2::FolderLock& instance, const QString& programFolder)
{
    const QString game = backgroundGame(programFolder);
    if (game.isEmpty()) {
        Modulo2::showMessage(nullptr, kWarningTitle,
                             kSecondInstanceMessage.arg(QDir::toNativeSeparators(programFolder)),
                             Modulo2::MessageIcon::Information);
        return false;
    }
    if (!Modulo2::askYesNo(nullptr, kWarningTitle, kBackgroundInstanceQuestion.arg(game)))
        return false;
    Modulo1::State waiting;
    waiting.setProgramFolder(programFolder);
    if (!stopEmulatorOfEarlierRun(waiting)) {
        Modulo2::showMessage(nullptr, kWarningTitle,
                             QStringLiteral("The emulator of %1 could not be stopped. End it yourself; MARQUEE "
                                            "then removes its files and ends.")
                                 .arg(game),
                             Modulo2::MessageIcon::Information);
        return false;
    }
    // The waiting instance removes the files and ends within moments.
    const QDeadlineTimer deadline(10000);
    while (!ClaimProgramFolder(instance, programFolder)) {
        if (deadline.hasExpired()) {
            Modulo2::showMessage(nullptr, kWarningTitle,
                                 QStringLiteral("The emulator of %1 was stopped, but MARQUEE in the background has "
                                                "not ended yet. Start MARQUEE again in a moment.")
                                     .arg(game),
                                 Modulo2::MessageIcon::Information);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

} // namespace

namespace Modulo1 {

int Main(State& state, const QString& programFolder)
{
    // The start-up's boxes and dialogs give the keyboard back as they close.
    Modulo2::FocusReturn focusReturn;
    Modulo2::FolderLock instance;
    if (!ClaimProgramFolder(instance, programFolder) && !takeOverFromBackground(instance, programFolder))
        return 1;
    // Left by an instance that was killed while it waited without a window.
    QFile::remove(backgroundMarkPath(programFolder));
    if (!PrepareStart(state, programFolder))
        return 1;
    Form_Main window(state);
    FirstPaintReport::watch(window.findChild<QWidget*>(QStringLiteral("ImageRoms")));
    EndRequest endRequest;
    QObject::connect(&endRequest, &EndRequest::requested, &window, [&window] { endAtSystemRequest(window); });
    QObject::connect(window.launcher(), &GameLauncher::windowLeftDuringWait, &window,
                     [&programFolder](const QString& game) { markBackgroundWait(programFolder, game); });
    window.exec();
    // Closed while a start is under way ("Leave it running", a stop, the
    // system's end): the start ends and cleans up without a window.
    if (!window.launcher()->isIdle()) {
        QEventLoop loop;
        QObject::connect(window.launcher(), &GameLauncher::startOver, &loop, &QEventLoop::quit);
        waitUntil(loop, [&window] { return window.launcher()->isIdle(); });
    }
    QFile::remove(backgroundMarkPath(programFolder));
    return 0;
}

} // namespace Modulo1

const QString kSecondInstanceMessage =
    QStringLiteral("MARQUEE is already running from the folder %1. Use the window that is open, or close it "
                   "before you start MARQUEE again.");

const QString kBackgroundInstanceQuestion =
    QStringLiteral("MARQUEE is waiting in the background for the emulator of %1 to end: its window was closed with "
                   "\"Leave it running\". It removes the game's extracted files once the emulator has ended, and "
                   "then ends itself.\n\nStop the emulator now? MARQUEE then opens here.");

bool PrepareStart(Modulo1::State& state, const QString& programFolder)
{
    state.setProgramFolder(programFolder);
    state.FirstRun = false;

    if (!Modulo2::isOrdinaryFile(state.settingsFile())) {
        state.FirstRun = true;
        if (!Modulo1::FirstSetup(state))
            return false;
    }

    const QString section = QStringLiteral("Path");
    const QString emulator = Modulo1::ReadIni(section, QStringLiteral("Rage"), state.settingsFile());
    const QString archives = Modulo1::ReadIni(section, QStringLiteral("Roms"), state.settingsFile());
    const QString screenshots = Modulo1::ReadIni(section, QStringLiteral("Bmp"), state.settingsFile());
    // In memory only: the file keeps the values as they were written.
    state.setStoredFolders(emulator, archives, screenshots);

    Modulo1::CheckPaths(state);
    // Files staged by a run that was killed while its emulator ran are removed now.
    recoverInterruptedStaging(state);
    return true;
}

bool ClaimProgramFolder(Modulo2::FolderLock& lock, const QString& programFolder)
{
    // The folder itself, not a file in it: a file could be deleted from
    // under the first instance. A folder that cannot be locked at all (a
    // file system without locks) leaves the program to run unguarded.
    return lock.lock(withTrailingSeparator(programFolder)).cause() != Outcome::Cause::HeldByAnother;
}
