#include "platform/FolderNames.h"

#include "platform/DirectoryScan.h"

#include <vector>

FolderNames FolderNames::read(const QString& folder)
{
    // The names are gathered first so that the table is sized once.
    struct Entry
    {
        QString folded;
        QString name;
    };
    std::vector<Entry> entries;
    for (DirectoryScan scan(folder); scan.next();) {
        Entry& entry = entries.emplace_back();
        scan.nameAndFolded(&entry.name, &entry.folded);
    }
    FolderNames names;
    names.firstByFoldedName_.reserve(qsizetype(entries.size()));
    for (Entry& entry : entries)
        names.add(std::move(entry.name), entry.folded);
    return names;
}

void FolderNames::add(const QString& name)
{
    QString copy = name;
    add(std::move(copy), name.toCaseFolded());
}

void FolderNames::add(QString&& name, const QString& folded)
{
    // One lookup per name; a name is never empty, so an empty slot is a new
    // one. Case variants differ within one Unicode plane, where UTF-16 order
    // is code-point order.
    QString& first = firstByFoldedName_[folded];
    if (first.isEmpty()) {
        first = std::move(name);
        return;
    }
    if (first == name)
        return;
    QStringList& others = otherVariants_[folded];
    if (others.contains(name))
        return;
    if (name < first)
        std::swap(first, name);
    others << std::move(name);
}

QString FolderNames::spelling(const QString& name) const
{
    if (name.isEmpty())
        return QString();
    const QString folded = name.toCaseFolded();
    const auto first = firstByFoldedName_.constFind(folded);
    if (first == firstByFoldedName_.cend())
        return QString();
    if (*first != name) {
        const auto others = otherVariants_.constFind(folded);
        if (others != otherVariants_.cend() && others->contains(name))
            return name;
    }
    return *first;
}

bool FolderNames::contains(const QString& name) const
{
    return !name.isEmpty() && spelling(name) == name;
}
