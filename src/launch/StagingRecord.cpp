#include "launch/StagingRecord.h"

#include "launch/ListingFile.h"
#include "launch/StagingLog.h"
#include "launch/StagingMessages.h"

#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "platform/PrivateFile.h"
#include "platform/ProcessProbe.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <charconv>

namespace {

Outcome recordClosed()
{
    return Outcome::failed(Outcome::Cause::Other, QStringLiteral("the record is not open"));
}

const QByteArray kMagic = "marquee-staging 2";
const QByteArray kFirstMagic = "marquee-staging 1";
const QString kStagingRecordName = QStringLiteral(".marquee-staging");

QByteArray encoded(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

QString decoded(const QByteArray& value)
{
    return QUrl::fromPercentEncoding(value);
}

QString absolutePath(const QString& path)
{
    return Modulo2::cleanNativePath(QDir::current().absoluteFilePath(path));
}

// Writes the UTF-8 form of `value` at `out` as QUrl::toPercentEncoding
// writes it (letters, digits and "-._~" as they are, every other byte as
// %XX) and returns the end; `out` has room for 9 bytes per character.
char* writePercentEncoded(char* out, const QString& value)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    const auto put = [&out](unsigned char byte) {
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
            || byte == '-' || byte == '.' || byte == '_' || byte == '~';
        if (plain) {
            *out++ = char(byte);
        } else {
            *out++ = '%';
            *out++ = kHex[byte >> 4];
            *out++ = kHex[byte & 0xF];
        }
    };
    const QChar* chars = value.constData();
    const qsizetype size = value.size();
    qsizetype ascii = 0;
    for (; ascii < size && chars[ascii].unicode() < 0x80; ++ascii)
        put((unsigned char)(chars[ascii].unicode()));
    if (ascii < size) {
        // Names beyond ASCII (rare) go through the full conversion.
        for (const char byte : QStringView(value).sliced(ascii).toUtf8())
            put((unsigned char)byte);
    }
    return out;
}

QStringList identityFields(const FileIdentity& id, bool withTime)
{
    QStringList fields{QString::number(id.device), QString::number(id.inode)};
    if (withTime)
        fields << QString::number(id.size) << QString::number(id.modified);
    return fields;
}

// The identity in fields[first...]: device, inode, then size and time when
// given; size -1 when not.
FileIdentity identityFrom(const QStringList& fields, qsizetype first)
{
    FileIdentity id;
    if (fields.size() < first + 2)
        return id;
    id.device = fields[first].toULongLong();
    id.inode = fields[first + 1].toULongLong();
    if (fields.size() >= first + 4) {
        id.size = fields[first + 2].toLongLong();
        id.modified = fields[first + 3].toLongLong();
    }
    return id;
}

// What a "-made" line keeps of an identity, as its reading gives it back.
FileIdentity deviceAndInode(const FileIdentity& made)
{
    FileIdentity known;
    known.device = made.device;
    known.inode = made.inode;
    return known;
}

// Applies one line of the record to `contents`: the one reading of a line,
// used both for a record read from disk and for the one held in memory.
void applyLine(StagingRecord::Contents& contents, const QByteArray& keyword, const QStringList& fields)
{
    const QString first = fields.value(0);
    if (keyword == "staging")
        contents.stagingFolder = first;
    else if (keyword == "listing")
        contents.listingFile = first;
    else if (keyword == "folder")
        contents.folders << first;
    else if (keyword == "folder-made")
        contents.folderIdentities.insert(first, identityFrom(fields, 1));
    else if (keyword == "file")
        contents.files << first;
    else if (keyword == "file-made" || keyword == "file-written")
        contents.fileIdentities.insert(first, identityFrom(fields, 1));
    else if (keyword == "dropped")
        contents.files.removeOne(first);
    else if (keyword == "listed")
        contents.listed = true;
    else if (keyword == "listing-written") {
        contents.listingIdentity = identityFrom(fields, 0);
        contents.listingIdentity.size = fields.value(2, QStringLiteral("-1")).toLongLong();
    } else if (keyword == "process")
        contents.processId = first.toLongLong();
    else if (keyword == "started")
        contents.processMark = first;
    else if (keyword == "program")
        contents.program = first;
}

} // namespace

QString StagingRecord::pathFor(const Modulo1::State& state)
{
    const QString folder = state.AppDir.isEmpty() ? state.PathEmu : state.AppDir;
    return Modulo2::resolvePath(folder, kStagingRecordName);
}

QString StagingRecord::absoluteFolder(const QString& folder)
{
    return withTrailingSeparator(absolutePath(folder));
}

std::optional<StagingRecord::Contents> StagingRecord::read(const QString& path)
{
    const std::optional<QByteArray> bytes = Modulo2::readRegularFile(path, kMaxRecordSize);
    if (!bytes)
        return std::nullopt;
    return parse(*bytes);
}

