#include "browser/Form_Main.h"

#include "browser/CollectionWatcher.h"
#include "browser/ExtractionProgress.h"
#include "browser/GameListDelegate.h"
#include "browser/GameNames.h"
#include "browser/GameOptions.h"
#include "browser/OptionsPanel.h"
#include "dialogs/DialogFlows.h"
#include "launch/CommandLine.h"
#include "launch/GameLauncher.h"
#include "platform/AfterFirstFrame.h"
#include "platform/DesignedLook.h"
#include "platform/DrawingRender.h"
#include "platform/FocusReturn.h"
#include "platform/MessageBox.h"
#include "platform/PictureLoader.h"
#include "platform/UiFonts.h"
#include "settings/OptionTable.h"
#include "settings/SharedTexts.h"
#include "widgets/FolderList.h"
#include "widgets/OptionButtonAccessible.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "widgets/WindowPlacement.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <system_error>

namespace {
const QString kCaption = QStringLiteral("MARQUEE V1.0");
// The project owns no web address: the contact line points back to wherever the
// program came from, and the logo names the program.
const QString kBannerText = QStringLiteral("Found a fault? Please report it where you got MARQUEE");
const QString kLogoTooltip = QStringLiteral("MARQUEE V1.0, a front end for the RAGE arcade emulator");
// An empty list (a first-run setup that was cancelled leaves the archives
// folder at the root) has no game to select: say what to do instead.
const QString kNoGameListed = QStringLiteral(
    "No game is listed: the archives folder %1 holds no ZIP archive. Press CHANGE DIRECTORY to choose the "
    "emulator's folder, the folder of the game archives and the screenshots folder.");
const QColor kListBackground(0, 192, 192);
const QColor kListText(0, 0, 255);

// The game list's entries for the archive files, in their order.
QStringList entryNames(const QStringList& archiveFiles)
{
    QStringList names;
    names.reserve(archiveFiles.size());
    for (const QString& file : archiveFiles)
        names << listEntryName(file);
    return names;
}
} // namespace

