#pragma once
// Form_Main: the main window.
//
// Who does what:
//   Form_Main       lists the games (ListGame in archive mode, DirGame in
//                   folder mode), shows the selected game's screenshot and
//                   options, and hands its buttons to the flows below.
//   OptionsPanel    the frame "Rage Options": two lists, six check boxes and
//                   the two save buttons; GameOptions reads and saves them.
//   GameLauncher    PLAY: builds the command line, stages the archive,
//                   starts the emulator, waits and cleans up.
//   ExtractionProgress  while an archive is extracted (off this thread):
//                   the progress box with Cancel, and the locked starts.
//   DialogFlows     CHANGE DIRECTORY (FormSetup) and SELECT IMAGE (FormDir).
//   GameListDelegate  greys the list's games that cannot start (StartReadiness).
//   KeyPressOnce    lets the key preview see each key press once.
//
// A press of PLAY: Button_Run_Click reads the selected game and the option
// controls into a LaunchRequest and passes it to GameLauncher, which checks
// the selection, builds the switches, extracts the archive into the game's
// staging folder beside the emulator, starts the emulator there and, once
// its process has ended, deletes the extracted files again. The handler
// returns at once; the window stays live throughout and refuses a second
// start until GameLauncher's startOver(). Enter reaches the same handler
// through the key preview (eventFilter -> Form_KeyDown), once per key press.

#include "browser/KeyPressOnce.h"
#include "launch/LaunchPrompts.h"
#include "launch/StartReadiness.h"
#include "settings/Modulo1.h"

#include <QDateTime>
#include <QDialog>
#include <QHash>
#include <QImage>
#include <QStringList>

#include <future>
#include <memory>
#include <optional>

class CollectionWatcher;
class FolderList;
class GameLauncher;
class OptionsPanel;
class QButtonGroup;
class QLabel;
class QListWidget;
class QToolButton;

class Form_Main : public QDialog
{
    Q_OBJECT
public:
    // Creates the window and runs its load step.
    explicit Form_Main(Modulo1::State& state, QWidget* parent = nullptr);
    ~Form_Main() override;

    // Handlers, named after their control and event.
    void Form_Load();
    void Form_KeyDown(int keyCode, Qt::KeyboardModifiers shift);
    void Option_Zip_Click(int index);
    void ListGame_Click();
    void ListGame_DblClick();
    void DirGame_Change();
    void Button_Exit_Click();
    void Command1_Click();
    void Button_SaveAll_Click();
    // Virtual so that a test can see which paths reach the start operation.
    virtual void Button_Run_Click();
    void Button_Image_Click();
    void Button_Set_Click();

    // Shows the game's screenshot (or the default picture), then its options.
    void ShowGameImage(const QString& game);
    // Sets the eight option controls from the game's section.
    void LoadOptionsGame(const QString& game);
    // Saves eight value texts (value order) for every listed game.
    void SaveOptionsAllGames(const QStringList& values);
    // The first-run initialisation of the load step (see initialiseGameOptions).
    void initialiseGameOptions(bool firstLoadStep);
    // The entries of ListGame, in order.
    QStringList listedGames() const;

    // The folder-mode game: LastPathPart of DirGame's path.
    QString folderGameName() const;

    // Why the game of a ListGame row cannot start ("" when nothing is known
    // against it): a missing staging folder, or an archive that failed.
    QString cannotStartReason(int row) const;

    GameLauncher* launcher() const { return launcher_.get(); }

    // PLAY's tooltip: "PLAY GAME" and the command line a start would run now.
    void updatePlayTooltip();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    // The start flow's warnings and questions, shown as this window's boxes.
    LaunchPrompts messageBoxPrompts();
    void buildControls();
    void buildTabOrder();
    // Brings the game list of a mode (0 ListGame, 1 DirGame) to the front;
    // only the one in front takes the focus.
    void bringListToFront(std::int16_t mode);
    // Gives the selected ListGame entry the reason it cannot start as its
    // accessible description ("" when it can).
    void describeCurrentGame();
    // ImageDefault's picture, decoded at its first use.
    const QImage& defaultPicture();
    // Lists the archives and starts decoding the first game's screenshot on
    // a worker thread, so that it is ready when the controls and their fonts
    // are built; the first Form_Load and ShowGameImage take both.
    void startFirstPicture();
    // The size screenshots are decoded at: ImageRoms inside its border.
    QSize pictureSize() const;
    // Puts the game's screenshot (or the default picture) into ImageRoms.
    void showPicture(const QString& game);
    // The archives folder changed while the window is open: the list is
    // built again, and the selected game stays selected (its unsaved
    // options too) while its archive is there.
    void refreshGameList();
    // The screenshots folder or the shown picture changed: the shown game's
    // picture is looked up again; its options stay as they are.
    void refreshPicture();
    // In archive mode with no game listed at all: tells the user to choose
    // the folders (the selection warning would not help) and returns true.
    bool warnedNoGameListed();

    Modulo1::State& state_;
    std::unique_ptr<GameLauncher> launcher_;
    int startedRow_ = -1; // the ListGame row of the last start
    KeyPressOnce keyPress_;
    bool loadedOnce_ = false;
    QStringList fileRoms_;   // the archives that the list was built from
    FailedArchives failedArchives_;
    mutable QHash<int, QString> stagingProblems_; // by row, found when a row is first drawn
    bool marksShown_ = false;   // the list draws its marks (after its first paint)
    bool marksPending_ = false;
    QImage defaultPicture_;  // ImageDefault
    CollectionWatcher* watcher_ = nullptr;
    QString shownShot_;      // the screenshot file shown, "" for the default picture
    QDateTime shownShotTime_;
    qint64 shownShotSize_ = -1;
    struct EarlyListing
    {
        QString folder;
        QStringList archives;
    };
    std::optional<EarlyListing> earlyListing_;
    struct EarlyPicture
    {
        QString file;
        QSize size;
        std::future<QImage> image;
    };
    std::optional<EarlyPicture> earlyPicture_;

    QListWidget* listGame_ = nullptr;
    FolderList* dirGame_ = nullptr;
    QLabel* imageRoms_ = nullptr;
    OptionsPanel* options_ = nullptr;
    QButtonGroup* optionZip_ = nullptr;
    QToolButton* buttonRun_ = nullptr;
    QPoint placedAt_;         // where the client area was centred, until it is framed
    bool framedOnce_ = false;
    bool iconPending_ = false; // the window icon is given after the first frame
};
