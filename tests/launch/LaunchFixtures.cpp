#include "LaunchFixtures.h"

#include "launch/LaunchLog.h"
#include "launch/StagingRecord.h"
#include "platform/FileNameResolver.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <archive.h>
#include <archive_entry.h>

#include <gtest/gtest.h>

#include <memory>

void makeArchive(const QString& path, const std::vector<ArchiveEntry>& entries, ArchiveFormat format)
{
    // The deleters are libarchive's own free functions, so a failed assertion, which returns from
    // here at once, still releases the writer and the entry.
    std::unique_ptr<struct archive, int (*)(struct archive*)> writer(archive_write_new(), archive_write_free);
    if (format == ArchiveFormat::Zip) {
        archive_write_set_format_zip(writer.get());
        // UTF-8 names with the UTF-8 flag, whatever the locale of the test run.
        archive_write_set_options(writer.get(), "zip:hdrcharset=UTF-8");
    }
    else
        archive_write_set_format_pax_restricted(writer.get());
    // A fatal assertion leaves this helper only: the failure is recorded, but the calling test
    // runs on.
    ASSERT_EQ(archive_write_open_filename(writer.get(), QFile::encodeName(path).constData()), ARCHIVE_OK);
    for (const ArchiveEntry& item : entries) {
        std::unique_ptr<struct archive_entry, void (*)(struct archive_entry*)> entry(archive_entry_new(),
                                                                                     archive_entry_free);
        archive_entry_set_pathname_utf8(entry.get(), item.name.toUtf8().constData());
        switch (item.kind) {
        case ArchiveEntry::Kind::File:
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            // The size is part of the header, so it must be set before archive_write_header.
            archive_entry_set_size(entry.get(), item.data.size());
            break;
        case ArchiveEntry::Kind::Folder:
            archive_entry_set_filetype(entry.get(), AE_IFDIR);
            archive_entry_set_perm(entry.get(), 0755);
            break;
        case ArchiveEntry::Kind::SymbolicLink:
            archive_entry_set_filetype(entry.get(), AE_IFLNK);
            archive_entry_set_perm(entry.get(), 0777);
            archive_entry_set_symlink_utf8(entry.get(), item.linkTarget.toUtf8().constData());
            break;
        case ArchiveEntry::Kind::HardLink:
            // A hard link is a regular file entry that names its target and carries no data of its
            // own, hence no size.
            archive_entry_set_filetype(entry.get(), AE_IFREG);
            archive_entry_set_perm(entry.get(), 0644);
            archive_entry_set_hardlink_utf8(entry.get(), item.linkTarget.toUtf8().constData());
            break;
        }
        ASSERT_EQ(archive_write_header(writer.get(), entry.get()), ARCHIVE_OK) << archive_error_string(writer.get());
        // Data given for a folder or a link is ignored.
        if (item.kind == ArchiveEntry::Kind::File && !item.data.isEmpty())
            archive_write_data(writer.get(), item.data.constData(), static_cast<size_t>(item.data.size()));
    }
    ASSERT_EQ(archive_write_close(writer.get()), ARCHIVE_OK);
}

Collection::Collection(bool withEmulator)
{
    // emu() and roms() append names straight to these paths, so makeFolder has to return them with
    // a trailing separator.
    state.AppDir = root.makeFolder("app");
    state.PathEmu = root.makeFolder("emu");
    state.PathZipRom = root.makeFolder("roms");
    state.PathScreenShot = root.makeFolder("shots");
    if (withEmulator) {
        const QString emulator = emu("Rage.exe");
        // EXPECT, because googletest's ASSERT macros return and cannot be used in a constructor.
        EXPECT_TRUE(QFile::copy(QStringLiteral(MARQUEE_STANDIN_PATH), emulator));
        QFile::setPermissions(emulator, QFile::permissions(emulator) | QFile::ExeOwner | QFile::ReadOwner);
    }
}