Form_Main::Form_Main(Modulo1::State& state, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , state_(state)
    , launcher_(std::make_unique<GameLauncher>(state, messageBoxPrompts()))
{
    setObjectName(QStringLiteral("Form_Main"));
    setWindowTitle(kCaption);
    // The window's outer size is 7485 x 6225 twips; a thin tool caption of
    // about 14 pixels (210 twips) leaves this client area.
    constexpr int kCaptionTwips = 210;
    setFixedSize(Twips::size(7485, 6225 - kCaptionTwips));
    DesignedLook::keep(this);
    buildControls();
    new ExtractionProgress(*launcher_, *this,
                           {findChild<QWidget*>(QStringLiteral("Button_Run")), findChild<QWidget*>(QStringLiteral("Button_Set")),
                            findChild<QWidget*>(QStringLiteral("Button_Image")),
                            findChild<QWidget*>(QStringLiteral("Option_Zip(0)")),
                            findChild<QWidget*>(QStringLiteral("Option_Zip(1)"))});
    qApp->installEventFilter(this);
    // Without a window manager the keyboard would stay dead after a box, a
    // dialog or the emulator's window closed.
    auto* focusReturn = new Modulo2::FocusReturn(this);
    connect(launcher_.get(), &GameLauncher::stagingCleaned, focusReturn, &Modulo2::FocusReturn::giveBack);
    connect(launcher_.get(), &GameLauncher::archiveChecked, this,
            [this](const QString& archive, const QString& problem) { failedArchives_.note(archive, problem); });
    // What the start found out shows in the list once it is over.
    connect(launcher_.get(), &GameLauncher::startOver, this, [this] {
        stagingProblems_.remove(startedRow_);
        listGame_->viewport()->update();
        describeCurrentGame();
    });
    watcher_ = new CollectionWatcher(this);
    connect(watcher_, &CollectionWatcher::archivesChanged, this, &Form_Main::refreshGameList);
    connect(watcher_, &CollectionWatcher::screenshotsChanged, this, &Form_Main::refreshPicture);
    Form_Load();
}

LaunchPrompts Form_Main::messageBoxPrompts()
{
    return {
        [this](const QString& text) {
            Modulo2::showMessage(this, kWarningTitle, text, Modulo2::MessageIcon::Information);
        },
        [this](const QString& question) { return Modulo2::askYesNo(this, kWarningTitle, question); },
        [this](const QString& question, const QStringList& answers) {
            return Modulo2::askChoice(this, kWarningTitle, question, answers);
        },
    };
}

Form_Main::~Form_Main()
{
    qApp->removeEventFilter(this);
}

void Form_Main::buildControls()
{
    imageRoms_ = new QLabel(this);
    imageRoms_->setObjectName(QStringLiteral("ImageRoms"));
    imageRoms_->setGeometry(Twips::rect(45, 0, 4740, 3420));
    imageRoms_->setFrameShape(QFrame::Box);
    imageRoms_->setScaledContents(true);
    imageRoms_->setAccessibleName(QStringLiteral("Screenshot"));
    startFirstPicture();

    QPalette listPalette;
    listPalette.setColor(QPalette::Base, kListBackground);
    listPalette.setColor(QPalette::Text, kListText);
    const QFont listFont = UiFonts::namesFont(9.75, true);

    dirGame_ = new FolderList(this);
    dirGame_->setObjectName(QStringLiteral("DirGame"));
    dirGame_->setGeometry(Twips::rect(50, 3480, 4740, 1980));
    dirGame_->setPalette(listPalette);
    dirGame_->setFont(listFont);
    // In archive mode the folder list lies behind the game list: its folder
    // (at first the current one, often the screenshots folder) is read when
    // it is first brought to the front.
    dirGame_->holdListing(state_.RomMode != Modulo1::kFolderMode);
    dirGame_->setPath(QDir::currentPath());
    dirGame_->setAccessibleName(QStringLiteral("Game folders"));
    connect(dirGame_, &FolderList::pathChanged, this, &Form_Main::DirGame_Change);

    listGame_ = new QListWidget(this);
    listGame_->setObjectName(QStringLiteral("ListGame"));
    listGame_->setGeometry(Twips::rect(50, 3480, 4740, 1980));
    listGame_->setPalette(listPalette);
    listGame_->setFont(listFont);
    listGame_->setUniformItemSizes(true);
    listGame_->setAccessibleName(QStringLiteral("Games"));
    // The marks wait for the first frame on the screen: finding the first
    // missing staging folder may index a large emulator folder. Then the
    // visible rows are marked, the others as they come into view.
    listGame_->setItemDelegate(new GameListDelegate(
        [this](int row) {
            if (marksShown_)
                return cannotStartReason(row);
            if (!marksPending_) {
                marksPending_ = true;
                AfterFirstFrame::run(listGame_, [this] {
                    marksShown_ = true;
                    listGame_->viewport()->update();
                    describeCurrentGame();
                });
            }
            return QString();
        },
        listGame_));
    connect(listGame_, &QListWidget::currentRowChanged, this, [this](int) {
        ListGame_Click();
        // An empty list or no selection shows nothing new, but PLAY's command changes.
        if (listGame_->currentRow() < 0)
            updatePlayTooltip();
    });
    connect(listGame_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem*) { ListGame_DblClick(); });

    options_ = new OptionsPanel(this);
    options_->setGeometry(Twips::rect(4840, 0, 2620, 2775));
    connect(options_, &OptionsPanel::saveSelectedClicked, this, &Form_Main::Command1_Click);
    connect(options_, &OptionsPanel::saveAllClicked, this, &Form_Main::Button_SaveAll_Click);
    connect(options_, &OptionsPanel::valuesChanged, this, &Form_Main::updatePlayTooltip);

    const auto button = [this](const char* name, const char* tooltip, const char* picture, int left, int top) {
        return makePictureButton(this, QLatin1String(name), QLatin1String(tooltip), QLatin1String(picture),
                                          left, top);
    };
    buttonRun_ = button("Button_Run", "PLAY GAME", ":/assets/play.svg", 4920, 3480);
    connect(buttonRun_, &QToolButton::clicked, this, &Form_Main::Button_Run_Click);
    connect(button("Button_Set", "CHANGE DIRECTORY", ":/assets/folders.svg", 5880, 3480), &QToolButton::clicked,
            this, &Form_Main::Button_Set_Click);
    connect(button("Button_Image", "SELECT IMAGE", ":/assets/image.svg", 6840, 3480), &QToolButton::clicked, this,
            &Form_Main::Button_Image_Click);
    connect(button("Button_Exit", "EXIT", ":/assets/exit.svg", 6840, 4800), &QToolButton::clicked, this,
            &Form_Main::Button_Exit_Click);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setGeometry(Twips::rect(4950, 4200, 2460, 540));
    logo->setToolTip(kLogoTooltip);
    logo->setPixmap(Modulo2::renderDrawing(QStringLiteral(":/assets/logo.svg"), logo->size()));
    logo->setScaledContents(true);

    optionZip_ = new QButtonGroup(this);
    optionZip_->setExclusive(true);
    auto* zipMode = button("Option_Zip(0)", "USING ZIP ROMS", ":/assets/mode_zip.svg", 4920, 4800);
    auto* dirMode = button("Option_Zip(1)", "USING DIR ROM", ":/assets/mode_dir.svg", 5640, 4800);
    // One choice of two: a screen reader is told they are radio buttons.
    for (QToolButton* mode : {zipMode, dirMode}) {
        mode->setCheckable(true);
        OptionButtonAccessible::expose(mode);
    }
    zipMode->setChecked(true);
    optionZip_->addButton(zipMode, 0);
    optionZip_->addButton(dirMode, 1);
    connect(optionZip_, &QButtonGroup::idClicked, this, [this](int index) {
        Option_Zip_Click(index);
        // The list just brought to the front is what the arrows should move.
        (index == Modulo1::kFolderMode ? static_cast<QWidget*>(dirGame_) : listGame_)->setFocus(Qt::OtherFocusReason);
    });
    buildTabOrder();

    auto* banner = new QLabel(kBannerText, this);
    banner->setObjectName(QStringLiteral("Label4"));
    // Its 735 twips reach below the client area (the window's outer height
    // counts the caption): it ends at the window's bottom edge, so that its
    // frame shows all round.
    banner->setGeometry(Twips::rect(45, 5475, 7420, 735).intersected(rect()));
    banner->setAlignment(Qt::AlignCenter);
    banner->setWordWrap(true);
    banner->setFrameShape(QFrame::Box);
    banner->setAutoFillBackground(true);
    QPalette bannerPalette;
    bannerPalette.setColor(QPalette::Window, QColor(0, 0, 255));
    bannerPalette.setColor(QPalette::WindowText, QColor(255, 255, 0));
    banner->setPalette(bannerPalette);
    banner->setFont(UiFonts::legacyFont(12, true, true));

    // The hidden frame keeps the default screenshot, as the window's own asset.
    // It is never shown; its caption is set in the controls' font, as a
    // caption is measured when set and the default font would be loaded for
    // that alone.
    auto* hidden = new QGroupBox(this);
    hidden->setObjectName(QStringLiteral("Frame1"));
    hidden->setFont(UiFonts::legacyFont(8.25));
    hidden->setTitle(QStringLiteral("Ogetti Invisibili"));
    hidden->setGeometry(Twips::rect(2160, 5640, 1215, 255));
    hidden->hide();
}

