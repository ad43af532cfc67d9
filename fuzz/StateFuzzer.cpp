// Feeds each input to setStateInformation as a host's saved block, as a host loads a project into
// the instances it may hold, then checks that the processor holds sane values, that every instance
// saves the same bytes, and that the save survives a round trip unchanged.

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

/** `other` must hold the values `first` holds and save `firstSave` again, byte for byte. */
void checkSameValuesAndBytes (TessaluneAudioProcessor& first, const juce::MemoryBlock& firstSave, TessaluneAudioProcessor& other,
                              const char* what)
{
    const auto before = plainValues (first);
    const auto after = plainValues (other);

    for (const auto& [id, value] : before)
        if (! juce::exactlyEqual (after.at (id), value))
            fail (juce::String (what) + " gave \"" + id + "\" " + juce::String (after.at (id), 9) + " rather than " + juce::String (value, 9));

    const auto otherSave = save (other);

    if (otherSave != firstSave)
        fail (juce::String (what) + " gave a save of other bytes:\n  first:  "
              + juce::String::fromUTF8 (static_cast<const char*> (firstSave.getData()) + 8, static_cast<int> (firstSave.getSize()) - 9)
              + "\n  other:  "
              + juce::String::fromUTF8 (static_cast<const char*> (otherSave.getData()) + 8, static_cast<int> (otherSave.getSize()) - 9));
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

    // An instance as a host leaves it before a load: it has written its state once (a host's
    // first save, or the store's own timer, do so), so the store writes a value again only when it
    // changes.
    TessaluneAudioProcessor restored;
    save (restored);
    restored.setStateInformation (data, static_cast<int> (size));
    fuzz::checkParametersAreFiniteAndInRange (restored, "after restoring the input");

    const auto firstSave = save (restored);
    checkBlockLayout (firstSave, "the save of the restored input");

    // The same project loaded again into an instance that holds its values already, and has saved
    // them: a value text that the store would keep in one instance and rewrite in the other shows.
    TessaluneAudioProcessor again;
    again.setStateInformation (data, static_cast<int> (size));
    save (again);
    again.setStateInformation (data, static_cast<int> (size));
    checkSameValuesAndBytes (restored, firstSave, again, "restoring the input into an instance holding its values");

    // What a host does with a project: the save goes into another instance, which must take the
    // same values and write the same bytes again. It starts from values other than the restored
    // ones, so that a save it refuses shows.
    TessaluneAudioProcessor reloaded;
    setOtherValues (reloaded, restored);
    save (reloaded);
    reloaded.setStateInformation (firstSave.getData(), static_cast<int> (firstSave.getSize()));
    fuzz::checkParametersAreFiniteAndInRange (reloaded, "after restoring the save");
    checkSameValuesAndBytes (restored, firstSave, reloaded, "restoring the save");

    return 0;
}
