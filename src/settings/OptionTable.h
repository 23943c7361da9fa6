#pragma once
// The eight emulator options in one table: the key every writer stores, the
// key the loader asks for, the control that shows it, its switch, and the
// three orders in which the options are saved, loaded and put on the command
// line. The game options, the options frame and the command line all read
// these rows, so an option is added, renamed or reordered here alone.

#include "settings/OptionValues.h"

#include <QStringList>

#include <array>
#include <cstdint>

// How an option's value turns into a switch.
enum class SwitchRule {
    VideoModeRow, // the row of the video mode table at the list's index
    ChosenEntry,  // any entry past "Default"
    TickedBox,    // exactly 1; clear (0) and greyed (2) add nothing
};

struct OptionRow
{
    const char* key;        // as every writer stores it
    const char* loadKey;    // as the loader asks for it (key names match without regard to case)
    const char* control;    // the control's object name in the options frame
    std::int16_t OptionValues::*value;
    SwitchRule switchRule;
    const char* switchText; // without its trailing blank; none for the video mode
    int saveOnePosition;    // order of the save for one game
    int loadPosition;       // order of the loader
    int switchPosition;     // order on the command line
};

// The rows in the value order, the order in which both save operations take
// their eight value texts.
inline constexpr std::array<OptionRow, 8> kOptionRows = {{
    {"ScanLines", "ScanLines", "CheckLine", &OptionValues::ScanLines, SwitchRule::TickedBox, "-n", 2, 7, 2},
    {"NoSound", "NoSound", "CheckSound", &OptionValues::NoSound, SwitchRule::TickedBox, "-s", 5, 5, 7},
    {"FM", "FM", "ComboFM", &OptionValues::FM, SwitchRule::ChosenEntry, "-a", 7, 1, 1},
    {"Joystick", "JoyStick", "CheckJoy", &OptionValues::Joystick, SwitchRule::TickedBox, "-j", 4, 3, 4},
    {"Sync", "Sync", "CheckSync", &OptionValues::Sync, SwitchRule::TickedBox, "-v", 1, 2, 3},
    {"Frame", "Frame", "CheckFrame", &OptionValues::Frame, SwitchRule::TickedBox, "-f", 3, 4, 5},
    {"Rotate", "Rotate", "CheckRotate", &OptionValues::Rotate, SwitchRule::TickedBox, "-r", 6, 6, 6},
    {"VideoMode", "VideoMode", "ComboVideo", &OptionValues::VideoMode, SwitchRule::VideoModeRow, nullptr, 0, 0, 0},
}};

// The row of one option.
const OptionRow& optionRow(std::int16_t OptionValues::*value);

// The rows as the save for one game, the loader and the command line take them.
using OptionOrder = std::array<const OptionRow*, kOptionRows.size()>;
const OptionOrder& optionsInSaveOneOrder();
const OptionOrder& optionsInLoadOrder();
const OptionOrder& optionsInSwitchOrder();

// The eight values as texts in the value order.
QStringList valuesInValueOrder(const OptionValues& values);
OptionValues fromValueOrder(const QStringList& values);

// The video mode list: the entry the list shows and the switch it gives.
struct VideoModeRow
{
    const char* entry;
    const char* switchText; // none for "Default", the emulator's own mode
};

inline constexpr std::array<VideoModeRow, 7> kVideoModes = {{
    {"Default", nullptr},
    {"384x256", "-d384x256"},
    {"360x256", "-d360x256"},
    {"320x400", "-d320x400"},
    {"320x240", "-d320x240"},
    {"256x256", "-d256x256"},
    {"224x288", "-d224x288"},
}};

// The FM address list; any entry past "Default" gives the option's switch.
inline constexpr std::array<const char*, 2> kFmAddresses = {"Default", "388h"};
