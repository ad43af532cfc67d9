#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>

#include "processor/NumberReader.h"
#include "processor/Parameters.h"
#include "processor/SavedState.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/ProcessorFixtures.h"
#include "tests/support/StateBlocks.h"

namespace
{
juce::MemoryBlock save (TessaluneAudioProcessor& processor)
{
    juce::MemoryBlock block;
    processor.getStateInformation (block);
    return block;
}

void restore (TessaluneAudioProcessor& processor, const juce::MemoryBlock& block)
{
    processor.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}

juce::MemoryBlock blockWithText (const juce::String& text)
{
    return StateBlocks::fromText (text);
}

using StateBlocks::textOf;

std::map<juce::String, float> allValues (TessaluneAudioProcessor& processor)
{
    std::map<juce::String, float> values;
    for (auto* parameter : processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            values[ranged->getParameterID()] = rawParameter (processor, ranged->getParameterID());
    return values;
}

void setNonDefaults (TessaluneAudioProcessor& processor)
{
    setParameter (processor, ParameterIDs::angle, 300.0f);
    setParameter (processor, ParameterIDs::speedBpm, 3.0f);
    setParameter (processor, ParameterIDs::speedFree, 4321.0f);
    setParameter (processor, ParameterIDs::speedSync, 0.0f);
    setParameter (processor, ParameterIDs::vol, 12.34f);
    setParameter (processor, ParameterIDs::pitch, 0.01f);
    setParameter (processor, ParameterIDs::verb, 99.99f);
    setParameter (processor, ParameterIDs::input, -11.5f);
    setParameter (processor, ParameterIDs::mix, 33.0f);
    setParameter (processor, ParameterIDs::output, 7.25f);
}

/** Restores the block into an instance holding other values than the defaults and expects it
    refused: every value stays, and the next save is the one before. */
void expectRefused (const juce::MemoryBlock& block, const std::string& what)
{
    TessaluneAudioProcessor processor;
    setNonDefaults (processor);
    const auto before = allValues (processor);
    const auto saveBefore = save (processor);

    restore (processor, block);
    EXPECT_EQ (allValues (processor), before) << what;
    EXPECT_EQ (save (processor), saveBefore) << what;
}

/** The value the save gives each of the processor's parameters, as JUCE reads it: the text of the
    last child naming it, the one the store connects. */
std::map<juce::String, float> valuesTheSaveSays (TessaluneAudioProcessor& processor, const juce::MemoryBlock& block)
{
    std::map<juce::String, float> values;
    const auto ids = allValues (processor);
    if (const auto xml = juce::parseXML (textOf (block)))
        for (auto* child : xml->getChildIterator())
            if (ids.count (child->getStringAttribute ("id")) > 0 && child->hasAttribute ("value"))
                values[child->getStringAttribute ("id")] = static_cast<float> (child->getStringAttribute ("value").getDoubleValue());
    return values;
}

enum class Lacks { nothing, someParameters };

/** Restores the block into the instances a host may hold when it loads a project: a new one that
    has saved its state (as a host's first save or the store's timer leaves it), one that holds the
    values the block gives and has saved them (a project loaded again), and one holding other values.
    All three must take the same ten values and write the same bytes, each value as the save says
    it and the first save exactly the tree the load applied, and that save, loaded anew, must give
    itself again. A block that lacks parameters leaves them as each instance held them, so it is not
    restored into the one holding other values. Returns the first instance's values. */
std::map<juce::String, float> expectTheSameFromAnyInstance (const juce::MemoryBlock& block, const std::string& what,
                                                            Lacks lacks = Lacks::nothing)
{
    TessaluneAudioProcessor fresh;
    save (fresh);

    // What the load applies is, byte for byte, what the next save writes.
    const auto applied = SavedState::readParameterTree (block.getData(), static_cast<int> (block.getSize()), fresh.getValueTreeState());

    restore (fresh, block);
    const auto values = allValues (fresh);
    const auto firstSave = save (fresh);

    if (applied.isValid())
    {
        juce::MemoryBlock appliedBlock;
        SavedState::writeBlock (applied, appliedBlock);
        EXPECT_EQ (textOf (firstSave), textOf (appliedBlock)) << what;
    }

    auto matches = [&] (TessaluneAudioProcessor& processor, const char* which)
    {
        EXPECT_EQ (allValues (processor), values) << what << ", " << which;
        const auto again = save (processor);
        EXPECT_EQ (textOf (again), textOf (firstSave)) << what << ", " << which;
        EXPECT_EQ (valuesTheSaveSays (processor, again), allValues (processor)) << what << ", " << which;
    };

    matches (fresh, "a new instance that has saved");

    TessaluneAudioProcessor holding;
    restore (holding, block);
    save (holding);
    restore (holding, block);
    matches (holding, "an instance holding the block's values");

    if (lacks == Lacks::nothing)
    {
        TessaluneAudioProcessor other;
        setOtherValues (other, fresh);
        save (other);
        restore (other, block);
        matches (other, "an instance holding other values");
    }

    TessaluneAudioProcessor reloaded;
    setOtherValues (reloaded, fresh);
    save (reloaded);
    restore (reloaded, firstSave);
    matches (reloaded, "the save restored into an instance holding other values");

    return values;
}

/** Saves the instance as it stands and restores the save as a host reopens a project: into a new
    instance that has saved, and into one holding other values. Both must take the same ten values
    and save the same bytes again. */
void expectItsSaveLoadsBack (TessaluneAudioProcessor& edited, const std::string& what)
{
    const auto block = save (edited);
    const auto values = allValues (edited);

    TessaluneAudioProcessor fresh;
    save (fresh);
    restore (fresh, block);

    TessaluneAudioProcessor other;
    setOtherValues (other, edited);
    save (other);
    restore (other, block);

    const std::pair<TessaluneAudioProcessor*, const char*> instances[] = { { &fresh, "a new instance" },
                                                                            { &other, "an instance holding other values" } };
    for (const auto& [processor, which] : instances)
    {
        EXPECT_EQ (allValues (*processor), values) << what << ", " << which;
        const auto again = save (*processor);
        EXPECT_TRUE (again == block) << what << ", " << which << ": " << StateBlocks::difference (again, block);
    }
}

/** Restores the block and expects mix 25 from it, and an exact round trip of its save. */
void expectAppliedWithAnExactRoundTrip (const juce::MemoryBlock& block, const std::string& what)
{
    EXPECT_EQ (expectTheSameFromAnyInstance (block, what, Lacks::someParameters)[ParameterIDs::mix], 25.0f) << what;
}
} // namespace

TEST (State, FreshBlockLayoutAndText)
{
    TessaluneAudioProcessor processor;
    const auto block = save (processor);
    const auto* bytes = static_cast<const unsigned char*> (block.getData());

    ASSERT_GT (block.getSize(), 9u);
    EXPECT_EQ (std::string (reinterpret_cast<const char*> (bytes), 4), "VC2!");
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), block.getSize() - 9);
    EXPECT_EQ (bytes[block.getSize() - 1], 0);

    const auto text = textOf (block);
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>"));

    const auto xml = juce::parseXML (text);
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getNumAttributes(), 0);

    const char* order[] = { "angle", "input", "mix", "output", "pitch", "speedBpm", "speedFree", "speedSync", "verb", "vol" };
    ASSERT_EQ (xml->getNumChildElements(), 10);
    for (int i = 0; i < 10; ++i)
    {
        const auto* child = xml->getChildElement (i);
        EXPECT_EQ (child->getTagName(), "PARAM");
        EXPECT_EQ (child->getNumAttributes(), 2);
        EXPECT_EQ (child->getAttributeName (0), "id");
        EXPECT_EQ (child->getAttributeValue (0), order[i]);
        EXPECT_EQ (child->getAttributeName (1), "value");
    }
    EXPECT_EQ (xml->getChildByAttribute ("id", "speedBpm")->getDoubleAttribute ("value"), 10.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "speedSync")->getDoubleAttribute ("value"), 1.0);
    EXPECT_EQ (xml->getChildByAttribute ("id", "angle")->getDoubleAttribute ("value"), 45.0);
}

