/*
 * Runs the browse dialog in two modes chosen by the shared state's DirMode: picking a folder, or
 * giving a game a picture. The constructor builds the controls, sizes the dialog and loads the
 * starting folder from the state, so the caller fills the state in first. A drive change moves the
 * folder list, and a folder change moves the file list. ACCEPT either stores the opened folder in
 * PickedPath or hands the selected file to the rename step; CANCEL empties PickedPath.
 */
#include "dialogs/FormDir.h"

#include "dialogs/ScreenshotRename.h"
#include "platform/DesignedLook.h"
#include "platform/Drives.h"
#include "platform/FileNameResolver.h"
#include "platform/MessageBox.h"
#include "platform/PathRules.h"
#include "platform/PictureLoader.h"
#include "platform/UiFonts.h"
#include "settings/SharedTexts.h"
#include "widgets/CaptionedComboAccessible.h"
#include "widgets/DriveList.h"
#include "widgets/FileList.h"
#include "widgets/FolderList.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>

namespace {
// In twips, and just wide enough for the preview, whose right edge lies at 4400 + 4770 = 9170.
constexpr int kDesignWidth = 9225;
constexpr int kHeight = 3765;
} // namespace

FormDir::FormDir(Modulo1::State& state, std::optional<QString> game, QWidget* parent, QString unsetStart)
    : ProgramDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , state_(state)
    , game_(std::move(game))
    , unsetStart_(std::move(unsetStart))
{
    setObjectName(QStringLiteral("FormDir"));
    setWindowTitle(QStringLiteral(" "));
    setModal(true);
    DesignedLook::keep(this);
    // The order matters: setWidthTwips uses the preview label and Form_Load uses the three lists,
    // so the controls must exist before either runs.
    buildControls();
    setWidthTwips(kDesignWidth);
    Form_Load();
}

void FormDir::buildControls()
{
    drive_ = new DriveList(this);
    drive_->setObjectName(QStringLiteral("Drive"));
    drive_->setAccessibleName(QStringLiteral("Drives"));
    CaptionedComboAccessible::expose(drive_);
    drive_->setGeometry(Twips::rect(120, 240, 2175, 315));
    connect(drive_, &DriveList::driveChanged, this, &FormDir::Drive_Change);

    dirHd_ = new FolderList(this);
    dirHd_->setObjectName(QStringLiteral("DirHd"));
    dirHd_->setAccessibleName(QStringLiteral("Folders"));
    dirHd_->setGeometry(Twips::rect(120, 600, 2175, 2340));
    connect(dirHd_, &FolderList::pathChanged, this, &FormDir::DirHd_Change);

    fileList_ = new FileList(this);
    fileList_->setObjectName(QStringLiteral("File_List"));
    fileList_->setAccessibleName(QStringLiteral("Files"));
    fileList_->setGeometry(Twips::rect(2400, 240, 1935, 2730));
    fileList_->setFont(UiFonts::namesFont(9.75));
    connect(fileList_, &QListWidget::itemSelectionChanged, this, &FormDir::File_List_Click);

    imagePrew_ = new QLabel(this);
    imagePrew_->setObjectName(QStringLiteral("ImagePrew"));
    imagePrew_->setAccessibleName(QStringLiteral("Preview"));
    imagePrew_->setGeometry(Twips::rect(4400, 150, 4770, 3420));
    imagePrew_->setFrameShape(QFrame::Box);
    // The label stretches whatever pixmap it gets to its own size.
    imagePrew_->setScaledContents(true);

    auto* ok = makePictureButton(this, QStringLiteral("Button_Ok"), QStringLiteral("ACCEPT"),
                                          QStringLiteral(":/assets/accept.svg"), 120, 3120);
    auto* no = makePictureButton(this, QStringLiteral("Button_No"), QStringLiteral("CANCEL"),
                                          QStringLiteral(":/assets/cancel.svg"), 3720, 3120);
    connect(ok, &QToolButton::clicked, this, &FormDir::Button_Ok_Click);
    connect(no, &QToolButton::clicked, this, &FormDir::Button_No_Click);

    setTabOrder(drive_, dirHd_);
    setTabOrder(dirHd_, fileList_);
    setTabOrder(fileList_, ok);
    setTabOrder(ok, no);
}

int FormDir::widthTwips() const
{
    return widthTwips_;
}

void FormDir::setWidthTwips(int twips)
{
    widthTwips_ = twips;
    // Resized before the check below, which compares the preview's right edge with the new width.
    // At kNarrowWidth (4530) the edge at 9170 falls outside and the preview is hidden; at
    // kWideWidth (9315) it shows.
    setFixedSize(Twips::size(twips, kHeight));
    // The narrow dialog would show the preview's left edge, a black bracket
    // along its right side: the preview is only there when it fits.
    imagePrew_->setVisible(imagePrew_->geometry().right() < width());
}

