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
    ASSERT_TRUE(QFile::link(folder.path() + "gone", folder.path() + "broken.zip"));

    const std::map<QString, Kind> expected = {
        {"game.zip", Kind::File},       {".hidden", Kind::File},         {"Ärger.jpg", Kind::File},
        {"sub", Kind::Folder},          {"to-folder", Kind::Folder},     {"to-file.zip", Kind::File},
        {"broken.zip", Kind::Other},
    };
    EXPECT_EQ(scanned(folder.path()), expected);
}

TEST(DirectoryScan, AFolderThatCannotBeOpenedHasNoEntries)
{
    TempFolder folder;
    const QString file = folder.write("plain.txt", "x");
    for (const QString& path : {folder.path() + "missing", file}) {
        DirectoryScan scan(path);
        EXPECT_FALSE(scan.isOpen()) << path.toStdString();
        EXPECT_FALSE(scan.next());
    }
}
#endif
