// The zip reader against what other tools write and what a hostile or
// damaged archive holds: long comments, names by the system that made them,
// the compression methods the decompressors know, links whatever their
// method, local headers that disagree with the directory, and the words the
// player reads when an archive is damaged.
#include "LaunchFixtures.h"
#include "RawZip.h"
#include "UnZipStage.h"
#include "launch/ExtractionReport.h"
#include "launch/ZipDirectory.h"

#include <QFile>

#include <gtest/gtest.h>

#include <functional>
#include <map>

namespace {

QByteArray fixture(const char* file)
{
    QFile source(QStringLiteral(MARQUEE_ARCHIVE_FIXTURES "/") + file);
    EXPECT_TRUE(source.open(QIODevice::ReadOnly)) << file;
    return source.readAll();
}

// What the staging folder holds: each file's name and data.
std::map<QString, QByteArray> stagedFiles(const Stage& s)
{
    std::map<QString, QByteArray> files;
    for (const QString& name : treeOf(s.staging)) {
        if (QFileInfo(s.staging + name).isFile())
            files[name] = s.root.read("emu/PUZZLE/" + name);
    }
    return files;
}

const QByteArray kRom = QByteArray("ROM").repeated(1000);

} // namespace

TEST(ZipReader, ArchivesOfOtherToolsStageWhatTheyHold)
{
    const QByteArray plain = "plain";
    struct Case
    {
        const char* file;
        std::map<QString, QByteArray> files;
        QStringList refused{};
    };
    const std::vector<Case> cases = {
        // Names without the UTF-8 flag from a Unix tool: UTF-8 where they are, else code page 437.
        {"infozip-mixed.zip", {{"Pok\u00e9mon.rom", "utf8"}, {"caf\u00e9.rom", "cp437"}}},
        {"infozip-unix-utf8.zip", {{"PLAIN.ROM", plain}, {"Pok\u00e9mon.rom", "ROM"}, {"\u4e16\u754c.rom", "world"}}},
        // Sizes and checksums in data descriptors behind the data.
        {"python-stream.zip", {{"game.rom", kRom}, {"Pok\u00e9mon.rom", "x"}}},
        {"bsdtar-deflate.zip", {{"PLAIN.ROM", plain}, {"Pok\u00e9mon.rom", "ROM"}, {"\u4e16\u754c.rom", "world"}}},
        {"infozip-fd.zip", {{"Caf\u00e9.rom", "cafe"}, {"PLAIN.ROM", plain}}},
        {"infozip-zip64.zip", {{"PLAIN.ROM", plain}}},
        // A file read from a pipe is marked as a pipe.
        {"infozip-stdin.zip", {{"-", plain}}},
        {"infozip-link.zip", {{"PLAIN.ROM", plain}}, {"link.rom: links are not extracted"}},
    };
    for (const Case& c : cases) {
        Stage s;
        s.archive = s.root.write(QStringLiteral("roms/") + c.file, fixture(c.file));
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << c.file << ": " << result.message().toStdString();
        EXPECT_EQ(stagedFiles(s), c.files) << c.file;
        EXPECT_EQ(result.refused, c.refused) << c.file;
    }
}

TEST(ZipReader, EveryMethodOfTheDecompressorsStagesAndDeflate64SaysItCannot)
{
    {
        // 7-Zip's bzip2, LZMA, PPMd and xz entries of one file.
        Stage s;
        s.archive = s.root.write("roms/Puzzle.zip", fixture("7zip-methods.zip"));
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << result.message().toStdString();
        const std::map<QString, QByteArray> files = stagedFiles(s);
        ASSERT_EQ(treeOf(s.staging), (QStringList{"BZIP2.ROM", "LZMA.ROM", "PPMD.ROM", "XZ.ROM"}));
        EXPECT_EQ(files.at("BZIP2.ROM").size(), 3000);
        for (const auto& [name, data] : files)
            EXPECT_EQ(data, files.at("BZIP2.ROM")) << name.toStdString();
    }
    // Zstandard (method 93): a frame of the zstd tool, and one of libarchive's writer.
    const QByteArray zstdTool = QByteArray::fromHex("28b52ffd045855000018524f4d0100b2d3774304db0268");
    for (const QByteArray& frame : {zstdTool, packed(kRom, Packer::Zstd)}) {
        Stage s;
        s.root.write("roms/Puzzle.zip", rawZip({{.name = "game.rom", .data = kRom, .stored = frame, .method = 93},
                                                {.name = "PLAIN.ROM", .data = "plain"}}));
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << result.message().toStdString();
        EXPECT_EQ(stagedFiles(s), (std::map<QString, QByteArray>{{"game.rom", kRom}, {"PLAIN.ROM", "plain"}}));
    }
}

