#include "browser/OptionsPanel.h"

#include "platform/Twips.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QToolButton>

namespace {

QCheckBox* makeCheck(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height)
{
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    box->setGeometry(Twips::rect(left, top, width, height));
    return box;
}

void setCheckValue(QCheckBox* box, std::int16_t value)
{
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

void setComboIndex(QComboBox* combo, std::int16_t index)
{
    combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
}

} // namespace

OptionsPanel::OptionsPanel(QWidget* parent)
    : QGroupBox(QStringLiteral("Rage Options"), parent)
{
    setObjectName(QStringLiteral("Frame2"));

    auto* label1 = new QLabel(QStringLiteral("VIDEO MODE"), this);
    label1->setObjectName(QStringLiteral("Label1"));
    label1->setAlignment(Qt::AlignCenter);
    label1->setGeometry(Twips::rect(45, 360, 1215, 255));
    comboVideo_ = new QComboBox(this);
    comboVideo_->setObjectName(QStringLiteral("ComboVideo"));
    comboVideo_->setGeometry(Twips::rect(50, 600, 1215, 315));

    auto* label2 = new QLabel(QStringLiteral("FM ADDRESS"), this);
    label2->setObjectName(QStringLiteral("Label2"));
    label2->setAlignment(Qt::AlignCenter);
    label2->setGeometry(Twips::rect(1320, 360, 1215, 255));
    comboFM_ = new QComboBox(this);
    comboFM_->setObjectName(QStringLiteral("ComboFM"));
    comboFM_->setGeometry(Twips::rect(1320, 600, 1215, 315));

    checkLine_ = makeCheck(this, "CheckLine", QStringLiteral("No Scanlines"), 50, 960, 1280, 255);
    checkFrame_ = makeCheck(this, "CheckFrame", QStringLiteral("Frame Skip"), 1320, 960, 1140, 255);
    checkJoy_ = makeCheck(this, "CheckJoy", QStringLiteral("Joystick"), 50, 1200, 1095, 255);
    checkSound_ = makeCheck(this, "CheckSound", QStringLiteral("No Sound"), 1320, 1200, 1095, 255);
    checkRotate_ = makeCheck(this, "CheckRotate", QStringLiteral("Rotate Screen"), 50, 1440, 1440, 255);
    checkSync_ = makeCheck(this, "CheckSync", QStringLiteral("Sync Vertical"), 50, 1680, 1320, 255);

    saveAll_ = new QToolButton(this);
    saveAll_->setObjectName(QStringLiteral("Button_SaveAll"));
    saveAll_->setToolTip(QStringLiteral("SAVE PARAMETER FOR ALL GAME"));
    saveAll_->setIcon(QIcon(QStringLiteral(":/assets/save_all.svg")));
    saveAll_->setGeometry(Twips::rect(120, 2040, 615, 615));
    connect(saveAll_, &QToolButton::clicked, this, &OptionsPanel::saveAllClicked);

    saveSelected_ = new QToolButton(this);
    saveSelected_->setObjectName(QStringLiteral("Command1"));
    saveSelected_->setToolTip(QStringLiteral("SAVE PARAMETER FOR SELECTED GAME"));
    saveSelected_->setIcon(QIcon(QStringLiteral(":/assets/save_one.svg")));
    saveSelected_->setGeometry(Twips::rect(1920, 2040, 615, 615));
    connect(saveSelected_, &QToolButton::clicked, this, &OptionsPanel::saveSelectedClicked);
}

void OptionsPanel::FillCombos()
{
    comboVideo_->addItems({QStringLiteral("Default"), QStringLiteral("384x256"), QStringLiteral("360x256"),
                           QStringLiteral("320x400"), QStringLiteral("320x240"), QStringLiteral("256x256"),
                           QStringLiteral("224x288")});
    comboFM_->addItems({QStringLiteral("Default"), QStringLiteral("388h")});
    comboVideo_->setCurrentIndex(-1);
    comboFM_->setCurrentIndex(-1);
}

OptionValues OptionsPanel::values() const
{
    OptionValues v;
    v.VideoMode = static_cast<std::int16_t>(comboVideo_->currentIndex());
    v.FM = static_cast<std::int16_t>(comboFM_->currentIndex());
    v.Sync = checkValue(checkSync_);
    v.Joystick = checkValue(checkJoy_);
    v.Frame = checkValue(checkFrame_);
    v.NoSound = checkValue(checkSound_);
    v.Rotate = checkValue(checkRotate_);
    v.ScanLines = checkValue(checkLine_);
    return v;
}

void OptionsPanel::setValues(const OptionValues& v)
{
    setComboIndex(comboVideo_, v.VideoMode);
    setComboIndex(comboFM_, v.FM);
    setCheckValue(checkSync_, v.Sync);
    setCheckValue(checkJoy_, v.Joystick);
    setCheckValue(checkFrame_, v.Frame);
    setCheckValue(checkSound_, v.NoSound);
    setCheckValue(checkRotate_, v.Rotate);
    setCheckValue(checkLine_, v.ScanLines);
}
