#include "launch/GameLauncher.h"

#include "launch/CommandLine.h"
#include "launch/EarlierEmulator.h"
#include "launch/LaunchLog.h"
#include "launch/ExtractionJob.h"
#include "launch/ExtractionReport.h"
#include "launch/ListingFile.h"
#include "launch/NameList.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingRecord.h"
#include "launch/StagingMessages.h"
#include "launch/StartReadiness.h"
#include "launch/UnZip.h"
#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "platform/ProcessGroup.h"
#include "platform/ProgramStart.h"
#include "settings/SharedTexts.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace {

// Window styles of the emulator's start where the platform has them.
constexpr int kNormalWindow = 1;    // archive mode
constexpr int kMaximisedWindow = 3; // folder mode

void configureProcess(QProcess& process, const EmulatorStart& start, int windowStyle)
{
    process.setWorkingDirectory(start.workingFolder);
    // The emulator's output goes where ours goes; nothing is buffered here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
    Modulo2::setProgramAndLine(process, start.program, start.commandLine, start.arguments, windowStyle);
}

} // namespace

struct GameLauncher::Start
{
    QString switches;
    QString game;
    QString listArchive;
    QString archive;
    EmulatorStart emulator;
    std::unique_ptr<StagingRecord> stagingRecord; // from its begin until the clean-up
    std::unique_ptr<ExtractionJob> extraction;
    std::unique_ptr<EarlierEmulator> earlier;
    std::unique_ptr<ProcessGroup> group;
    std::unique_ptr<QProcess> process;
    bool abandoned = false; // the window closed or the program ends: nothing more starts
    bool ended = false;
    bool watched = false;
    bool failedToStart = false;
    bool cleanUpQueued = false;

    // The run is over when the emulator's process has ended and nothing of
    // its group runs on (a launcher script's emulator may outlive it).
    bool runIsOver(const EmulatorStopper& stopper) const
    {
        return ended && (failedToStart || !watched || stopper.isOver());
    }
};

namespace {

// An object whose signal is being handled is deleted once that is done; as
// the launcher's child it goes at the latest with the launcher.
template <typename T> void releaseLater(std::unique_ptr<T>& owned, QObject* parent)
{
    if (!owned)
        return;
    T* object = owned.release();
    object->setParent(parent);
    object->deleteLater();
}

// How the emulator's process ended, for the launch log and the boxes.
EmulatorEnd endOf(const QProcess& process, bool failedToStart)
{
    EmulatorEnd end;
    if (failedToStart) {
        end.kind = EmulatorEnd::Kind::FailedToStart;
        end.reason = process.errorString();
    } else if (process.exitStatus() == QProcess::CrashExit) {
        end.kind = EmulatorEnd::Kind::Signalled;
        end.code = process.exitCode(); // the signal's number where the system gives one
    } else {
        end.code = process.exitCode();
    }
    return end;
}

} // namespace

GameLauncher::GameLauncher(Modulo1::State& state, LaunchPrompts prompts) : state_(state), prompts_(std::move(prompts))
{
    connect(&stopper_, &EmulatorStopper::over, this, [this] {
        if (phase_ == Phase::Running && start_->runIsOver(stopper_))
            runOverLater();
    });
}

GameLauncher::~GameLauncher()
{
    if (!start_)
        return;
    // The program ends while a start is under way: nothing of it may call
    // back, nothing staged is left, and no emulator outlives the program.
    Start& s = *start_;
    if (s.extraction) {
        disconnect(s.extraction.get(), nullptr, this, nullptr);
        s.extraction.reset(); // cancels and waits for the extraction thread
    }
    s.earlier.reset();
    stopper_.watch(nullptr);
    EmulatorEnd end;
    if (s.process) {
        disconnect(s.process.get(), nullptr, this, nullptr);
        if (s.process->state() != QProcess::NotRunning) {
            if (s.group)
                s.group->kill();
            s.process->waitForFinished(EmulatorStopper::kKillSettleMs);
        }
        end = endOf(*s.process, s.failedToStart);
        end.stopped = true;
        s.process.reset();
    }
    if (s.stagingRecord) {
        const CleanupResult cleanup = undoStaging(*s.stagingRecord);
        if (s.watched)
            writeLaunchLog(launchEndLine(s.emulator.commandLine, end, cleanup));
    }
    start_.reset();
}

void GameLauncher::cancelExtraction()
{
    if (phase_ == Phase::Extracting)
        start_->extraction->cancel();
}

