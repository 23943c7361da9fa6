#pragma once
// The browse dialog: a drive list, a folder list, a file list and a picture
// preview. In folder-pick mode (DirMode kPickFolder) ACCEPT hands the opened
// folder back in PickedPath; in screenshot mode (DirMode kAssignScreenshot)
// ACCEPT renames the chosen picture to the game's name. Loading runs
// Form_Load, so the caller sets DirCaption, FilePattern and DirMode before it
// creates the dialog; every showing uses a fresh dialog.

#include "settings/Modulo1.h"
#include "widgets/ProgramDialog.h"

#include <QString>

#include <optional>

class DriveList;
class FileList;
class FolderList;
class QLabel;
class QToolButton;

class FormDir : public ProgramDialog
{
    Q_OBJECT
public:
    // The two widths callers give the dialog, in twips.
    static constexpr int kNarrowWidth = 4530; // lists and buttons only
    static constexpr int kWideWidth = 9315;   // with the preview

    // `game` is the game that screenshot mode gives a picture to. A folder
    // pick whose folder is still unset (a first run) starts at `unsetStart`,
    // the folder the opener shows for it, or at the user's home folder when
    // that is empty too.
    explicit FormDir(Modulo1::State& state, std::optional<QString> game = std::nullopt, QWidget* parent = nullptr,
                     QString unsetStart = {});

    // The width in twips; it also decides whether a click previews the file.
    int widthTwips() const;
    void setWidthTwips(int twips);

    // Points the drive, folder and file lists at `folder`, with fallbacks;
    // never fails.
    void GoToFolder(const QString& folder);

    void Form_Load();
    void Drive_Change();
    void DirHd_Change();
    void File_List_Click();
    void Button_Ok_Click() override;
    void Button_No_Click() override;

    DriveList* driveList() const { return drive_; }
    FolderList* folderList() const { return dirHd_; }
    FileList* fileList() const { return fileList_; }

private:
    void buildControls();
    QString currentFolderOfDrive(const QString& drive) const;
    bool setFolderListTo(const QString& folder);
    void acceptScreenshot();

    Modulo1::State& state_;
    std::optional<QString> game_;
    QString unsetStart_;
    int widthTwips_ = 9225;
    DriveList* drive_ = nullptr;
    FolderList* dirHd_ = nullptr;
    FileList* fileList_ = nullptr;
    QLabel* imagePrew_ = nullptr;
};