const QImage& Form_Main::defaultPicture()
{
    // Decoded when a game first needs it, not for every start.
    if (defaultPicture_.isNull()) {
        defaultPicture_ = QImage(QStringLiteral(":/assets/default_screenshot.jpg"));
        if (defaultPicture_.isNull()) {
            defaultPicture_ = QImage(Twips::size(4740, 3420), QImage::Format_RGB32);
            defaultPicture_.fill(QColor(32, 32, 48));
        }
    }
    return defaultPicture_;
}

void Form_Main::Form_Load()
{
    const bool firstLoadStep = !loadedOnce_;
    if (!loadedOnce_) {
        options_->FillCombos();
        loadedOnce_ = true;
    }

    if (earlyListing_ && earlyListing_->folder == state_.PathZipRom)
        fileRoms_ = std::move(earlyListing_->archives);
    else
        fileRoms_ = listArchiveFiles(state_.PathZipRom);
    earlyListing_.reset();
    stagingProblems_.clear();
    listGame_->clear();
    listGame_->addItems(entryNames(fileRoms_));

    if (state_.FirstRun)
        initialiseGameOptions(firstLoadStep);

    if (listGame_->count() > 0)
        listGame_->setCurrentRow(0);

    if (state_.RomMode == Modulo1::kFolderMode) {
        // Folder mode stays active: the folder tree stays in front and its game stays shown.
        bringListToFront(Modulo1::kFolderMode);
        DirGame_Change();
    } else {
        bringListToFront(Modulo1::kArchiveMode);
    }
    // Shown by now, or not needed: its decoding is over before anything else
    // may read a picture.
    earlyPicture_.reset();
    updatePlayTooltip();
    watcher_->follow(state_.PathZipRom, state_.PathScreenShot);
}

