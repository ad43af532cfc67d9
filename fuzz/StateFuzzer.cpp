// Feeds each input to setStateInformation as a host's saved block, as a host loads a project into
// the instances it may hold, then checks that the processor holds sane values, that every instance
// saves the same bytes, and that the save survives a round trip unchanged. Then the user changes
// values, as the input's last bytes say, in that instance or in one that loaded its save grown to
// the limit on size: every save after the change must load again, to the same values and bytes.

#include <array>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>

#include "fuzz/FuzzSupport.h"
#include "processor/SavedState.h"
#include "tests/support/ProcessorFixtures.h"
#include "tests/support/StateBlocks.h"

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
        fail (juce::String (what) + " gave a save of other bytes:\n  first:  " + StateBlocks::textOf (firstSave) + "\n  other:  "
              + StateBlocks::textOf (otherSave));
}

/** What the user does after the load, from the input's last bytes (which a block's text, ending
    at its zero byte, may leave out): one byte per parameter, in the processor's order, then two
    for the save. A parameter's byte below 64 leaves it, below 128 gives it the value whose text
    is longest, and from 128 on the normalised value (byte - 128) / 127. When the byte after them
    is 248 or more (one input in 32: writing a block that size, byte by byte through the coverage
    instrumentation, takes twenty times as long as the rest), the save first grows by an attribute
    on its root until it is as many bytes short of the limit on size as the last byte says, and
    goes into a new instance, where the changes then go if it took the block. */
struct Edits
{
    static constexpr size_t bytes = 12;

    const uint8_t* values = nullptr;
    int bytesShortOfTheLimit = -1; // -1: the save stays as it is

    static Edits from (const uint8_t* data, size_t size)
    {
        Edits edits;
        if (size < bytes)
            return edits;

        edits.values = data + size - bytes;
        if (data[size - 2] >= 248)
            edits.bytesShortOfTheLimit = data[size - 1];
        return edits;
    }

    void applyTo (TessaluneAudioProcessor& processor) const
    {
        const auto& parameters = processor.getParameters();

        for (int i = 0; i < parameters.size() && i < 10; ++i)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
            const auto byte = values[i];

            if (parameter == nullptr || byte < 64)
                continue;

            const auto& longest = StateBlocks::longestTexts().at (parameter->getParameterID().toStdString());
            const auto normalised = byte < 128 ? parameter->convertTo0to1 (longest.value) : static_cast<float> (byte - 128) / 127.0f;
            parameter->setValueNotifyingHost (normalised);
        }
    }
};

/** The save with one attribute more on its root, so that it is `bytesShort` bytes short of the
    limit on size, or nothing when it is longer than that already. */
juce::MemoryBlock grownTowardsTheLimit (const juce::MemoryBlock& save, int bytesShort)
{
    auto text = StateBlocks::textOf (save).toStdString();
    const auto root = text.find ('<', text.find ("?>"));
    const auto nameEnd = text.find_first_of (" />", root + 1);
    const auto shell = text.size() + 9 + std::string (" grownBy=\"\"").size();
    const auto wanted = static_cast<size_t> (SavedState::maxBlockBytes - bytesShort);

    if (root == std::string::npos || nameEnd == std::string::npos || shell > wanted)
        return {};

    text.insert (nameEnd, " grownBy=\"" + std::string (wanted - shell, 'x') + "\"");
    return StateBlocks::fromText (text);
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

    // The user changes values, in the restored instance or in one that took its save grown to near
    // the limit; the save must load as a host reopens the project: into a new instance that has
    // saved, and into one holding the values from before the changes.
    const auto edits = Edits::from (data, size);
    if (edits.values == nullptr)
        return 0;

    auto* edited = &restored;
    std::unique_ptr<TessaluneAudioProcessor> grown;

    if (edits.bytesShortOfTheLimit >= 0)
    {
        if (const auto block = grownTowardsTheLimit (firstSave, edits.bytesShortOfTheLimit); block.getSize() > 0)
        {
            grown = std::make_unique<TessaluneAudioProcessor>();
            save (*grown);
            grown->setStateInformation (block.getData(), static_cast<int> (block.getSize()));
            if (save (*grown) == block)
                edited = grown.get();
        }
    }

    edits.applyTo (*edited);
    fuzz::checkParametersAreFiniteAndInRange (*edited, "after the user's changes");
    const auto editedSave = save (*edited);
    checkBlockLayout (editedSave, "the save after the user's changes");

    TessaluneAudioProcessor reopened;
    save (reopened);
    reopened.setStateInformation (editedSave.getData(), static_cast<int> (editedSave.getSize()));
    checkSameValuesAndBytes (*edited, editedSave, reopened, "restoring the save after the user's changes");

    // The instance that loaded the input again still holds the values from before the changes.
    again.setStateInformation (editedSave.getData(), static_cast<int> (editedSave.getSize()));
    checkSameValuesAndBytes (*edited, editedSave, again,
                             "restoring the save after the user's changes into an instance holding earlier values");

    return 0;
}
