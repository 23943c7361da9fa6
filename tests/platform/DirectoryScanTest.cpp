/*
 * Scans temporary folders filled with real files, folders and links, and compares what the scan
 * reports with what was written: the names, the kind of each entry and the case-folded form of its
 * name. A scan is stepped with next(), and the current entry is read after each step that returns
 * true. Results are put in sorted order before they are compared, so the order in which the file
 * system lists a folder has no influence.
 */
#include "platform/DirectoryScan.h"
#include "support/TempFolder.h"

#include <QFile>

#include <gtest/gtest.h>

#include <map>

#ifndef Q_OS_WIN
namespace {
std::map<QString, DirectoryScan::Kind> scanned(const QString& folder)
{
    std::map<QString, DirectoryScan::Kind> entries;
    DirectoryScan scan(folder);
    while (scan.next())
        entries.emplace(scan.name(), scan.kind());
    return entries;
}
} // namespace

TEST(DirectoryScan, ReportsEveryEntryButDotsWithWhatALinkLeadsTo)
{
    using Kind = DirectoryScan::Kind;
    TempFolder folder;
    folder.write("game.zip", "a");
    folder.write(".hidden", "b");
    folder.write("Ärger.jpg", "c");
    folder.makeFolder("sub");
    ASSERT_TRUE(QFile::link(folder.path() + "sub", folder.path() + "to-folder"));
    ASSERT_TRUE(QFile::link(folder.path() + "game.zip", folder.path() + "to-file.zip"));
    // Nothing named "gone" is ever made, so this link leads nowhere and is expected as Other,
    // while the two links above take the kind of their targets.
    ASSERT_TRUE(QFile::link(folder.path() + "gone", folder.path() + "broken.zip"));

    const std::map<QString, Kind> expected = {
        {"game.zip", Kind::File},       {".hidden", Kind::File},         {"Ärger.jpg", Kind::File},
        {"sub", Kind::Folder},          {"to-folder", Kind::Folder},     {"to-file.zip", Kind::File},
        {"broken.zip", Kind::Other},
    };
    EXPECT_EQ(scanned(folder.path()), expected);
}

// The Kelvin sign U+212A folds to the plain ASCII letter k, and U+1D400 takes two UTF-16 units, so
// handling one unit at a time or only ASCII would not be enough for these names.
TEST(DirectoryScan, TheFoldedNameIsTheNamesCaseFoldedForm)
{
    // ASCII of every kind, and names whose folding is not plain lower case.
    const QStringList names{QStringLiteral("game00001.jpg"), QStringLiteral("GAME00001.BMP"),
                            QStringLiteral("MiXeD-_.~ @[`{Zz"), QStringLiteral("\u00dcber.bmp"),
                            QStringLiteral("STRA\u00dfE.gif"), QStringLiteral("\u01c5x.jpg"),
                            QStringLiteral("\u212aelvin.jpg"), QStringLiteral("\u0130stanbul.bmp"),
                            QStringLiteral("\U0001d400.jpg")};
    TempFolder folder;
    for (const QString& name : names)
        folder.write(name, "x");
    QStringList seen;
    for (DirectoryScan scan(folder.path()); scan.next();) {
        QString name;
        QString folded;
        scan.nameAndFolded(&name, &folded);
        EXPECT_EQ(name, scan.name());
        EXPECT_EQ(folded, scan.name().toCaseFolded()) << name.toStdString();
        seen << name;
    }
    seen.sort();
    QStringList expected = names;
    expected.sort();
    EXPECT_EQ(seen, expected);
}

TEST(DirectoryScan, AFolderThatCannotBeOpenedHasNoEntries)
{
    TempFolder folder;
    const QString file = folder.write("plain.txt", "x");
    // The second path exists but is a plain file. On both, next() must return false at once,
    // because loops such as the one in scanned() never ask isOpen() first.
    for (const QString& path : {folder.path() + "missing", file}) {
        DirectoryScan scan(path);
        EXPECT_FALSE(scan.isOpen()) << path.toStdString();
        EXPECT_FALSE(scan.next());
    }
}
#endif