TEST (State, RoundTripIntoANewInstance)
{
    TessaluneAudioProcessor source;
    setNonDefaults (source);
    const auto block = save (source);

    TessaluneAudioProcessor target;
    restore (target, block);
    EXPECT_EQ (allValues (target), allValues (source));
    EXPECT_EQ (target.getEngine().speedFree, 4321.0f); // the engine follows the restore
    EXPECT_FALSE (target.getEngine().speedSync);
    EXPECT_EQ (save (target), block);
}

TEST (State, MalformedBlocksAreIgnored)
{
    const auto valid = []
    {
        TessaluneAudioProcessor p;
        setParameter (p, ParameterIDs::mix, 5.0f);
        return save (p);
    }();

    auto reversedMagic = valid;
    std::reverse (static_cast<char*> (reversedMagic.getData()), static_cast<char*> (reversedMagic.getData()) + 4);

    auto zeroLength = valid;
    std::memset (static_cast<char*> (zeroLength.getData()) + 4, 0, 4);

    auto negativeLength = valid;
    static_cast<unsigned char*> (negativeLength.getData())[7] = 0x80;

    const juce::MemoryBlock truncated (valid.getData(), valid.getSize() / 2);
    const juce::MemoryBlock eightBytes (valid.getData(), 8);

    struct Case
    {
        const char* name;
        juce::MemoryBlock block;
    };

    const Case cases[] = {
        { "empty", {} },
        { "eight bytes", eightBytes },
        { "reversed magic", reversedMagic },
        { "zero length", zeroLength },
        { "negative length", negativeLength },
        { "truncated text", truncated },
        { "not xml", blockWithText ("PARAMETERS mix=5") },
        { "wrong root", blockWithText ("<STATE><PARAM id=\"mix\" value=\"5\"/></STATE>") },
    };

    for (const auto& c : cases)
    {
        TessaluneAudioProcessor processor;
        setNonDefaults (processor);
        const auto before = allValues (processor);
        restore (processor, c.block);
        EXPECT_EQ (allValues (processor), before) << c.name;
    }

    TessaluneAudioProcessor processor;
    const auto before = allValues (processor);
    processor.setStateInformation (nullptr, 0);
    processor.setStateInformation (valid.getData(), -5);
    EXPECT_EQ (allValues (processor), before);
}

TEST (State, LengthBeyondTheBytesPresentIsCutToThem)
{
    auto block = blockWithText ("<PARAMETERS><PARAM id=\"mix\" value=\"25\"/></PARAMETERS>");
    static_cast<unsigned char*> (block.getData())[5] = 0x7f; // claims far more text than there is

    TessaluneAudioProcessor processor;
    restore (processor, block);
    EXPECT_EQ (rawParameter (processor, ParameterIDs::mix), 25.0f);
}

