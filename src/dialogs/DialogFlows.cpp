#include "dialogs/DialogFlows.h"

#include "dialogs/FormDir.h"
#include "dialogs/FormSetup.h"
#include "dialogs/ScreenshotRename.h"
#include "platform/MessageBox.h"
#include "settings/IniFile.h"
#include "settings/SharedTexts.h"

namespace Modulo1 {

bool ChangeDirectories(State& state, QWidget* parent)
{
    const QString OldPathZipRom = state.PathZipRom;
    state.DirCaption = SharedTexts::kFindDirectory;
    {
        FormSetup setup(state, parent);
        setup.exec();
    }
    // Written whatever the outcome: after CANCEL these are the unchanged folders.
    const QString section = QStringLiteral("Path");
    WriteIni(section, QStringLiteral("Rage"), state.PathEmu, state.settingsFile());
    WriteIni(section, QStringLiteral("Roms"), state.PathZipRom, state.settingsFile());
    WriteIni(section, QStringLiteral("Bmp"), state.PathScreenShot, state.settingsFile());
    return state.PathZipRom != OldPathZipRom;
}

bool AssignScreenshot(State& state, QWidget* parent, const std::optional<QString>& game)
{
    // An empty name (a folder-mode root, say) would rename a picture to its
    // bare extension: treated as no game.
    if (!game || game->isEmpty()) {
        Modulo2::showMessage(parent, Modulo2::kWarningTitle, SharedTexts::kSelectTheGame,
                             Modulo2::MessageIcon::Information);
        return false;
    }
    state.FilePattern = SharedTexts::kPicturePattern;
    state.DirMode = kAssignScreenshot;
    state.ShotNames = ScreenshotRename::shotNames(*game);
    state.DirCaption = SharedTexts::kFindScreenshot;
    FormDir browser(state, *game, parent);
    browser.setWidthTwips(FormDir::kWideWidth);
    browser.exec();
    return true;
}

} // namespace Modulo1