void FormDir::Form_Load()
{
    setWindowTitle(state_.DirCaption);
    // The caption doubles as a switch: under the find-screenshot caption the drive and folder
    // lists are disabled, so the user stays in the screenshot folder.
    const bool listsUsable = state_.DirCaption != SharedTexts::kFindScreenshot;
    drive_->setEnabled(listsUsable);
    dirHd_->setEnabled(listsUsable);
    fileList_->setPattern(state_.FilePattern);

    QString start;
    // DirMode is tested first; otherwise the file pattern tells which stored folder is being
    // chosen. A pattern that matches none leaves start empty.
    if (state_.DirMode == Modulo1::kAssignScreenshot) {
        start = state_.PathScreenShot;
    } else if (state_.FilePattern == SharedTexts::kEmulatorPattern) {
        start = state_.PathEmu;
    } else if (state_.FilePattern == SharedTexts::kArchivePattern) {
        start = state_.PathZipRom;
    } else if (state_.FilePattern == SharedTexts::kPicturePattern) {
        start = state_.PathScreenShot;
    }
    // An unset folder would open the root of the drive, the farthest place
    // from anything the user owns.
    if (start.isEmpty() && state_.DirMode == Modulo1::kPickFolder)
        start = !unsetStart_.isEmpty() ? unsetStart_ : withTrailingSeparator(QDir::toNativeSeparators(QDir::homePath()));
    GoToFolder(start);
    fileList_->refresh();
}

bool FormDir::setFolderListTo(const QString& folder)
{
    return dirHd_->setPath(folder);
}

void FormDir::GoToFolder(const QString& folder)
{
    // Each step is attempted and its failure only noted; a failed fallback
    // leaves that list where it was.
    if (!folder.isEmpty()) {
        // An empty folder skips this step and keeps the current drive. The drive is set first
        // because the fallbacks below take their root from it.
        if (!drive_->setDrive(drive_->driveTextOf(folder)))
            drive_->setDrive(QStringLiteral("C:"));
    }

    if (!setFolderListTo(folder))
        setFolderListTo(driveRoot(drive_->drive()));

    // Both calls run before the test, so the file list is tried even when the folder list's
    // refresh fails. Failure of either one sends the file list to the drive's root.
    const bool refreshed = dirHd_->refresh();
    const bool listed = fileList_->setFolder(folder);
    if (!refreshed || !listed)
        fileList_->setFolder(driveRoot(drive_->drive()));
}

QString FormDir::currentFolderOfDrive(const QString& drive) const
{
    // The :: reaches the free function, which this member's name would otherwise hide.
    return ::currentFolderOfDrive(drive, drive_->listedDrives());
}

void FormDir::Drive_Change()
{
    const QString drive = drive_->drive();
    // The folder list is moved only if the drive is readable; failure of either check selects
    // drive c: instead.
    const bool shown = drive_->isReadable(drive) && dirHd_->setPath(currentFolderOfDrive(drive));
    if (!shown)
        drive_->setDrive(QStringLiteral("c:"));
}

void FormDir::DirHd_Change()
{
    fileList_->setFolder(dirHd_->path());
}

void FormDir::File_List_Click()
{
    const int index = fileList_->selectedIndex();
    // Previews need exactly kWideWidth: at the starting width of 9225 the label is visible but
    // clicks load nothing. An index below 0 means no selection, and the preview is left as it is.
    if (widthTwips_ != kWideWidth || index < 0)
        return;
    // Resolved in PathScreenShot, the folder acceptScreenshot also passes to the rename, and not
    // in the folder list's path.
    const QString file = Modulo2::resolvePath(state_.PathScreenShot, fileList_->fileName(index));
    // A file that yields no picture empties the preview, so the previous file's image does not
    // linger.
    const QImage picture = Modulo2::loadPicture(file, imagePrew_->size());
    if (picture.isNull())
        imagePrew_->clear();
    else
        imagePrew_->setPixmap(QPixmap::fromImage(picture));
}

void FormDir::Button_Ok_Click()
{
    if (state_.DirMode == Modulo1::kAssignScreenshot) {
        acceptScreenshot();
        return;
    }
    state_.PickedPath = withTrailingSeparator(dirHd_->path());
    done(QDialog::Accepted);
}

void FormDir::acceptScreenshot()
{
    const int index = fileList_->selectedIndex();
    // With no file selected the dialog stays open for another try. A missing game closes it below,
    // as no control here can supply one.
    if (index < 0) {
        Modulo2::showMessage(this, kWarningTitle, QStringLiteral("Select screenshot from the list"),
                             Modulo2::MessageIcon::Information);
        return;
    }
    if (!game_ || game_->isEmpty()) {
        Modulo2::showMessage(this, kWarningTitle, SharedTexts::kSelectTheGame,
                             Modulo2::MessageIcon::Information);
        done(QDialog::Rejected);
        return;
    }
    const ScreenshotRename::Result result
        = ScreenshotRename::assign(state_.PathScreenShot, fileList_->fileName(index), *game_, state_.ShotNames);
    if (result.outcome == ScreenshotRename::Outcome::SameName) {
        Modulo2::showMessage(this, kWarningTitle, QStringLiteral("This operation is illegal"),
                             Modulo2::MessageIcon::Information);
    } else if (result.outcome == ScreenshotRename::Outcome::NotPossible) {
        Modulo2::showMessage(this, kWarningTitle, result.message, Modulo2::MessageIcon::Information);
    }
    // Reached after a refused rename too, so Accepted does not prove that the picture was renamed.
    done(QDialog::Accepted);
}

void FormDir::Button_No_Click()
{
    // Emptied so that a folder picked earlier cannot be taken for this dialog's answer.
    state_.PickedPath.clear();
    done(QDialog::Rejected);
}
