#pragma once
// Starts the emulator for the chosen game: at once in folder mode; in archive
// mode after staging the archive, waiting for the emulator while the window
// stays live, and cleaning up what the staging wrote.

#include "browser/OptionValues.h"
#include "startup/Modulo1.h"

#include <QObject>
#include <QString>

class QWidget;

struct LaunchRequest
{
    std::int16_t romMode = 0;  // 0 archive mode, 1 folder mode
    int selectedIndex = -1;    // ListGame's selected index
    QString listGame;          // ListGame's selected entry (archive mode)
    QString folderGame;        // LastPathPart of DirGame (folder mode)
    OptionValues options;      // the option controls as they stand
};

class GameLauncher : public QObject
{
    Q_OBJECT
public:
    GameLauncher(Modulo1::State& state, QWidget* window);
    ~GameLauncher() override;

    // The start operation behind PLAY, a double click and Enter.
    void Button_Run_Click(const LaunchRequest& request);

    // True while an archive-mode start waits for its emulator.
    bool isWaiting() const;

    // Asked by EXIT: true when the window may be unloaded now.
    bool canExit();

private:
    Modulo1::State& state_;
    QWidget* window_;
};
