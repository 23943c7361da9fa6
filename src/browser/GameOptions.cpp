#include "browser/GameOptions.h"

#include "platform/FileNameResolver.h"
#include "platform/PathRules.h"
#include "settings/IniFile.h"
#include "settings/IniText.h"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace {

// The keys in the value order, the order in which both save operations take
// their eight texts.
constexpr std::array<const char*, 8> kValueOrderKeys = {"ScanLines", "NoSound", "FM",    "Joystick",
                                                        "Sync",      "Frame",   "Rotate", "VideoMode"};
enum ValuePosition { ScanLines, NoSound, FM, Joystick, Sync, Frame, Rotate, VideoMode };

// SaveOptionsGame writes its keys in this order (as positions of the value order).
constexpr std::array<int, 8> kSaveOneOrder = {VideoMode, Sync, ScanLines, Frame, Joystick, NoSound, Rotate, FM};

// The eight keys with their value texts, in the value order.
std::vector<std::pair<QString, QString>> entriesInValueOrder(const QStringList& values)
{
    std::vector<std::pair<QString, QString>> entries;
    entries.reserve(kValueOrderKeys.size());
    for (std::size_t position = 0; position < kValueOrderKeys.size(); ++position)
        entries.emplace_back(QLatin1String(kValueOrderKeys[position]),
                             values.value(int(position), QStringLiteral("0")));
    return entries;
}

} // namespace

namespace Modulo1 {

IniWriteResult SaveOptionsGame(const QString& section, const QStringList& values, const QString& settingsFile)
{
    IniBatch batch(settingsFile);
    for (int position : kSaveOneOrder)
        batch.writeKey(section, QLatin1String(kValueOrderKeys[position]), values.value(position, QStringLiteral("0")));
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
    const QStringList zeros(int(kValueOrderKeys.size()), QStringLiteral("0"));
    if (firstLoadStep)
        return Modulo1::SaveOptionsAllGames(games, zeros, true, settingsFile);
    const std::vector<std::pair<QString, QString>> entries = entriesInValueOrder(zeros);
    IniBatch batch(settingsFile);
    for (const QString& game : games)
        batch.addSection(game, entries);
    return batch.commit();
}

std::int16_t optionValueFromText(const QString& text)
{
    // Leading blanks and one sign are ours to read; std::from_chars takes the
    // longest number that follows (digits, fraction, exponent) and stops at
    // the first character that cannot continue it. Characters outside Latin-1
    // become '?', which no number holds.
    const QByteArray bytes = text.toLatin1();
    const char* first = bytes.constData();
    const char* const last = first + bytes.size();
    while (first != last && (*first == ' ' || *first == '\t'))
        ++first;
    bool negative = false;
    if (first != last && (*first == '+' || *first == '-')) {
        negative = *first == '-';
        ++first;
    }
    // A second sign, or a word such as "inf" or "nan", is no number here.
    if (first == last || !((*first >= '0' && *first <= '9') || *first == '.'))
        return 0;
    double value = 0;
    const auto [end, error] = std::from_chars(first, last, value, std::chars_format::general);
    // A number too large even for a double, or one beyond 16 bits after
    // rounding, is no value this program writes: it counts as 0, like junk.
    if (error != std::errc() || end == first || !std::isfinite(value))
        return 0;
    const double rounded = std::nearbyint(negative ? -value : value); // a half to the even neighbour
    if (rounded < std::numeric_limits<std::int16_t>::min() || rounded > std::numeric_limits<std::int16_t>::max())
        return 0;
    return static_cast<std::int16_t>(rounded);
}

QString optionValueText(std::int16_t value)
{
    return QString::number(value);
}

QStringList valuesInValueOrder(const OptionValues& v)
{
    return {optionValueText(v.ScanLines), optionValueText(v.NoSound), optionValueText(v.FM),
            optionValueText(v.Joystick),  optionValueText(v.Sync),    optionValueText(v.Frame),
            optionValueText(v.Rotate),    optionValueText(v.VideoMode)};
}

OptionValues fromValueOrder(const QStringList& values)
{
    const auto at = [&values](int position) { return optionValueFromText(values.value(position)); };
    OptionValues v;
    v.ScanLines = at(ScanLines);
    v.NoSound = at(NoSound);
    v.FM = at(FM);
    v.Joystick = at(Joystick);
    v.Sync = at(Sync);
    v.Frame = at(Frame);
    v.Rotate = at(Rotate);
    v.VideoMode = at(VideoMode);
    return v;
}

OptionValues readGameOptions(const QString& game, const QString& settingsFile)
{
    const auto read = [&](const char* key) {
        return optionValueFromText(Modulo1::ReadIni(game, QLatin1String(key), settingsFile));
    };
    // The loader's order; the joystick key is asked for as "JoyStick" and
    // found as "Joystick" because key names match without regard to case.
    OptionValues v;
    v.VideoMode = read("VideoMode");
    v.FM = read("FM");
    v.Sync = read("Sync");
    v.Joystick = read("JoyStick");
    v.Frame = read("Frame");
    v.NoSound = read("NoSound");
    v.Rotate = read("Rotate");
    v.ScanLines = read("ScanLines");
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
