#include "startup/Main.h"

#include "browser/Form_Main.h"
#include "launch/StagingCleanup.h"
#include "platform/FirstPaintReport.h"
#include "platform/PathRules.h"
#include "startup/FirstSetup.h"
#include "settings/IniFile.h"

namespace Modulo1 {

bool PrepareStart(State& state, const QString& programFolder)
{
    state.AppDir = Modulo2::withTrailingSeparator(programFolder);
    state.FirstRun = false;

    if (!Modulo2::isOrdinaryFile(state.settingsFile())) {
        state.FirstRun = true;
        if (!FirstSetup(state))
            return false;
    }

    const QString section = QStringLiteral("Path");
    state.PathEmu = ReadIni(section, QStringLiteral("Rage"), state.settingsFile());
    state.PathZipRom = ReadIni(section, QStringLiteral("Roms"), state.settingsFile());
    state.PathScreenShot = ReadIni(section, QStringLiteral("Bmp"), state.settingsFile());

    // In memory only: the file keeps the values as they were written.
    state.PathEmu = Modulo2::withTrailingSeparator(state.PathEmu);
    state.PathZipRom = Modulo2::withTrailingSeparator(state.PathZipRom);
    state.PathScreenShot = Modulo2::withTrailingSeparator(state.PathScreenShot);

    CheckPaths(state);
    // Files staged by a run that was killed while its emulator ran are removed now.
    recoverInterruptedStaging(state);
    return true;
}

int Main(State& state, const QString& programFolder)
{
    if (!PrepareStart(state, programFolder))
        return 1;
    Form_Main window(state);
    FirstPaintReport::watch(window.findChild<QWidget*>(QStringLiteral("ImageRoms")));
    window.exec();
    return 0;
}

} // namespace Modulo1