void Form_Main::refreshGameList()
{
    QStringList files = listArchiveFiles(state_.PathZipRom);
    if (files == fileRoms_)
        return;
    const int oldRow = listGame_->currentRow();
    const QString oldFile = oldRow >= 0 && oldRow < fileRoms_.size() ? fileRoms_.at(oldRow) : QString();
    fileRoms_ = std::move(files);
    stagingProblems_.clear();
    const QStringList names = entryNames(fileRoms_);
    const qsizetype kept = oldFile.isEmpty() ? -1 : fileRoms_.indexOf(oldFile);
    {
        // Rebuilt quietly: a game that stays selected is not shown again,
        // which would reload its options over the user's unsaved changes.
        const QSignalBlocker quiet(listGame_);
        listGame_->clear();
        listGame_->addItems(names);
        if (kept >= 0)
            listGame_->setCurrentRow(int(kept));
    }
    if (kept < 0 && listGame_->count() > 0) {
        // The selected game went away (or none was there): its neighbour is shown.
        const int row = std::clamp(oldRow, 0, listGame_->count() - 1);
        if (state_.RomMode == Modulo1::kArchiveMode) {
            listGame_->setCurrentRow(row);
        } else {
            const QSignalBlocker quiet(listGame_);
            listGame_->setCurrentRow(row);
        }
    }
    if (listGame_->currentItem())
        listGame_->scrollToItem(listGame_->currentItem());
    listGame_->viewport()->update();
    updatePlayTooltip();
    describeCurrentGame(); // the entries are new
}

void Form_Main::refreshPicture()
{
    QString game;
    if (state_.RomMode == Modulo1::kFolderMode)
        game = folderGameName();
    else if (const QListWidgetItem* item = listGame_->currentItem(); item && listGame_->currentRow() >= 0)
        game = item->text();
    else
        return;
    const QString shot = findScreenshot(state_.PathScreenShot, game);
    const QFileInfo info(shot);
    if (shot == shownShot_ && (shot.isEmpty() || (info.lastModified() == shownShotTime_ && info.size() == shownShotSize_)))
        return;
    showPicture(game);
}