std::optional<StagingRecord::Contents> StagingRecord::parse(const QByteArray& bytes)
{
    const qsizetype headerEnd = bytes.indexOf('\n');
    const QByteArray header = headerEnd < 0 ? bytes : bytes.left(headerEnd);
    if (header != kMagic && header != kFirstMagic)
        return std::nullopt;

    Contents contents;
    QSet<QString> dropped; // applied at the end, so that the parse stays linear
    qsizetype lineStart = headerEnd + 1;
    qsizetype lines = 1;
    while (headerEnd >= 0 && lineStart < bytes.size()) {
        if (++lines > kMaxRecordLines)
            return std::nullopt;
        qsizetype lineEnd = bytes.indexOf('\n', lineStart);
        if (lineEnd < 0)
            lineEnd = bytes.size(); // a last line cut short by a kill is still read
        const QByteArrayView line(bytes.constData() + lineStart, lineEnd - lineStart);
        lineStart = lineEnd + 1;
        const qsizetype blank = line.indexOf(' ');
        const QByteArray keyword = (blank < 0 ? line : line.first(blank)).toByteArray();
        QStringList fields;
        if (blank >= 0) {
            for (const QByteArray& field : line.sliced(blank + 1).toByteArray().split(' '))
                fields << decoded(field);
        }
        if (keyword == "dropped")
            dropped.insert(fields.value(0));
        else
            applyLine(contents, keyword, fields);
    }
    if (!dropped.isEmpty())
        contents.files.removeIf([&dropped](const QString& file) { return dropped.contains(file); });
    if (contents.stagingFolder.isEmpty())
        return std::nullopt;
    return contents;
}

Outcome StagingRecord::begin(const QString& path, const QString& stagingFolder, const QString& listingFile)
{
    return logStagingFailure(take(path, stagingFolder, listingFile), "begin", stagingFolder);
}

Outcome StagingRecord::take(const QString& path, const QString& stagingFolder, const QString& listingFile)
{
    path_ = path;
    contents_ = Contents{};
    emulatorFolder_ = QFileInfo(listingFile).absolutePath();
    const QString recordFolder = QDir::toNativeSeparators(QFileInfo(path).absolutePath());
    Outcome opened = file_.open(path, true);
    if (opened.cause() == Outcome::Cause::NotWritable && QFileInfo(path).isFile()) {
        // A record this user cannot open, left by a run as another user (with
        // sudo, say). A live holder of a record holds the emulator folder's
        // lock too, so with that lock free the record is no live game's: its
        // name may go, since only the folder's permission is needed for that.
        // The record itself is never read or acted on; it may name another
        // user's files.
        const Outcome locked = emulatorLock_.lock(emulatorFolder_);
        if (locked.cause() == Outcome::Cause::HeldByAnother)
            return lockEmulatorFolder();
        Outcome removed = locked ? Modulo2::LockedFile::removeUnopenable(path)
                                 : Outcome::failed(Outcome::Cause::NotWritable,
                                                   QStringLiteral("it belongs to another user account"));
        if (!removed) {
            emulatorLock_.release();
            return removed.reworded(recordOfAnotherUserMessage(QDir::toNativeSeparators(path), removed.message()));
        }
        opened = file_.open(path, true);
    }
    if (!opened) {
        emulatorLock_.release();
        if (opened.cause() == Outcome::Cause::HeldByAnother)
            return opened.reworded(kStagingHeldMessage);
        return opened.reworded(recordUnwritableMessage(opened, recordFolder));
    }
    if (const Outcome locked = lockEmulatorFolder(); !locked) {
        file_.close(); // whatever the record holds stays for a later start
        return locked;
    }
    if (const Outcome folder = staging_.open(stagingFolder); !folder) {
        file_.removeAndClose();
        return folder.reworded(stagingNotStartedMessage(QStringLiteral("the game's folder %1 cannot be used: %2")
                                                            .arg(QDir::toNativeSeparators(stagingFolder),
                                                                 folder.message())));
    }
    // The record is ours now: an old one was settled before.
    Outcome written = file_.truncate();
    if (written)
        written = file_.append(kMagic + '\n');
    if (written)
        written = appendLine("staging", {absoluteFolder(stagingFolder)});
    if (written)
        written = appendLine("listing", {absolutePath(listingFile)});
    if (!written)
        return written.reworded(recordUnwritableMessage(written, recordFolder));
    return written;
}

Outcome StagingRecord::lockEmulatorFolder()
{
    if (emulatorLock_.isLocked())
        return Outcome::done();
    const Outcome locked = emulatorLock_.lock(emulatorFolder_);
    if (locked.cause() != Outcome::Cause::HeldByAnother)
        return Outcome::done(); // a folder that cannot be locked is staged in unguarded
    return locked.reworded(kEmulatorFolderHeldMessage.arg(QDir::toNativeSeparators(emulatorFolder_)));
}

Outcome StagingRecord::addFolder(const QString& relativePath)
{
    if (const Outcome appended = appendPathLine("folder", relativePath, nullptr, false); !appended)
        return appended;
    contents_.folders << relativePath;
    return Outcome::done();
}

Outcome StagingRecord::folderMade(const QString& relativePath, const FileIdentity& made)
{
    if (const Outcome appended = appendPathLine("folder-made", relativePath, &made, false); !appended)
        return appended;
    contents_.folderIdentities.insert(relativePath, deviceAndInode(made));
    return Outcome::done();
}