bool GameLauncher::canExit()
{
    switch (phase_) {
    case Phase::Idle:
    case Phase::Cleaning:
        return true;
    case Phase::Preparing:
        // Nothing is staged yet: the start is given up.
        leaveRequested_ = true;
        start_->abandoned = true;
        return true;
    case Phase::Extracting: {
        const QString question =
            QStringLiteral("MARQUEE is extracting %1.\n\nStop the extraction and close MARQUEE now? The files "
                           "extracted so far are removed.")
                .arg(start_->game);
        const bool leave = prompts_.ask && prompts_.ask(question);
        if (leave) {
            leaveRequested_ = true;
            // The extraction may have ended while the question was open.
            if (start_) {
                start_->abandoned = true;
                if (start_->extraction)
                    start_->extraction->cancel();
                else if (phase_ == Phase::Running)
                    stopEmulator();
            }
        }
        return leave;
    }
    case Phase::Running:
        break;
    }
    const QString game = start_->game;
    const QString question =
        QStringLiteral("The emulator is still running %1.\n\nStop it and close MARQUEE, or close MARQUEE and leave "
                       "it running? Either way the game's extracted files are removed as soon as it ends.")
            .arg(game);
    enum Answer { Stop, LeaveRunning, Stay };
    const int answer = prompts_.choose
        ? prompts_.choose(question, {QStringLiteral("Stop it and close"), QStringLiteral("Leave it running"),
                                     QStringLiteral("Cancel")})
        : Stay;
    if (answer != Stop && answer != LeaveRunning)
        return false;
    leaveRequested_ = true;
    if (answer == Stop)
        stopEmulator();
    else if (phase_ == Phase::Running)
        emit windowLeftDuringWait(game);
    return true;
}

bool GameLauncher::stopEmulator()
{
    return stopper_.stop();
}

void GameLauncher::endForShutdown()
{
    shuttingDown_ = true;
    leaveRequested_ = true;
    if (start_) {
        start_->abandoned = true;
        if (start_->extraction)
            start_->extraction->cancel();
    }
    stopper_.stop();
}

void GameLauncher::warn(const QString& text)
{
    if (prompts_.warn)
        prompts_.warn(text);
}

void GameLauncher::startGame(const LaunchRequest& request)
{
    if (shuttingDown_)
        return;
    if (request.selectedIndex < 0 && request.romMode != Modulo1::kFolderMode) {
        warn(SharedTexts::kSelectTheGame);
        if (phase_ == Phase::Idle)
            emit startOver();
        return;
    }
    switch (phase_) {
    case Phase::Idle:
        break;
    case Phase::Extracting:
    case Phase::Cleaning:
        // PLAY is locked meanwhile; a start that still arrives (a key) is
        // not answered.
        return;
    case Phase::Preparing:
        warn(QStringLiteral("MARQUEE is still preparing %1. Wait until it has started before you start another game.")
                 .arg(start_->game));
        return;
    case Phase::Running: {
        // One start is staged and waited for at a time.
        const QString game = start_->game;
        const QString question = QStringLiteral("The emulator is still running %1. Close it before you start another "
                                                "game.\n\nStop it now? Its extracted files are removed once it "
                                                "has ended.")
                                     .arg(game);
        if (prompts_.ask && prompts_.ask(question) && !stopEmulator())
            warn(QStringLiteral("The emulator of %1 had already ended by itself; nothing was stopped. Its extracted "
                                "files are removed now.")
                     .arg(game));
        return;
    }
    }
    const QString switches = Modulo1::BuildOptions(request.options);
    if (request.romMode != Modulo1::kArchiveMode) {
        startFolderMode(request, switches);
        emit startOver();
        return;
    }
    start_ = std::make_unique<Start>();
    start_->switches = switches;
    start_->game = request.listGame;
    start_->listArchive = request.listArchive;
    phase_ = Phase::Preparing;
    if (start_->game.isEmpty()) {
        warn(kGameHasNoName);
        finish();
        return;
    }
    settleEarlierStaging();
}

void GameLauncher::startFolderMode(const LaunchRequest& request, const QString& switches)
{
    const QString commandLine = emulatorCommandLine(request.folderGame, switches);
    Modulo2::changeCurrentFolder(state_.PathEmu);
    const OutcomeOf<EmulatorStart> prepared = prepareEmulatorStart(state_.PathEmu, commandLine);
    if (!prepared) {
        warn(prepared.message());
        return;
    }
    const EmulatorStart& start = *prepared;
    QProcess process;
    configureProcess(process, start, kMaximisedWindow);
    // Not waited for: the emulator may outlive this program.
    const bool started = process.startDetached();
    writeLaunchLog(launchDetachedLine(commandLine, start.workingFolder, started));
    if (!started)
        warn(QStringLiteral("The emulator %1 could not be started.").arg(QDir::toNativeSeparators(start.program)));
}