TEST(ZipReader, ACommentOfAnyLengthLeavesTheArchiveReadable)
{
    struct Case
    {
        const char* what;
        RawZipLayout layout;
    };
    const std::vector<Case> cases = {
        {"just past 16 KiB", {.comment = QByteArray(16362, 'x')}},
        {"the longest a comment can be", {.comment = QByteArray(65535, 'x')}},
        {"the longest, behind a prefix, with zip64 records",
         {.prefix = QByteArray(3000, 'p'), .zip64End = true, .comment = QByteArray(65535, 'x')}},
        {"a comment that looks like an end record", {.comment = QByteArray("PK\x05\x06", 4) + QByteArray(30000, '\0')}},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("roms/Puzzle.zip", rawZip({{.name = "game.rom", .data = kRom, .deflate = true}}, c.layout));
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.message().toStdString();
        EXPECT_EQ(stagedFiles(s), (std::map<QString, QByteArray>{{"game.rom", kRom}})) << c.what;
    }
}

TEST(ZipReader, NamesAreReadByTheRuleOfTheSystemThatMadeThem)
{
    constexpr std::uint16_t kMsDos = 0x0014;
    constexpr std::uint16_t kNtfs = 0x0a14;
    constexpr std::uint16_t kUnix = 0x031e;
    constexpr std::uint16_t kOsX = 0x1314;
    const QByteArray utf8 = "Pok\xc3\xa9mon.rom";
    struct Case
    {
        const char* what;
        RawZipEntry entry;
        QString staged;
    };
    const std::vector<Case> cases = {
        {"UTF-8 from Unix", {.name = utf8, .madeBy = kUnix}, "Pok\u00e9mon.rom"},
        {"UTF-8 from OS X", {.name = "\xe4\xb8\x96\xe7\x95\x8c.rom", .madeBy = kOsX}, "\u4e16\u754c.rom"},
        {"code page 437 from Unix", {.name = "caf\x82.rom", .madeBy = kUnix}, "caf\u00e9.rom"},
        {"the same bytes from MS-DOS", {.name = utf8, .madeBy = kMsDos}, "Pok\u251c\u2310mon.rom"},
        {"the same bytes from NTFS", {.name = utf8, .madeBy = kNtfs}, "Pok\u251c\u2310mon.rom"},
        {"the UTF-8 flag from MS-DOS", {.name = utf8, .utf8Flag = true, .madeBy = kMsDos}, "Pok\u00e9mon.rom"},
        {"a Unicode path field before the Unix rule",
         {.name = utf8, .extra = unicodePathField(utf8, "Pikachu.rom"), .madeBy = kUnix}, "Pikachu.rom"},
        {"the UTF-8 flag before a Unicode path field",
         {.name = utf8, .utf8Flag = true, .extra = unicodePathField(utf8, "Pikachu.rom")}, "Pok\u00e9mon.rom"},
    };
    for (const Case& c : cases) {
        Stage s;
        RawZipEntry entry = c.entry;
        entry.data = "rom";
        s.root.write("roms/Puzzle.zip", rawZip({entry}));
        const UnZipResult result = s.unzip();
        ASSERT_TRUE(result.ok()) << c.what << ": " << result.message().toStdString();
        EXPECT_EQ(treeOf(s.staging), QStringList{c.staged}) << c.what;
    }
}

TEST(ZipReader, ALinkIsLeftOutWhateverItsMethodAndTheRestStages)
{
    constexpr std::uint32_t kLinkMode = std::uint32_t(0120777) << 16;
    Stage s;
    s.root.write("roms/Puzzle.zip",
                 rawZip({{.name = "bad_symlink", .data = "second", .stored = "\x01\x02\x03", .method = 200,
                          .externalAttributes = kLinkMode},
                         {.name = "second", .data = "second file"}}));
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    EXPECT_EQ(stagedFiles(s), (std::map<QString, QByteArray>{{"second", "second file"}}));
    EXPECT_EQ(result.refused, QStringList{"bad_symlink: links are not extracted"});
    EXPECT_TRUE(leftOutEntriesText(result, "Puzzle.zip").contains("bad_symlink: links are not extracted"));
}

