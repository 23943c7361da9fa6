#pragma once
// The settings file engine: an INI reader and writer with the semantics of
// the Windows profile functions (names matched without regard to case,
// blanks around names and values removed, 254-character values, foreign
// lines kept), plus atomic writes, a parse cache and a batch form.
//
// The rules in short:
// - A "[name]" line opens a section (the name runs to the line's last ']');
//   inside a section a "key=value" line is a key, and so is a line without
//   "=" (a key with an empty value); ";" comments, blank lines, lines that
//   start with '[' and lines before the first section are no keys. Every line
//   is kept byte for byte until it is written. Of duplicate sections or keys
//   the first one counts. Blanks are space, tab, vertical tab, form feed and
//   Ctrl-Z; a zero character ends a name or a value.
// - Untouched lines keep their bytes and line ends; written lines end with
//   CR LF. A new key goes to the end of its section, before its trailing
//   blank lines; a new section to the end of the file, after one blank line.
// - Text that cannot be stored without breaking the file's lines (a line
//   break or zero character anywhere, "=" in a key, a key starting with '['
//   or ';', an empty name) is not written.
// - Files over IniCache::kMaxFileSize (32 MiB) or with too many sections to
//   hold in memory, folders, pipes, devices and unreadable files read as ""
//   and are never rewritten; a write that would make the file larger than
//   the limit is dropped.
// - Every rewrite goes through a temporary file that is synced and renamed
//   over the old one; a write that changes nothing does not touch the file,
//   nor does a key's write of the value its line already reads as (a line
//   spelt "key = value", with quotes, or without "=" for an empty value).
// - The encoding of a file (8-bit code page, UTF-8, UTF-16LE or BE) is kept; see
//   IniText.h.
//
// The writes return what happened (IniWriteResult); a failed one left the
// file as it was, and its message is for the user.

#include "settings/IniWriteResult.h"

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace Modulo1 {

// The value of `key` in `section` of `file`, without surrounding blanks,
// cut to 254 characters; "" when the file, section or key is missing or the
// file cannot be read.
QString ReadIni(const QString& section, const QString& key, const QString& file);

// Stores `value` under `key` in `section`, creating file, section or key as
// needed. A failing write leaves the old file as it was.
IniWriteResult WriteIni(const QString& section, const QString& key, const QString& value, const QString& file);

// Replaces every key of `section` by `items`: "key=value" texts, each
// followed by one zero character; an empty item ends the list and an item
// without "=" is skipped. Comment lines of the section stay in place; the new
// keys take the place of the first old key.
IniWriteResult WriteIniSection(const QString& section, const QString& items, const QString& file);

} // namespace Modulo1

// Writes the four-line initial file ("[Path]", "Rage=", "Roms=", "Bmp=").
// A file that is there is replaced, unless it is no ordinary file; on
// failure the old file is kept.
IniWriteResult WriteInitialIni(const QString& file, const QString& pathEmu, const QString& pathZipRom,
                     const QString& pathScreenShot);

// Writes the three folders into the section "Path" with one rewrite of the
// file, as the keys "Rage", "Roms" and "Bmp" in that order.
IniWriteResult WriteFolders(const QString& file, const QString& pathEmu, const QString& pathZipRom,
                            const QString& pathScreenShot);

// Many writes to one settings file, applied with a single rewrite by commit().
class IniBatch
{
public:
    explicit IniBatch(QString file);

    // As WriteIni, applied at commit().
    void writeKey(const QString& section, const QString& key, const QString& value);
    // As WriteIniSection with the entries in their order, applied at commit().
    void writeSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries);
    // As writeSection, but only when the file has no section of that name at
    // commit() (earlier writes of the batch included): a section that is
    // there keeps every key.
    void addSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries);

    // Applies every queued write with one rewrite of the file. On failure the
    // file is left as it was and the writes stay queued. Writes of unstorable
    // text are skipped, as the single operations skip them; writes of text
    // that the file's code page cannot hold are skipped too, and reported as
    // a failure after the others were written. Nothing queued, or nothing
    // changed: Unchanged, and the file is not touched.
    IniWriteResult commit();

private:
    IniWriteResult apply();

    enum class Kind { Key, Section, NewSection };
    struct Operation
    {
        Kind kind = Kind::Key;
        QString section;
        std::vector<std::pair<QString, QString>> entries;
    };
    QString file_;
    std::vector<Operation> operations_;
};
