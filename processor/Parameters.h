#pragma once

#include <juce_core/juce_core.h>

#include "TempoDivisions.h"

/** Identifiers of the ten host parameters. Every piece of code that names a parameter uses these;
    they are also the "id" attributes of the saved state, so they must never change. */
namespace ParameterIDs
{
inline const juce::String angle { "angle" };
inline const juce::String speedBpm { "speedBpm" };
inline const juce::String speedFree { "speedFree" };
inline const juce::String speedSync { "speedSync" };
inline const juce::String vol { "vol" };
inline const juce::String pitch { "pitch" };
inline const juce::String verb { "verb" };
inline const juce::String input { "input" };
inline const juce::String mix { "mix" };
inline const juce::String output { "output" };
} // namespace ParameterIDs

/** The names the host shows for the parameters. */
namespace ParameterNames
{
inline const juce::String angle { "Angle" };
inline const juce::String speedBpm { "Speed BPM" };
inline const juce::String speedFree { "Speed Free" };
inline const juce::String speedSync { "Speed Sync" };
inline const juce::String vol { "Vol" };
inline const juce::String pitch { "Pitch" };
inline const juce::String verb { "Verb" };
inline const juce::String input { "Input" };
inline const juce::String mix { "Mix" };
inline const juce::String output { "Output" };
} // namespace ParameterNames

/** Default plain values, shared by the parameter layout and the engine's starting settings so the
    two can never disagree. */
namespace ParameterDefaults
{
inline constexpr float angle = 45.0f;       // degrees
inline constexpr int speedBpm = TempoDivisions::defaultIndex;
inline constexpr float speedFree = 1000.0f; // milliseconds
inline constexpr bool speedSync = true;
inline constexpr float vol = 50.0f;   // percent
inline constexpr float pitch = 50.0f; // percent
inline constexpr float verb = 50.0f;  // percent
inline constexpr float input = 0.0f;  // dB
inline constexpr float mix = 100.0f;  // percent
inline constexpr float output = 0.0f; // dB
} // namespace ParameterDefaults
