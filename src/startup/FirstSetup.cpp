/*
 * Brings the three folders from the setup dialog into the shared State and from there to the
 * settings file. FirstSetup runs before the start reads that file, CheckPaths after it, once the
 * State holds the folders. Both show the dialog modally and act on the State it leaves.
 */
#include "startup/FirstSetup.h"

#include "dialogs/FormSetup.h"
#include "platform/MessageBox.h"
#include "platform/PathRules.h"
#include "platform/WritableFolder.h"
#include "settings/IniFile.h"
#include "settings/SharedTexts.h"

#include <QFileInfo>

namespace Modulo1 {

namespace {

// A folder passes when it can be entered and does not end with a doubled
// separator.
bool folderPasses(const QString& folder)
{
    // Entering the folder is the test itself, so the folder entered last stays the current one of
    // the process.
    if (!Modulo2::changeCurrentFolder(folder))
        return false;
    // Where the separator is '/', "/games/" passes and "/games//" does not.
    const QString doubled = QString(2, nativeSeparator());
    return !folder.endsWith(doubled);
}

} // namespace

bool FirstSetup(State& state)
{
    // The settings file can only live beside the program: find out before the
    // user chooses three folders that could then not be kept.
    if (!Modulo2::folderAcceptsNewFiles(state.AppDir)) {
        const QString text = QFileInfo(state.AppDir).isDir()
            ? QStringLiteral("MARQUEE keeps its settings file %1 in its own folder, %2, and you may not write to that "
                             "folder, so the three folders you would choose now could not be kept. Install MARQUEE "
                             "into a folder of your own, for instance with the per-user installation of the README "
                             "(into ~/.local), and start it from there or from your menu.")
            : QStringLiteral("MARQUEE keeps its settings file %1 in its own folder, %2, and that folder is missing. "
                             "Put the program back in its folder, then start it again.");
        Modulo2::showMessage(nullptr, kWarningTitle, text.arg(kSettingsFileName, state.AppDir),
                             Modulo2::MessageIcon::Error);
        return false;
    }
    state.DirCaption = SharedTexts::kFindDirectory;
    {
        FormSetup setup(state);
        setup.exec();
    }
    // Cancelling is no failure: the start goes on without writing the file, and CheckPaths asks
    // again if a folder does not pass.
    if (state.SetupResult != kSetupAccepted)
        return true;
    const IniWriteResult written =
        WriteInitialIni(state.settingsFile(), state.PathEmu, state.PathZipRom, state.PathScreenShot);
    if (written)
        return true;
    Modulo2::showMessage(nullptr, kWarningTitle,
                         written.message() + QStringLiteral(" The program ends now: start it again once this is mended."),
                         Modulo2::MessageIcon::Error);
    return false;
}

void CheckPaths(State& state)
{
    // Each pass starts again at the first folder, since the dialog may have changed all three. The
    // screenshots folder must stay last in the chain to end up as the current one.
    for (;;) {
        QString message;
        if (!folderPasses(state.PathEmu))
            message = QStringLiteral("Path emulator is wrong");
        else if (!folderPasses(state.PathZipRom))
            message = QStringLiteral("Path roms is wrong");
        else if (!folderPasses(state.PathScreenShot))
            message = QStringLiteral("Path screenshots is wrong");
        if (message.isEmpty())
            return;

        Modulo2::showMessage(nullptr, kWarningTitle, message, Modulo2::MessageIcon::Error);

        state.DirCaption = SharedTexts::kFindDirectory;
        {
            FormSetup setup(state);
            setup.disableCancel();
            setup.exec();
        }
        const IniWriteResult saved =
            WriteFolders(state.settingsFile(), state.PathEmu, state.PathZipRom, state.PathScreenShot);
        // A failed save only warns: the next pass tests the State, not the file, so folders that
        // pass let this run go on unsaved.
        if (!saved)
            Modulo2::showMessage(nullptr, kWarningTitle, saved.message(), Modulo2::MessageIcon::Error);
    }
}

} // namespace Modulo1
