// Writes the seed inputs of the fuzz targets into <out>/<target>/:
// archives (plain and hostile, with libarchive's writer), settings files,
// listings and tiny pictures. Usage: make_fuzz_seeds <out> <escape-folder>
// where <escape-folder> is the absolute folder that hostile archives aim at
// (the extraction target checks that nothing appears there).
#include <QBuffer>
#include <QByteArray>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QString>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Entry
{
    enum Kind { File, Folder, SymLink, HardLink } kind = File;
    std::string name;
    std::string content; // file bytes, or the target of a link
};

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An archive in memory; `format` is "zip", "zip64" (zip64 records forced)
// or "tar".
QByteArray makeArchive(const std::vector<Entry>& entries, const char* format = "zip")
{
    std::vector<char> buffer(1 << 20);
    size_t used = 0;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    if (std::string(format) == "zip" || std::string(format) == "zip64") {
        archive_write_set_format_zip(writer.get());
        if (std::string(format) == "zip64")
            archive_write_set_options(writer.get(), "zip:zip64");
    } else
        archive_write_set_format_pax_restricted(writer.get());
    archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used);
    for (const Entry& e : entries) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.name.c_str());
        archive_entry_set_perm(entry.get(), 0644);
        switch (e.kind) {
        case Entry::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_size(entry.get(), la_int64_t(e.content.size()));
            break;
        case Entry::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case Entry::SymLink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_symlink(entry.get(), e.content.c_str());
            break;
        case Entry::HardLink:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_hardlink(entry.get(), e.content.c_str());
            break;
        }
        archive_write_header(writer.get(), entry.get());
        if (e.kind == Entry::File && !e.content.empty())
            archive_write_data(writer.get(), e.content.data(), e.content.size());
    }
    archive_write_close(writer.get());
    return QByteArray(buffer.data(), qsizetype(used));
}

// The zip archive with the UTF-8 flag of every header cleared, as older zip
// tools write names of their code page.
QByteArray withoutUtf8Flag(QByteArray zip)
{
    for (const auto& [signature, flagsAt] : {std::pair{QByteArray("PK\x03\x04", 4), 6}, std::pair{QByteArray("PK\x01\x02", 4), 8}}) {
        for (qsizetype at = zip.indexOf(signature); at >= 0 && at + flagsAt + 1 < zip.size();
             at = zip.indexOf(signature, at + 4))
            zip[at + flagsAt + 1] = char(zip[at + flagsAt + 1] & ~0x08);
    }
    return zip;
}

// A placeable Windows metafile: a filled rectangle and an ellipse.
QByteArray makeWmf()
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out.setByteOrder(QDataStream::LittleEndian);
    const quint16 placeable[] = {0xCDD7, 0x9AC6, 0, 0, 0, 1000, 800, 1440, 0, 0};
    quint16 checksum = 0;
    for (quint16 word : placeable)
        checksum ^= word;
    for (quint16 word : placeable)
        out << word;
    out << checksum;
    // Records as (size in words, function, parameters...).
    const std::vector<std::vector<quint16>> records = {
        {0x020C, 800, 1000},               // SetWindowExt(y, x)
        {0x020B, 0, 0},                    // SetWindowOrg
        {0x02FC, 0, 0x00FF, 0x0000, 0},    // CreateBrushIndirect(solid, red)
        {0x012D, 0},                       // SelectObject(0)
        {0x041B, 700, 900, 100, 100},      // Rectangle(bottom, right, top, left)
        {0x0418, 600, 800, 200, 200},      // Ellipse
        {0x01F0, 0},                       // DeleteObject(0)
    };
    quint32 totalWords = 9 + 3;
    quint16 maxRecord = 3;
    for (const auto& r : records) {
        totalWords += quint32(3 + r.size() - 1);
        maxRecord = std::max<quint16>(maxRecord, quint16(3 + r.size() - 1));
    }
    out << quint16(1) << quint16(9) << quint16(0x0300) << totalWords << quint16(1) << quint32(maxRecord)
        << quint16(0);
    for (const auto& r : records) {
        out << quint32(3 + r.size() - 1) << r[0];
        for (size_t i = 1; i < r.size(); ++i)
            out << r[i];
    }
    out << quint32(3) << quint16(0); // end of file record
    return bytes;
}

