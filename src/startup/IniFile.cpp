/*
 * IniBatch collects single-key writes and whole-section replacements in one list, in the order of
 * the calls.
 */
#include "startup/IniFile.h"

// Placeholder: the engine is being written. Reads give "", writes do nothing.

namespace Modulo1 {
QString ReadIni(const QString&, const QString&, const QString&) { return {}; }
void WriteIni(const QString&, const QString&, const QString&, const QString&) {}
void WriteIniSection(const QString&, const QString&, const QString&) {}
bool WriteInitialIni(const QString&, const QString&, const QString&, const QString&) { return false; }
} // namespace Modulo1

IniBatch::IniBatch(QString file) : file_(std::move(file)) {}
void IniBatch::writeKey(const QString& section, const QString& key, const QString& value)
{
    // A single key is queued as a list of one entry, so that both kinds share the Operation type;
    // wholeSection alone tells it from a section replaced by one entry.
    operations_.push_back({false, section, {{key, value}}});
}
void IniBatch::writeSection(const QString& section, const std::vector<std::pair<QString, QString>>& entries)
{
    operations_.push_back({true, section, entries});
}
bool IniBatch::commit() { return false; }
