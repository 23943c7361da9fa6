/*
 * Turns relative names into full native paths below one temporary folder. Paths are joined as
 * plain strings, which works because path() ends with a separator.
 */
#include "support/TempFolder.h"

#include "platform/PathRules.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

TempFolder::TempFolder() = default;

QString TempFolder::path() const
{
    return withTrailingSeparator(QDir::toNativeSeparators(dir_.path()));
}

QString TempFolder::file(const QString& relative) const
{
    const QString full = path() + relative;
    // For "roms/a.zip" this creates roms and leaves a.zip to the caller.
    QDir().mkpath(QFileInfo(full).absolutePath());
    return full;
}

QString TempFolder::makeFolder(const QString& relative) const
{
    const QString full = path() + relative;
    QDir().mkpath(full);
    return withTrailingSeparator(full);
}

QString TempFolder::write(const QString& relative, const QByteArray& bytes) const
{
    const QString full = file(relative);
    QFile out(full);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(bytes);
    return full;
}

QByteArray TempFolder::read(const QString& relative) const
{
    // Built from path() and not file(), so that reading creates no folders.
    QFile in(path() + relative);
    if (!in.open(QIODevice::ReadOnly))
        return {};
    return in.readAll();
}
