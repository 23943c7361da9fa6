#include "launch/StagingCleanup.h"

#include "launch/EntryPath.h"
#include "launch/ListingFile.h"
#include "launch/StagedPath.h"

#include <QDir>
#include <QFile>
#include <QSet>

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <cerrno>
#include <signal.h>
#endif

namespace Modulo1 {

namespace {

// The listing file's bytes, never more than the file holds.
QByteArray readListing(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

// A recorded name is used only when it is a clean relative path: a damaged
// or edited record must not lead the clean-up out of the staging folder.
bool deletableFile(const QString& staging, const QString& relative)
{
    const EntryPath checked = checkEntryPath(relative);
    if (!checked.accepted || checked.relativePath != relative)
        return false;
    return parentsAreRealFolders(staging, relative);
}

} // namespace

CleanupResult DeleteExtractedFiles(const StagingManifest::Contents& record)
{
    CleanupResult result;
    const QString& staging = record.stagingFolder;

    QSet<QString> remaining(record.files.cbegin(), record.files.cend());
    auto deleteRecorded = [&](const QString& relative) {
        if (!remaining.remove(relative))
            return;
        if (!deletableFile(staging, relative))
            return;
        const QString path = stagedPath(staging, relative);
        const PathKind kind = pathKind(path);
        if (kind == PathKind::Missing)
            return;
        // QFile::remove unlinks a link itself, never its target.
        if (kind != PathKind::Folder && QFile::remove(path))
            ++result.filesDeleted;
        else
            result.notDeleted << path;
    };

    if (!record.listingFile.isEmpty()) {
        for (const QString& name : listedNames(readListing(record.listingFile)))
            deleteRecorded(QDir::fromNativeSeparators(name));
    }
    for (const QString& relative : record.files)
        deleteRecorded(relative);

    // Deepest first: the record lists a folder before what it holds.
    for (auto it = record.folders.crbegin(); it != record.folders.crend(); ++it) {
        if (!deletableFile(staging, *it))
            continue;
        const QString path = stagedPath(staging, *it);
        if (pathKind(path) == PathKind::Folder && QDir().rmdir(path))
            ++result.foldersDeleted;
    }

    if (!record.listingFile.isEmpty() && record.listed)
        QFile::remove(record.listingFile);
    return result;
}

bool recoverInterruptedStaging(const Modulo1::State& state)
{
    const QString recordPath = StagingManifest::pathFor(state);
    if (pathKind(recordPath) == PathKind::Missing)
        return true;
    const std::optional<StagingManifest::Contents> record = StagingManifest::read(recordPath);
    if (record) {
        const bool sameProcess =
            record->processMark.isEmpty() || processStartMark(record->processId) == record->processMark;
        if (record->processId > 0 && processIsRunning(record->processId) && sameProcess)
            return false;
        DeleteExtractedFiles(*record);
    }
    QFile::remove(recordPath);
    return true;
}

bool processIsRunning(qint64 processId)
{
    if (processId <= 0)
        return false;
#ifdef Q_OS_WIN
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(processId));
    if (!process)
        return false;
    const bool running = WaitForSingleObject(process, 0) == WAIT_TIMEOUT;
    CloseHandle(process);
    return running;
#else
    if (::kill(static_cast<pid_t>(processId), 0) != 0 && errno != EPERM)
        return false;
#ifdef Q_OS_LINUX
    // A process that ended but was not yet reaped by its parent is a zombie.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(processId));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray text = stat.readAll();
        const qsizetype nameEnd = text.lastIndexOf(')');
        if (nameEnd >= 0 && nameEnd + 2 < text.size() && text[nameEnd + 2] == 'Z')
            return false;
    }
#endif
    return true;
#endif
}

QString processStartMark(qint64 processId)
{
#ifdef Q_OS_LINUX
    if (processId <= 0)
        return {};
    QFile bootFile(QStringLiteral("/proc/sys/kernel/random/boot_id"));
    QFile statFile(QStringLiteral("/proc/%1/stat").arg(processId));
    if (!bootFile.open(QIODevice::ReadOnly) || !statFile.open(QIODevice::ReadOnly))
        return {};
    const QByteArray boot = bootFile.readAll().trimmed();
    const QByteArray stat = statFile.readAll();
    // The fields after the command name, which may itself hold blanks; the
    // start time is the 22nd field of the line, the 20th after the name.
    const qsizetype nameEnd = stat.lastIndexOf(')');
    if (nameEnd < 0)
        return {};
    const QList<QByteArray> fields = stat.mid(nameEnd + 2).split(' ');
    if (fields.size() < 20 || boot.isEmpty())
        return {};
    return QString::fromLatin1(boot + ':' + fields.at(19));
#else
    Q_UNUSED(processId);
    return {};
#endif
}

} // namespace Modulo1