TEST (State, PartialBlockLeavesTheOtherParametersAsTheyWere)
{
    TessaluneAudioProcessor processor;
    setNonDefaults (processor);
    auto expected = allValues (processor);

    restore (processor, blockWithText ("<PARAMETERS><PARAM id=\"mix\" value=\"25\"/></PARAMETERS>"));
    expected[ParameterIDs::mix] = 25.0f;
    EXPECT_EQ (allValues (processor), expected);

    // The loaded child comes first, then the parameters the block lacked, in the store's order.
    const auto xml = juce::parseXML (textOf (save (processor)));
    ASSERT_NE (xml, nullptr);
    ASSERT_EQ (xml->getNumChildElements(), 10);
    EXPECT_EQ (xml->getChildElement (0)->getStringAttribute ("id"), "mix");
    EXPECT_EQ (xml->getChildElement (1)->getStringAttribute ("id"), "angle");
    EXPECT_EQ (xml->getChildElement (9)->getStringAttribute ("id"), "vol");
}

TEST (State, ParamWithoutValueTakesItsDefault)
{
    TessaluneAudioProcessor processor;
    setNonDefaults (processor);
    restore (processor, blockWithText ("<PARAMETERS><PARAM id=\"vol\"/><PARAM id=\"angle\" value=\"90\"/></PARAMETERS>"));
    EXPECT_EQ (rawParameter (processor, ParameterIDs::vol), 50.0f);
    EXPECT_EQ (rawParameter (processor, ParameterIDs::angle), 90.0f);
    EXPECT_EQ (rawParameter (processor, ParameterIDs::mix), 33.0f);
}

TEST (State, EverySaveCarriesEveryValue)
{
    // A parameter restored without a value, or to the value it already had, is still saved with its
    // value, so saving and reloading never resets anything.
    TessaluneAudioProcessor processor;
    setParameter (processor, ParameterIDs::pitch, 77.0f);
    restore (processor, blockWithText ("<PARAMETERS><PARAM id=\"vol\"/><PARAM id=\"mix\" value=\"100\"/></PARAMETERS>"));
    const auto values = allValues (processor);

    const auto block = save (processor);
    const auto xml = juce::parseXML (textOf (block));
    ASSERT_NE (xml, nullptr);
    for (auto* child : xml->getChildIterator())
        EXPECT_TRUE (child->hasAttribute ("value")) << child->getStringAttribute ("id");

    TessaluneAudioProcessor other;
    setNonDefaults (other);
    restore (other, block);
    EXPECT_EQ (allValues (other), values);
    EXPECT_EQ (rawParameter (other, ParameterIDs::pitch), 77.0f);
}

TEST (State, UnknownChildrenAreKeptAndRootCaseIsIgnored)
{
    TessaluneAudioProcessor processor;
    restore (processor, blockWithText ("<parameters><PARAM id=\"mix\" value=\"40\"/><PARAM id=\"legacy\" value=\"3\"/></parameters>"));
    EXPECT_EQ (rawParameter (processor, ParameterIDs::mix), 40.0f);

    const auto xml = juce::parseXML (textOf (save (processor)));
    ASSERT_NE (xml, nullptr);
    EXPECT_EQ (xml->getTagName(), "parameters");
    ASSERT_NE (xml->getChildByAttribute ("id", "legacy"), nullptr);
    EXPECT_EQ (xml->getChildByAttribute ("id", "legacy")->getStringAttribute ("value"), "3");
    EXPECT_EQ (xml->getNumChildElements(), 11);
}

TEST (State, ValuesOutsideTheRangeAreBroughtIntoIt)
{
    TessaluneAudioProcessor processor;
    restore (processor, blockWithText ("<PARAMETERS><PARAM id=\"angle\" value=\"999\"/><PARAM id=\"input\" value=\"-50\"/>"
                                       "<PARAM id=\"speedBpm\" value=\"40\"/></PARAMETERS>"));
    EXPECT_EQ (rawParameter (processor, ParameterIDs::angle), 360.0f);
    EXPECT_EQ (rawParameter (processor, ParameterIDs::input), -12.0f);
    EXPECT_EQ (rawParameter (processor, ParameterIDs::speedBpm), 21.0f);
}

namespace
{
/** A block from its bytes written out in hex, as a fuzzer reports them. */
juce::MemoryBlock blockFromHex (const char* hex)
{
    juce::MemoryBlock block;
    block.loadFromHexString (hex);
    return block;
}

struct ParameterRange
{
    const char* id;
    float start, end, defaultValue;
};

const ParameterRange parameterRanges[] = {
    { "angle", 0.0f, 360.0f, 45.0f },   { "speedBpm", 0.0f, 21.0f, 10.0f }, { "speedFree", 200.0f, 10000.0f, 1000.0f },
    { "speedSync", 0.0f, 1.0f, 1.0f },  { "vol", 0.0f, 100.0f, 50.0f },     { "pitch", 0.0f, 100.0f, 50.0f },
    { "verb", 0.0f, 100.0f, 50.0f },    { "input", -12.0f, 12.0f, 0.0f },   { "mix", 0.0f, 100.0f, 100.0f },
    { "output", -12.0f, 12.0f, 0.0f },
};

void expectEveryValueFiniteAndInRange (TessaluneAudioProcessor& processor, const std::string& context)
{
    for (const auto& p : parameterRanges)
    {
        const auto value = rawParameter (processor, p.id);
        EXPECT_TRUE (std::isfinite (value)) << context << ": " << p.id;
        EXPECT_GE (value, p.start) << context << ": " << p.id;
        EXPECT_LE (value, p.end) << context << ": " << p.id;

        const auto normalised = processor.getValueTreeState().getParameter (p.id)->getValue();
        EXPECT_TRUE (normalised >= 0.0f && normalised <= 1.0f) << context << ": " << p.id << " normalised " << normalised;
    }
}

} // namespace

