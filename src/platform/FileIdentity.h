#pragma once
// Which file a name stood for when the program wrote it: enough to tell later
// whether the name still means that very file, unchanged.

#include <QtGlobal>

struct FileIdentity
{
    quint64 device = 0;
    quint64 inode = 0;
    qint64 size = -1;     // -1: not known (the file was still being written)
    qint64 modified = 0;  // modification time in nanoseconds since the epoch

    // From a stat structure (on systems that have one).
    template <typename Status>
    static FileIdentity fromStat(const Status& status)
    {
        FileIdentity id;
        id.device = quint64(status.st_dev);
        id.inode = quint64(status.st_ino);
        id.size = qint64(status.st_size);
        id.modified = qint64(status.st_mtim.tv_sec) * 1000000000 + status.st_mtim.tv_nsec;
        return id;
    }

    bool isSet() const { return device != 0 || inode != 0 || size >= 0; }
    bool sameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
    // Same file and, where the size is known, the same size and time: the
    // file is still as the program left it.
    bool unchangedSince(const FileIdentity& written) const
    {
        return isSet() && written.isSet() && sameFile(written) && (written.size < 0 || (size == written.size && modified == written.modified));
    }
};
