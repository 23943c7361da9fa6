#include "browser/OptionsPanel.h"

#include "platform/DesignedLook.h"
#include "platform/UiFonts.h"
#include "settings/OptionTable.h"
#include "widgets/CaptionedComboAccessible.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

const QColor kLabelText(64, 64, 64);
const QColor kFrameCaption(0, 0, 255);

// The box of one option, named as the option table names its control.
QCheckBox* makeCheck(QWidget* parent, std::int16_t OptionValues::*option, const QString& caption, int left, int top,
                     int width, int height)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(optionRow(option).control));
    box->setGeometry(Twips::rect(left, top, width, height));
    return box;
}

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption, int left, int top)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(Twips::rect(left, top, 1215, 255));
    label->setFont(UiFonts::legacyFont(8.25, true));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, kLabelText);
    label->setPalette(palette);
    return label;
}

// 0 clear, 1 ticked, 2 greyed. Any other value is none the program writes;
// it shows a clear box, so that no emulator switch is turned on by it.
void setCheckValue(QCheckBox* box, std::int16_t value)
{
    // Tristate is on only for the value 2, so a box showing 0 or 1 toggles between those two when
    // clicked. Without the reset to false, a box that once showed 2 would keep offering the grey
    // state.
    box->setTristate(value == 2);
    box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

std::int16_t checkValue(const QCheckBox* box)
{
    switch (box->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

// An entry's index, or -1 for no entry. An index beyond the list's entries
// (or below -1) is none the program writes; it shows "Default" (index 0),
// which gives the emulator the same as no switch.
void setComboIndex(QComboBox* combo, std::int16_t index)
{
    // An empty list has no entry to fall back on, so it gets -1 for every value. With seven
    // entries, 6 selects the last, while 7 or -2 selects 0.
    if (index == -1 || combo->count() == 0)
        combo->setCurrentIndex(-1);
    else
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : 0);
}

} // namespace

OptionsPanel::OptionsPanel(QWidget* parent)
    : PlainGroupBox(parent)
{
    setObjectName(QStringLiteral("Frame2"));
    // The caption's font and colour; the controls inside get their own, as
    // a frame's font and palette would otherwise pass down to them.
    setFont(UiFonts::legacyFont(9.75, true, true));
    // The caption after its font: a caption measures itself when set, which
    // would load the default font for nothing.
    setTitle(QStringLiteral("Rage Options"));
    // The designed palette here too, as the frame is also shown on its own.
    QPalette captionPalette = DesignedLook::palette();
    captionPalette.setColor(QPalette::WindowText, kFrameCaption);
    setPalette(captionPalette);
    const QFont controlFont = UiFonts::legacyFont(8.25);
    QPalette controlPalette = captionPalette;
    controlPalette.setColor(QPalette::WindowText, DesignedLook::palette().color(QPalette::WindowText));

    auto* videoCaption = makeLabel(this, "Label1", QStringLiteral("VIDEO MODE"), 45, 360);
    comboVideo_ = new QComboBox(this);
    comboVideo_->setObjectName(QLatin1String(optionRow(&OptionValues::VideoMode).control));
    comboVideo_->setGeometry(Twips::rect(50, 600, 1215, 315));
    // Named by its caption: a screen reader would otherwise name it by its value.
    comboVideo_->setAccessibleName(videoCaption->text());
    videoCaption->setBuddy(comboVideo_);
    CaptionedComboAccessible::expose(comboVideo_);

    auto* fmCaption = makeLabel(this, "Label2", QStringLiteral("FM ADDRESS"), 1320, 360);
    comboFM_ = new QComboBox(this);
    comboFM_->setObjectName(QLatin1String(optionRow(&OptionValues::FM).control));
    comboFM_->setGeometry(Twips::rect(1320, 600, 1215, 315));
    comboFM_->setAccessibleName(fmCaption->text());
    fmCaption->setBuddy(comboFM_);
    CaptionedComboAccessible::expose(comboFM_);

    checkLine_ = makeCheck(this, &OptionValues::ScanLines, QStringLiteral("No Scanlines"), 50, 960, 1280, 255);
    checkFrame_ = makeCheck(this, &OptionValues::Frame, QStringLiteral("Frame Skip"), 1320, 960, 1140, 255);
    checkJoy_ = makeCheck(this, &OptionValues::Joystick, QStringLiteral("Joystick"), 50, 1200, 1095, 255);
    checkSound_ = makeCheck(this, &OptionValues::NoSound, QStringLiteral("No Sound"), 1320, 1200, 1095, 255);
    checkRotate_ = makeCheck(this, &OptionValues::Rotate, QStringLiteral("Rotate Screen"), 50, 1440, 1440, 255);
    checkSync_ = makeCheck(this, &OptionValues::Sync, QStringLiteral("Sync Vertical"), 50, 1680, 1320, 255);
    for (QWidget* control : std::initializer_list<QWidget*>{comboVideo_, comboFM_, checkLine_, checkFrame_, checkJoy_,
                                                            checkSound_, checkRotate_, checkSync_}) {
        control->setFont(controlFont);
        control->setPalette(controlPalette);
    }
    // Each row of the option table finds its control by the control's name.
    for (std::size_t position = 0; position < kOptionRows.size(); ++position)
        rowControls_[position] = findChild<QWidget*>(QLatin1String(kOptionRows[position].control),
                                                     Qt::FindDirectChildrenOnly);

    const auto changed = [this] {
        if (!settingValues_)
            emit valuesChanged();
    };
    for (QComboBox* combo : {comboVideo_, comboFM_})
        connect(combo, &QComboBox::currentIndexChanged, this, changed);
    for (QCheckBox* box : {checkLine_, checkFrame_, checkJoy_, checkSound_, checkRotate_, checkSync_})
        connect(box, &QCheckBox::stateChanged, this, changed);

    saveAll_ = makePictureButton(this, QStringLiteral("Button_SaveAll"),
                                          QStringLiteral("SAVE PARAMETER FOR ALL GAME"),
                                          QStringLiteral(":/assets/save_all.svg"), 120, 2040);
    connect(saveAll_, &QToolButton::clicked, this, &OptionsPanel::saveAllClicked);

    saveSelected_ = makePictureButton(this, QStringLiteral("Command1"),
                                               QStringLiteral("SAVE PARAMETER FOR SELECTED GAME"),
                                               QStringLiteral(":/assets/save_one.svg"), 1920, 2040);
    connect(saveSelected_, &QToolButton::clicked, this, &OptionsPanel::saveSelectedClicked);
}

void OptionsPanel::FillCombos()
{
    // Appending to an empty list would choose its first entry: keep what was chosen.
    const int videoIndex = comboVideo_->currentIndex();
    const int fmIndex = comboFM_->currentIndex();
    for (const VideoModeRow& mode : kVideoModes)
        comboVideo_->addItem(QLatin1String(mode.entry));
    for (const char* address : kFmAddresses)
        comboFM_->addItem(QLatin1String(address));
    comboVideo_->setCurrentIndex(videoIndex);
    comboFM_->setCurrentIndex(fmIndex);
}

OptionValues OptionsPanel::values() const
{
    OptionValues v;
    for (const OptionRow& row : kOptionRows) {
        QWidget* control = rowControls_[std::size_t(&row - kOptionRows.data())];
        if (auto* combo = qobject_cast<QComboBox*>(control))
            v.*row.value = static_cast<std::int16_t>(combo->currentIndex());
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            v.*row.value = checkValue(box);
    }
    return v;
}

void OptionsPanel::setValues(const OptionValues& v)
{
    // Eight controls set, one change told.
    const OptionValues before = values();
    settingValues_ = true;
    for (const OptionRow& row : kOptionRows) {
        QWidget* control = rowControls_[std::size_t(&row - kOptionRows.data())];
        if (auto* combo = qobject_cast<QComboBox*>(control))
            setComboIndex(combo, v.*row.value);
        else if (auto* box = qobject_cast<QCheckBox*>(control))
            setCheckValue(box, v.*row.value);
    }
    settingValues_ = false;
    if (values() != before)
        emit valuesChanged();
}