TEST (State, ValuesThatAreNotFiniteNeverReachAParameterTheAudioOrASave)
{
    // Not a number counts as no value (the default, as for a child without one); infinities and
    // numbers beyond single precision end at the range's end they point to.
    struct Text
    {
        const char* text;
        enum { defaultValue, rangeEnd, rangeStart } expected;
    };

    const Text texts[] = {
        { "nan", Text::defaultValue },        { "-nan", Text::defaultValue },           { "NaN", Text::defaultValue },
        { "inf", Text::rangeEnd },            { "-inf", Text::rangeStart },             { "1e99999999", Text::rangeEnd },
        { "-1e99999999", Text::rangeStart },  { "1e99999999999", Text::rangeEnd },      { "-1e99999999999", Text::rangeStart },
        { "1e300", Text::rangeEnd },          { "-4e38", Text::rangeStart },
    };

    for (const auto& p : parameterRanges)
    {
        for (const auto& t : texts)
        {
            const auto context = std::string (p.id) + " = " + t.text;

            TessaluneAudioProcessor processor;
            setNonDefaults (processor);
            restore (processor, blockWithText (juce::String ("<PARAMETERS><PARAM id=\"") + p.id + "\" value=\"" + t.text + "\"/></PARAMETERS>"));

            const auto expected = t.expected == Text::defaultValue ? p.defaultValue : (t.expected == Text::rangeEnd ? p.end : p.start);
            EXPECT_NEAR (rawParameter (processor, p.id), expected, 1.0e-3f) << context;
            expectEveryValueFiniteAndInRange (processor, context);

            const auto saved = textOf (save (processor));
            EXPECT_FALSE (saved.containsIgnoreCase ("nan") || saved.containsIgnoreCase ("inf") || saved.contains ("e+"))
                << context << ": " << saved;

            EXPECT_TRUE (playsFinite (processor)) << context;
        }
    }
}

TEST (State, NumbersReadAsTheySay)
{
    // Which characters make the number is JUCE's rule ("25abc" is 25, a word is 0); their value is
    // exact, where JUCE's own reader takes a zero with a large exponent for infinity and drops
    // digits after the 18th, leading zeros of a fraction included.
    struct Case
    {
        const char* id;
        std::string text;
        float expected;
    };

    const Case cases[] = {
        { "mix", "abc", 0.0f },
        { "mix", "true", 0.0f },
        { "mix", "", 0.0f },
        { "mix", " \t25", 25.0f },
        { "mix", "25abc", 25.0f },
        { "mix", "+40", 40.0f },
        { "mix", "2.5e1", 25.0f },
        { "mix", ".5e2", 50.0f },
        { "mix", "25e", 25.0f },
        { "mix", "25e+", 25.0f },
        { "mix", "25.5.5", 25.5f },
        { "mix", "1e-99999999999", 0.0f },
        { "mix", "0e310", 0.0f },
        { "angle", "0.0e400", 0.0f },
        { "input", "0e99999999999", 0.0f },
        { "input", "-0e400", 0.0f },
        { "output", "-.5e1", -5.0f },
        { "mix", "0.00000000000000000025e20", 25.0f },
        { "mix", "0." + std::string (100, '0') + "25e102", 25.0f },
        { "mix", "0." + std::string (40000, '0') + "25e40002", 25.0f },
        { "mix", "2" + std::string (40000, '0') + "e-39999", 20.0f },
        { "vol", "12.3" + std::string (30, '0') + "1", 12.3f },
        { "angle", "90." + std::string (100, '9'), 91.0f },
    };

    for (const auto& c : cases)
    {
        const auto what = std::string (c.id) + " = " + c.text.substr (0, 60);
        const auto block = blockWithText (juce::String ("<PARAMETERS><PARAM id=\"") + c.id + "\" value=\"" + c.text + "\"/></PARAMETERS>");

        TessaluneAudioProcessor processor;
        setNonDefaults (processor);
        restore (processor, block);
        EXPECT_EQ (rawParameter (processor, c.id), c.expected) << what;

        expectTheSameFromAnyInstance (block, what, Lacks::someParameters);
    }
}

