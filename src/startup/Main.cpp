#include "startup/Main.h"

#include "browser/Form_Main.h"
#include "launch/StagingCleanup.h"
#include "launch/GameLauncher.h"
#include "platform/EndRequest.h"
#include "platform/FileNameResolver.h"
#include "platform/FirstPaintReport.h"
#include "platform/MessageBox.h"
#include "platform/PathRules.h"
#include "startup/FirstSetup.h"
#include "settings/IniFile.h"

#include <QApplication>
#include <QDir>

namespace {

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

} // namespace

namespace Modulo1 {

int Main(State& state, const QString& programFolder)
{
    Modulo2::FolderLock instance;
    if (!ClaimProgramFolder(instance, programFolder)) {
        Modulo2::showMessage(nullptr, kWarningTitle, kSecondInstanceMessage.arg(QDir::toNativeSeparators(programFolder)),
                             Modulo2::MessageIcon::Information);
        return 1;
    }
    if (!PrepareStart(state, programFolder))
        return 1;
    Form_Main window(state);
    FirstPaintReport::watch(window.findChild<QWidget*>(QStringLiteral("ImageRoms")));
    EndRequest endRequest;
    QObject::connect(&endRequest, &EndRequest::requested, &window, [&window] { endAtSystemRequest(window); });
    window.exec();
    return 0;
}

} // namespace Modulo1

const QString kSecondInstanceMessage =
    QStringLiteral("MARQUEE is already running from the folder %1. Use the window that is open, or close it "
                   "before you start MARQUEE again.");

bool PrepareStart(Modulo1::State& state, const QString& programFolder)
{
    state.AppDir = withTrailingSeparator(programFolder);
    state.FirstRun = false;

    if (!Modulo2::isOrdinaryFile(state.settingsFile())) {
        state.FirstRun = true;
        if (!Modulo1::FirstSetup(state))
            return false;
    }

    const QString section = QStringLiteral("Path");
    state.PathEmu = Modulo1::ReadIni(section, QStringLiteral("Rage"), state.settingsFile());
    state.PathZipRom = Modulo1::ReadIni(section, QStringLiteral("Roms"), state.settingsFile());
    state.PathScreenShot = Modulo1::ReadIni(section, QStringLiteral("Bmp"), state.settingsFile());

    // In memory only: the file keeps the values as they were written.
    state.PathEmu = withTrailingSeparator(state.PathEmu);
    state.PathZipRom = withTrailingSeparator(state.PathZipRom);
    state.PathScreenShot = withTrailingSeparator(state.PathScreenShot);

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
    return lock.lock(withTrailingSeparator(programFolder)) != Modulo2::FolderLock::Outcome::HeldByAnother;
}
