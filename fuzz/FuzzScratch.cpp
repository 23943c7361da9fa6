/*
 * Gives a fuzz process one folder to fill and empty, and a check that aborts on failure.
 */
#include "FuzzScratch.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace FuzzScratch {

QString folder()
{
    // Static, so each call gives the same folder and its destructor removes it at normal exit.
    static QTemporaryDir dir(QDir::tempPath() + "/marquee-fuzz-XXXXXX");
    static const QString path = dir.path() + '/';
    return path;
}

void clear(const QString& path)
{
    QDir dir(path);
    // Without Hidden and System, dot files and broken links would be left behind.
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
    // A partial write counts as failure; zero bytes leave an empty file and give true.
    return file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size);
}

void require(bool condition, const char* what, const QString& detail)
{
    if (condition)
        return;
    std::fprintf(stderr, "%s: %s %s\n", program_invocation_short_name, what, qPrintable(detail));
    std::abort();
}

} // namespace FuzzScratch
