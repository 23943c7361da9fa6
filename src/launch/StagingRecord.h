#pragma once
// The record of what one staging wrote, kept on disk from before the first
// extracted byte until the end of the clean-up. It lets the clean-up remove
// exactly the files and folders the extraction created, however many and
// whatever their names, and lets the next start of the program finish a
// clean-up that a killed program never reached.
//
// The record is held locked for its whole life, so another instance of the
// program never takes it for a killed program's record; its contents are
// kept in memory as well, so this program's own clean-up never depends on
// what the file holds later. The staging folder is opened once, without
// following a link, and every file operation of the staging and the clean-up
// goes through that handle.
//
// One record per line, fields separated by a blank and percent-encoded so
// that any name fits; paths are absolute:
//   marquee-staging 2
//   staging <staging folder>        listing <listing file>
//   folder <relative path>          (about to be created)
//   folder-made <relative path> <device> <inode>
//   file <relative path>            (about to be created)
//   file-made <relative path> <device> <inode>
//   file-written <relative path> <device> <inode> <size> <modified ns>
//   listed                          (the listing file is about to be written)
//   listing-written <device> <inode> <size>
//   process <id>    started <mark>  program <the started program>
// Records of the first form ("marquee-staging 1", with "dropped" lines and
// no identities) are still read; their files count as of unknown identity.

#include "platform/FileIdentity.h"
#include "platform/FolderHandle.h"
#include "platform/FolderLock.h"
#include "platform/LockedFile.h"
#include "settings/Modulo1.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

class StagingRecord
{
public:
    struct Contents
    {
        QString stagingFolder;  // absolute, with a trailing separator
        QString listingFile;    // absolute path of "Tmp.txt"
        QStringList folders;    // created folders, in creation order
        QStringList files;      // written files, in writing order
        QHash<QString, FileIdentity> folderIdentities;
        QHash<QString, FileIdentity> fileIdentities;
        bool listed = false;
        FileIdentity listingIdentity;
        qint64 processId = 0;
        QString processMark;    // when and in which boot that process started
        QString program;        // what was started (the emulator, or wine)
    };

    // A record is never read past this size.
    static constexpr qint64 kMaxRecordSize = 64 * 1024 * 1024;
    // Nor past this many lines: a staging writes at most five lines per
    // archive entry (a file's three, or a folder's two) beside a dozen
    // others, and this allows 65,535 entries, the most a zip archive holds
    // without its 64-bit extension (real game archives hold a few hundred).
    // A longer record is no staging's; it is taken as unreadable.
    static constexpr qsizetype kEntriesAllowed = 65535;
    static constexpr qsizetype kMaxRecordLines = 5 * kEntriesAllowed + 16;

    // Where the record lives: beside the settings file (the emulator folder
    // when the program folder is not known).
    static QString pathFor(const Modulo1::State& state);

    // Reads a record; nothing when the file is missing, not a regular file,
    // not a record or longer than kMaxRecordLines.
    static std::optional<Contents> read(const QString& path);
    static std::optional<Contents> parse(const QByteArray& bytes);

    // The absolute, cleaned form of a folder, with a trailing separator.
    static QString absoluteFolder(const QString& folder);

    StagingRecord() = default;
    ~StagingRecord();
    StagingRecord(const StagingRecord&) = delete;
    StagingRecord& operator=(const StagingRecord&) = delete;

    // Locks the record (replacing an old one) and the emulator folder (the
    // folder of `listingFile`), opens the staging folder and writes the
    // header. Fails when another instance holds the record or another copy
    // of the program, from another program folder, stages a game in that
    // emulator folder (both with the cause HeldByAnother), when the record
    // cannot be written, or when the staging folder is a link or no folder.
    // A record that this user cannot open, left by a run as another user, is
    // replaced (not read) when no game is live in the emulator folder. The
    // message is the user's: why, in plain words, and what to do.
    Outcome begin(const QString& path, const QString& stagingFolder, const QString& listingFile);
    QString emulatorFolder() const { return emulatorFolder_; }

    // Each call appends one line and hands it to the operating system at
    // once, so that a program killed right after the call leaves it on disk;
    // but fileWritten()'s lines wait for the next other line (one write for
    // them all, at the next entry, the listing's line or the end of the
    // record's use; sooner when 64 KiB of them gather). Until then each
    // file is known by the identity that fileMade() recorded, which lets a
    // later start delete it all the same.
    // A failure's message is the system's text (DiskFull for a full disk).
    //
    // Between holdLines() and releaseLines() the lines gather and go out in
    // one write at the release: for a batch of files, their names before
    // any of them is created, then their identities before any data goes in.
    // A call succeeds while it holds; releaseLines() tells whether the batch
    // reached the record.
    void holdLines();
    Outcome releaseLines();
    Outcome addFolder(const QString& relativePath);
    Outcome folderMade(const QString& relativePath, const FileIdentity& made);
    Outcome addFile(const QString& relativePath);
    Outcome fileMade(const QString& relativePath, const FileIdentity& made);
    Outcome fileWritten(const QString& relativePath, const FileIdentity& written);
    Outcome markListed();
    Outcome listingWritten(const FileIdentity& written);
    // The three steps of the listing file in their order: markListed(), the
    // new listing file written from `buffer` (writeListingFile), and
    // listingWritten() with its identity.
    Outcome writeListing(const QByteArray& buffer);
    Outcome setProcessId(qint64 processId, const QString& program = QString());

    // Removes the record and gives up its lock (after the clean-up).
    void discard();

    const Contents& contents() const { return contents_; }
    const Modulo2::FolderHandle& stagingHandle() const { return staging_; }
    Modulo2::FolderHandle& stagingHandle() { return staging_; }
    QString path() const { return path_; }

private:
    // begin() without its log line.
    Outcome take(const QString& path, const QString& stagingFolder, const QString& listingFile);
    Outcome appendLine(const QByteArray& keyword, const QStringList& fields = {});
    // The same for the per-entry lines: a relative path, then the identity's
    // device and inode, and its size and time when `withTime`.
    Outcome appendPathLine(const char* keyword, const QString& relativePath, const FileIdentity* identity, bool withTime,
                        bool withNextLine = false);
    // Writes `line` after the line held back for it, in one write.
    Outcome writeLine(QByteArrayView line);
    // Takes the emulator folder's lock unless held; fails when another
    // process holds it.
    Outcome lockEmulatorFolder();

    Modulo2::LockedFile file_;
    // Held from begin() to discard(): the emulator folder's "Tmp.txt" and
    // staging folders are shared by every program folder that names it.
    Modulo2::FolderLock emulatorLock_;
    Modulo2::FolderHandle staging_;
    Contents contents_;
    QByteArray line_;    // reused for every per-entry line
    QByteArray pending_; // lines held back to go out with the next one
    bool holding_ = false;
    QString path_;
    QString emulatorFolder_;
};