void Form_Main::startFirstPicture()
{
    // The window opens in archive mode on the first game.
    if (state_.RomMode != Modulo1::kArchiveMode)
        return;
    QStringList archives = listArchiveFiles(state_.PathZipRom);
    if (!archives.isEmpty()) {
        const QString shot = findScreenshot(state_.PathScreenShot, listEntryName(archives.first()));
        if (!shot.isEmpty()) {
            const QSize size = pictureSize();
            try {
                earlyPicture_.emplace(EarlyPicture{
                    shot, size, std::async(std::launch::async, [shot, size] { return Modulo2::loadPicture(shot, size); })});
            } catch (const std::system_error&) {
                // No thread to be had: ShowGameImage decodes it, as any other.
            }
        }
    }
    earlyListing_.emplace(EarlyListing{state_.PathZipRom, std::move(archives)});
}

QSize Form_Main::pictureSize() const
{
    // Decoded at the size of the box inside its border, where the format allows it.
    return imageRoms_->contentsRect().size() * imageRoms_->devicePixelRatioF();
}

void Form_Main::buildTabOrder()
{
    // Reading order: the game list, the options frame, the buttons beside
    // the list, the mode buttons and EXIT last.
    QList<QWidget*> chain{listGame_, dirGame_};
    for (const char* name : {"ComboVideo", "ComboFM", "CheckLine", "CheckFrame", "CheckJoy", "CheckSound",
                             "CheckRotate", "CheckSync", "Button_SaveAll", "Command1", "Button_Run", "Button_Set",
                             "Button_Image", "Option_Zip(0)", "Option_Zip(1)", "Button_Exit"}) {
        if (auto* widget = findChild<QWidget*>(QLatin1String(name)))
            chain << widget;
    }
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain.at(i - 1), chain.at(i));
}

void Form_Main::bringListToFront(std::int16_t mode)
{
    const bool folderMode = mode == Modulo1::kFolderMode;
    QWidget* front = folderMode ? static_cast<QWidget*>(dirGame_) : listGame_;
    QWidget* back = folderMode ? static_cast<QWidget*>(listGame_) : dirGame_;
    const bool hadFocus = back->hasFocus() || !focusWidget();
    if (folderMode)
        dirGame_->holdListing(false);
    front->raise();
    // The list behind cannot be seen: it takes neither the focus nor keys,
    // is not drawn, and is hidden, so that a screen reader does not report
    // it (and its current entry) as showing.
    front->setUpdatesEnabled(true);
    back->setUpdatesEnabled(false);
    back->setFocusPolicy(Qt::NoFocus);
    front->setFocusPolicy(Qt::StrongFocus);
    front->show();
    if (hadFocus)
        front->setFocus(Qt::OtherFocusReason);
    back->hide();
    // The tree's highlight means nothing while it is hidden, and a screen
    // reader would report it as the focused entry; in front again, it
    // highlights the opened folder. (ListGame's entry is the selected game
    // and stays.)
    if (folderMode) {
        if (!dirGame_->currentItem()) {
            for (int row = dirGame_->count() - 1; row >= 0; --row) {
                if (FolderList::entryPath(dirGame_->item(row)) == dirGame_->path()) {
                    dirGame_->setCurrentRow(row);
                    break;
                }
            }
        }
    } else {
        dirGame_->setCurrentItem(nullptr);
    }
}

void Form_Main::Form_KeyDown(int keyCode, Qt::KeyboardModifiers)
{
    if (keyCode != Qt::Key_Return && keyCode != Qt::Key_Enter)
        return;
    if (state_.RomMode == Modulo1::kArchiveMode) {
        if (listGame_->count() > 0 && listGame_->currentRow() >= 0)
            Button_Run_Click();
    } else {
        // Folder mode: Enter starts the game of the opened folder.
        Button_Run_Click();
    }
}

