/*
 * Builds a throwaway collection on disk and reads back what a start left in it. The constructor
 * fills the paths in state and writes the user's file, the emulator copy and the zip through
 * root_. The query methods look at the disk at each call, so a listing taken before a start can be
 * compared with one taken after; archiveBytes_ keeps the zip as built, to hold against
 * currentArchiveBytes().
 */
#include "FaultCollection.h"

#include "launch/StagingRecord.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QThread>

#include <archive.h>
#include <archive_entry.h>

#include <functional>
#include <memory>

QByteArray makeZip(const std::vector<std::pair<QString, QByteArray>>& files)
{
    // The buffer does not grow, so the whole archive must fit in its 8 << 20 = 8388608 bytes; 150
    // files of 4096 bytes come to 614400.
    std::vector<char> buffer(8 << 20);
    size_t used = 0;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), archive_write_free);
    archive_write_set_format_zip(writer.get());
    archive_write_open_memory(writer.get(), buffer.data(), buffer.size(), &used);
    for (const auto& [name, bytes] : files) {
        std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), name.toUtf8().constData());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), 0644);
        archive_entry_set_size(entry.get(), bytes.size());
        archive_write_header(writer.get(), entry.get());
        archive_write_data(writer.get(), bytes.constData(), size_t(bytes.size()));
    }
    // Closing writes the zip's central directory and brings used to its final value, so it must
    // come before the copy.
    archive_write_close(writer.get());
    return QByteArray(buffer.data(), qsizetype(used));
}

FaultCollection::FaultCollection(const std::vector<std::pair<QString, QByteArray>>& files)
{
    state.AppDir = root_.makeFolder("app");
    state.PathEmu = root_.makeFolder("emu");
    state.PathZipRom = root_.makeFolder("roms");
    state.PathScreenShot = root_.makeFolder("shots");
    root_.makeFolder("emu/GAME");
    root_.write("emu/GAME/hiscore.dat", "the user's high scores");
    const QString emulator = state.PathEmu + "Rage.exe";
    QFile::copy(QStringLiteral(MARQUEE_STANDIN_PATH), emulator);
    QFile::setPermissions(emulator, QFile::permissions(emulator) | QFile::ExeOwner | QFile::ReadOwner);
    archiveBytes_ = makeZip(files);
    root_.write("roms/GAME.zip", archiveBytes_);
}

void FaultCollection::controlEmulator(const QStringList& lines) const
{
    root_.write("emu/Rage.control", lines.join('\n').toUtf8() + '\n');
}

qint64 FaultCollection::emulatorPid() const
{
    QFile file(reportFile());
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray first = file.readLine();
    // "pid 4711" gives 4711; an empty or different first line gives 0.
    return first.startsWith("pid ") ? first.mid(4).trimmed().toLongLong() : 0;
}

QStringList FaultCollection::stagingTree() const
{
    QStringList names;
    QDirIterator it(staging(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        names << QDir(staging()).relativeFilePath(it.next());
    // The iterator promises no order; sorting makes two listings of the same files equal.
    names.sort();
    return names;
}

QStringList FaultCollection::emulatorFiles() const
{
    return QDir(state.PathEmu).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

QByteArray FaultCollection::currentArchiveBytes() const
{
    return root_.read("roms/GAME.zip");
}

bool FaultCollection::recordExists() const
{
    return QFile::exists(StagingRecord::pathFor(state));
}

bool waitUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        // Checked after the condition, so the condition is tried at least once even with a timeout
        // of 0.
        if (deadline.hasExpired())
            return false;
        // Lets timers and signals of this thread run, for conditions that depend on them.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    return true;
}
