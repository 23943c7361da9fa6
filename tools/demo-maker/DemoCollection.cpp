/*
 * Builds a demo collection on disk: an emulator program, zip archives, screenshots and a settings
 * file. create() runs the steps in order and stops at the first failure, with the reason in
 * *error. The table in games() feeds the later steps, and listedName() ties a game's staging
 * folder, archive members, picture title and settings section together. Apart from the emulator,
 * which is compared by content, a target that exists is skipped; whatever a step does make goes
 * into written_ through noteWritten().
 */
#include "DemoCollection.h"

#include "DemoPictures.h"
#include "GifWriter.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <archive.h>
#include <archive_entry.h>

#include <memory>

namespace {

// Lets a unique_ptr release the libarchive handle on each way out of writeArchive(), the error
// returns included.
struct ArchiveWriterDeleter
{
    void operator()(archive* handle) const { archive_write_free(handle); }
};
struct EntryDeleter
{
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};

// Gives the folder in the platform's own spelling with a separator at the end; one that is already
// there is not doubled. On Windows "C:/demo/roms" becomes "C:\demo\roms\".
QString withSeparator(const QString& folder)
{
    QString native = QDir::toNativeSeparators(folder);
    if (!native.endsWith(QDir::separator()))
        native += QDir::separator();
    return native;
}

// Bytes that look like a ROM image: deterministic per name, so a rebuilt
// collection is the same as the first.
QByteArray romBytes(const QString& name, int size)
{
    QByteArray bytes;
    bytes.reserve(size);
    QByteArray block = name.toUtf8();
    // Each block is the SHA-256 of the one before, starting from the name, and adds 32 bytes: 4096
    // bytes take 128 rounds. For a size that is no multiple of 32, such as 40, two blocks are made
    // and the 64 bytes cut to 40.
    while (bytes.size() < size) {
        block = QCryptographicHash::hash(block, QCryptographicHash::Sha256);
        bytes.append(block);
    }
    bytes.truncate(size);
    return bytes;
}

// Compares sizes first, then 64 KiB at a time. A file that cannot be opened counts as different,
// so installEmulator() goes on to its copy step and reports the trouble there.
bool sameContent(const QString& a, const QString& b)
{
    QFile first(a);
    QFile second(b);
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly))
        return false;
    if (first.size() != second.size())
        return false;
    while (!first.atEnd()) {
        if (first.read(1 << 16) != second.read(1 << 16))
            return false;
    }
    return true;
}

} // namespace

QString DemoGame::listedName() const
{
    // Cuts at the first dot, not the last: "ember.run.zip" gives "EMBER", and "gemstorm.ZIP" gives
    // "GEMSTORM".
    return archive.section(QLatin1Char('.'), 0, 0).toUpper();
}

DemoCollection::DemoCollection(QString programFolder)
    : programFolder_(std::move(programFolder))
{
}

const QList<DemoGame>& DemoCollection::games()
{
    // Names of our own invention, in mixed letter case; one archive name has
    // two dots and one an upper-case extension. Three games have no screenshot,
    // and one has two (the bitmap wins).
    static const QList<DemoGame> list = {
        {QStringLiteral("AstroMiner.zip"), {QStringLiteral("astrominer.bmp")}, QStringLiteral("4,1,1,0,0,0,0,1")},
        {QStringLiteral("bolt_brigade.zip"), {QStringLiteral("BOLT_BRIGADE.gif")}, QString()},
        {QStringLiteral("CRYPTCRAWL.zip"), {QStringLiteral("CryptCrawl.jpg")}, QStringLiteral("6,0,0,1,0,0,1,0")},
        {QStringLiteral("DinoDash.zip"), {}, QString()},
        {QStringLiteral("ember.run.zip"), {QStringLiteral("EMBER.gif")}, QString()},
        {QStringLiteral("FrostByte.zip"), {QStringLiteral("FROSTBYTE.bmp")}, QString()},
        {QStringLiteral("gemstorm.ZIP"), {QStringLiteral("gemstorm.jpg")}, QStringLiteral("0,0,0,0,1,1,0,0")},
        {QStringLiteral("HexHopper.zip"), {QStringLiteral("HexHopper.gif")}, QString()},
        {QStringLiteral("IronTurtle.zip"), {}, QString()},
        {QStringLiteral("jetpackjoe.zip"), {QStringLiteral("JetPackJoe.jpg")}, QString()},
        {QStringLiteral("KiteKnights.zip"), {QStringLiteral("kiteknights.bmp"), QStringLiteral("KITEKNIGHTS.jpg")}, QString()},
        {QStringLiteral("LavaLoop.zip"), {}, QString()},
    };
    return list;
}

QString DemoCollection::emulatorFolder() const
{
    return programFolder_ + QStringLiteral("/demo/emulator");
}

QString DemoCollection::romsFolder() const
{
    return programFolder_ + QStringLiteral("/demo/roms");
}

