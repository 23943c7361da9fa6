#include "browser/GameOptions.h"

// Placeholder until the options are written.
namespace Modulo1 {
std::int16_t optionValueFromText(const QString& text) { return static_cast<std::int16_t>(text.toInt()); }
QString optionValueText(std::int16_t value) { return QString::number(value); }
QStringList valuesInValueOrder(const OptionValues& v)
{
    return {optionValueText(v.ScanLines), optionValueText(v.NoSound), optionValueText(v.FM),
            optionValueText(v.Joystick),  optionValueText(v.Sync),    optionValueText(v.Frame),
            optionValueText(v.Rotate),    optionValueText(v.VideoMode)};
}
OptionValues fromValueOrder(const QStringList&) { return {}; }
OptionValues readGameOptions(const QString&, const QString&) { return {0, 0, 0, 0, 0, 0, 0, 0}; }
void SaveOptionsGame(const QString&, const QStringList&, const QString&) {}
void SaveOptionsAllGames(const QStringList&, const QStringList&, bool, const QString&) {}
QString findScreenshot(const QString&, const QString&) { return {}; }
} // namespace Modulo1
