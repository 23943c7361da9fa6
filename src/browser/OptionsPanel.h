#pragma once
// The frame "Rage Options" of the main window: the two lists, the six check
// boxes and the two save buttons. It only shows and reports values; saving
// is done by Form_Main through the settings engine.

#include "settings/OptionTable.h"
#include "widgets/PlainGroupBox.h"

#include <QGroupBox>

#include <array>

class QCheckBox;
class QComboBox;
class QToolButton;

class OptionsPanel : public PlainGroupBox
{
    Q_OBJECT
public:
    explicit OptionsPanel(QWidget* parent = nullptr);

    // Appends the entries of both lists after what they hold; selects nothing.
    void FillCombos();

    // What the controls show now.
    OptionValues values() const;
    // Sets every control. Values the program never writes leave each control
    // defined: a list index other than -1 and the list's own shows "Default",
    // a check value other than 0, 1 and 2 shows a clear box.
    void setValues(const OptionValues& values);

    QToolButton* saveAllButton() const { return saveAll_; }

signals:
    void saveAllClicked();      // Button_SaveAll
    void saveSelectedClicked(); // Command1
    void valuesChanged();       // any of the eight controls, by the user or by code

private:
    QComboBox* comboVideo_ = nullptr;
    QComboBox* comboFM_ = nullptr;
    QCheckBox* checkLine_ = nullptr;
    QCheckBox* checkFrame_ = nullptr;
    QCheckBox* checkJoy_ = nullptr;
    QCheckBox* checkSound_ = nullptr;
    QCheckBox* checkRotate_ = nullptr;
    QCheckBox* checkSync_ = nullptr;
    QToolButton* saveAll_ = nullptr;
    QToolButton* saveSelected_ = nullptr;
    // The controls in the value order of the option table.
    std::array<QWidget*, kOptionRows.size()> rowControls_{};
    bool settingValues_ = false;
};
