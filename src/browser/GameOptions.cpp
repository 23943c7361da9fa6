#include "browser/GameOptions.h"

#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"
#include "settings/OptionTable.h"

#include <array>
#include <vector>

namespace {

// The value text at a row's position of the value order; "0" where the caller
// gave fewer than eight.
QString valueAt(const QStringList& values, const OptionRow& row)
{
    return values.value(int(&row - kOptionRows.data()), QStringLiteral("0"));
}

// The eight keys with their value texts, in the value order.
std::vector<std::pair<QString, QString>> entriesInValueOrder(const QStringList& values)
{
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(kOptionRows.size());
    for (const OptionRow& row : kOptionRows)
        entries.emplace_back(QLatin1String(row.key), valueAt(values, row));
    return entries;
}

} // namespace

namespace Modulo1 {

IniWriteResult SaveOptionsGame(const QString& section, const QStringList& values, const QString& settingsFile)
{
    IniBatch batch(settingsFile);
    for (const OptionRow* row : optionsInSaveOneOrder())
        batch.writeKey(section, QLatin1String(row->key), valueAt(values, *row));
    return batch.commit();
}

IniWriteResult SaveOptionsAllGames(const QStringList& games, const QStringList& values, bool firstRun,
                                   const QString& settingsFile)
{
    if (games.isEmpty())
        return IniWriteResult::unchanged();

    const std::vector<std::pair<QString, QString>> entries = entriesInValueOrder(values);
    IniBatch batch(settingsFile);
    for (const QString& game : games) {
        // A game named Path shares its section with the three folders: it is
        // merged key by key, so a whole-section write can never drop them.
        if (firstRun && !sharesTheFolderSection(game)) {
            batch.writeSection(game, entries);
        } else {
            for (const auto& [key, value] : entries)
                batch.writeKey(game, key, value);
        }
    }
    return batch.commit();
}

} // namespace Modulo1

IniWriteResult initialiseGameOptions(const QStringList& games, bool firstLoadStep, const QString& settingsFile)
{
    const QStringList zeros(int(kOptionRows.size()), QStringLiteral("0"));
    if (firstLoadStep)
        return Modulo1::SaveOptionsAllGames(games, zeros, true, settingsFile);
    const std::vector<std::pair<QString, QString>> entries = entriesInValueOrder(zeros);
    IniBatch batch(settingsFile);
    for (const QString& game : games)
        batch.addSection(game, entries);
    return batch.commit();
}

OptionValues readGameOptions(const QString& game, const QString& settingsFile)
{
    // The loader's order; the joystick key is asked for as "JoyStick" and
    // found as "Joystick" because key names match without regard to case.
    OptionValues v;
    for (const OptionRow* row : optionsInLoadOrder())
        v.*row->value = optionValueFromText(Modulo1::ReadIni(game, QLatin1String(row->loadKey), settingsFile));
    return v;
}

bool sharesTheFolderSection(const QString& section)
{
    static const QString folderSection = IniText::nameKey(u"Path");
    return IniText::nameKey(section) == folderSection;
}

QString findScreenshot(const QString& screenshotFolder, const QString& game)
{
    // The three classic names first; today's screenshot packs come as PNG.
    static const std::array<QString, 5> extensions = {QStringLiteral(".bmp"), QStringLiteral(".gif"),
                                                      QStringLiteral(".jpg"), QStringLiteral(".png"),
                                                      QStringLiteral(".jpeg")};
    for (const QString& extension : extensions) {
        const QString candidate = Modulo2::resolvePath(screenshotFolder, game + extension);
        if (Modulo2::isOrdinaryFile(candidate))
            return candidate;
    }
    return {};
}