void GameLauncher::settleEarlierStaging()
{
    // A record left by a killed program is settled first, so that its files
    // are removed and the record is free for this start.
    const Recovery recovery = recoverStaging(state_);
    if (recovery == Recovery::EmulatorRunning) {
        const QString question = QStringLiteral("An emulator that MARQUEE started earlier is still running. Close it "
                                                "before you start another game.\n\nStop it now? Its extracted "
                                                "files are removed, and then %1 starts.")
                                     .arg(start_->game);
        if (!prompts_.ask || !prompts_.ask(question) || start_->abandoned) {
            finish();
            return;
        }
        start_->earlier = std::make_unique<EarlierEmulator>();
        connect(start_->earlier.get(), &EarlierEmulator::ended, this, &GameLauncher::earlierEmulatorEnded);
        start_->earlier->stop(state_, stopper_.graceMs());
        return;
    }
    extractUnlessHeld(recovery);
}

void GameLauncher::earlierEmulatorEnded(bool stopped)
{
    releaseLater(start_->earlier, this);
    const Recovery recovery = stopped ? recoverStaging(state_) : Recovery::EmulatorRunning;
    // The window closed or the program ends meanwhile: the earlier run's
    // files still went, and nothing new starts.
    if (start_->abandoned) {
        finish();
        return;
    }
    if (recovery == Recovery::EmulatorRunning) {
        warn(QStringLiteral("The emulator that MARQUEE started earlier could not be stopped."));
        finish();
        return;
    }
    extractUnlessHeld(recovery);
}

void GameLauncher::extractUnlessHeld(Recovery recovery)
{
    if (recovery == Recovery::HeldByAnother) {
        warn(kStagingHeldMessage);
        finish();
        return;
    }
    beginExtraction();
}

void GameLauncher::beginExtraction()
{
    Start& s = *start_;
    if (const Outcome ready = stagingFolderReady(state_.PathEmu, s.game); !ready) {
        warn(ready.message());
        finish();
        return;
    }
    const QString stagingFolder = stagingFolderOf(state_.PathEmu, s.game);
    // The entry's own archive: for "game.part2.zip" there need be no "GAME.zip",
    // and of two archives listed under one name each entry starts its own.
    s.archive = s.listArchive.isEmpty() ? QString() : state_.PathZipRom + s.listArchive;
    if (!QFileInfo(s.archive).isFile())
        s.archive = Modulo2::resolvePath(state_.PathZipRom, s.game + QStringLiteral(".zip"));
    if (!QFileInfo(s.archive).isFile()) {
        warn(QStringLiteral("The archive %1 was not found.").arg(QDir::toNativeSeparators(s.archive)));
        finish();
        return;
    }
    OutcomeOf<EmulatorStart> prepared = prepareEmulatorStart(state_.PathEmu, emulatorCommandLine(s.game, s.switches));
    if (!prepared) {
        warn(prepared.message());
        finish();
        return;
    }
    s.emulator = std::move(prepared).value();

    s.stagingRecord = std::make_unique<StagingRecord>();
    const QString listingFile = Modulo2::resolvePath(state_.PathEmu, kListingFileName);
    if (const Outcome begun = s.stagingRecord->begin(StagingRecord::pathFor(state_), stagingFolder, listingFile);
        !begun) {
        warn(begun.message());
        s.stagingRecord->discard();
        s.stagingRecord.reset();
        finish();
        return;
    }

    // The archive is read where it lies: no staged copy is made, so the
    // user's archive is never overwritten or deleted.
    s.extraction = std::make_unique<ExtractionJob>(s.archive, stagingFolder, *s.stagingRecord);
    connect(s.extraction.get(), &ExtractionJob::progressed, this, &GameLauncher::extractionProgressed);
    connect(s.extraction.get(), &ExtractionJob::finished, this, &GameLauncher::extractionEnded);
    phase_ = Phase::Extracting;
    s.extraction->start();
    emit extractionStarted(s.game);
}

void GameLauncher::extractionEnded(const UnZipResult& extracted)
{
    Start& s = *start_;
    // The result is a copy held by the job: keep it before the job goes.
    const UnZipResult result = extracted;
    releaseLater(s.extraction, this);
    phase_ = Phase::Preparing;
    emit extractionFinished();
    Modulo2::changeCurrentFolder(state_.PathEmu);
    // A cancel tells nothing about the archive.
    if (!result.cancelled())
        emit archiveChecked(s.archive, result.ok() ? QString() : result.message());
    if (!result.ok()) {
        undoStaging(*s.stagingRecord);
        s.stagingRecord.reset();
        // A cancel is the user's own choice and needs no box.
        if (!result.cancelled())
            warn(extractionFailureText(result));
        finish();
        return;
    }
    if (const QString leftOut = leftOutEntriesText(result, QFileInfo(s.archive).fileName()); !leftOut.isEmpty())
        warn(leftOut);
    // The extraction was done before a cancel (EXIT, the system's end) could
    // reach it: nothing starts, and its files go.
    if (start_->abandoned) {
        undoStaging(*s.stagingRecord);
        s.stagingRecord.reset();
        finish();
        return;
    }
    RunAndWait(result.listing);
}

