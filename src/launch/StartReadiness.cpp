/*
 * Builds a game's staging path and checks it on disk, and remembers failed extractions by archive
 * path. A remembered failure counts only while the archive's time and size match those stored by
 * note().
 */
#include "launch/StartReadiness.h"

#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"

#include <QDir>
#include <QFileInfo>

const QString kGameHasNoName = QStringLiteral("The selected game has no name.");

QString stagingFolderOf(const QString& emulatorFolder, const QString& game)
{
    return withTrailingSeparator(Modulo2::resolvePath(emulatorFolder, game));
}

Outcome stagingFolderReady(const QString& emulatorFolder, const QString& game)
{
    // Tested before the path is built, so an empty name yields Other, not Missing.
    if (game.isEmpty())
        return Outcome::failed(Outcome::Cause::Other, kGameHasNoName);
    const QString folder = stagingFolderOf(emulatorFolder, game);
    if (QFileInfo(folder).isDir())
        return Outcome::done();
    return Outcome::failed(
        Outcome::Cause::Missing,
        QStringLiteral("The game's folder %1 does not exist. Create it inside the emulator folder to play %2.")
            .arg(QDir::toNativeSeparators(folder), game));
}

QString cannotStartText(const QString& problem)
{
    return problem.isEmpty() ? problem : QStringLiteral("Cannot start: ") + problem;
}

void FailedArchives::note(const QString& archive, const QString& problem)
{
    if (problem.isEmpty()) {
        failures_.remove(archive);
        return;
    }
    const QFileInfo info(archive);
    // Replaces any earlier failure of this archive; size -1 marks an absent file, distinct from an
    // empty one of size 0.
    failures_.insert(archive, {problem, info.lastModified(), info.exists() ? info.size() : -1});
}

QString FailedArchives::problemOf(const QString& archive) const
{
    const auto found = failures_.constFind(archive);
    if (found == failures_.constEnd())
        return {};
    const QFileInfo info(archive);
    // One difference is enough: noted at 500 bytes, now 700, gives "". The entry itself stays, so
    // isEmpty() remains false until note() reports success.
    if (info.lastModified() != found->modified || (info.exists() ? info.size() : -1) != found->size)
        return {}; // replaced or repaired since: worth another try
    return cannotStartText(found->problem);
}
