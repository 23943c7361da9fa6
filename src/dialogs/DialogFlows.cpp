#include "dialogs/DialogFlows.h"

#include "dialogs/FormDir.h"
#include "dialogs/FormSetup.h"
#include "dialogs/ScreenshotRename.h"
#include "platform/MessageBox.h"
#include "settings/IniFile.h"
#include "settings/SharedTexts.h"

bool ChangeDirectories(Modulo1::State& state, QWidget* parent)
{
    const QString OldPathZipRom = state.PathZipRom;
    state.DirCaption = SharedTexts::kFindDirectory;
    {
        FormSetup setup(state, parent);
        setup.exec();
    }
    // Written whatever the outcome: after CANCEL these are the unchanged
    // folders, and the file keeps its bytes.
    const IniWriteResult saved =
        WriteFolders(state.settingsFile(), state.PathEmu, state.PathZipRom, state.PathScreenShot);
    if (!saved)
        Modulo2::showMessage(parent, kWarningTitle, saved.message(), Modulo2::MessageIcon::Error);
    return state.PathZipRom != OldPathZipRom;
}

bool AssignScreenshot(Modulo1::State& state, QWidget* parent, const std::optional<QString>& game)
{
    // An empty name (a folder-mode root, say) would rename a picture to its
    // bare extension: treated as no game.
    if (!game || game->isEmpty()) {
        Modulo2::showMessage(parent, kWarningTitle, SharedTexts::kSelectTheGame,
                             Modulo2::MessageIcon::Information);
        return false;
    }
    state.FilePattern = SharedTexts::kPicturePattern;
    state.DirMode = Modulo1::kAssignScreenshot;
    state.ShotNames = ScreenshotRename::shotNames(*game);
    state.DirCaption = SharedTexts::kFindScreenshot;
    FormDir browser(state, *game, parent);
    browser.setWidthTwips(FormDir::kWideWidth);
    browser.exec();
    return true;
}