TEST(ZipReader, LocalHeadersThatDisagreeWithTheDirectoryFailTheArchiveAsDamaged)
{
    const QByteArray data = kRom;
    const std::uint32_t crc = zipCrc32(data.constData(), std::size_t(data.size()));
    struct Case
    {
        const char* what;
        RawZipEntry entry;
        const char* differs; // empty: the archive is sound
    };
    const std::vector<Case> cases = {
        {"another name", {.name = "B.ROM", .data = data, .localName = "C.ROM"}, "name"},
        {"another method", {.name = "B.ROM", .data = data, .deflate = true, .localMethod = 0}, "compression"},
        {"another size", {.name = "B.ROM", .data = data, .localSize = 10}, "size"},
        {"another zip64 size", {.name = "B.ROM", .data = data, .zip64 = true, .localSize = 1ull << 33}, "size"},
        {"another checksum", {.name = "B.ROM", .data = data, .localCrc = crc ^ 0x100}, "checksum"},
        {"encrypted beside the data alone", {.name = "B.ROM", .data = data, .localFlags = 0x0001}, "encryption"},
        {"another checksum beside a data descriptor",
         {.name = "B.ROM", .data = data, .deflate = true, .descriptor = true, .localCrc = crc ^ 0x100}, "checksum"},
        {"zero sizes and checksum beside a data descriptor",
         {.name = "B.ROM", .data = data, .deflate = true, .descriptor = true}, ""},
        {"zero zip64 sizes beside a data descriptor",
         {.name = "B.ROM", .data = data, .deflate = true, .zip64 = true, .descriptor = true}, ""},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("roms/Puzzle.zip", rawZip({{.name = "A.ROM", .data = "a"}, c.entry}));
        const UnZipResult result = s.unzip();
        if (*c.differs == '\0') {
            ASSERT_TRUE(result.ok()) << c.what << ": " << result.message().toStdString();
            EXPECT_EQ(s.root.read("emu/PUZZLE/B.ROM"), data) << c.what;
            continue;
        }
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(result.message(),
                  QStringLiteral("The archive Puzzle.zip is damaged: B.ROM is described one way in the archive's "
                                 "table of contents and another way beside its data (its %1).")
                      .arg(c.differs))
            << c.what;
        EXPECT_TRUE(treeOf(s.staging).isEmpty()) << c.what;
    }
}

TEST(ZipReader, TheBoxOfADamagedArchiveSaysWhatItMeansAndTheLogKeepsTheDetail)
{
    const std::uint32_t crc = zipCrc32(kRom.constData(), std::size_t(kRom.size()));
    const QByteArray sound = rawZip({{.name = "A.ROM", .data = "a"}, {.name = "delta.bin", .data = kRom, .deflate = true}});
    const QString removed = QStringLiteral(" The extracted files were removed and nothing was started.");
    const QString nothing = QStringLiteral(" Nothing was extracted and nothing was started.");
    struct Case
    {
        const char* what;
        std::function<QByteArray()> archive;
        QString box;
        const char* logged = nullptr; // what the launch log adds, if anything
    };
    const std::vector<Case> cases = {
        {"a checksum that does not match",
         [&] { return rawZip({{.name = "A.ROM", .data = "a"}, {.name = "delta.bin", .data = kRom, .deflate = true, .crc = crc ^ 1}}); },
         "The archive Puzzle.zip is damaged: delta.bin does not match its checksum." + removed, "CRC-32"},
        {"deflate data that cannot be inflated",
         [&] {
             return rawZip({{.name = "A.ROM", .data = "a"},
                            {.name = "delta.bin", .data = kRom, .deflate = true, .stored = QByteArray(40, '\xff')}});
         },
         "The archive Puzzle.zip is damaged: the data of delta.bin is cut off or garbled." + removed, "Deflate data error"},
        {"an archive cut off in its data", [&] { return sound.left(60); },
         "The archive Puzzle.zip is damaged: it is cut off, and the table of contents at its end is missing." + nothing},
        {"an extra field that runs past its record",
         [&] {
             // A field that claims 100 bytes and has none.
             return rawZip({{.name = "A.ROM", .data = "a"},
                            {.name = "delta.bin", .data = kRom, .extra = QByteArray("\xfe\xca\x64\x00", 4)}});
         },
         "The archive Puzzle.zip is damaged: its table of contents is damaged." + nothing, "extra data of \"delta.bin\""},
        {"a zip64 size of exbibytes",
         [&] {
             return rawZip({{.name = "A.ROM", .data = "a"},
                            {.name = "delta.bin", .data = "small", .size = 0x7fffffffffffffffull, .stored = "small",
                             .zip64 = true}});
         },
         "The archive Puzzle.zip is damaged: delta.bin claims to unpack to 8.00 EiB, which its 5 bytes of data in the "
         "archive cannot hold."
             + nothing},
        {"a zip64 stored entry longer than the file",
         [&] {
             return rawZip({{.name = "A.ROM", .data = "a"},
                            {.name = "delta.bin", .data = "small", .size = 0x7fffffffffffffffull, .zip64 = true}});
         },
         "The archive Puzzle.zip is damaged: it ends inside the data of delta.bin." + nothing},
        {"a method nobody knows",
         [&] { return rawZip({{.name = "delta.bin", .data = kRom, .stored = "xyz", .method = 48}}); },
         "The archive Puzzle.zip holds entries compressed in a way that cannot be extracted: delta.bin (method 48). "
         "Store the game's files in an ordinary zip archive (Deflate), then try again."
             + nothing},
        {"an entry without a name in a method nobody knows",
         [&] { return rawZip({{.name = "", .data = kRom, .stored = "xyz", .method = 48}}); },
         "The archive Puzzle.zip holds entries compressed in a way that cannot be extracted: an entry without a name "
         "(method 48). Store the game's files in an ordinary zip archive (Deflate), then try again."
             + nothing},
        {"no archive at all", [&] { return QByteArray(4000, 'z'); },
         "The archive Puzzle.zip cannot be read: it is damaged, or it is no archive." + nothing,
         "Unrecognized archive format"},
    };
    for (const Case& c : cases) {
        Stage s;
        s.root.write("roms/Puzzle.zip", c.archive());
        LaunchLogLines log;
        const UnZipResult result = s.unzip();
        EXPECT_FALSE(result.ok()) << c.what;
        EXPECT_EQ(extractionFailureText(result), c.box) << c.what;
        // What was written stays recorded for the caller's undo.
        EXPECT_EQ(s.record().files, treeOf(s.staging)) << c.what;
        if (c.logged) {
            ASSERT_EQ(log.collected.size(), 1) << c.what;
            EXPECT_TRUE(log.collected[0].contains(c.logged)) << c.what << ": " << log.collected[0].toStdString();
            EXPECT_TRUE(log.collected[0].contains(s.archive)) << c.what;
        }
    }
}