StandinReport Collection::report() const
{
    StandinReport report;
    QFile file(reportPath());
    // Without a report file the default report goes back with found false, which is how tests see
    // that no emulator ran.
    if (!file.open(QIODevice::ReadOnly))
        return report;
    report.found = true;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Only the first blank separates, so "cwd /tmp/a b" gives the key "cwd" and the value
        // "/tmp/a b". An empty argument, "arg " with nothing after it, still counts as one; a line
        // with no blank, such as the empty piece after the last newline, is skipped.
        const qsizetype blank = line.indexOf(' ');
        if (blank < 0)
            continue;
        const QByteArray key = line.left(blank);
        const QString value = QString::fromUtf8(line.mid(blank + 1));
        if (key == "pid")
            report.pid = value.toLongLong();
        else if (key == "cwd")
            report.cwd = value;
        else if (key == "arg")
            report.arguments << value;
        else if (key == "entry")
            report.entries << value;
        else if (key == "line")
            report.commandLine = value;
        else if (key == "show")
            report.showWindow = value;
    }
    // Folder listings come in no fixed order; the arguments keep theirs, since their order
    // matters.
    report.entries.sort();
    return report;
}

void Collection::control(const QMap<QString, QString>& values) const
{
    QByteArray text;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        text += it.key().toUtf8() + '=' + it.value().toUtf8() + '\n';
    root.write("emu/Rage.control", text);
}

QStringList treeOf(const QString& folder)
{
    QStringList names;
    // Hidden and system entries are listed too, so an empty result means that nothing at all is
    // left in the folder.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    const QDir base(folder);
    while (it.hasNext())
        names << base.relativeFilePath(it.next());
    names.sort();
    return names;
}

Game::Game(bool withEmulator) : Collection(withEmulator)
{
    staging = root.makeFolder("emu/PUZZLE");
    makeArchive(roms("Puzzle.zip"), {{"PUZZLE.ROM", "rom"}, {"sub/B.ROM", "b"}});
    archiveBytes = root.read("roms/Puzzle.zip");
    // The resolver is shared by the whole process, so it is cleared once this game's files exist.
    FileNameResolver::shared().clear();
}

LaunchRequest Game::request(std::int16_t mode) const
{
    LaunchRequest r;
    r.romMode = mode;
    r.selectedIndex = 0;
    r.listGame = "PUZZLE";
    r.folderGame = "Folder Game";
    r.options.VideoMode = 1;
    r.options.FM = 1;
    return r;
}

void Game::expectClean(const char* what) const
{
    // The contents of the staging folder are not looked at here; a test checks them with
    // treeOf(staging).
    EXPECT_FALSE(QFileInfo::exists(emu("Tmp.txt"))) << what;
    EXPECT_FALSE(QFileInfo::exists(StagingRecord::pathFor(state))) << what;
    EXPECT_EQ(root.read("roms/Puzzle.zip"), archiveBytes) << what;
}

QString withoutSeparator(QString folder)
{
    if (folder.endsWith(QDir::separator()))
        folder.chop(1);
    return folder;
}

namespace {
// The handler is a plain function pointer and its lambda can capture nothing, so it finds the
// current list through this.
QStringList* collectedLaunchLines = nullptr;
} // namespace

LaunchLogLines::LaunchLogLines()
    : wasOn_(lcLaunch().isInfoEnabled())
{
    collectedLaunchLines = &collected;
    const_cast<QLoggingCategory&>(lcLaunch()).setEnabled(QtInfoMsg, true);
    // While this handler is installed, messages of other categories are dropped and not passed on.
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& text) {
        if (collectedLaunchLines && QLatin1String(context.category) == QLatin1String("marquee.launch"))
            *collectedLaunchLines << text;
    });
}

LaunchLogLines::~LaunchLogLines()
{
    // The handler goes first and the pointer last, so no message can reach the list once it is
    // destroyed.
    qInstallMessageHandler(previous_);
    const_cast<QLoggingCategory&>(lcLaunch()).setEnabled(QtInfoMsg, wasOn_);
    collectedLaunchLines = nullptr;
}