QString DemoCollection::screenshotsFolder() const
{
    return programFolder_ + QStringLiteral("/demo/screenshots");
}

QString DemoCollection::settingsFile() const
{
    return programFolder_ + QStringLiteral("/RAGE.INI");
}

void DemoCollection::noteWritten(const QString& path)
{
    written_.append(QDir(programFolder_).relativeFilePath(path));
}

bool DemoCollection::makeFolder(const QString& path, QString* error)
{
    // mkpath() also succeeds for a folder that exists, so this test is what keeps old folders out
    // of written_. Parents that mkpath() makes on the way, such as "demo", are not noted
    // separately.
    if (QFileInfo(path).isDir())
        return true;
    if (!QDir().mkpath(path)) {
        *error = QStringLiteral("cannot create the folder %1").arg(path);
        return false;
    }
    noteWritten(path);
    return true;
}

bool DemoCollection::create(const QString& emulatorBinary, QString* error)
{
    written_.clear();
    // The folders come first because the later steps write into them. After a failure the finished
    // parts stay, and the next run carries on from there.
    for (const QString& folder : {emulatorFolder(), romsFolder(), screenshotsFolder()}) {
        if (!makeFolder(folder, error))
            return false;
    }
    if (!installEmulator(emulatorBinary, error))
        return false;
    for (const DemoGame& game : games()) {
        // The launch stages a game in a folder named after it, which must exist.
        if (!makeFolder(emulatorFolder() + QLatin1Char('/') + game.listedName(), error))
            return false;
        if (!writeArchive(game, error))
            return false;
        // Each picture after the first is marked: KiteKnights gets a normal bitmap and an inverted
        // JPEG.
        for (qsizetype i = 0; i < game.screenshots.size(); ++i) {
            if (!writeScreenshot(game, game.screenshots.at(i), i > 0, error))
                return false;
        }
    }
    // Settings come last, so a first run that fails earlier leaves no settings file pointing at an
    // unfinished collection.
    return writeSettings(error);
}

bool DemoCollection::installEmulator(const QString& emulatorBinary, QString* error)
{
    const QString target = emulatorFolder() + QStringLiteral("/Rage.exe");
    // Equal content means nothing is copied or noted. A missing source compares as different and
    // so reaches the error below, even when a target is installed.
    if (QFileInfo::exists(target) && sameContent(emulatorBinary, target))
        return true;
    if (!QFileInfo(emulatorBinary).isFile()) {
        *error = QStringLiteral("the stand-in emulator %1 is missing").arg(emulatorBinary);
        return false;
    }
    // Copy beside the target and rename, so a running stand-in is never half overwritten.
    const QString partial = target + QStringLiteral(".part");
    // QFile::copy() refuses to overwrite, so a partial file left by an interrupted run has to go
    // first.
    QFile::remove(partial);
    if (!QFile::copy(emulatorBinary, partial)) {
        *error = QStringLiteral("cannot copy %1 to %2").arg(emulatorBinary, partial);
        return false;
    }
    // Adds the execute bits to those copied from the source; this happens before the rename, so
    // the final name never stands for a file that still lacks them.
    QFile::setPermissions(partial, QFile::permissions(partial) | QFile::ExeOwner | QFile::ExeGroup | QFile::ExeOther);
    // QFile::rename() does not replace an existing file either.
    QFile::remove(target);
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("cannot install %1").arg(target);
        return false;
    }
    noteWritten(target);
    return true;
}

