// The listing buffer's file "Tmp.txt" and how the clean-up reads it.
#include "launch/ListingFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

// Each case runs one text through listedNames and compares the whole list, so a name too many
// fails as surely as a missing one. A failure prints the case's first field.
TEST(ListingFile, NamesAreReadUpToTheFirstBlankOfEachFinishedLine)
{
    struct Case
    {
        const char* what;
        QByteArray text;
        QStringList names;
    };
    // Three things must come together for a name: a line feed that ends its line, a blank after at
    // least one character, and no star before them. In "A.ROM 1\nB.ROM 2*" the second line meets
    // the star before a line feed, so B.ROM is dropped.
    const std::vector<Case> cases = {
        {"two lines, then the rest of the buffer", "A.ROM 10\nB.ROM 20\n***\r\n", {"A.ROM", "B.ROM"}},
        {"a line without a blank gives no name", "A.ROM 1\nNOBLANK\nB.ROM 2\n*", {"A.ROM", "B.ROM"}},
        {"a line that begins with a blank gives no name", " A.ROM 1\nB.ROM 2\n*", {"B.ROM"}},
        {"text after the last line feed forms no line", "A.ROM 1\nB.ROM 2*", {"A.ROM"}},
        {"a carriage return belongs to the line", "A.ROM\r 1\n*", {"A.ROM\r"}},
        {"an empty listing", "*****\r\n", {}},
        {"a full buffer has no star: the file's own line end finishes its last line", "A.ROM 1\nB.ROM 2\r\n",
         {"A.ROM", "B.ROM"}},
        {"a full buffer cut inside a name ends at the end of the file", "A.ROM 1\nB.RO", {"A.ROM"}},
        {"a name with a folder", "SUB/C.ROM 3\n*", {"SUB/C.ROM"}},
        {"an empty file", "", {}},
        {"the first star ends the reading even inside a line", "A*B 1\nC 2\n", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(listedNames(c.text), c.names) << c.what;
}

TEST(ListingFile, TheFileHoldsTheTrimmedBufferAndALineEnd)
{
    QByteArray buffer = emptyListingBuffer();
    ASSERT_EQ(buffer.size(), 64000);
    EXPECT_EQ(buffer.count('*'), 64000);

    // The new text is exactly 10 bytes long, so the buffer keeps its 64000 bytes.
    buffer.replace(0, 10, "  A.ROM 1\n");
    const QByteArray text = listingFileText(buffer);
    EXPECT_TRUE(text.startsWith("A.ROM 1\n*"));
    EXPECT_TRUE(text.endsWith("*\r\n"));
    // Two leading blanks are trimmed and a carriage return and line feed are added, which brings
    // the size back to 64000.
    EXPECT_EQ(text.size(), 64000 - 2 + 2);
    // Only blanks are trimmed, not tabs or line feeds.
    EXPECT_EQ(listingFileText(" \tA \n "), QByteArray("\tA \n\r\n"));

    TempFolder folder;
    const OutcomeOf<FileIdentity> written = writeListingFile(folder.path() + "Tmp.txt", buffer);
    ASSERT_TRUE(written) << written.message().toStdString();
    EXPECT_EQ(written->size, text.size());
    EXPECT_EQ(folder.read("Tmp.txt"), text);
    // Nobody made the folder "missing", and writeListingFile must report that rather than create
    // it.
    const OutcomeOf<FileIdentity> refused = writeListingFile(folder.path() + "missing/Tmp.txt", buffer);
    EXPECT_FALSE(refused);
    EXPECT_EQ(refused.cause(), Outcome::Cause::NoFolder);
    EXPECT_FALSE(refused.message().isEmpty());
}