TEST(ZipReader, ABoxNamesTheArchiveByItsFileNameAlone)
{
    Stage s;
    QFile::remove(s.archive);
    const UnZipResult result = s.unzip();
    EXPECT_FALSE(result.ok());
    EXPECT_TRUE(result.message().startsWith("The archive Puzzle.zip could not be opened: ")) << result.message().toStdString();
}

TEST(ZipReader, EntriesSideBySideAndAcrossReadBlocksStageWhole)
{
    // The reader serves neighbouring entries from one read of the archive:
    // tiny entries around large ones whose data crosses the edge of a read,
    // stored and deflated, with an entry of another method between them
    // that its decompressor reads on its own.
    QByteArray noise(700 * 1024, Qt::Uninitialized);
    quint32 state = 12345;
    for (char& byte : noise) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    std::vector<RawZipEntry> entries;
    std::map<QString, QByteArray> expected;
    const auto add = [&](const QByteArray& name, const QByteArray& data, bool deflate, std::uint16_t method = 0) {
        RawZipEntry entry{.name = name, .data = data, .deflate = deflate};
        if (method == 12) {
            entry.method = 12;
            entry.stored = bzip2(data);
        }
        entries.push_back(entry);
        expected[QString::fromLatin1(name)] = data;
    };
    for (int i = 0; i < 40; ++i)
        add("T" + QByteArray::number(i) + ".ROM", "tiny" + QByteArray::number(i), i % 2 == 0);
    add("BIGSTORED.ROM", noise.left(300 * 1024), false);
    add("AFTER1.ROM", "after one", true);
    add("BZIP2.ROM", kRom, false, 12);
    add("AFTER2.ROM", "after two", false);
    add("BIGNOISE.ROM", noise, true); // noise barely deflates: 700 KiB of input
    add("BIGPATTERN.ROM", kRom.repeated(200), true);
    add("LAST.ROM", "last", false);
    add("EMPTY.ROM", "", false);

    Stage s;
    s.root.write("roms/Puzzle.zip", rawZip(entries));
    const UnZipResult result = s.unzip();
    ASSERT_TRUE(result.ok()) << result.message().toStdString();
    EXPECT_EQ(result.filesWritten, int(expected.size()));
    EXPECT_EQ(stagedFiles(s), expected);
}
