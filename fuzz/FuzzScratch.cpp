/*
 * Gives a fuzz process one temporary folder, with helpers to empty a folder and to write raw bytes
 * to a file.
 */
#include "FuzzScratch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace FuzzScratch {

QString folder()
{
    static QTemporaryDir dir(QDir::tempPath() + "/marquee-fuzz-XXXXXX");
    static const QString path = dir.path() + '/';
    return path;
}

void clear(const QString& path)
{
    QDir dir(path);
    // System is needed to list links whose target is gone, and Hidden for dot files; without them
    // such entries would stay behind.
    const auto entries = dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        // Links are removed as links, never followed.
        if (entry.isDir() && !entry.isSymLink())
            QDir(entry.filePath()).removeRecursively();
        else
            QFile::remove(entry.filePath());
    }
}

bool writeFile(const QString& path, const unsigned char* data, size_t size)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // A short write counts as a failure.
    return file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

} // namespace FuzzScratch