bool DemoCollection::writeArchive(const DemoGame& game, QString* error)
{
    const QString target = romsFolder() + QLatin1Char('/') + game.archive;
    // Existence is enough, with no look at the content: this method gives an archive its final
    // name in the last step, after it has been closed without error.
    if (QFileInfo::exists(target))
        return true;

    // "AstroMiner.zip" yields the members astrominer.p1, astrominer.p2 and astrominer.gfx. Their
    // bytes are seeded with "astrominerp1" and so on, so each member differs.
    const QString stem = game.listedName().toLower();
    const QList<std::pair<QString, QByteArray>> members = {
        {stem + QStringLiteral(".p1"), romBytes(stem + QStringLiteral("p1"), 4096)},
        {stem + QStringLiteral(".p2"), romBytes(stem + QStringLiteral("p2"), 2048)},
        {stem + QStringLiteral(".gfx"), romBytes(stem + QStringLiteral("gfx"), 8192)},
        {QStringLiteral("readme.txt"),
         QStringLiteral("%1 - a demo game of the MARQUEE front end.\r\n").arg(game.listedName()).toUtf8()},
    };

    const QString partial = target + QStringLiteral(".part");
    std::unique_ptr<archive, ArchiveWriterDeleter> writer(archive_write_new());
    // libarchive wants the format chosen before the output is opened. Opening truncates a leftover
    // partial file, so no remove is needed here.
    archive_write_set_format_zip(writer.get());
    if (archive_write_open_filename(writer.get(), QFile::encodeName(partial).constData()) != ARCHIVE_OK) {
        *error = QStringLiteral("cannot write %1: %2").arg(partial, QString::fromLocal8Bit(archive_error_string(writer.get())));
        return false;
    }
    for (const auto& [name, bytes] : members) {
        std::unique_ptr<archive_entry, EntryDeleter> entry(archive_entry_new());
        archive_entry_set_pathname(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        // The size has to be set before the header is written, as libarchive takes no more data
        // for an entry than its header announced.
        archive_entry_set_size(entry.get(), bytes.size());
        archive_entry_set_mtime(entry.get(), 946684800, 0); // fixed time: the same archive on every build
        // Anything but ARCHIVE_OK, even a warning, or a short write stops the work. The partial
        // file stays behind, but the target name remains free and the next run starts this archive
        // again.
        if (archive_write_header(writer.get(), entry.get()) != ARCHIVE_OK
            || archive_write_data(writer.get(), bytes.constData(), bytes.size()) != bytes.size()) {
            *error = QStringLiteral("cannot write %1: %2").arg(partial, QString::fromLocal8Bit(archive_error_string(writer.get())));
            return false;
        }
    }
    // Closing writes the zip's central directory, so a full disk may show up only here.
    if (archive_write_close(writer.get()) != ARCHIVE_OK) {
        *error = QStringLiteral("cannot finish %1").arg(partial);
        return false;
    }
    writer.reset();
    if (!QFile::rename(partial, target)) {
        *error = QStringLiteral("cannot rename %1 to %2").arg(partial, target);
        return false;
    }
    noteWritten(target);
    return true;
}

bool DemoCollection::writeScreenshot(const DemoGame& game, const QString& fileName, bool marked, QString* error)
{
    const QString target = screenshotsFolder() + QLatin1Char('/') + fileName;
    if (QFileInfo::exists(target))
        return true;

    QImage picture = DemoPictures::titleScreen(game.listedName());
    // A game's second screenshot is drawn in inverted colours, so the one shown can be told apart.
    if (marked)
        picture.invertPixels();
    const QString suffix = QFileInfo(target).suffix().toLower();
    bool saved = false;
    // The lower-cased suffix picks the writer, and a name that is neither GIF nor BMP is saved as
    // JPEG. The chain below commits only after a successful save; otherwise QSaveFile drops its
    // temporary file and the target does not appear, so the next run tries again.
    if (suffix == QLatin1String("gif")) {
        saved = GifWriter::write(picture, target);
    } else {
        QSaveFile file(target);
        saved = file.open(QIODevice::WriteOnly)
                && picture.save(&file, suffix == QLatin1String("bmp") ? "BMP" : "JPG", 90) && file.commit();
    }
    if (!saved) {
        *error = QStringLiteral("cannot write the screenshot %1").arg(target);
        return false;
    }
    noteWritten(target);
    return true;
}

bool DemoCollection::writeSettings(QString* error)
{
    const QString target = settingsFile();
    // An existing file is kept whole, so a game added to games() later gets no section in it.
    if (QFileInfo::exists(target))
        return true;

    // The order must match that of DemoGame::options: "4,1,1,0,0,0,0,1" gives VideoMode=4, FM=1,
    // Sync=1 and ScanLines=1, the rest 0. A shorter list is filled up with zeros.
    static const QStringList keys = {QStringLiteral("VideoMode"), QStringLiteral("FM"),     QStringLiteral("Sync"),
                                     QStringLiteral("Joystick"),  QStringLiteral("Frame"),  QStringLiteral("NoSound"),
                                     QStringLiteral("Rotate"),    QStringLiteral("ScanLines")};
    QString text = QStringLiteral("[Path]\r\nRage=%1\r\nRoms=%2\r\nBmp=%3\r\n")
                       .arg(withSeparator(emulatorFolder()), withSeparator(romsFolder()),
                            withSeparator(screenshotsFolder()));
    for (const DemoGame& game : games()) {
        // Every game gets its section, as the front end's first run would give it.
        const QStringList values = game.options.isEmpty() ? QStringList(keys.size(), QStringLiteral("0"))
                                                          : game.options.split(QLatin1Char(','));
        text += QStringLiteral("[%1]\r\n").arg(game.listedName());
        for (qsizetype i = 0; i < keys.size(); ++i)
            text += QStringLiteral("%1=%2\r\n").arg(keys.at(i), values.value(i, QStringLiteral("0")));
    }

    QSaveFile file(target);
    // The file is opened without QIODevice::Text because the text already carries its \r\n line
    // ends.
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toLocal8Bit()) < 0 || !file.commit()) {
        *error = QStringLiteral("cannot write the settings file %1").arg(target);
        return false;
    }
    noteWritten(target);
    return true;
}
