/*
 * Keeps the differences between Windows and other systems in path handling behind plain functions,
 * chosen when the program is compiled. They work on path text, except for those that ask the
 * system about a file or change the current folder.
 */
#include "platform/PathRules.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Modulo2 {

bool isHiddenFile(const QString& fullPath)
{
#ifdef Q_OS_WIN
    // A file whose attributes cannot be read, a missing one for instance, counts as not hidden.
    const DWORD attributes = GetFileAttributesW(reinterpret_cast<LPCWSTR>(fullPath.utf16()));
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return false;
    return (attributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) != 0;
#else
    const qsizetype slash = fullPath.lastIndexOf(QLatin1Char('/'));
    // Without a slash lastIndexOf() gives -1, so mid(0) tests the whole text; "/home/.rc" is
    // tested as ".rc".
    return fullPath.mid(slash + 1).startsWith(QLatin1Char('.'));
#endif
}

bool isHiddenEntry(const QString& folder, const QString& name)
{
    if (name.startsWith(QLatin1Char('.')))
        return true;
#ifdef Q_OS_WIN
    return isHiddenFile(withTrailingSeparator(folder) + name);
#else
    Q_UNUSED(folder);
    return false;
#endif
}

int openBySystemName(const QString& path, const std::function<int(const char*)>& openNarrow,
                     const std::function<int(const wchar_t*)>& openWide)
{
#ifdef Q_OS_WIN
    Q_UNUSED(openNarrow);
    const QString native = QDir::toNativeSeparators(path);
    return openWide(reinterpret_cast<const wchar_t*>(native.utf16()));
#else
    Q_UNUSED(openWide);
    // The encoded name is a temporary that lives until the call returns, so openNarrow must not
    // keep the pointer.
    return openNarrow(QFile::encodeName(path).constData());
#endif
}

bool isOrdinaryFile(const QString& fullPath)
{
    const QFileInfo info(fullPath);
    return info.isFile() && !isHiddenFile(fullPath);
}

QString cleanNativePath(const QString& path)
{
    // cleanPath() works on "/" only, hence the conversion before and after it: on Windows
    // "C:\a\.\b\..\c" becomes "C:\a\c".
    return QDir::toNativeSeparators(QDir::cleanPath(QDir::fromNativeSeparators(path)));
}

Outcome changeCurrentFolder(const QString& folder)
{
    if (folder.isEmpty())
        return Outcome::failed(Outcome::Cause::Missing, QStringLiteral("no folder is named"));
    if (!QDir::setCurrent(folder))
        return Outcome::failed(Outcome::Cause::Unreadable,
                               QStringLiteral("the folder %1 cannot be entered").arg(QDir::toNativeSeparators(folder)));
    return Outcome::done();
}

QString executableFolder()
{
    // Converted first, because withTrailingSeparator() recognises only the native separator.
    return withTrailingSeparator(QDir::toNativeSeparators(QCoreApplication::applicationDirPath()));
}

bool componentNamesDriveOrStream(const QString& component)
{
#ifdef Q_OS_WIN
    return component.contains(QLatin1Char(':'));
#else
    Q_UNUSED(component);
    return false;
#endif
}

bool samePathText(const QString& a, const QString& b)
{
#ifdef Q_OS_WIN
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
#else
    return a == b;
#endif
}

} // namespace Modulo2

QChar nativeSeparator()
{
#ifdef Q_OS_WIN
    return QLatin1Char('\\');
#else
    return QLatin1Char('/');
#endif
}

QString withTrailingSeparator(const QString& folder)
{
    if (folder.endsWith(nativeSeparator()))
        return folder;
    return folder + nativeSeparator();
}

QString currentDriveRoot()
{
    return QString(nativeSeparator());
}
