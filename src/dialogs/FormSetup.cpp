/*
 * Builds a modal dialog of three rows and edits a working copy of three folders, held in the label
 * texts. Form_Load fills the labels from the shared state, a browse replaces one label, and
 * Button_Ok_Click writes them back, while Button_No_Click changes none of the three paths. One row
 * index runs through the constant arrays, folderLabels_ and the browse clicks. The opener can
 * learn the ending from SetupResult or from the code given to done().
 */
#include "dialogs/FormSetup.h"

#include "dialogs/FormDir.h"
#include "platform/DesignedLook.h"
#include "platform/UiFonts.h"
#include "settings/SharedTexts.h"
#include "widgets/ElidedLabel.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"

#include <QIcon>
#include <QLabel>
#include <QToolButton>

namespace {
const QString kBrowsePatterns[3] = {
    SharedTexts::kEmulatorPattern,
    SharedTexts::kArchivePattern,
    SharedTexts::kPicturePattern,
};
const char* const kFolderLabelNames[3] = {"Label_PathEmu", "Label_PathZipRom", "Label_ScreenShot"};
const QString kCaptions[3] = {
    QStringLiteral("DIRECTORY RAGE"),
    QStringLiteral("DIRECTORY ZIP ROMS"),
    QStringLiteral("DIRECTORY SCREEN SHOT"),
};
// Tops in twips. The rows are unevenly spaced (1080, then 960 apart), but within a row the folder
// box starts 240 below its caption and the browse button 120 above the box: 1320 goes with 1560
// and 1440.
constexpr int kCaptionTops[3] = {240, 1320, 2280};
constexpr int kFolderTops[3] = {480, 1560, 2520};
constexpr int kBrowseTops[3] = {360, 1440, 2400};
} // namespace

FormSetup::FormSetup(Modulo1::State& state, QWidget* parent)
    : ProgramDialog(parent, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
    , state_(state)
{
    setObjectName(QStringLiteral("FormSetup"));
    setWindowTitle(QStringLiteral("SETTING RAGE"));
    setModal(true);
    setFixedSize(Twips::size(4230, 3825));
    DesignedLook::keep(this);
    // The labels must exist before Form_Load, because showFolder writes through folderLabels_,
    // which holds null pointers until buildControls fills it.
    buildControls();
    Form_Load();
}

void FormSetup::buildControls()
{
    QPalette captionPalette = palette();
    captionPalette.setColor(QPalette::WindowText, QColor(192, 0, 0));
    QPalette folderPalette = palette();
    folderPalette.setColor(QPalette::WindowText, QColor(0, 0, 255));
    folderPalette.setColor(QPalette::Window, Qt::white);

    std::array<QToolButton*, 3> browse{};
    for (int i = 0; i < 3; ++i) {
        auto* caption = new QLabel(kCaptions[i], this);
        caption->setObjectName(QStringLiteral("Label1(%1)").arg(i));
        caption->setGeometry(Twips::rect(120, kCaptionTops[i], 3255, 255));
        caption->setAlignment(Qt::AlignCenter);
        caption->setPalette(captionPalette);
        caption->setFont(UiFonts::legacyFont(9.75, true));

        auto* folder = new ElidedLabel(this);
        folder->setObjectName(QLatin1String(kFolderLabelNames[i]));
        folder->setGeometry(Twips::rect(120, kFolderTops[i], 3255, 375));
        folder->setFrameShape(QFrame::Box);
        folder->setLineWidth(1);
        // Without this the label would not paint the white Window colour of its palette.
        folder->setAutoFillBackground(true);
        folder->setPalette(folderPalette);
        folder->setFont(UiFonts::legacyFont(8.25, true));
        folder->setTextInteractionFlags(Qt::NoTextInteraction);
        folderLabels_[i] = folder;

        browse[i] = makePictureButton(this, QStringLiteral("Button_Sfoglia(%1)").arg(i),
                                               QStringLiteral("FIND DIRECTORY"), QStringLiteral(":/assets/browse.svg"),
                                               3480, kBrowseTops[i]);
        // The three share their tooltip; a screen reader tells them apart by their folder.
        browse[i]->setAccessibleName(QStringLiteral("FIND DIRECTORY: ") + kCaptions[i]);
        // The index is captured by value: i changes with each turn and is gone when a click
        // arrives.
        connect(browse[i], &QToolButton::clicked, this, [this, i] { Button_Sfoglia_Click(i); });
    }

    auto* ok = makePictureButton(this, QStringLiteral("Button_Ok"), QStringLiteral("ACCEPT MODIFY"),
                                          QStringLiteral(":/assets/accept.svg"), 120, 3120);
    buttonNo_ = makePictureButton(this, QStringLiteral("Button_No"), QStringLiteral("CANCEL MODIFY"),
                                           QStringLiteral(":/assets/cancel.svg"), 3480, 3120);
    connect(ok, &QToolButton::clicked, this, &FormSetup::Button_Ok_Click);
    connect(buttonNo_, &QToolButton::clicked, this, &FormSetup::Button_No_Click);

    setTabOrder(browse[0], browse[1]);
    setTabOrder(browse[1], browse[2]);
    setTabOrder(browse[2], ok);
    setTabOrder(ok, buttonNo_);
}

void FormSetup::showFolder(int index, const QString& folder)
{
    // A long folder is shortened in the middle; the tooltip shows all of it.
    folderLabels_[index]->setText(folder);
    folderLabels_[index]->setToolTip(folder);
}

QString FormSetup::shownFolder(int index) const
{
    // The label text is this class's only store of a chosen folder: Button_Ok_Click copies it and
    // the next browse of the row starts from it.
    return folderLabels_[index]->text();
}

void FormSetup::disableCancel()
{
    // canCancel reads this same enabled flag, so one call shuts the button, Escape and the close
    // request together.
    buttonNo_->setEnabled(false);
}

void FormSetup::Form_Load()
{
    state_.DirMode = Modulo1::kPickFolder;
    showFolder(0, state_.PathEmu);
    showFolder(1, state_.PathZipRom);
    showFolder(2, state_.PathScreenShot);
}

void FormSetup::Button_Sfoglia_Click(int index)
{
    // The index goes straight into three-element arrays, so anything outside 0 to 2 must stop
    // here.
    if (index < 0 || index > 2)
        return;
    browseIndex_ = static_cast<std::int16_t>(index);
    state_.FilePattern = kBrowsePatterns[index];
    // On a first run the folder is still unset: the browse starts at what
    // this dialog shows for it, once the user has picked one.
    FormDir browser(state_, std::nullopt, this, shownFolder(index));
    browser.setWidthTwips(FormDir::kNarrowWidth);
    browser.exec();
    // An empty PickedPath leaves the label as it was. Otherwise the label alone changes here; the
    // state's folder waits for Button_Ok_Click.
    if (!state_.PickedPath.isEmpty())
        showFolder(browseIndex_, state_.PickedPath);
}

void FormSetup::Button_Ok_Click()
{
    // The state is filled before done(), which ends a running exec(), so the opener finds the
    // result and the folders in place.
    state_.SetupResult = Modulo1::kSetupAccepted;
    state_.PathEmu = shownFolder(0);
    state_.PathZipRom = shownFolder(1);
    state_.PathScreenShot = shownFolder(2);
    done(QDialog::Accepted);
}

void FormSetup::Button_No_Click()
{
    // DirMode, and FilePattern after a browse, are not put back here.
    state_.SetupResult = Modulo1::kSetupCancelled;
    done(QDialog::Rejected);
}

bool FormSetup::canCancel() const
{
    return buttonNo_->isEnabled();
}
