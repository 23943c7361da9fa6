#pragma once
// The settings file engine: an INI reader and writer with the semantics of
// the Windows profile functions (names matched without regard to case,
// blanks around names and values removed, 254-character values, foreign
// lines kept), plus atomic writes, a parse cache and a batch form.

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
// needed. A failing write is silent and leaves the old file as it was.
void WriteIni(const QString& section, const QString& key, const QString& value, const QString& file);

// Replaces the whole content of `section` by `items`: "key=value" texts, each
// followed by one zero character.
void WriteIniSection(const QString& section, const QString& items, const QString& file);

// Writes the four-line initial file ("[Path]", "Rage=", "Roms=", "Bmp=").
// Returns false when the file cannot be written; the old file is then kept.
bool WriteInitialIni(const QString& file, const QString& pathEmu, const QString& pathZipRom,
                     const QString& pathScreenShot);

} // namespace Modulo1

// Many writes to one settings file, applied with a single rewrite by commit().
class IniBatch
{
public:
    explicit IniBatch(QString file);

    // As WriteIni, applied at commit().
    void writeKey(const QString& section, const QString& key, const QString& value);
    // As WriteIniSection with the entries in their order, applied at commit().
    void writeSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries);

    // Applies every queued write with one rewrite of the file; false when the
    // file could not be written (it is then left as it was).
    bool commit();

private:
    struct Operation
    {
        bool wholeSection = false;
        QString section;
        std::vector<std::pair<QString, QString>> entries;
    };
    QString file_;
    std::vector<Operation> operations_;
};
