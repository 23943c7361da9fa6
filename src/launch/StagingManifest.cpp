#include "launch/StagingManifest.h"

#include "platform/FileNameResolver.h"
#include "platform/ProcessProbe.h"

#include <QUrl>

namespace {

const QByteArray kMagic = "marquee-staging 1";
const QString kManifestName = QStringLiteral(".marquee-staging");

// Percent-encoding turns a blank into %20 and a line feed into %0A, so neither separator of the
// record can occur inside a field.
QByteArray encoded(const QString& value)
{
    return QUrl::toPercentEncoding(value);
}

QString decoded(const QByteArray& value)
{
    return QUrl::fromPercentEncoding(value);
}

} // namespace

QString StagingManifest::pathFor(const Modulo1::State& state)
{
    const QString folder = state.AppDir.isEmpty() ? state.PathEmu : state.AppDir;
    return Modulo2::resolvePath(folder, kManifestName);
}

std::optional<StagingManifest::Contents> StagingManifest::read(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    const QList<QByteArray> lines = file.readAll().split('\n');
    if (lines.isEmpty() || lines.first() != kMagic)
        return std::nullopt;

    Contents contents;
    QStringList dropped;
    for (const QByteArray& line : lines) {
        const qsizetype blank = line.indexOf(' ');
        const QByteArray keyword = blank < 0 ? line : line.left(blank);
        const QString value = blank < 0 ? QString() : decoded(line.mid(blank + 1));
        if (keyword == "staging")
            contents.stagingFolder = value;
        else if (keyword == "listing")
            contents.listingFile = value;
        else if (keyword == "folder")
            contents.folders << value;
        else if (keyword == "file")
            contents.files << value;
        else if (keyword == "dropped")
            dropped << value;
        else if (keyword == "listed")
            contents.listed = true;
        else if (keyword == "process")
            contents.processId = value.toLongLong();
        else if (keyword == "started")
            contents.processMark = value;
    }
    for (const QString& name : dropped)
        contents.files.removeOne(name);
    if (contents.stagingFolder.isEmpty())
        return std::nullopt;
    return contents;
}

bool StagingManifest::begin(const QString& path, const QString& stagingFolder, const QString& listingFile,
                            QString* error)
{
    file_.setFileName(path);
    if (!file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        if (error)
            *error = file_.errorString();
        return false;
    }
    const bool written = file_.write(kMagic + '\n') == kMagic.size() + 1 && appendLine("staging", stagingFolder)
        && appendLine("listing", listingFile);
    if (!written && error)
        *error = file_.errorString();
    return written;
}

bool StagingManifest::addFolder(const QString& relativePath)
{
    return appendLine("folder", relativePath);
}

bool StagingManifest::addFile(const QString& relativePath)
{
    return appendLine("file", relativePath);
}

bool StagingManifest::dropFile(const QString& relativePath)
{
    return appendLine("dropped", relativePath);
}

bool StagingManifest::markListed()
{
    return appendLine("listed");
}

bool StagingManifest::setProcessId(qint64 processId)
{
    if (!appendLine("process", QString::number(processId)))
        return false;
    const QString mark = Modulo2::processStartMark(processId);
    return mark.isEmpty() || appendLine("started", mark);
}

void StagingManifest::discard()
{
    if (file_.fileName().isEmpty())
        return;
    file_.close();
    QFile::remove(file_.fileName());
}

bool StagingManifest::appendLine(const QByteArray& keyword, const QString& value)
{
    if (!file_.isOpen())
        return false;
    QByteArray line = keyword;
    if (!value.isNull())
        line += ' ' + encoded(value);
    line += '\n';
    // QFile buffers; flush() hands the line to the operating system now.
    return file_.write(line) == line.size() && file_.flush();
}