TEST (State, EveryValueAParameterHoldsIsSavedAsATextThatGivesItBack)
{
    // Every value a parameter can hold, written as the store writes it, reads back as that value,
    // both by JUCE's reader and by ours, and the parameter takes it unchanged: so a save Tessalune
    // writes loads to the same values and writes the same bytes again. None is written longer than
    // a load leaves room for.
    TessaluneAudioProcessor processor;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        ASSERT_NE (ranged, nullptr);
        const auto& range = ranged->getNormalisableRange();
        const auto step = range.interval > 0.0f ? range.interval : 1.0f;
        const auto steps = juce::roundToInt ((range.end - range.start) / step);
        juce::String longest;

        for (int k = 0; k <= steps; ++k)
        {
            const auto value = SavedState::valueTakenFrom (*ranged, static_cast<double> (range.start) + k * static_cast<double> (step));
            const auto text = SavedState::textOfValue (value);
            const auto what = ranged->getParameterID() + " " + text;

            if (text.length() > longest.length())
                longest = text;

            ASSERT_EQ (static_cast<float> (text.getDoubleValue()), value) << what;
            ASSERT_EQ (static_cast<float> (NumberReader::read (text)), value) << what;
            ASSERT_EQ (SavedState::valueTakenFrom (*ranged, NumberReader::read (text)), value) << what;

            // The store itself, for a sample of them.
            if (k % 97 == 0 || k == steps)
            {
                parameter->setValueNotifyingHost (ranged->convertTo0to1 (value));
                ASSERT_EQ (rawParameter (processor, ranged->getParameterID()), value) << what;
                const auto xml = juce::parseXML (textOf (save (processor)));
                ASSERT_NE (xml, nullptr);
                EXPECT_EQ (xml->getChildByAttribute ("id", ranged->getParameterID())->getStringAttribute ("value"), text) << what;
            }
        }

        // What a load leaves room for: no value is written longer, and one is written that long.
        // The value the tests take for the longest text has it, through the store as well.
        const auto& id = ranged->getParameterID();
        EXPECT_EQ (SavedState::longestValueText (*ranged), longest.getNumBytesAsUTF8()) << id;

        const auto& table = StateBlocks::longestTexts().at (id.toStdString());
        EXPECT_EQ (table.text.size(), longest.getNumBytesAsUTF8()) << id;
        setParameter (processor, id, table.value);
        const auto xml = juce::parseXML (textOf (save (processor)));
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getChildByAttribute ("id", id)->getStringAttribute ("value"), juce::String (table.text)) << id;
    }
}

TEST (State, ARangeWithoutStepsLeavesRoomForTheLongestTextOfAnyFloat)
{
    const juce::AudioParameterFloat continuous { juce::ParameterID { "continuous", 1 }, "Continuous",
                                                 juce::NormalisableRange<float> (-1.0e6f, 1.0e6f), 0.0f };
    EXPECT_EQ (SavedState::longestValueText (continuous), SavedState::longestTextOfAnyFloat);

    // Floats of every exponent and sign: none is written longer, and some are written that long.
    int longest = 0;
    for (juce::uint64 bits = 0; bits <= 0xffffffffu; bits += 16411)
    {
        const auto pattern = static_cast<juce::uint32> (bits);
        float value;
        std::memcpy (&value, &pattern, sizeof (value));
        if (std::isfinite (value))
            longest = std::max (longest, static_cast<int> (SavedState::textOfValue (value).getNumBytesAsUTF8()));
    }
    EXPECT_EQ (longest, SavedState::longestTextOfAnyFloat);
}

TEST (State, DamagedBlocksAreRefusedAndChangeNothing)
{
    const char* damaged[] = {
        // JUCE's own parser loops for ever on these, the second one growing its memory without bound.
        "56 43 32 21 08 00 00 00 3c 61 3e 3c 3f 3f 3e 72",
        "56 43 32 21 0d 00 00 00 3c 3f 3f 3e 3c 50 20 64 3d 22 a6 bb a6",
        // ...and reads past the end of the text on these.
        "56 43 32 21 06 00 00 00 3c 61 3e 26 23 78 00",
        "56 43 32 21 a4 05 11 00 3c 61 fc",
        "56 43 32 21 55 00 00 00 3c 50 3e ff",
        // Malformed UTF-8 that JUCE's own check accepts: <PARAMETERS> c3 c3 </PARAMETERS>
        "56 43 32 21 1b 00 00 00 3c 50 41 52 41 4d 45 54 45 52 53 3e c3 c3 3c 2f 50 41 52 41 4d 45 54 45 52 53 3e",
    };

    for (const auto* hex : damaged)
        expectRefused (blockFromHex (hex), hex);

    const juce::String damagedTexts[] = {
        "<PARAMETERS><PARAM id=\"mix\" id=\"vol\" value=\"25\"/></PARAMETERS>",             // repeated id
        "<PARAMETERS><PARAM id=\"mix\" value=\"25\"/></PARAMETERS><junk/>",                 // after the root
        "<PARAMETERS><PARAM id=\"mix\" value=\"&#1;\"/></PARAMETERS>",                      // not an XML character
        "<!DOCTYPE PARAMETERS [<!ENTITY v \"25\">]><PARAMETERS><PARAM id=\"mix\" value=\"&v;\"/></PARAMETERS>",
        // An instruction followed by text: JUCE's parser goes round in circles.
        "<PARAMETERS><PARAM id=\"mix\" value=\"25\"/><?note x?>text</PARAMETERS>",
        "<?note x?><PARAMETERS><PARAM id=\"mix\" value=\"25\"/></PARAMETERS>",
    };

    for (const auto& text : damagedTexts)
        expectRefused (blockWithText (text), text.toStdString());
}

TEST (State, NestingIsLimitedSoThatNoBlockCanExhaustTheStack)
{
    const auto nested = [] (int depth)
    {
        std::string text ("<PARAMETERS><PARAM id=\"mix\" value=\"25\"/>");
        for (int i = 1; i < depth; ++i)
            text += "<a>";
        for (int i = 1; i < depth; ++i)
            text += "</a>";
        return juce::String (text + "</PARAMETERS>");
    };

    TessaluneAudioProcessor shallow;
    restore (shallow, blockWithText (nested (SavedState::maxNestingDepth)));
    EXPECT_EQ (rawParameter (shallow, ParameterIDs::mix), 25.0f);

    for (const auto depth : { SavedState::maxNestingDepth + 1, 200000 })
    {
        TessaluneAudioProcessor processor;
        restore (processor, blockWithText (nested (depth)));
        EXPECT_EQ (rawParameter (processor, ParameterIDs::mix), 100.0f) << depth;
    }
}

