#include "launch/StartReadiness.h"

#include "platform/FileNameResolver.h"

#include <QDir>
#include <QFileInfo>

Outcome stagingFolderReady(const QString& emulatorFolder, const QString& game)
{
    if (game.isEmpty())
        return Outcome::failed(Outcome::Cause::Other, QStringLiteral("The game has no name."));
    if (QFileInfo(Modulo2::resolvePath(emulatorFolder, game)).isDir())
        return Outcome::done();
    return Outcome::failed(
        Outcome::Cause::Missing,
        QStringLiteral("Cannot start: the game's folder %1 is missing. Create it inside the emulator folder.")
            .arg(QDir::toNativeSeparators(emulatorFolder + game) + QDir::separator()));
}

void FailedArchives::note(const QString& archive, const QString& problem)
{
    if (problem.isEmpty()) {
        failures_.remove(archive);
        return;
    }
    const QFileInfo info(archive);
    failures_.insert(archive, {problem, info.lastModified(), info.exists() ? info.size() : -1});
}

QString FailedArchives::problemOf(const QString& archive) const
{
    const auto found = failures_.constFind(archive);
    if (found == failures_.constEnd())
        return {};
    const QFileInfo info(archive);
    if (info.lastModified() != found->modified || (info.exists() ? info.size() : -1) != found->size)
        return {}; // replaced or repaired since: worth another try
    return QStringLiteral("Cannot start: ") + found->problem;
}
