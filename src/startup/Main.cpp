#include "startup/Main.h"

#include "browser/Form_Main.h"
#include "launch/StagingCleanup.h"
#include "platform/FileNameResolver.h"
#include "platform/FirstPaintReport.h"
#include "platform/FocusReturn.h"
#include "platform/MessageBox.h"
#include "platform/PathRules.h"
#include "startup/FirstSetup.h"
#include "settings/IniFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Modulo1 {

int Main(State& state, const QString& programFolder)
{
    Modulo2::LockedFile instance;
    if (!ClaimProgramFolder(instance, programFolder)) {
        Modulo2::showMessage(nullptr, kWarningTitle, kSecondInstanceMessage.arg(QDir::toNativeSeparators(programFolder)),
                             Modulo2::MessageIcon::Information);
        return 1;
    }
    // The start-up's boxes and dialogs give the keyboard back as they close.
    Modulo2::FocusReturn focusReturn;
    if (!PrepareStart(state, programFolder))
        return 1;
    Form_Main window(state);
    FirstPaintReport::watch(window.findChild<QWidget*>(QStringLiteral("ImageRoms")));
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

namespace {

// Clears the lock's name of what would leave the folder unlocked: a link, a
// pipe, an empty folder, or a file this user cannot open for writing (left by
// a run as another user, or made read-only by a copy). The name holds
// nothing, so that may go. What an instance started at the same moment has
// just put there, a file this user can open, stays.
bool clearInstanceName(const QString& path)
{
    const QFileInfo found(path);
    if (found.isSymLink())
        return QFile::remove(path);
    if (found.isDir())
        return QDir().rmdir(path);
    if (found.isFile() && QFile(path).open(QIODevice::ReadWrite))
        return false;
    return QFile::remove(path);
}

} // namespace

bool ClaimProgramFolder(Modulo2::LockedFile& lock, const QString& programFolder)
{
    using Outcome = Modulo2::LockedFile::Outcome;
    const QString path =
        Modulo2::resolvePath(withTrailingSeparator(programFolder), QStringLiteral(".marquee-instance"));
    Outcome outcome = lock.open(path, true);
    if ((outcome == Outcome::NotRegular || outcome == Outcome::Failed) && clearInstanceName(path))
        outcome = lock.open(path, true);
    // A folder that cannot hold the file (read-only) cannot hold a staging
    // record either: nothing there for two instances to share.
    return outcome != Outcome::HeldByAnother;
}
