#pragma once
// Starts the emulator for the chosen game: at once in folder mode; in archive
// mode after staging the archive, waiting for the emulator while the window
// stays live, and cleaning up what the staging wrote.
//
// An archive-mode start goes through its phases on signals, and startGame()
// returns at once: idle -> preparing (the checks; stopping an earlier run's
// emulator) -> extracting -> running -> cleaning -> idle, and startOver()
// then. The archive is extracted on a thread of its own (ExtractionJob); the
// window learns of it through the extraction signals, locks its starts and
// shows the progress. A cancel, or EXIT answered with yes, stops the
// extraction and undoes the staging.
//
// The run is over when the emulator's process has ended (or failed to
// start) and nothing of its group runs on; the program uses no processor
// time meanwhile. One start is under way at a time; a second start while the
// emulator runs asks whether to stop it (its whole process group). EXIT
// during the run offers to stop it or to close the window now and leave it
// running; either way the clean-up follows the emulator's end, and whoever
// closed the window waits for startOver(). If the program is killed
// meanwhile, the staging record lets the next start clean up
// (recoverInterruptedStaging). Each start and end is written to the launch
// log (LaunchLog.h).

#include "settings/OptionValues.h"
#include "launch/EmulatorStart.h"
#include "launch/EmulatorStopper.h"
#include "launch/LaunchPrompts.h"
#include "launch/UnZip.h"
#include "settings/Modulo1.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <memory>

class EarlierEmulator;
class ExtractionJob;
class StagingRecord;
struct CleanupResult;
enum class Recovery;

struct LaunchRequest
{
    std::int16_t romMode = Modulo1::kArchiveMode; // archive or folder mode
    int selectedIndex = -1;    // ListGame's selected index
    QString listGame;          // ListGame's selected entry (archive mode)
    QString listArchive;       // the archive file that entry was listed from
    QString folderGame;        // LastPathPart of DirGame (folder mode)
    OptionValues options;      // the option controls as they stand
};

class GameLauncher : public QObject
{
    Q_OBJECT
public:
    GameLauncher(Modulo1::State& state, LaunchPrompts prompts);
    // Destroyed during a start (the program ends): the extraction is
    // cancelled and waited for, a running emulator's group is killed, and
    // what was staged is removed.
    ~GameLauncher() override;

    // The start operation behind PLAY, a double click and Enter. Returns at
    // once; a start that is not over by then ends with startOver().
    void startGame(const LaunchRequest& request);

    enum class Phase {
        Idle,
        Preparing,       // the checks, a question, an earlier run's emulator being stopped
        Extracting,      // the archive is extracted (on a thread of its own)
        Running,         // the emulator runs
        Cleaning,        // the extracted files are removed, the end is told
    };
    Phase phase() const { return phase_; }
    bool isIdle() const { return phase_ == Phase::Idle; }

    // True while an archive-mode start waits for its emulator.
    bool isWaiting() const { return phase_ == Phase::Running; }

    // True while an archive-mode start extracts its archive.
    bool isExtracting() const { return phase_ == Phase::Extracting; }
    // Stops the extraction; its files are removed and nothing starts.
    void cancelExtraction();

    // Asked by EXIT: true when the window may be unloaded now. During a run
    // the user chooses: stop the emulator, or leave it running, and close the
    // window while the wait and the clean-up go on; or stay. During an
    // extraction a yes cancels it.
    bool canExit();

    // Stops the emulator now waited for (terminate, then kill after the
    // grace). False when it had already ended by itself: nothing is stopped.
    bool stopEmulator();
    // How long a stopped emulator may take to end before it is killed.
    void setStopGraceMs(int milliseconds) { stopper_.setGraceMs(milliseconds); }

    // The system asks the program to end (a logout): as EXIT answered with
    // stop, without a question. The extraction is cancelled, or the emulator
    // stopped; its clean-up follows its end. No start is made from now on.
    void endForShutdown();

    // True when the user chose to close the window during the start.
    bool leaveRequested() const { return leaveRequested_; }

signals:
    // The extraction of the game's archive has begun, has come so far (0 to
    // 1), has ended (however it ended).
    void extractionStarted(const QString& game);
    void extractionProgressed(double fraction);
    void extractionFinished();
    // EXIT closed the window while the emulator of `game` runs on: the
    // program waits for it without a window.
    void windowLeftDuringWait(const QString& game);
    // The emulator of an archive-mode start has started (tests watch it).
    void emulatorStarted(qint64 processId);
    // The clean-up after an archive-mode start is done.
    void stagingCleaned();
    // An archive was extracted for a start: `problem` is "" when it worked,
    // else why it failed.
    void archiveChecked(const QString& archive, const QString& problem);
    // A start made while idle is over: refused, started at once (folder
    // mode), or staged, run and cleaned up. Idle again.
    void startOver();

private:
    struct Start;

    void startFolderMode(const LaunchRequest& request, const QString& switches);
    // The archive-mode steps, each begun by the end of the one before.
    void settleEarlierStaging();
    void earlierEmulatorEnded(bool stopped);
    // Another program's start holds the staging record: say so and end.
    void extractUnlessHeld(Recovery recovery);
    void beginExtraction();
    void extractionEnded(const UnZipResult& extracted);
    // Writes the listing file and starts the emulator; the wait goes on on
    // the process's signals (processEnded, the stopper's over()).
    void RunAndWait(const QByteArray& listing);
    void processEnded();
    void runOverLater();
    void cleanUp();
    // Back to idle; startOver().
    void finish();
    CleanupResult undoStaging(StagingRecord& stagingRecord);
    void warn(const QString& text);

    Modulo1::State& state_;
    LaunchPrompts prompts_;
    Phase phase_ = Phase::Idle;
    std::unique_ptr<Start> start_; // the archive-mode start under way
    bool leaveRequested_ = false;
    bool shuttingDown_ = false;
    EmulatorStopper stopper_;
};