TEST (State, ASaveRestoredIntoAnotherInstanceGivesTheSameValuesAndBytes)
{
    // Blocks a host could hand over after damage or by hand; whatever each one does, restoring it,
    // saving, and restoring that save into an instance that holds other values must give the same
    // values and bytes.
    const juce::String texts[] = {
        "<PARAMETERS><PARAM id=\"angle\" value=\"300\" value=\"12\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"mix\" value=\"nan\"/><PARAM id=\"vol\" value=\"inf\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"mix\" value=\"10.004\"/><PARAM id=\"mix\" value=\"20.004\"/><PARAM id=\"vol\" value=\"5.004\"/>"
        "<PARAM id=\"vol\" value=\"5.004\"/></PARAMETERS>",
        "<PARAMETERS><OTHER id=\"mix\" value=\"30\"/><PARAM id=\"vol\"/></PARAMETERS>",
        "<PARAMETERS>text<![CDATA[more]]><!-- note --><PARAM id=\"mix\" value=\"40\">inner</PARAM></PARAMETERS>",
        "<parameters note=\"&#10;&amp;\"><PARAM id=\"mix\" value=\"abc\"/><PARAM id=\"legacy\" value=\"nan\"/></parameters>",
        "<PARAMETERS><PARAM id=\"speedFree\" value=\"1000\"/><PARAM id=\"angle\" value=\"45.0000001\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"speedFree\" value=\"1000.000601035156\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"input\" value=\"0e99999999999\"/><PARAM id=\"output\" value=\"-1e-99999999999\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"speedBpm\" value=\"3.7\"/><PARAM id=\"speedSync\" value=\"0.2\"/></PARAMETERS>",
        "<PARAMETERS a=\"&#x20;&#32;&#x10FFFF;&#1114111;\"><PARAM id=\"vol\" value=\"12.341\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"vol\" value=\"5\"/><PARAM id=\"vol\"/></PARAMETERS>",
    };

    for (const auto& text : texts)
    {
        TessaluneAudioProcessor first;
        restore (first, blockWithText (text));
        expectEveryValueFiniteAndInRange (first, text.toStdString());
        expectTheSameFromAnyInstance (blockWithText (text), text.toStdString(), Lacks::someParameters);
    }
}

TEST (State, TextsThatJucesReaderReadsOtherwiseThanItsWriterWritesAreRefused)
{
    // Well-formed to expat, but JUCE's reader stops after a few digits of a character reference
    // and reads another character (whose save it would write as a reference the next load
    // refuses), and turns a "base64:" attribute into binary data under another name.
    const std::string texts[] = {
        "<PARAMETERS a=\"&#x000000020;\">" + StateBlocks::mixAt25 + "</PARAMETERS>",
        "<PARAMETERS a=\"&#0000000000032;\">" + StateBlocks::mixAt25 + "</PARAMETERS>",
        "<PARAMETERS><PARAM id=\"vol\" value=\"&#x0000041;\"/>" + StateBlocks::mixAt25 + "</PARAMETERS>",
        "<PARAMETERS><PARAM id=\"mix\" value=\"nan\" base64:value=\"1.Q\"/></PARAMETERS>",
        "<PARAMETERS><PARAM id=\"mix\" base64:value=\"1.Q\"/></PARAMETERS>",
        "<PARAMETERS><OTHER base64:data=\"AAAA\"/>" + StateBlocks::mixAt25 + "</PARAMETERS>",
    };

    for (const auto& text : texts)
        expectRefused (StateBlocks::fromText (text), text);

    // The longest references a code point needs still load.
    expectAppliedWithAnExactRoundTrip (StateBlocks::fromText ("<PARAMETERS a=\"&#x0020;&#0000032;&#x10FFFF;\">" + StateBlocks::mixAt25
                                                              + "</PARAMETERS>"),
                                       "references of 6 hex and 7 decimal digits");
}

