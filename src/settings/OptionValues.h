#pragma once
// The eight emulator options of one game as the option controls hold them.
// Lists hold the chosen index (-1 none); check boxes 0 clear, 1 ticked, 2 greyed.

#include <QString>

#include <cstdint>

struct OptionValues
{
    std::int16_t VideoMode = -1; // ComboVideo
    std::int16_t FM = -1;        // ComboFM
    std::int16_t Sync = 0;       // CheckSync
    std::int16_t Joystick = 0;   // CheckJoy
    std::int16_t Frame = 0;      // CheckFrame
    std::int16_t NoSound = 0;    // CheckSound
    std::int16_t Rotate = 0;     // CheckRotate
    std::int16_t ScanLines = 0;  // CheckLine

    friend bool operator==(const OptionValues&, const OptionValues&) = default;
};

// Value text: the decimal number at the start of the text (after leading
// blanks and one sign; 0 when there is none), rounded to the nearest integer,
// a half going to the even neighbour. A number beyond the 16-bit range counts
// as 0.
std::int16_t optionValueFromText(const QString& text);
// Decimal text without blanks.
QString optionValueText(std::int16_t value);

