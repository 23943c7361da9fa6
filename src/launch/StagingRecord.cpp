#include "launch/StagingRecord.h"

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
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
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

bool StagingRecord::begin(const QString& path, const QString& stagingFolder, const QString& listingFile,
                            QString* error)
{
    path_ = path;
    heldByAnother_ = false;
    heldInEmulatorFolder_ = false;
    recordUnwritable_ = false;
    contents_ = Contents{};
    recordOfAnotherUser_ = false;
    emulatorFolder_ = QFileInfo(listingFile).absolutePath();
    Modulo2::LockedFile::Outcome outcome = file_.open(path, true);
    if (outcome == Modulo2::LockedFile::Outcome::Failed && file_.accessDenied() && QFileInfo(path).isFile()) {
        // A record this user cannot open, left by a run as another user (with
        // sudo, say). A live holder of a record holds the emulator folder's
        // lock too, so with that lock free the record is no live game's: its
        // name may go, since only the folder's permission is needed for that.
        // The record itself is never read or acted on; it may name another
        // user's files.
        const Modulo2::FolderLock::Outcome locked = emulatorLock_.lock(emulatorFolder_);
        if (locked == Modulo2::FolderLock::Outcome::HeldByAnother)
            return lockEmulatorFolder(error);
        QString removeError = QStringLiteral("it belongs to another user account");
        if (locked != Modulo2::FolderLock::Outcome::Locked
            || !Modulo2::LockedFile::removeUnopenable(path, &removeError)) {
            emulatorLock_.release();
            recordOfAnotherUser_ = true;
            recordUnwritable_ = true;
            if (error)
                *error = removeError;
            return false;
        }
        outcome = file_.open(path, true);
    }
    if (outcome != Modulo2::LockedFile::Outcome::Locked) {
        emulatorLock_.release();
        heldByAnother_ = outcome == Modulo2::LockedFile::Outcome::HeldByAnother;
        recordUnwritable_ = !heldByAnother_;
        if (error)
            *error = file_.errorString();
        return false;
    }
    if (!lockEmulatorFolder(error)) {
        file_.close(); // whatever the record holds stays for a later start
        return false;
    }
    QString folderError;
    if (!staging_.open(stagingFolder, &folderError)) {
        if (error)
            *error = QStringLiteral("the game's folder %1 cannot be used: %2")
                         .arg(QDir::toNativeSeparators(stagingFolder), folderError);
        file_.removeAndClose();
        return false;
    }
    // The record is ours now: an old one was settled before.
    const bool written = file_.truncate() && file_.append(kMagic + '\n')
        && appendLine("staging", {absoluteFolder(stagingFolder)}) && appendLine("listing", {absolutePath(listingFile)});
    if (!written) {
        recordUnwritable_ = true;
        if (error)
            *error = file_.errorString();
    }
    return written;
}

bool StagingRecord::lockEmulatorFolder(QString* error)
{
    if (emulatorLock_.isLocked())
        return true;
    if (emulatorLock_.lock(emulatorFolder_) != Modulo2::FolderLock::Outcome::HeldByAnother)
        return true;
    heldByAnother_ = true;
    heldInEmulatorFolder_ = true;
    if (error)
        *error = QStringLiteral("another MARQUEE stages a game in the emulator folder");
    return false;
}

bool StagingRecord::addFolder(const QString& relativePath)
{
    if (!appendPathLine("folder", relativePath, nullptr, false))
        return false;
    contents_.folders << relativePath;
    return true;
}

bool StagingRecord::folderMade(const QString& relativePath, const FileIdentity& made)
{
    if (!appendPathLine("folder-made", relativePath, &made, false))
        return false;
    contents_.folderIdentities.insert(relativePath, deviceAndInode(made));
    return true;
}

bool StagingRecord::addFile(const QString& relativePath)
{
    if (!appendPathLine("file", relativePath, nullptr, false))
        return false;
    contents_.files << relativePath;
    return true;
}

bool StagingRecord::fileMade(const QString& relativePath, const FileIdentity& made)
{
    if (!appendPathLine("file-made", relativePath, &made, false))
        return false;
    contents_.fileIdentities.insert(relativePath, deviceAndInode(made));
    return true;
}

bool StagingRecord::fileWritten(const QString& relativePath, const FileIdentity& written)
{
    if (!appendPathLine("file-written", relativePath, &written, true, true))
        return false;
    contents_.fileIdentities.insert(relativePath, written);
    return true;
}

bool StagingRecord::markListed()
{
    return appendLine("listed");
}

bool StagingRecord::listingWritten(const FileIdentity& written)
{
    return appendLine("listing-written", identityFields(written, false) << QString::number(written.size));
}

bool StagingRecord::setProcessId(qint64 processId, const QString& program)
{
    if (!appendLine("process", {QString::number(processId)}))
        return false;
    if (!program.isEmpty() && !appendLine("program", {absolutePath(program)}))
        return false;
    const QString mark = Modulo2::processStartMark(processId);
    return mark.isEmpty() || appendLine("started", {mark});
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

bool StagingRecord::appendLine(const QByteArray& keyword, const QStringList& fields)
{
    if (!file_.isOpen())
        return false;
    QByteArray line = keyword;
    for (const QString& field : fields)
        line += ' ' + encoded(field);
    line += '\n';
    if (!writeLine(line))
        return false;
    applyLine(contents_, keyword, fields);
    return true;
}

void StagingRecord::holdLines()
{
    holding_ = true;
}

bool StagingRecord::releaseLines()
{
    holding_ = false;
    if (pending_.isEmpty())
        return file_.isOpen();
    const bool written = file_.append(pending_);
    pending_.resize(0);
    return written;
}

bool StagingRecord::writeLine(QByteArrayView line)
{
    if (holding_) {
        pending_.append(line);
        return true;
    }
    if (pending_.isEmpty())
        return file_.append(line);
    pending_.append(line);
    const bool written = file_.append(pending_);
    pending_.resize(0); // keeps its room for the next one
    return written;
}

bool StagingRecord::appendPathLine(const char* keyword, const QString& relativePath, const FileIdentity* identity,
                                     bool withTime, bool withNextLine)
{
    // A line for every created file and folder: written into one reused
    // buffer, in the same form as appendLine() writes (numbers need no
    // encoding).
    if (!file_.isOpen())
        return false;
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
        return true;
    }
    return writeLine(line);
}
