#pragma once

#include <array>

#include <juce_core/juce_core.h>

/** The 22 pass lengths that "speedBpm" chooses between, in host beats (a beat is a quarter note and
    a bar is always four beats; the host's time signature is not consulted). The index into this
    table is the value of the choice parameter, so the parameter's names, the engine's pass length
    and the editor's texts all come from this one list.

    For each note value 1/N (N = 64, 32, 16, 8, 4, 2) there are three rows in the order triplet,
    straight, dotted: two thirds of 4/N, 4/N, and one and a half times 4/N beats. Whole bars follow.
*/
namespace TempoDivisions
{
struct Division
{
    const char* name;
    float beats;
};

inline constexpr std::array<Division, 22> table { {
    { "1/64 T", 1.0f / 24.0f }, { "1/64", 1.0f / 16.0f }, { "1/64 D", 3.0f / 32.0f },
    { "1/32 T", 1.0f / 12.0f }, { "1/32", 1.0f / 8.0f },  { "1/32 D", 3.0f / 16.0f },
    { "1/16 T", 1.0f / 6.0f },  { "1/16", 1.0f / 4.0f },  { "1/16 D", 3.0f / 8.0f },
    { "1/8 T", 1.0f / 3.0f },   { "1/8", 1.0f / 2.0f },   { "1/8 D", 3.0f / 4.0f },
    { "1/4 T", 2.0f / 3.0f },   { "1/4", 1.0f },          { "1/4 D", 3.0f / 2.0f },
    { "1/2 T", 4.0f / 3.0f },   { "1/2", 2.0f },          { "1/2 D", 3.0f },
    { "1 BAR", 4.0f },          { "2 BARS", 8.0f },       { "4 BARS", 16.0f },
    { "8 BARS", 32.0f },
} };

inline constexpr int numDivisions = static_cast<int> (table.size());
inline constexpr int defaultIndex = 10; // "1/8"

[[nodiscard]] constexpr bool isValidIndex (int index) noexcept
{
    return index >= 0 && index < numDivisions;
}

/** The division's name, or an empty text for an index outside the table. */
[[nodiscard]] inline juce::String getName (int index)
{
    return isValidIndex (index) ? juce::String (table[static_cast<size_t> (index)].name) : juce::String();
}

/** The division's length in beats; an index outside the table is clamped into it. */
[[nodiscard]] constexpr float getBeats (int index) noexcept
{
    return table[static_cast<size_t> (index < 0 ? 0 : (index >= numDivisions ? numDivisions - 1 : index))].beats;
}

[[nodiscard]] inline juce::StringArray getNames()
{
    juce::StringArray names;
    for (const auto& division : table)
        names.add (division.name);
    return names;
}
} // namespace TempoDivisions