Outcome StagingRecord::addFile(const QString& relativePath)
{
    if (const Outcome appended = appendPathLine("file", relativePath, nullptr, false); !appended)
        return appended;
    contents_.files << relativePath;
    return Outcome::done();
}

Outcome StagingRecord::fileMade(const QString& relativePath, const FileIdentity& made)
{
    if (const Outcome appended = appendPathLine("file-made", relativePath, &made, false); !appended)
        return appended;
    contents_.fileIdentities.insert(relativePath, deviceAndInode(made));
    return Outcome::done();
}

Outcome StagingRecord::fileWritten(const QString& relativePath, const FileIdentity& written)
{
    if (const Outcome appended = appendPathLine("file-written", relativePath, &written, true, true); !appended)
        return appended;
    contents_.fileIdentities.insert(relativePath, written);
    return Outcome::done();
}

Outcome StagingRecord::markListed()
{
    return appendLine("listed");
}

Outcome StagingRecord::listingWritten(const FileIdentity& written)
{
    return appendLine("listing-written", identityFields(written, false) << QString::number(written.size));
}

Outcome StagingRecord::writeListing(const QByteArray& buffer)
{
    if (const Outcome marked = markListed(); !marked)
        return logStagingFailure(marked, "listing", path_);
    const OutcomeOf<FileIdentity> written = writeListingFile(contents_.listingFile, buffer);
    if (!written)
        return logStagingFailure(written.outcome(), "listing", contents_.listingFile);
    return logStagingFailure(listingWritten(*written), "listing", path_);
}

Outcome StagingRecord::setProcessId(qint64 processId, const QString& program)
{
    if (const Outcome appended = appendLine("process", {QString::number(processId)}); !appended)
        return appended;
    if (!program.isEmpty()) {
        if (const Outcome appended = appendLine("program", {absolutePath(program)}); !appended)
            return appended;
    }
    const QString mark = Modulo2::processStartMark(processId);
    return mark.isEmpty() ? Outcome::done() : appendLine("started", {mark});
}

StagingRecord::~StagingRecord()
{
    // A record left for a later start (not discarded) is left whole.
    if (!pending_.isEmpty() && file_.isOpen())
        file_.append(pending_);
}

void StagingRecord::discard()
{
    pending_.resize(0);
    holding_ = false;
    staging_.close();
    file_.removeAndClose();
    emulatorLock_.release();
}

Outcome StagingRecord::appendLine(const QByteArray& keyword, const QStringList& fields)
{
    if (!file_.isOpen())
        return recordClosed();
    QByteArray line = keyword;
    for (const QString& field : fields)
        line += ' ' + encoded(field);
    line += '\n';
    if (const Outcome appended = writeLine(line); !appended)
        return appended;
    applyLine(contents_, keyword, fields);
    return Outcome::done();
}

void StagingRecord::holdLines()
{
    holding_ = true;
}

Outcome StagingRecord::releaseLines()
{
    holding_ = false;
    if (pending_.isEmpty())
        return file_.isOpen() ? Outcome::done() : recordClosed();
    const Outcome written = file_.append(pending_);
    pending_.resize(0);
    return written;
}

Outcome StagingRecord::writeLine(QByteArrayView line)
{
    if (holding_) {
        pending_.append(line);
        return Outcome::done();
    }
    if (pending_.isEmpty())
        return file_.append(line);
    pending_.append(line);
    const Outcome written = file_.append(pending_);
    pending_.resize(0); // keeps its room for the next one
    return written;
}

Outcome StagingRecord::appendPathLine(const char* keyword, const QString& relativePath, const FileIdentity* identity,
                                     bool withTime, bool withNextLine)
{
    // A line for every created file and folder: written into one reused
    // buffer, in the same form as appendLine() writes (numbers need no
    // encoding).
    if (!file_.isOpen())
        return recordClosed();
    const qsizetype keywordSize = qsizetype(qstrlen(keyword));
    constexpr qsizetype kNumbersRoom = 4 * 22;
    const qsizetype room = keywordSize + 2 + 9 * relativePath.size() + kNumbersRoom;
    if (line_.size() < room)
        line_.resize(room);
    char* const start = line_.data();
    char* out = std::copy_n(keyword, keywordSize, start);
    *out++ = ' ';
    out = writePercentEncoded(out, relativePath);
    const auto putNumber = [&out](auto number) {
        *out++ = ' ';
        out = std::to_chars(out, out + 21, number).ptr;
    };
    if (identity) {
        putNumber(identity->device);
        putNumber(identity->inode);
        if (withTime) {
            putNumber(identity->size);
            putNumber(identity->modified);
        }
    }
    *out++ = '\n';
    const QByteArrayView line(start, out - start);
    // A line that may wait for the next one waits, unless the lines held
    // back have grown large.
    constexpr qsizetype kPendingLimit = 64 * 1024;
    if (withNextLine && pending_.size() < kPendingLimit) {
        pending_.append(line);
        return Outcome::done();
    }
    return writeLine(line);
}
