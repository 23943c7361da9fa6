/*
 * Answers questions about names in the staging folder from listings and kinds kept in memory. A
 * path is first resolved to the spelling on disk; the other calls take that spelling, because both
 * caches are keyed by it and compare it exactly. Folders are listed when first asked about, and
 * noteCreated keeps the caches in step with what is made later, so it must follow each creation.
 */
#include "launch/StagingNames.h"

#include "launch/StagedPath.h"

#include <QDir>
#include <QDirIterator>
#include <QStringList>

#include <filesystem>
#include <system_error>

namespace {

// "a/b/c.rom" gives "a/b" and "c.rom"; "c.rom" gives "" and "c.rom", where "" is the key of the
// staging folder itself.
std::pair<QString, QString> splitLast(const QString& relativePath)
{
    const qsizetype slash = relativePath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return {QString(), relativePath};
    return {relativePath.left(slash), relativePath.mid(slash + 1)};
}

} // namespace

StagingNames::Kind StagingNames::lookAt(const QString& path)
{
    std::error_code error;
    // symlink_status looks at the link itself, so a link to a folder comes out as Other. The
    // error_code form does not throw, and a failed look counts as Missing.
    const auto status = std::filesystem::symlink_status(std::filesystem::path(path.toStdU16String()), error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return Kind::Missing;
    switch (status.type()) {
    case std::filesystem::file_type::regular: return Kind::File;
    case std::filesystem::file_type::directory: return Kind::Folder;
    default: return Kind::Other;
    }
}

StagingNames::Folder& StagingNames::folder(const QString& relativeFolder)
{
    const auto found = folders_.find(relativeFolder);
    if (found != folders_.end())
        return *found;
    // The entry is stored before the kind is checked, so a missing folder is remembered as empty
    // too. The reference stays valid because kindOf changes only kinds_; an insertion into
    // folders_ could invalidate it.
    Folder& listed = folders_[relativeFolder];
    // A folder that is not there (or not a real folder) lists as empty.
    if (!relativeFolder.isEmpty() && kindOf(relativeFolder) != Kind::Folder)
        return listed;
    QStringList names;
    // Qt's listing takes any name the file system holds, valid text or not.
    QDirIterator it(stagedPath(staging_, relativeFolder),
                    QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        it.next();
        names << it.fileName();
    }
    // Sorted, so that the first of several case variants is always the same one.
    names.sort();
    listed.names.reserve(names.size());
    for (const QString& name : std::as_const(names)) {
        listed.names.insert(name);
        const QString folded = name.toCaseFolded();
        // Given "PUZZLE.ROM" and "Puzzle.rom", the first sorts lower and is kept for both
        // spellings; names still holds each of them.
        if (!listed.firstByFoldedName.contains(folded))
            listed.firstByFoldedName.insert(folded, name);
    }
    return listed;
}

QString StagingNames::resolve(const QString& relativePath)
{
    QString resolved;
    for (const QString& part : relativePath.split(QLatin1Char('/'))) {
        // Each step lists the folder resolved so far: "SUB/PUZZLE.ROM" finds "Sub" in "", then
        // "Puzzle.rom" in "Sub". Below a missing folder the listing is empty, so the remaining
        // parts stay as given.
        const Folder& parent = folder(resolved);
        QString spelled = part;
        if (!parent.names.contains(part)) {
            const auto match = parent.firstByFoldedName.constFind(part.toCaseFolded());
            if (match != parent.firstByFoldedName.cend())
                spelled = *match;
        }
        resolved = resolved.isEmpty() ? spelled : resolved + QLatin1Char('/') + spelled;
    }
    return resolved;
}

bool StagingNames::exists(const QString& relativePath)
{
    const auto [parent, name] = splitLast(relativePath);
    // Answered from the listing, so a file that another program adds after the listing is not seen
    // here.
    return folder(parent).names.contains(name);
}

StagingNames::Kind StagingNames::kindOf(const QString& relativePath)
{
    const auto known = kinds_.constFind(relativePath);
    if (known != kinds_.cend())
        return *known;
    const Kind kind = lookAt(stagedPath(staging_, relativePath));
    kinds_.insert(relativePath, kind);
    return kind;
}

bool StagingNames::parentsAreRealFolders(const QString& relativePath)
{
    // For "a/b/c.rom" this checks "a", then "a/b"; the last component is never checked. A missing
    // parent passes.
    qsizetype slash = relativePath.indexOf(QLatin1Char('/'));
    while (slash >= 0) {
        const QString parent = relativePath.left(slash);
        if (exists(parent)) {
            if (kindOf(parent) != Kind::Folder)
                return false;
        }
        slash = relativePath.indexOf(QLatin1Char('/'), slash + 1);
    }
    return true;
}

void StagingNames::noteCreated(const QString& relativePath, Kind kind)
{
    const auto [parent, name] = splitLast(relativePath);
    Folder& listed = folder(parent);
    listed.names.insert(name);
    const QString folded = name.toCaseFolded();
    const auto match = listed.firstByFoldedName.constFind(folded);
    // Keeps the rule that the lowest spelling wins, as if the folder had been listed again after
    // the creation.
    if (match == listed.firstByFoldedName.cend() || name < *match)
        listed.firstByFoldedName.insert(folded, name);
    // Replaces a Missing that an earlier look may have remembered.
    kinds_.insert(relativePath, kind);
    // Done last, since this insertion may invalidate listed. It also replaces any earlier listing,
    // so a folder must be noted before its contents.
    if (kind == Kind::Folder)
        folders_.insert(relativePath, Folder{}); // new and empty: nothing to list
}
