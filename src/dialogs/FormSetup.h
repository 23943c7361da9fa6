#pragma once
// The folder setup dialog "SETTING RAGE": shows the emulator, archives and
// screenshots folders, replaces one by browsing (FormDir in folder-pick mode),
// and on ACCEPT copies the shown folders into the shared state. It checks and
// saves nothing; its openers do. Every showing uses a fresh dialog, so CANCEL
// disabled by one opener is enabled again for the next.

#include "settings/Modulo1.h"
#include "widgets/ProgramDialog.h"

#include <array>
#include <cstdint>

class QLabel;
class QToolButton;

class FormSetup : public ProgramDialog
{
    Q_OBJECT
public:
    explicit FormSetup(Modulo1::State& state, QWidget* parent = nullptr);

    // Leaves ACCEPT as the only way to close the dialog.
    void disableCancel();

    void Form_Load();
    void Button_Sfoglia_Click(int index);
    void Button_Ok_Click() override;
    void Button_No_Click() override;

    // The folder shown for an index (0 emulator, 1 archives, 2 screenshots).
    QString shownFolder(int index) const;

protected:
    // Escape and the close request are CANCEL only while it can be pressed.
    bool canCancel() const override;

private:
    void buildControls();
    void showFolder(int index, const QString& folder);

    Modulo1::State& state_;
    std::int16_t browseIndex_ = 0;
    std::array<QLabel*, 3> folderLabels_{};
    QToolButton* buttonNo_ = nullptr;
};