TEST (State, BlocksBeyondALimitAreRefused)
{
    using namespace StateBlocks;

    const auto distinctElements = [] (int count, int attributesEach)
    {
        std::string result;
        for (int i = 0; i < count; ++i)
            result += "<" + name ('e', i) + attributes ('a', i * attributesEach, attributesEach) + "/>";
        return result;
    };

    const auto mostText = mostTextBytes (SavedState::maxBlockBytes);
    const auto allButInputAtLongest = withValue (atLongestTexts (tenParameters()), "input", "-6.0");

    struct Case
    {
        std::string what, text;
    };

    const Case cases[] = {
        // Each of these held a host for seconds to minutes, at load or at the next save.
        { "20,000 distinct attributes on the root", document (attributes ('a', 0, 20000), mixAt25) },
        { "100,000 distinct attributes on the root", document (attributes ('a', 0, 100000), mixAt25) },
        { "1,000,000 repeated parameter children", document ("", mixAt25 + repeat ("<PARAM id=\"mix\" value=\"50\"/>", 1000000)) },
        { "400,000 children with distinct names", document ("", mixAt25 + distinctElements (400000, 0)) },
        { "4,096 elements with 64 distinct attributes each", document ("", mixAt25 + distinctElements (4096, 64)) },

        // Each limit, just passed.
        { "a byte more than a block may have", documentOfSize (mostText + 1, mixAt25) },
        // Its save would pass the size as soon as the user gave every value its longest text.
        { "values as the store writes them, a byte short of room for their longest texts",
          documentOfSize (mostText - growthToLongestTexts (tenParameters()) + 1, tenParameters()) },
        { "values written short, a byte short of room for their longest texts",
          documentOfSize (mostText - growthToLongestTexts (tenParametersWrittenShort()) + 1, tenParametersWrittenShort()) },
        { "values at their longest texts but one, a byte short of room for it",
          documentOfSize (mostText - growthToLongestTexts (allButInputAtLongest) + 1, allButInputAtLongest) },
        { "values as the store writes them, the save exactly at the limit", documentOfSize (mostText, tenParameters()) },
        // The store rewrites only the last child naming a parameter, which here has the short text.
        { "a parameter named twice, the later text short, a byte short of room for its longest",
          documentOfSize (mostText - growthToLongestTexts (mixAt25) + 1, atLongestTexts (tenParameters()) + mixAt25) },
        { "an element more than a block may have",
          document ("", tenParameters() + repeat ("<x/>", SavedState::maxElements - 11 + 1)) },
        // Its save would carry the nine parameters it lacks as well.
        { "the most elements, lacking nine parameters", document ("", mixAt25 + repeat ("<x/>", SavedState::maxElements - 2)) },
        { "an attribute more than an element may have",
          document ("", mixAt25 + "<x" + attributes ('a', 0, SavedState::maxAttributesPerElement + 1) + "/>") },
        { "an element name a byte too long", document ("", mixAt25 + "<" + name ('e', 0, SavedState::maxNameBytes + 1) + "/>") },
        { "an attribute name a byte too long", document (attributes ('a', 0, 1, SavedState::maxNameBytes + 1), mixAt25) },
        // Its save would carry one attribute more: the value it stands for.
        { "a parameter child with the most attributes and no value",
          document ("", mixAt25 + "<PARAM id=\"vol\"" + attributes ('a', 0, SavedState::maxAttributesPerElement - 1) + "/>") },
    };

    for (const auto& c : cases)
        expectRefused (StateBlocks::fromText (c.text), c.what);
}

TEST (State, EveryAcceptedBlockRoundTripsFromAnyInstance)
{
    // Values the store writes otherwise than a block has them, numbers JUCE's reader misreads, and
    // every limit reached by a block whose values grow when the store writes them: each loads to the
    // same values and bytes whatever the instance held, and what it saves loads again.
    for (const auto& c : StateBlocks::roundTripCases (SavedState::maxBlockBytes, SavedState::maxElements, SavedState::maxAttributesPerElement,
                                                      SavedState::maxNameBytes, SavedState::maxNestingDepth))
    {
        ASSERT_LE (c.text.size(), StateBlocks::mostTextBytes (SavedState::maxBlockBytes)) << c.what;
        const auto values = expectTheSameFromAnyInstance (StateBlocks::fromText (c.text), c.what);

        for (const auto& [id, expected] : c.expected)
            EXPECT_EQ (values.at (id), expected) << c.what << ": " << id;
    }
}

namespace
{
/** Every value changed as a user may change it after the load, each time saved and reopened (see
    expectItsSaveLoadsBack): first to the value whose text is longest, so that the save grows by
    exactly what the texts do, then three times to random values. Returns the size of the save
    with the longest texts. */
size_t expectEveryChangeToLoadBack (TessaluneAudioProcessor& processor, juce::Random& random, const std::string& what)
{
    const auto loaded = textOf (save (processor)).toStdString();
    for (const auto& [id, longest] : StateBlocks::longestTexts())
        setParameter (processor, id, longest.value);

    const auto atLongest = save (processor).getSize();
    EXPECT_EQ (atLongest, 9 + StateBlocks::atLongestTexts (loaded).size()) << what;
    expectItsSaveLoadsBack (processor, what + ", every value at its longest text");

    for (int round = 0; round < 3; ++round)
    {
        for (auto* parameter : processor.getParameters())
            parameter->setValueNotifyingHost (random.nextFloat());
        expectItsSaveLoadsBack (processor, what + ", random values, round " + std::to_string (round));
    }

    return atLongest;
}
} // namespace

TEST (State, EveryAcceptedBlockStillLoadsAfterTheUserChangesAnyValue)
{
    // The store writes a changed value's text anew, longer than the loaded one where the new value
    // has more digits: every block a load accepts must leave room for that. Blocks whose saves
    // reach the limit once every value has its longest text, and every block of the round trips
    // above, are accepted, and every save after any change loads to the same values and bytes.
    auto cases = StateBlocks::blocksWithTheMostRoomToGrow (SavedState::maxBlockBytes);
    for (auto& c : StateBlocks::roundTripCases (SavedState::maxBlockBytes, SavedState::maxElements, SavedState::maxAttributesPerElement,
                                                SavedState::maxNameBytes, SavedState::maxNestingDepth))
        cases.push_back (std::move (c));

    juce::Random random (29);
    size_t largestSave = 0;

    for (const auto& c : cases)
    {
        TessaluneAudioProcessor processor;
        save (processor);
        restore (processor, StateBlocks::fromText (c.text));
        for (const auto& [id, expected] : c.expected)
            ASSERT_EQ (rawParameter (processor, id), expected) << c.what << ": the block was not applied";

        largestSave = std::max (largestSave, expectEveryChangeToLoadBack (processor, random, c.what));
    }

    // The longest texts fill a save to the last byte the limit allows.
    EXPECT_EQ (largestSave, static_cast<size_t> (SavedState::maxBlockBytes));

    // Blocks that already fill the limit with the values they load: refused whole, or else every
    // change after the load must still give a save that loads.
    for (const auto& text : StateBlocks::blocksThatFillTheLimit (SavedState::maxBlockBytes))
    {
        const auto what = "a block of " + std::to_string (text.size() + 9) + " bytes, no room for longer texts";
        TessaluneAudioProcessor processor;
        const auto before = allValues (processor);
        const auto saveBefore = save (processor);
        restore (processor, StateBlocks::fromText (text));

        if (save (processor) == saveBefore)
            EXPECT_EQ (allValues (processor), before) << what;
        else
            expectEveryChangeToLoadBack (processor, random, what);
    }
}