void Form_Main::Option_Zip_Click(int index)
{
    state_.RomMode = static_cast<std::int16_t>(index);
    if (index == 0) {
        options_->saveAllButton()->setEnabled(true);
        bringListToFront(Modulo1::kArchiveMode);
        if (listGame_->count() > 0)
            ListGame_Click();
    } else {
        options_->saveAllButton()->setEnabled(false);
        bringListToFront(Modulo1::kFolderMode);
        DirGame_Change();
    }
    updatePlayTooltip();
}

void Form_Main::updatePlayTooltip()
{
    if (!buttonRun_)
        return;
    QString game;
    bool chosen = true;
    if (state_.RomMode == Modulo1::kFolderMode) {
        game = folderGameName();
    } else if (const QListWidgetItem* item = listGame_->currentItem(); item && listGame_->currentRow() >= 0) {
        game = item->text();
    } else {
        chosen = false;
    }
    const QString name = buttonRun_->accessibleName();
    if (!chosen) {
        buttonRun_->setToolTip(name);
        buttonRun_->setAccessibleDescription(QString());
        return;
    }
    const QString command = emulatorCommandLine(game, Modulo1::BuildOptions(options_->values()));
    buttonRun_->setToolTip(name + QLatin1Char('\n') + command);
    buttonRun_->setAccessibleDescription(command);
}

QString Form_Main::cannotStartReason(int row) const
{
    if (row < 0 || row >= listGame_->count())
        return {};
    if (row < fileRoms_.size() && !failedArchives_.isEmpty()) {
        if (QString problem = failedArchives_.problemOf(state_.PathZipRom + fileRoms_.at(row)); !problem.isEmpty())
            return problem;
    }
    auto found = stagingProblems_.constFind(row);
    if (found == stagingProblems_.constEnd())
        found = stagingProblems_.insert(
            row, cannotStartText(stagingFolderReady(state_.PathEmu, listGame_->item(row)->text()).message()));
    return found.value();
}

void Form_Main::ListGame_Click()
{
    if (listGame_->count() == 0)
        return;
    // A selected game marked for a missing folder is looked at again: the
    // folder may have been made meanwhile. (One that went missing is found by the start.)
    if (const auto found = stagingProblems_.constFind(listGame_->currentRow());
        found != stagingProblems_.constEnd() && !found->isEmpty())
        stagingProblems_.erase(found);
    const QListWidgetItem* item = listGame_->currentItem();
    ShowGameImage(item ? item->text() : QString());
    describeCurrentGame();
}

void Form_Main::describeCurrentGame()
{
    // A greyed game tells a screen reader why, as its tooltip tells the eye.
    // Only the selected entry is looked at (the reader announces that one),
    // and only once the marks are shown, as finding a reason may index a
    // large emulator folder.
    if (!marksShown_)
        return;
    const int row = listGame_->currentRow();
    if (QListWidgetItem* item = listGame_->item(row)) {
        const QString reason = cannotStartReason(row);
        if (item->data(Qt::AccessibleDescriptionRole).toString() != reason)
            item->setData(Qt::AccessibleDescriptionRole, reason);
    }
}

void Form_Main::ListGame_DblClick()
{
    if (listGame_->count() > 0)
        Button_Run_Click();
}

QString Form_Main::folderGameName() const
{
    return Modulo1::LastPathPart(dirGame_->path() + QChar(0));
}

void Form_Main::DirGame_Change()
{
    ShowGameImage(folderGameName());
}

void Form_Main::Button_Exit_Click()
{
    if (launcher_->canExit())
        accept();
}

void Form_Main::showEvent(QShowEvent* event)
{
    placedAt_ = Modulo2::centreOnScreen(this);
    Modulo2::offerNoWindowButtons(this);
    QDialog::showEvent(event);
}