// The picture target reads its parameters from the end of its input: the
// format index (last byte), then the box width and height (two bytes each).
QByteArray withPictureTrailer(QByteArray bytes, int format, int width, int height)
{
    bytes.append(char(height & 0xFF)).append(char(height >> 8)).append(char(width & 0xFF)).append(char(width >> 8));
    bytes.append(char(format));
    return bytes;
}

// The settings target reads its file as a length-limited string in which a
// backslash is written twice, then its edits; its last byte chooses whether
// the file operations run as well.
QByteArray iniSeed(QByteArray text, const QByteArray& edits = {})
{
    text.replace("\\", "\\\\");
    // The last byte (0) sends the input through the file operations too.
    return text + "\\e" + edits + '\0';
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_fuzz_seeds <out> <escape-folder>\n");
        return 2;
    }
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]) + '/';
    const std::string escape = argv[2];
    for (const char* target : {"extract", "ini", "listing", "picture"})
        QDir().mkpath(out + target);

    const std::string rom(3000, 'R');
    const std::vector<std::pair<const char*, QByteArray>> archives = {
        {"plain.zip", makeArchive({{Entry::File, "GAME.ROM", rom}, {Entry::File, "sound.bin", "abc"},
                                   {Entry::Folder, "sub/", ""}, {Entry::File, "sub/gfx.bin", "xyz"}})},
        {"empty.zip", makeArchive({})},
        {"dotdot.zip", makeArchive({{Entry::File, "../escape.txt", "x"}, {Entry::File, "sub/../../escape2.txt", "y"},
                                    {Entry::File, "ok.rom", "z"}})},
        {"absolute.zip", makeArchive({{Entry::File, escape + "/absolute.txt", "x"}, {Entry::File, "ok.rom", "z"}})},
        {"backslash.zip", makeArchive({{Entry::File, "..\\escape.txt", "x"}, {Entry::File, "C:\\escape.txt", "y"}})},
        {"symlink.zip", makeArchive({{Entry::SymLink, "link", ".."}, {Entry::File, "link/escape.txt", "x"},
                                     {Entry::SymLink, "abs", escape}, {Entry::File, "abs/escape.txt", "y"}})},
        {"hardlink.tar", makeArchive({{Entry::HardLink, "victim", escape + "/victim"},
                                      {Entry::File, "victim", "overwritten"}}, "tar")},
        {"duplicates.zip", makeArchive({{Entry::File, "a.rom", "1"}, {Entry::File, "A.ROM", "2"},
                                        {Entry::File, "a.rom", "3"}, {Entry::Folder, "d/", ""}, {Entry::File, "d", "4"}})},
        {"names.zip", makeArchive({{Entry::File, std::string(300, 'n'), "long"}, {Entry::File, "caf\xc3\xa9.rom", "u"},
                                   {Entry::File, " blank start.rom", "b"}, {Entry::File, "./dot.rom", "d"}})},
        {"plain.tar", makeArchive({{Entry::File, "GAME.ROM", rom}, {Entry::File, "x.bin", "x"}}, "tar")},
    };
    for (const auto& [name, bytes] : archives)
        writeBytes(out + "extract/" + name, bytes);
    QByteArray truncated = archives.front().second;
    truncated.chop(40);
    writeBytes(out + "extract/truncated.zip", truncated);
    // Archives behind a program (offsets that leave the prefix out), with
    // zip64 records, and with names of an old code page.
    const QByteArray program = QByteArray("MZ\x90\x00 a self-extracting program ") + QByteArray(400, 'p');
    const QByteArray zip64 = makeArchive({{Entry::File, "GAME.ROM", rom}, {Entry::File, "-", "piped"}}, "zip64");
    writeBytes(out + "extract/zip64.zip", zip64);
    writeBytes(out + "extract/prefixed-zip64.zip", program + zip64);
    writeBytes(out + "extract/prefixed.zip", program + archives.front().second);
    const QByteArray oldNames = makeArchive({{Entry::File, "caf\x82.rom", "1"}, {Entry::File, "caf\x8a.rom", "2"}});
    writeBytes(out + "extract/invalid-utf8.zip", oldNames);
    writeBytes(out + "extract/cp437.zip", withoutUtf8Flag(oldNames));

    const std::vector<std::pair<const char*, QByteArray>> listings = {
        {"plain.txt", "GAME.ROM 3000 ok\nsound.bin 3 ok\nsub/gfx.bin 3 ok\n*****\r\n"},
        {"empty.txt", "*****\r\n"},
        {"escape.txt", "../outside/victim 1\n/etc/hostname 1\n" + QByteArray(escape.c_str()) + "/victim 1\n*\r\n"},
        {"no-blank.txt", "GAME.ROM\nsound.bin 1\n tail.bin 2\nlast-without-end 4*\r\n"},
        {"no-star.txt", "GAME.ROM 1\nsound.bin 2\n"},
        {"folder.txt", "sub 0\n. 0\n.. 0\nsub/ 0\n*\r\n"},
    };
    for (const auto& [name, bytes] : listings)
        writeBytes(out + "listing/" + name, bytes);

    const std::vector<std::pair<const char*, QByteArray>> inis = {
        {"path.ini", iniSeed("[Path]\r\nRage=C:\\RAGE\\\r\nRoms=C:\\RAGE\\ROMS\\\r\nBmp=\r\n")},
        {"game.ini", iniSeed("[Path]\r\nRage=/emu/\r\n[PUZZLE]\r\nScanLines=0\r\nNoSound=1\r\nFM=-1\r\nJoystick=1\r\n"
                             "Sync=0\r\nFrame=0\r\nRotate=1\r\nVideoMode=3\r\n", "\x01puzzle\x01joystick\x01 0 ")},
        {"odd.ini", iniSeed("; comment\r\n  [ path ]  \r\n rage = \"/q/\" \r\nnot a key\r\n[PATH]\r\nRage=second\r\n"
                            "[x]\nk=v\rk2=v2\n=novalue\nk3\n[unterminated\nk4=" + QByteArray(300, 'v'))},
        {"caf.ini", iniSeed("[CAF\xc3\x89]\r\nK=\xc3\xa9\r\n\xef\xbb\xbf[bom]\r\nk=1")},
        // Written on Windows: its 8-bit code page, two names that differ only there.
        {"ansi.ini", iniSeed("[Path]\r\nRage=C:\\Jeux\\\xc9mulateur\\\r\n[\xc9T\xc9]\r\nk=\x80\x9f\r\n"
                             "[\xc8T\xc8]\r\nk=\xe9\r\n", "\x01\xc9t\xc9\x01k\x01\xc0 ")},
        {"utf16.ini", iniSeed(QByteArray("\xff\xfe[\0P\0a\0t\0h\0]\0\r\0\n\0R\0a\0g\0e\0=\0\xc9\0\r\0\n\0"
                                         "k\0=\0\x3d\xd8\x00\xde\r\0\n\0\x00\xd8",
                                         48))},
        {"utf16be.ini", iniSeed(QByteArray("\xfe\xff\0[\0P\0a\0t\0h\0]\0\r\0\n\0R\0a\0g\0e\0=\0\xc9\0\r\0\n"
                                           "\0k\0=\xd8\x3d\xde\x00\0\r\0\n\xd8\x00",
                                           48))},
        // Blanks beyond space and tab, a key without "=", zero characters.
        {"blanks.ini", iniSeed(QByteArray("[\vGame\f]\r\n\x1ak\x1a=\f1\v\r\nSync\r\nna\0me=v\r\nv=\"q\"\0rest\r\n\x1a",
                                          47))},
    };
    for (const auto& [name, bytes] : inis)
        writeBytes(out + "ini/" + name, bytes);

    // Tiny pictures in each format: BMP and JPEG from Qt's writers, GIF and
    // WMF written by hand (Qt has no writer for them).
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ff000000000021f90401000000002c00000000010001000002024401003b");
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    picture.setPixel(1, 1, qRgb(255, 255, 0));
    QByteArray bmp, jpeg;
    QBuffer bmpBuffer(&bmp), jpegBuffer(&jpeg);
    bmpBuffer.open(QIODevice::WriteOnly);
    jpegBuffer.open(QIODevice::WriteOnly);
    picture.save(&bmpBuffer, "BMP");
    picture.save(&jpegBuffer, "JPEG", 50);
    writeBytes(out + "picture/tiny.bmp", withPictureTrailer(bmp, 0, 120, 90));
    writeBytes(out + "picture/tiny.gif", withPictureTrailer(gif, 1, 120, 90));
    writeBytes(out + "picture/tiny.jpg", withPictureTrailer(jpeg, 2, 120, 90));
    writeBytes(out + "picture/shapes.wmf", withPictureTrailer(makeWmf(), 3, 120, 90));
    writeBytes(out + "picture/shapes-natural.wmf", withPictureTrailer(makeWmf(), 3, 0, 0));
    return 0;
}