TEST (State, ATreeSavesAsItselfOnlyWhenItsSaveLoadsBackUnchanged)
{
    const auto tree = [] (const juce::String& note)
    {
        juce::ValueTree state ("PARAMETERS", { { "note", note } });
        state.appendChild (juce::ValueTree ("PARAM", { { "id", "mix" }, { "value", 25.0 } }), nullptr);
        return state;
    };

    // Tabs, line breaks and letters beyond ASCII are written as references and read back.
    EXPECT_TRUE (SavedState::savesAsItself (tree ("plain")));
    EXPECT_TRUE (SavedState::savesAsItself (tree (juce::String::fromUTF8 ("tab\t line\r\n \xc3\xa9 \xf4\x8f\xbf\xbf"))));

    // JUCE writes U+0002 as a reference no XML reader accepts, and binary data under a "base64:"
    // name.
    EXPECT_FALSE (SavedState::savesAsItself (tree (juce::String::charToString (2))));
    auto binary = tree ("plain");
    binary.setProperty ("data", juce::var (juce::MemoryBlock ("abc", 3)), nullptr);
    EXPECT_FALSE (SavedState::savesAsItself (binary));

    // A save may fill a block to the last byte, and not one byte more.
    juce::MemoryBlock block;
    SavedState::writeBlock (tree ("plain"), block);
    const auto spare = static_cast<size_t> (SavedState::maxBlockBytes) - block.getSize();
    EXPECT_TRUE (SavedState::savesAsItself (tree ("plain" + juce::String::repeatedString ("x", static_cast<int> (spare)))));
    EXPECT_FALSE (SavedState::savesAsItself (tree ("plain" + juce::String::repeatedString ("x", static_cast<int> (spare) + 1))));

    // Room asked for counts as bytes of the save.
    const auto filled = tree ("plain" + juce::String::repeatedString ("x", static_cast<int> (spare) - 100));
    EXPECT_TRUE (SavedState::savesAsItself (filled, 100));
    EXPECT_FALSE (SavedState::savesAsItself (filled, 101));
}

TEST (State, TreesThatDifferInAnyWayAreNotTheSame)
{
    // "data" holds, as text, what binary data reads as: only the binary check tells them apart.
    const juce::var binary { juce::MemoryBlock ("abc", 3) };

    const auto tree = [&binary]
    {
        juce::ValueTree state ("PARAMETERS", { { "note", "a" } });
        state.appendChild (juce::ValueTree ("PARAM", { { "id", "mix" }, { "value", "25.0" }, { "data", binary.toString() } }), nullptr);
        return state;
    };

    EXPECT_TRUE (SavedState::isSameTree (tree(), tree()));

    struct Case
    {
        const char* what;
        std::function<void (juce::ValueTree&)> change;
    };

    const Case cases[] = {
        { "the root's type",
          [] (juce::ValueTree& t)
          {
              juce::ValueTree other ("parameters");
              other.copyPropertiesAndChildrenFrom (t, nullptr);
              t = other;
          } },
        { "a child's type",
          [] (juce::ValueTree& t)
          {
              juce::ValueTree other ("OTHER");
              other.copyPropertiesFrom (t.getChild (0), nullptr);
              t.removeChild (0, nullptr);
              t.appendChild (other, nullptr);
          } },
        { "a property's text", [] (juce::ValueTree& t) { t.getChild (0).setProperty ("value", "25", nullptr); } },
        { "a property's name",
          [] (juce::ValueTree& t)
          {
              t.removeProperty ("note", nullptr);
              t.setProperty ("other", "a", nullptr);
          } },
        { "a property more", [] (juce::ValueTree& t) { t.getChild (0).setProperty ("extra", "", nullptr); } },
        { "the order of properties",
          [] (juce::ValueTree& t)
          {
              auto child = t.getChild (0);
              child.removeProperty ("id", nullptr);
              child.setProperty ("id", "mix", nullptr);
          } },
        { "a child more", [] (juce::ValueTree& t) { t.appendChild (juce::ValueTree ("PARAM"), nullptr); } },
        { "a grandchild more", [] (juce::ValueTree& t) { t.getChild (0).appendChild (juce::ValueTree ("x"), nullptr); } },
        { "binary data that reads as the same text", [&binary] (juce::ValueTree& t) { t.getChild (0).setProperty ("data", binary, nullptr); } },
    };

    for (const auto& c : cases)
    {
        auto changed = tree();
        c.change (changed);
        EXPECT_FALSE (SavedState::isSameTree (tree(), changed)) << c.what;
        EXPECT_FALSE (SavedState::isSameTree (changed, tree())) << c.what;
    }
}