void Form_Main::paintEvent(QPaintEvent* event)
{
    // The icon drawing is rendered at four sizes for the window system (and
    // loads its renderer first): it waits until the first frame is up. A zero
    // timer started now runs once the frame has been flushed; the one it
    // starts runs after whatever else this frame has put off.
    if (!iconPending_) {
        iconPending_ = true;
        QTimer::singleShot(0, this, [this] {
            QTimer::singleShot(0, this, [this] {
#ifdef MARQUEE_WITHOUT_QT_SVG
                // No SVG icon engine here: the build's pictures of the drawing.
                QIcon icon;
                for (const int side : {16, 32})
                    icon.addPixmap(Modulo2::renderDrawing(QStringLiteral(":/assets/icon.svg"), QSize(side, side)));
                setWindowIcon(icon);
#else
                setWindowIcon(QIcon(QStringLiteral(":/assets/icon.svg")));
#endif
            });
        });
    }
    QDialog::paintEvent(event);
}

bool Form_Main::event(QEvent* event)
{
    // A window manager frames the window after it is shown. One that puts
    // the frame where the window was asked to be pushes the window off
    // centre: centre it once more, its frame now known.
    if (event->type() == QEvent::WindowActivate && !framedOnce_) {
        framedOnce_ = true;
        if (geometry().topLeft() != placedAt_)
            placedAt_ = Modulo2::centreOnScreen(this);
    }
    return QDialog::event(event);
}

void Form_Main::reject()
{
    // The window has no close box; Escape does not end the program.
}

void Form_Main::closeEvent(QCloseEvent* event)
{
    if (result() == QDialog::Accepted || !isVisible()) {
        event->accept();
        return;
    }
    // A close request from the window system is treated as EXIT.
    event->ignore();
    Button_Exit_Click();
}

void Form_Main::ShowGameImage(const QString& game)
{
    showPicture(game);
    LoadOptionsGame(game);
    updatePlayTooltip();
}

void Form_Main::showPicture(const QString& game)
{
    const QString shot = findScreenshot(state_.PathScreenShot, game);
    QImage picture;
    if (!shot.isEmpty()) {
        const QSize size = pictureSize();
        std::optional<EarlyPicture> early;
        early.swap(earlyPicture_);
        if (early && early->file == shot && early->size == size)
            picture = early->image.get();
        else
            picture = Modulo2::loadPicture(shot, size);
    }
    // A damaged, empty or vanished file shows the default picture, as a missing one does.
    if (picture.isNull())
        picture = defaultPicture();
    imageRoms_->setPixmap(QPixmap::fromImage(picture));
    shownShot_ = shot;
    if (!shot.isEmpty()) {
        const QFileInfo info(shot);
        shownShotTime_ = info.lastModified();
        shownShotSize_ = info.size();
    }
    watcher_->followScreenshot(shot);
}

void Form_Main::LoadOptionsGame(const QString& game)
{
    options_->setValues(readGameOptions(game, state_.settingsFile()));
}

bool Form_Main::warnedNoGameListed()
{
    if (state_.RomMode != Modulo1::kArchiveMode || listGame_->count() > 0)
        return false;
    Modulo2::showMessage(this, kWarningTitle, kNoGameListed.arg(state_.PathZipRom), Modulo2::MessageIcon::Information);
    return true;
}

void Form_Main::Command1_Click()
{
    if (warnedNoGameListed())
        return;
    QString section;
    if (state_.RomMode == Modulo1::kArchiveMode) {
        if (listGame_->currentRow() < 0) {
            Modulo2::showMessage(this, kWarningTitle, SharedTexts::kSelectTheGame,
                                 Modulo2::MessageIcon::Information);
            return;
        }
        section = listGame_->currentItem()->text();
    } else {
        section = folderGameName();
    }
    const IniWriteResult saved =
        Modulo1::SaveOptionsGame(section, valuesInValueOrder(options_->values()), state_.settingsFile());
    if (!saved)
        Modulo2::showMessage(this, kWarningTitle, saved.message(), Modulo2::MessageIcon::Error);
}

