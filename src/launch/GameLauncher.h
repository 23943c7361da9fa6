#pragma once
// Starts the emulator for the chosen game: at once in folder mode; in archive
// mode after staging the archive, waiting for the emulator while the window
// stays live, and cleaning up what the staging wrote.
//
// The archive is extracted on a thread of its own (ExtractionJob) while this
// thread's events go on; the window learns of it through the extraction
// signals, locks its starts and shows the progress. A cancel, or EXIT
// answered with yes, stops the extraction and undoes the staging.
//
// The wait is driven by the emulator's process: its end (or its failure to
// start) wakes a local event loop, so the program uses no processor time
// meanwhile. One start is waited for at a time; a second start during the
// wait asks whether to stop the running emulator (its whole process group).
// EXIT during the wait offers to stop it or to close the window now and
// leave it running; either way the clean-up follows the emulator's end. If
// the program is killed meanwhile, the staging record lets the next start
// clean up (recoverInterruptedStaging). Each start and end is written to the
// launch log (LaunchLog.h).

#include "settings/OptionValues.h"
#include "launch/EmulatorStart.h"
#include "launch/EmulatorStopper.h"
#include "launch/LaunchPrompts.h"
#include "launch/UnZip.h"
#include "settings/Modulo1.h"

#include <QByteArray>
#include <QObject>
#include <QString>

class ExtractionJob;
class StagingRecord;
struct CleanupResult;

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
    ~GameLauncher() override;

    // The start operation behind PLAY, a double click and Enter.
    void startGame(const LaunchRequest& request);

    // True while an archive-mode start waits for its emulator.
    bool isWaiting() const;

    // True while an archive-mode start extracts its archive (on a thread of
    // its own; this thread's events go on meanwhile).
    bool isExtracting() const { return extraction_ != nullptr; }
    // Stops the extraction; its files are removed and nothing starts.
    void cancelExtraction();

    // Asked by EXIT: true when the window may be unloaded now. During a wait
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

    // True when the user chose to close the window during the wait.
    bool leaveRequested() const { return leaveRequested_; }

    // Writes the listing file, starts the emulator, waits for its end and
    // cleans up with the staging record. Returns false when the emulator could
    // not be started (the staging is undone and the failure shown).
    bool RunAndWait(const EmulatorStart& start, const QByteArray& listing, StagingRecord& stagingRecord);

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

private:
    void startFolderMode(const LaunchRequest& request, const QString& switches);
    void startArchiveMode(const LaunchRequest& request, const QString& switches);
    UnZipResult extract(const QString& game, const QString& archive, const QString& stagingFolder,
                        StagingRecord& stagingRecord);
    CleanupResult undoStaging(StagingRecord& stagingRecord);
    void warn(const QString& text);

    Modulo1::State& state_;
    LaunchPrompts prompts_;
    bool waiting_ = false;
    bool staging_ = false; // an archive-mode start is under way, from its checks to its clean-up
    ExtractionJob* extraction_ = nullptr;
    bool leaveRequested_ = false;
    bool shuttingDown_ = false;
    QString waitingGame_;
    QString extractingGame_;
    EmulatorStopper stopper_;
};
