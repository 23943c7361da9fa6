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
#include "launch/UnZip.h"
#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "platform/ProcessGroup.h"
#include "platform/ProgramStart.h"
#include "settings/SharedTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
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

GameLauncher::GameLauncher(Modulo1::State& state, LaunchPrompts prompts) : state_(state), prompts_(std::move(prompts))
{
}

GameLauncher::~GameLauncher() = default;

bool GameLauncher::isWaiting() const
{
    return waiting_;
}

void GameLauncher::cancelExtraction()
{
    if (extraction_)
        extraction_->cancel();
}

bool GameLauncher::canExit()
{
    if (extraction_) {
        const QString question =
            QStringLiteral("MARQUEE is extracting %1.\n\nStop the extraction and close MARQUEE now? The files "
                           "extracted so far are removed.")
                .arg(extractingGame_);
        const bool leave = prompts_.ask && prompts_.ask(question);
        if (leave) {
            leaveRequested_ = true;
            extraction_->cancel();
        }
        return leave;
    }
    if (!waiting_)
        return true;
    const QString question =
        QStringLiteral("The emulator is still running %1.\n\nStop it and close MARQUEE, or close MARQUEE and leave "
                       "it running? Either way the game's extracted files are removed as soon as it ends.")
            .arg(waitingGame_);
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
    else
        emit windowLeftDuringWait(waitingGame_);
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
    if (extraction_)
        extraction_->cancel();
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
        return;
    }
    // The extraction's own wait delivers events too; its PLAY is locked, and
    // a start that still arrives (a key) is not answered.
    if (extraction_)
        return;
    // The nested wait still delivers clicks: one start is staged and waited
    // for at a time.
    if (waiting_) {
        const QString question = QStringLiteral("The emulator is still running %1. Close it before you start another "
                                                "game.\n\nStop it now? Its extracted files are removed once it "
                                                "has ended.")
                                     .arg(waitingGame_);
        if (prompts_.ask && prompts_.ask(question) && !stopEmulator())
            warn(QStringLiteral("The emulator of %1 had already ended by itself; nothing was stopped. Its extracted "
                                "files are removed now.")
                     .arg(waitingGame_));
        return;
    }
    if (staging_) {
        warn(QStringLiteral("MARQUEE is still preparing %1. Wait until it has started before you start another game.")
                 .arg(waitingGame_));
        return;
    }
    const QString switches = Modulo1::BuildOptions(request.options);
    if (request.romMode != Modulo1::kArchiveMode)
        startFolderMode(request, switches);
    else {
        staging_ = true;
        startArchiveMode(request, switches);
        staging_ = false;
        waitingGame_.clear();
    }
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

void GameLauncher::startArchiveMode(const LaunchRequest& request, const QString& switches)
{
    const QString game = request.listGame;
    if (game.isEmpty()) {
        warn(QStringLiteral("The selected game has no name."));
        return;
    }

    // A record left by a killed program is settled first, so that its files
    // are removed and the record is free for this start.
    Recovery recovery = recoverStaging(state_);
    if (recovery == Recovery::EmulatorRunning) {
        const QString question = QStringLiteral("An emulator that MARQUEE started earlier is still running. Close it "
                                                "before you start another game.\n\nStop it now? Its extracted "
                                                "files are removed, and then %1 starts.")
                                     .arg(game);
        if (!prompts_.ask || !prompts_.ask(question))
            return;
        if (stopEarlierEmulator(state_, stopper_.graceMs()))
            recovery = recoverStaging(state_);
        if (recovery == Recovery::EmulatorRunning) {
            warn(QStringLiteral("The emulator that MARQUEE started earlier could not be stopped."));
            return;
        }
    }
    if (recovery == Recovery::HeldByAnother) {
        warn(kStagingHeldMessage);
        return;
    }
    waitingGame_ = game;

    const QString stagingFolder = withTrailingSeparator(Modulo2::resolvePath(state_.PathEmu, game));
    if (!QFileInfo(stagingFolder).isDir()) {
        warn(QStringLiteral("The game's folder %1 does not exist. Create it inside the emulator folder to play %2.")
                 .arg(stagingFolder, game));
        return;
    }
    // The entry's own archive: for "game.part2.zip" there need be no "GAME.zip",
    // and of two archives listed under one name each entry starts its own.
    QString archive = request.listArchive.isEmpty() ? QString() : state_.PathZipRom + request.listArchive;
    if (!QFileInfo(archive).isFile())
        archive = Modulo2::resolvePath(state_.PathZipRom, game + QStringLiteral(".zip"));
    if (!QFileInfo(archive).isFile()) {
        warn(QStringLiteral("The archive %1 was not found.").arg(QDir::toNativeSeparators(archive)));
        return;
    }
    const QString commandLine = emulatorCommandLine(game, switches);
    const OutcomeOf<EmulatorStart> prepared = prepareEmulatorStart(state_.PathEmu, commandLine);
    if (!prepared) {
        warn(prepared.message());
        return;
    }
    const EmulatorStart& start = *prepared;

    StagingRecord stagingRecord;
    const QString listingFile = Modulo2::resolvePath(state_.PathEmu, kListingFileName);
    if (const Outcome begun = stagingRecord.begin(StagingRecord::pathFor(state_), stagingFolder, listingFile); !begun) {
        warn(begun.message());
        stagingRecord.discard();
        return;
    }

    // The archive is read where it lies: no staged copy is made, so the
    // user's archive is never overwritten or deleted.
    const UnZipResult extracted = extract(game, archive, stagingFolder, stagingRecord);
    Modulo2::changeCurrentFolder(state_.PathEmu);
    // A cancel tells nothing about the archive.
    if (!extracted.cancelled())
        emit archiveChecked(archive, extracted.ok() ? QString() : extracted.message());
    if (!extracted.ok()) {
        undoStaging(stagingRecord);
        // A cancel is the user's own choice and needs no box.
        if (!extracted.cancelled())
            warn(extractionFailureText(extracted));
        return;
    }
    if (const QString leftOut = leftOutEntriesText(extracted, QFileInfo(archive).fileName());
        !leftOut.isEmpty())
        warn(leftOut);

    RunAndWait(start, extracted.listing, stagingRecord);
}