void Form_Main::Button_SaveAll_Click()
{
    SaveOptionsAllGames(valuesInValueOrder(options_->values()));
}

QStringList Form_Main::listedGames() const
{
    QStringList games;
    const int count = listGame_->count();
    games.reserve(count);
    for (int i = 0; i < count; ++i)
        games << listGame_->item(i)->text();
    return games;
}

void Form_Main::SaveOptionsAllGames(const QStringList& values)
{
    const QStringList games = listedGames();
    const IniWriteResult saved = Modulo1::SaveOptionsAllGames(games, values, state_.FirstRun, state_.settingsFile());
    if (!saved)
        Modulo2::showMessage(this, kWarningTitle, saved.message(), Modulo2::MessageIcon::Error);
    if (state_.FirstRun && !games.isEmpty())
        options_->setValues(fromValueOrder(values));
}

void Form_Main::initialiseGameOptions(bool firstLoadStep)
{
    const QStringList games = listedGames();
    const IniWriteResult saved = ::initialiseGameOptions(games, firstLoadStep, state_.settingsFile());
    if (!saved)
        Modulo2::showMessage(this, kWarningTitle, saved.message(), Modulo2::MessageIcon::Error);
    // The controls show the fresh options, as after a save for all games.
    if (!games.isEmpty())
        options_->setValues(fromValueOrder(QStringList(qsizetype(kOptionRows.size()), QStringLiteral("0"))));
}

void Form_Main::Button_Run_Click()
{
    if (warnedNoGameListed())
        return;
    LaunchRequest request;
    request.romMode = state_.RomMode;
    request.selectedIndex = listGame_->currentRow();
    if (const QListWidgetItem* item = listGame_->currentItem())
        request.listGame = item->text();
    if (request.selectedIndex >= 0 && request.selectedIndex < fileRoms_.size())
        request.listArchive = fileRoms_.at(request.selectedIndex);
    request.folderGame = folderGameName();
    request.options = options_->values();
    // A press while a start is under way begins none: the row stays the one played.
    if (launcher_->isIdle())
        startedRow_ = request.selectedIndex;
    launcher_->startGame(request);
}

void Form_Main::Button_Image_Click()
{
    if (warnedNoGameListed())
        return;
    std::optional<QString> game;
    if (state_.RomMode == Modulo1::kFolderMode) {
        game = folderGameName();
    } else if (const QListWidgetItem* item = listGame_->currentItem(); item && listGame_->currentRow() >= 0) {
        game = item->text();
    }
    if (!AssignScreenshot(state_, this, game))
        return;
    if (state_.RomMode == Modulo1::kFolderMode)
        DirGame_Change();
    else
        ListGame_Click();
}

void Form_Main::Button_Set_Click()
{
    const bool archivesChanged = ChangeDirectories(state_, this);
    // The emulator folder may be another one now.
    stagingProblems_.clear();
    listGame_->viewport()->update();
    if (archivesChanged)
        Form_Load();
    else {
        describeCurrentGame();
        watcher_->follow(state_.PathZipRom, state_.PathScreenShot);
    }
}

bool Form_Main::eventFilter(QObject* watched, QEvent* event)
{
    // Key preview: the window sees every key press before the focused control,
    // and lets it go on to that control. A press that the control ignores
    // comes back here on its way up to the window: it is the same press, and
    // it starts nothing again, whatever happened to the focus meanwhile.
    if (event->type() == QEvent::KeyRelease) {
        keyPress_.released();
    } else if (event->type() == QEvent::KeyPress) {
        auto* widget = qobject_cast<QWidget*>(watched);
        auto* key = static_cast<QKeyEvent*>(event);
        if (widget && widget->window() == this && !keyPress_.isHandedOn(watched, key)) {
            if (!key->isAutoRepeat())
                Form_KeyDown(key->key(), key->modifiers());
            keyPress_.delivered(watched, key);
        }
    }
    return QDialog::eventFilter(watched, event);
}
