// Feeds each input to setStateInformation as a host's saved block, then checks that the processor
// holds sane values and that what it saves survives a round trip through a fresh instance unchanged.

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fuzz/FuzzSupport.h"
#include "tests/support/ProcessorFixtures.h"

namespace
{
using fuzz::fail;

juce::MemoryBlock save (TessaluneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

/** A save is "VC2!", the text's length, the text and a zero byte, and nothing else. */
void checkBlockLayout (const juce::MemoryBlock& block, const char* which)
{
    const auto* bytes = static_cast<const uint8_t*> (block.getData());

    if (block.getSize() < 10 || std::memcmp (bytes, "VC2!", 4) != 0
        || juce::ByteOrder::littleEndianInt (bytes + 4) != block.getSize() - 9
        || bytes[block.getSize() - 1] != 0)
        fail (juce::String (which) + " is not a well-formed block of " + juce::String (block.getSize()) + " bytes");
}

std::map<juce::String, float> plainValues (TessaluneAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = processor.getValueTreeState().getRawParameterValue (ranged->getParameterID())->load();
    return values;
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > static_cast<size_t> (std::numeric_limits<int>::max()))
        return -1;

    TessaluneAudioProcessor restored;
    restored.setStateInformation (data, static_cast<int> (size));
    fuzz::checkParametersAreFiniteAndInRange (restored, "after restoring the input");

    const auto firstSave = save (restored);
    checkBlockLayout (firstSave, "the save of the restored input");

    // What a host does with a project: the save goes into a new instance, which must take the
    // same values and write the same bytes again. The new instance starts from values other than
    // the restored ones, so that a save it refuses shows.
    TessaluneAudioProcessor reloaded;
    setOtherValues (reloaded, restored);
    reloaded.setStateInformation (firstSave.getData(), static_cast<int> (firstSave.getSize()));
    fuzz::checkParametersAreFiniteAndInRange (reloaded, "after restoring the save");

    const auto before = plainValues (restored);
    const auto after = plainValues (reloaded);

    for (const auto& [id, value] : before)
        if (! juce::exactlyEqual (after.at (id), value))
            fail ("restoring the save changed \"" + id + "\" from " + juce::String (value, 9) + " to "
                  + juce::String (after.at (id), 9));

    const auto secondSave = save (reloaded);

    if (secondSave != firstSave)
        fail ("saving the restored save gave other bytes:\n  first:  "
              + juce::String::fromUTF8 (static_cast<const char*> (firstSave.getData()) + 8, static_cast<int> (firstSave.getSize()) - 9)
              + "\n  second: "
              + juce::String::fromUTF8 (static_cast<const char*> (secondSave.getData()) + 8, static_cast<int> (secondSave.getSize()) - 9));

    return 0;
}
