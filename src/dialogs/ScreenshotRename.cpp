/*
 * Gives a chosen picture a game's name and clears away that game's earlier screenshots. The work
 * in assign() has two halves: checks that touch nothing on disk, then the moves. Old screenshots
 * are renamed aside, the picture is renamed, and only then are the set-aside files deleted, or
 * renamed back if the picture's rename failed. A Result starts as NotPossible, so an early return
 * only has to fill in the message.
 */
#include "dialogs/ScreenshotRename.h"

#include "platform/FileNameResolver.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <utility>
#include <vector>

namespace {

const QString kAsideSuffix = QStringLiteral(".marquee-old");

bool sameFile(const QString& a, const QString& b)
{
    // Canonical paths see through symbolic links and differing spellings of a path. They are empty
    // for missing files, so without the exists() tests two missing files would compare equal.
    const QFileInfo first(a);
    const QFileInfo second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

// A name beside `path` that no file bears yet.
QString freeAsideName(const QString& path)
{
    // For "a.bmp" the names tried are "a.bmp.marquee-old", then "a.bmp.marquee-old1",
    // "a.bmp.marquee-old2" and so on.
    QString candidate = path + kAsideSuffix;
    for (int n = 1; QFileInfo::exists(candidate); ++n)
        candidate = path + kAsideSuffix + QString::number(n);
    return candidate;
}

QString cannotRename(const QString& file, const QString& target, const QString& reason)
{
    return QStringLiteral("The picture %1 cannot be renamed to %2: %3. No file has been changed.")
        .arg(file, target, reason);
}

} // namespace

QString ScreenshotRename::extensionOf(const QString& fileName)
{
    // Counts from the first dot and takes four characters at most: "shot.gif" gives ".gif",
    // "a.jpeg" gives ".jpe" and "a.b.gif" gives ".b.g".
    const qsizetype dot = fileName.indexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : fileName.mid(dot, 4);
}

QString ScreenshotRename::targetName(const QString& game, const QString& fileName)
{
    return game + extensionOf(fileName);
}

std::array<QString, 3> ScreenshotRename::shotNames(const QString& game)
{
    return {game + QStringLiteral(".bmp"), game + QStringLiteral(".gif"), game + QStringLiteral(".jpg")};
}

ScreenshotRename::Result ScreenshotRename::assign(const QString& folder, const QString& chosenFile,
                                                  const QString& game, const std::array<QString, 3>& shotNames,
                                                  const RenameFunction& rename)
{
    const RenameFunction renameFile
        = rename ? rename : [](const QString& from, const QString& to) { return QFile::rename(from, to); };
    Result result;
    const QString target = targetName(game, chosenFile);
    // Letter case is ignored: "PACMAN.GIF" already counts as named for "pacman". Returning here
    // leaves the game's other screenshots in place.
    if (target.toUpper() == chosenFile.toUpper()) {
        result.outcome = Outcome::SameName;
        return result;
    }

    const QString source = Modulo2::resolvePath(folder, chosenFile);
    const QFileInfo sourceInfo(source);
    if (!sourceInfo.isFile()) {
        result.message = cannotRename(chosenFile, target, QStringLiteral("the file no longer exists"));
        return result;
    }
    const QFileInfo folderInfo(QFileInfo(source).absolutePath());
    if (!folderInfo.isWritable()) {
        result.message = cannotRename(chosenFile, target, QStringLiteral("the screenshots folder cannot be written"));
        return result;
    }
    // A separator in the game's name would point the rename at another folder, and an empty game
    // would leave only the extension as the name.
    if (target.contains(QLatin1Char('/')) || target.contains(QDir::separator()) || game.isEmpty()) {
        result.message = cannotRename(chosenFile, target, QStringLiteral("that is not a valid file name"));
        return result;
    }

    // The old screenshots that the assignment deletes; never the chosen file.
    std::vector<QString> oldShots;
    for (const QString& name : shotNames) {
        const QString path = Modulo2::resolvePath(folder, name);
        // Two names can resolve to one path. It is listed once, since a second move of the same
        // file would find it gone.
        if (QFileInfo(path).isFile() && !sameFile(path, source)
            && std::find(oldShots.begin(), oldShots.end(), path) == oldShots.end())
            oldShots.push_back(path);
    }

    // The target must be free once those are gone.
    const QString occupant = Modulo2::resolvePath(folder, target);
    // With the names from shotNames(), "x.gif" chosen for "pacman" may replace an existing
    // "pacman.gif", which is among the old screenshots. An existing "pacman.png" blocks "x.png",
    // because .png is not among them.
    const bool targetTaken = QFileInfo::exists(occupant) && !sameFile(occupant, source)
        && std::none_of(oldShots.begin(), oldShots.end(), [&](const QString& old) { return sameFile(old, occupant); });
    if (targetTaken) {
        result.message = cannotRename(chosenFile, target,
                                      QStringLiteral("a file named %1 already exists").arg(QFileInfo(occupant).fileName()));
        return result;
    }

    // Move the old screenshots aside; one that cannot be moved is left alone,
    // as a locked file would be by a deletion.
    std::vector<std::pair<QString, QString>> movedAside;
    for (const QString& old : oldShots) {
        const QString aside = freeAsideName(old);
        // A file that stays put is not recorded, so neither the putting back nor the deletion
        // touches it. If it holds the target name, QFile::rename refuses to overwrite it and the
        // failure branch below runs.
        if (QFile::rename(old, aside))
            movedAside.emplace_back(old, aside);
    }

    // Plain joining, which is why `folder` must end with a separator.
    const QString destination = folder + target;
    if (!renameFile(source, destination)) {
        for (auto it = movedAside.rbegin(); it != movedAside.rend(); ++it)
            QFile::rename(it->second, it->first);
        result.message = cannotRename(chosenFile, target, QStringLiteral("the file system refused the rename"));
        return result;
    }
    for (const auto& [old, aside] : movedAside)
        QFile::remove(aside);

    result.outcome = Outcome::Renamed;
    result.newName = target;
    return result;
}
