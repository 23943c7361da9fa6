#include "launch/GameLauncher.h"

#include "launch/CommandLine.h"
#include "launch/ExtractionJob.h"
#include "launch/ExtractionReport.h"
#include "launch/ListingFile.h"
#include "launch/StagingCleanup.h"
#include "launch/StagingManifest.h"
#include "launch/StagingMessages.h"
#include "launch/UnZip.h"
#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "settings/SharedTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>

#ifdef Q_OS_WIN
#include <windows.h>

#include <memory>
#include <string>
#endif

namespace {

// Window styles of the emulator's start where the platform has them.
constexpr int kNormalWindow = 1;    // archive mode
constexpr int kMaximisedWindow = 3; // folder mode

void configureProcess(QProcess& process, const EmulatorStart& start, [[maybe_unused]] int windowStyle)
{
    process.setProgram(start.program);
    process.setWorkingDirectory(start.workingFolder);
    // The emulator's output goes where ours goes; nothing is buffered here.
    process.setProcessChannelMode(QProcess::ForwardedChannels);
    process.setStandardInputFile(QProcess::nullDevice());
#ifdef Q_OS_WIN
    // The line exactly as built, and the window style of the start.
    auto line = std::make_shared<std::wstring>(start.commandLine.toStdWString());
    process.setCreateProcessArgumentsModifier([line, windowStyle](QProcess::CreateProcessArguments* args) {
        args->arguments = line->data();
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = static_cast<WORD>(windowStyle);
    });
#else
    process.setArguments(start.arguments);
#endif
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
        QStringLiteral("The emulator is still running %1.\n\nClose MARQUEE now? The emulator keeps running, and "
                       "the game's extracted files are removed as soon as it ends.")
            .arg(waitingGame_);
    const bool leave = prompts_.ask && prompts_.ask(question);
    leaveRequested_ = leaveRequested_ || leave;
    return leave;
}

void GameLauncher::warn(const QString& text)
{
    if (prompts_.warn)
        prompts_.warn(text);
}

void GameLauncher::startGame(const LaunchRequest& request)
{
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
    if (waiting_ || staging_) {
        warn((waiting_ ? QStringLiteral("The emulator is still running %1. Close it before you start another game.")
                       : QStringLiteral("MARQUEE is still preparing %1. Wait until it has started before you start "
                                        "another game."))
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
    const QString commandLine = Modulo1::emulatorCommandLine(request.folderGame, switches);
    Modulo2::changeCurrentFolder(state_.PathEmu);
    const EmulatorStart start = Modulo1::prepareEmulatorStart(state_.PathEmu, commandLine);
    if (!start.ok) {
        warn(start.error);
        return;
    }
    QProcess process;
    configureProcess(process, start, kMaximisedWindow);
    // Not waited for: the emulator may outlive this program.
    if (!process.startDetached())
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
    switch (Modulo1::recoverStaging(state_)) {
    case Modulo1::Recovery::Done: break;
    case Modulo1::Recovery::EmulatorRunning:
        warn(QStringLiteral("An emulator that MARQUEE started earlier is still running. Close it before you start "
                            "another game."));
        return;
    case Modulo1::Recovery::HeldByAnother:
        warn(Modulo1::kStagingHeldMessage);
        return;
    }
    waitingGame_ = game;

    const QString stagingFolder = Modulo2::withTrailingSeparator(Modulo2::resolvePath(state_.PathEmu, game));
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
    const QString commandLine = Modulo1::emulatorCommandLine(game, switches);
    const EmulatorStart start = Modulo1::prepareEmulatorStart(state_.PathEmu, commandLine);
    if (!start.ok) {
        warn(start.error);
        return;
    }

    StagingManifest manifest;
    QString error;
    const QString listingFile = Modulo2::resolvePath(state_.PathEmu, Modulo1::kListingFileName);
    if (!manifest.begin(StagingManifest::pathFor(state_), stagingFolder, listingFile, &error)) {
        warn(Modulo1::stagingBeginMessage(manifest, error));
        manifest.discard();
        return;
    }

    // The archive is read where it lies: no staged copy is made, so the
    // user's archive is never overwritten or deleted.
    const UnZipResult extracted = extract(game, archive, stagingFolder, manifest);
    Modulo2::changeCurrentFolder(state_.PathEmu);
    if (!extracted.ok) {
        undoStaging(manifest);
        // A cancel is the user's own choice and needs no box.
        if (!extracted.cancelled)
            warn(Modulo1::extractionFailureText(extracted));
        return;
    }
    if (const QString leftOut = Modulo1::leftOutEntriesText(extracted, QFileInfo(archive).fileName());
        !leftOut.isEmpty())
        warn(leftOut);

    RunAndWait(start, extracted.listing, manifest);
}

UnZipResult GameLauncher::extract(const QString& game, const QString& archive, const QString& stagingFolder,
                                  StagingManifest& manifest)
{
    ExtractionJob job(archive, stagingFolder, manifest);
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

bool GameLauncher::RunAndWait(const EmulatorStart& start, const QByteArray& listing, StagingManifest& manifest)
{
    QString error;
    const QString listingFile = manifest.contents().listingFile;
    FileIdentity listed;
    if (!manifest.markListed() || !Modulo1::writeListingFile(listingFile, listing, &error, &listed)
        || !manifest.listingWritten(listed)) {
        undoStaging(manifest);
        warn(QStringLiteral("The listing %1 could not be written: %2. The extracted files were removed and nothing "
                            "was started.")
                 .arg(QDir::toNativeSeparators(listingFile), error.isEmpty() ? manifest.errorString() : error));
        return false;
    }

    QProcess process;
    configureProcess(process, start, kNormalWindow);
    QEventLoop loop;
    bool ended = false;
    bool failedToStart = false;
    connect(&process, &QProcess::finished, &loop, [&] {
        ended = true;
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
        manifest.setProcessId(process.processId(), start.program);
        emit emulatorStarted(process.processId());
    }
    while (!ended) {
        // An application-wide quit makes exec() return at once; the process
        // still decides the end, so wait for events without spinning.
        if (loop.exec() < 0 && !ended)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    waiting_ = false;

    if (failedToStart) {
        const QString reason = process.errorString();
        undoStaging(manifest);
        warn(QStringLiteral("The emulator %1 could not be started: %2. The extracted files were removed.")
                 .arg(QDir::toNativeSeparators(start.program), reason));
        return false;
    }
    undoStaging(manifest);
    emit stagingCleaned();
    return true;
}

void GameLauncher::undoStaging(StagingManifest& manifest)
{
    Modulo1::DeleteExtractedFiles(manifest.contents(), manifest.stagingHandle());
    manifest.discard();
}
