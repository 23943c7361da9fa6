// The folder handle's walks: never through a link or a file, never deeper
// than allowed, files only made anew, and only unchanged files deleted.
#include "platform/FolderHandle.h"
#include "support/TempFolder.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using Modulo2::FolderHandle;

#ifndef Q_OS_WIN
TEST(FolderHandle, WalksStopAtLinksFilesAndDepth)
{
    TempFolder root;
    root.write("outside/secret", "x");
    root.write("game/file", "x");
    root.makeFolder("game/real/inner");
    // The link lies inside the opened folder but leads to its neighbour, so following it would
    // leave the folder.
    ASSERT_TRUE(QFile::link(root.path() + "outside", root.path() + "game/link"));
    FolderHandle folder;
    ASSERT_TRUE(folder.open(root.path() + "game/"));

    QString deep;
    // With the final "f" this is one component more than kMaxDepth. None of these folders exist,
    // so without the limit the answer would be Missing, not Unreachable.
    for (int i = 0; i < FolderHandle::kMaxDepth; ++i)
        deep += QStringLiteral("d/");
    struct Case
    {
        QString relative;
        FolderHandle::Kind kind;
    };
    // A link or file as the last component is reported as what it is, but on the way to something
    // else it ends the walk. Thus "link" is Link while "link/secret" is Unreachable, although the
    // secret exists, and the same holds for a path that climbs out with "..".
    const std::vector<Case> cases = {
        {"real/inner", FolderHandle::Kind::Folder},
        {"file", FolderHandle::Kind::File},
        {"link", FolderHandle::Kind::Link},
        {"link/secret", FolderHandle::Kind::Unreachable},
        {"file/below", FolderHandle::Kind::Unreachable},
        {"missing/below", FolderHandle::Kind::Missing},
        {"../outside/secret", FolderHandle::Kind::Unreachable},
        {deep + "f", FolderHandle::Kind::Unreachable},
    };
    for (const Case& c : cases)
        EXPECT_EQ(folder.kind(c.relative), c.kind) << c.relative.left(40).toStdString();

    // Both callbacks agree to everything, so a Blocked outcome below comes from the walk and not
    // from them.
    const auto any = [](const QString&) { return true; };
    const auto anyMade = [](const QString&, const FileIdentity&) { return true; };
    EXPECT_EQ(folder.makeFolders("link/new", any, anyMade).cause(), Outcome::Cause::Blocked);
    EXPECT_EQ(folder.makeFolders("file/new", any, anyMade).cause(), Outcome::Cause::Blocked);
    EXPECT_EQ(folder.makeFolders("real/inner", any, anyMade).status(), Outcome::Status::Unchanged);
    // Looks at the link's target directly: a walk that followed the link would have left its new
    // folder there.
    EXPECT_FALSE(QFileInfo::exists(root.path() + "outside/new"));

    // The folder's own name is no link either.
    FolderHandle throughLink;
    // With a slash at the end, POSIX path lookup follows a link even in the last place, so open()
    // has to notice the link in spite of the slash.
    EXPECT_FALSE(throughLink.open(root.path() + "game/link/"));
}

TEST(FolderHandle, FilesAreMadeAnewAndDeletedOnlyWhileUnchanged)
{
    TempFolder root;
    root.write("outside/target", "precious");
    root.makeFolder("game");
    ASSERT_TRUE(QFile::link(root.path() + "outside/target", root.path() + "game/link"));
    FolderHandle folder;
    ASSERT_TRUE(folder.open(root.path() + "game/"));

    // The name is taken by a link, so creating must fail with Exists. Opening it for writing
    // instead would have reached the precious file outside.
    const OutcomeOf<FolderHandle::NewFile> overLink = folder.createFile("link", 0644);
    EXPECT_FALSE(overLink);
    EXPECT_EQ(overLink.cause(), Outcome::Cause::Exists);
    EXPECT_EQ(root.read("outside/target"), "precious");

    OutcomeOf<FolderHandle::NewFile> created = folder.createFile("new.rom", 0644);
    ASSERT_TRUE(created) << created.message().toStdString();
    FolderHandle::NewFile& file = *created;
    ASSERT_TRUE(file.isOpen());
    ASSERT_TRUE(file.write("data", 4, 0));
    // Four bytes were written, and finishing at size 10 fills the rest with zeros. The identity it
    // returns is what removeFile() later compares with the file on disk.
    const OutcomeOf<FileIdentity> finished = file.finish(10, 1000000000);
    ASSERT_TRUE(finished);
    const FileIdentity written = *finished;
    EXPECT_EQ(written.size, 10);
    // The length is given because the text contains zero bytes, at which QByteArray would
    // otherwise stop.
    EXPECT_EQ(root.read("game/new.rom"), QByteArray("data\0\0\0\0\0\0", 10));

    // These are 10 bytes, the same size as new.rom, so size alone cannot tell the user's file from
    // the one made here.
    root.write("game/user.rom", "the user's");
    root.write("game/empty.rom", "");
    struct Case
    {
        const char* what;
        const char* name;
        FileIdentity identity;
        bool deleted;
        Outcome::Cause cause; // why it stayed
    };
    // Differs from the real identity in the modification time only, which must be enough to refuse
    // the deletion.
    FileIdentity sameFileOtherTime = written;
    sameFileOtherTime.modified += 1;
    // The order counts: new.rom has to survive the refused attempt, is deleted by "as written",
    // and only then can be Missing in the last case. Without an identity only an empty regular
    // file may go, so neither content nor a link is lost.
    const std::vector<Case> cases = {
        {"another file's identity", "user.rom", written, false, Outcome::Cause::Refused},
        {"changed since", "new.rom", sameFileOtherTime, false, Outcome::Cause::Refused},
        {"no identity, a file with content", "user.rom", {}, false, Outcome::Cause::Refused},
        {"no identity, a link", "link", {}, false, Outcome::Cause::Refused},
        {"no identity, an empty file", "empty.rom", {}, true, Outcome::Cause::None},
        {"as written", "new.rom", written, true, Outcome::Cause::None},
        {"gone already", "new.rom", written, false, Outcome::Cause::Missing},
    };
    for (const Case& c : cases) {
        const Outcome removed = folder.removeFile(c.name, c.identity);
        EXPECT_EQ(removed.ok(), c.deleted) << c.what;
        EXPECT_EQ(removed.cause(), c.cause) << c.what;
    }
    // A refusal is only worth something if the file is still whole, so the contents are read again
    // after all attempts.
    EXPECT_EQ(root.read("game/user.rom"), "the user's");
    EXPECT_EQ(root.read("outside/target"), "precious");
}
#endif