UnZipResult GameLauncher::extract(const QString& game, const QString& archive, const QString& stagingFolder,
                                  StagingRecord& stagingRecord)
{
    ExtractionJob job(archive, stagingFolder, stagingRecord);
    connect(&job, &ExtractionJob::progressed, this, &GameLauncher::extractionProgressed);
    extraction_ = &job;
    extractingGame_ = game;
    emit extractionStarted(game);
    UnZipResult result = job.run();
    extraction_ = nullptr;
    extractingGame_.clear();
    emit extractionFinished();
    return result;
}

bool GameLauncher::RunAndWait(const EmulatorStart& start, const QByteArray& listing, StagingRecord& stagingRecord)
{
    const QString listingFile = stagingRecord.contents().listingFile;
    if (const Outcome listed = stagingRecord.writeListing(listing); !listed) {
        undoStaging(stagingRecord);
        warn(QStringLiteral("The listing %1 could not be written: %2. The extracted files were removed and nothing "
                            "was started.")
                 .arg(QDir::toNativeSeparators(listingFile), listed.message()));
        return false;
    }

    QProcess process;
    configureProcess(process, start, kNormalWindow);
    ProcessGroup group;
    group.prepare(process);
    QEventLoop loop;
    bool ended = false;
    bool watched = false;
    bool failedToStart = false;
    // The run is over when the emulator's process has ended and nothing of
    // its group runs on (a launcher script's emulator may outlive it).
    const auto over = [&] { return ended && (failedToStart || !watched || stopper_.isOver()); };
    connect(&process, &QProcess::finished, &loop, [&] {
        ended = true;
        // At once, not when the loop returns: a question open meanwhile must
        // not stop a process that merely got the ended one's number.
        stopper_.leaderEnded();
        if (over())
            loop.quit();
    });
    connect(&stopper_, &EmulatorStopper::over, &loop, [&] {
        if (over())
            loop.quit();
    });
    connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError processError) {
        if (processError != QProcess::FailedToStart)
            return;
        failedToStart = true;
        ended = true;
        loop.quit();
    });

    waiting_ = true;
    process.start();
    if (!ended && process.processId() > 0) {
        // Before any event is handled, so before the process can be reaped.
        group.adopt(process.processId());
        stopper_.watch(&group);
        watched = true;
        stagingRecord.setProcessId(process.processId(), start.program);
        writeLaunchLog(launchStartLine(start.commandLine, start.workingFolder,
                                                         static_cast<int>(stagingRecord.contents().files.size()),
                                                         stagingRecord.contents().stagingFolder));
        emit emulatorStarted(process.processId());
    }
    while (!over()) {
        // An application-wide quit makes exec() return at once; the process
        // still decides the end, so wait for events without spinning.
        if (loop.exec() < 0 && !over())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    const QStringList leftRunning = stopper_.leftRunning();
    stopper_.watch(nullptr);
    waiting_ = false;

    EmulatorEnd end;
    end.stopped = stopper_.stopRequested();
    end.leftRunning = leftRunning;
    if (failedToStart) {
        end.kind = EmulatorEnd::Kind::FailedToStart;
        end.reason = process.errorString();
    } else if (process.exitStatus() == QProcess::CrashExit) {
        end.kind = EmulatorEnd::Kind::Signalled;
        end.code = process.exitCode(); // the signal's number where the system gives one
    } else {
        end.code = process.exitCode();
    }
    const CleanupResult cleanup = undoStaging(stagingRecord);
    writeLaunchLog(launchEndLine(start.commandLine, end, cleanup));

    if (failedToStart) {
        warn(QStringLiteral("The emulator %1 could not be started: %2. The extracted files were removed.")
                 .arg(QDir::toNativeSeparators(start.program), end.reason));
        return false;
    }
    if (end.stopped && !leaveRequested_) {
        QString text = QStringLiteral("The emulator of %1 was stopped.").arg(waitingGame_);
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
    return true;
}

CleanupResult GameLauncher::undoStaging(StagingRecord& stagingRecord)
{
    const CleanupResult result = Modulo1::DeleteExtractedFiles(stagingRecord.contents(), stagingRecord.stagingHandle());
    stagingRecord.discard();
    return result;
}