void GameLauncher::RunAndWait(const QByteArray& listing)
{
    Start& s = *start_;
    StagingRecord& stagingRecord = *s.stagingRecord;
    const QString listingFile = stagingRecord.contents().listingFile;
    if (const Outcome listed = stagingRecord.writeListing(listing); !listed) {
        undoStaging(stagingRecord);
        s.stagingRecord.reset();
        warn(QStringLiteral("The listing %1 could not be written: %2. The extracted files were removed and nothing "
                            "was started.")
                 .arg(QDir::toNativeSeparators(listingFile), listed.message()));
        finish();
        return;
    }

    s.process = std::make_unique<QProcess>();
    s.group = std::make_unique<ProcessGroup>();
    QProcess& process = *s.process;
    configureProcess(process, s.emulator, kNormalWindow);
    s.group->prepare(process);
    connect(&process, &QProcess::finished, this, &GameLauncher::processEnded);
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError processError) {
        if (processError != QProcess::FailedToStart || phase_ != Phase::Running)
            return;
        start_->failedToStart = true;
        start_->ended = true;
        runOverLater();
    });

    phase_ = Phase::Running;
    process.start();
    if (!s.ended && process.processId() > 0) {
        // Before any event is handled, so before the process can be reaped.
        s.group->adopt(process.processId());
        stopper_.watch(s.group.get());
        s.watched = true;
        stagingRecord.setProcessId(process.processId(), s.emulator.program);
        writeLaunchLog(launchStartLine(s.emulator.commandLine, s.emulator.workingFolder,
                                       static_cast<int>(stagingRecord.contents().files.size()),
                                       stagingRecord.contents().stagingFolder));
        emit emulatorStarted(process.processId());
        // An end asked for while the emulator was being started reaches it now.
        if (shuttingDown_)
            stopper_.stop();
    }
}

void GameLauncher::processEnded()
{
    if (phase_ != Phase::Running)
        return;
    start_->ended = true;
    // At once, not when the clean-up runs: a question open meanwhile must
    // not stop a process that merely got the ended one's number.
    stopper_.leaderEnded();
    if (start_->runIsOver(stopper_))
        runOverLater();
}

void GameLauncher::runOverLater()
{
    // Out of the process's own signal, and once however many signals tell
    // of the end.
    if (start_->cleanUpQueued)
        return;
    start_->cleanUpQueued = true;
    QMetaObject::invokeMethod(this, &GameLauncher::cleanUp, Qt::QueuedConnection);
}

void GameLauncher::cleanUp()
{
    if (phase_ != Phase::Running)
        return;
    phase_ = Phase::Cleaning;
    Start& s = *start_;
    const QProcess& process = *s.process;
    const QStringList leftRunning = stopper_.leftRunning();
    EmulatorEnd end = endOf(process, s.failedToStart);
    end.stopped = stopper_.stopRequested();
    end.leftRunning = leftRunning;
    stopper_.watch(nullptr);
    const CleanupResult cleanup = undoStaging(*s.stagingRecord);
    s.stagingRecord.reset();
    writeLaunchLog(launchEndLine(s.emulator.commandLine, end, cleanup));

    if (s.failedToStart) {
        warn(QStringLiteral("The emulator %1 could not be started: %2. The extracted files were removed.")
                 .arg(QDir::toNativeSeparators(s.emulator.program), end.reason));
        finish();
        return;
    }
    if (end.stopped && !leaveRequested_) {
        QString text = QStringLiteral("The emulator of %1 was stopped.").arg(s.game);
        if (cleanup.notDeleted.isEmpty())
            text += QStringLiteral(" The game's extracted files were removed.");
        else
            text += QStringLiteral(" These extracted files could not be removed:\n%1")
                        .arg(QDir::toNativeSeparators(firstNamesAndMore(cleanup.notDeleted, 10, u"\n", u"\n… ")));
        if (!leftRunning.isEmpty())
            text += QStringLiteral("\n\nThese processes that it started could not be stopped, since they left its "
                                   "process group; end them yourself:\n%1")
                        .arg(leftRunning.join(QLatin1Char('\n')));
        warn(text);
    }
    emit stagingCleaned();
    finish();
}

void GameLauncher::finish()
{
    phase_ = Phase::Idle;
    start_.reset();
    emit startOver();
}

CleanupResult GameLauncher::undoStaging(StagingRecord& stagingRecord)
{
    const CleanupResult result = Modulo1::DeleteExtractedFiles(stagingRecord.contents(), stagingRecord.stagingHandle());
    stagingRecord.discard();
    return result;
}
