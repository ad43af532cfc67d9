#include <gtest/gtest.h>

#include <cmath>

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

juce::String textOf (const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9);
}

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

/** The processor's save, restored into an instance that holds other values, must give the same
    values and save the same bytes again. */
void expectAnExactRoundTrip (TessaluneAudioProcessor& first, const std::string& what)
{
    const auto firstSave = save (first);

    TessaluneAudioProcessor second;
    setOtherValues (second, first);
    restore (second, firstSave);
    EXPECT_EQ (allValues (second), allValues (first)) << what;
    EXPECT_EQ (textOf (save (second)), textOf (firstSave)) << what;
}

/** Restores the block and expects mix 25 from it, and an exact round trip of its save. */
void expectAppliedWithAnExactRoundTrip (const juce::MemoryBlock& block, const std::string& what)
{
    TessaluneAudioProcessor first;
    restore (first, block);
    EXPECT_EQ (rawParameter (first, ParameterIDs::mix), 25.0f) << what;
    expectAnExactRoundTrip (first, what);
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

TEST (State, FiniteTextsReadAsBefore)
{
    // Anything that reads as a finite number keeps JUCE's reading, odd or not.
    struct Case
    {
        const char* text;
        float expectedMix;
    };

    const Case cases[] = {
        { "abc", 0.0f },  { " 25", 25.0f }, { "25abc", 25.0f }, { "1e-99999999999", 0.0f },
        { "2.5e1", 25.0f }, { "+40", 40.0f }, { "", 0.0f },
    };

    for (const auto& c : cases)
    {
        TessaluneAudioProcessor processor;
        setNonDefaults (processor);
        restore (processor, blockWithText (juce::String ("<PARAMETERS><PARAM id=\"mix\" value=\"") + c.text + "\"/></PARAMETERS>"));
        EXPECT_EQ (rawParameter (processor, ParameterIDs::mix), c.expectedMix) << c.text;
    }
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
        "<PARAMETERS><PARAM id=\"mix\" value=\"10\"/><PARAM id=\"mix\" value=\"20\"/></PARAMETERS>",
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
        expectAnExactRoundTrip (first, text.toStdString());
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

    // A block of exactly `bytes`, its root padded with a long attribute.
    const auto blockOfSize = [] (int bytes, const std::string& children)
    {
        const auto shell = document (" note=\"\"", children);
        return document (" note=\"" + std::string (static_cast<size_t> (bytes) - shell.size() - 9, 'x') + "\"", children);
    };

    // A complete save whose "vol" the store will write back as "12.34000015258789".
    auto volToBeRewritten = tenParameters();
    volToBeRewritten.replace (volToBeRewritten.find ("\"20.0\""), 6, "\"12.341\"");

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
        { "a byte more than a block may have", blockOfSize (SavedState::maxBlockBytes + 1, mixAt25) },
        { "a block whose save grows past the size once the store rewrites a value",
          blockOfSize (SavedState::maxBlockBytes - 5, volToBeRewritten) },
        { "an element more than a block may have",
          document ("", tenParameters() + repeat ("<x/>", SavedState::maxElements - 11 + 1)) },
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

TEST (State, BlocksAtTheLimitsLoadWithAnExactRoundTrip)
{
    using namespace StateBlocks;

    // The most text a block may carry once a later save's room for rewritten values is set aside.
    const auto roomForValues = static_cast<size_t> (10 * 32);
    const auto mostText = static_cast<size_t> (SavedState::maxBlockBytes) - 9 - roomForValues;

    struct Case
    {
        std::string what, text;
    };

    const Case cases[] = {
        { "the most elements", document ("", tenParameters() + repeat ("<x/>", SavedState::maxElements - 11)) },
        { "the most attributes on a parameter child",
          document ("", "<PARAM id=\"mix\" value=\"25\"" + attributes ('a', 0, SavedState::maxAttributesPerElement - 2) + "/>") },
        { "the most attributes on a parameter child without a value",
          document ("", mixAt25 + "<PARAM id=\"vol\"" + attributes ('a', 0, SavedState::maxAttributesPerElement - 2) + "/>") },
        { "the longest names",
          document (attributes ('a', 0, 1, SavedState::maxNameBytes), mixAt25 + "<" + name ('e', 0, SavedState::maxNameBytes) + "/>") },
        { "every limit at once", denseDocument ('d', SavedState::maxElements, SavedState::maxNestingDepth, SavedState::maxAttributesPerElement,
                                                8, SavedState::maxNameBytes, mostText) },
    };

    for (const auto& c : cases)
    {
        ASSERT_LE (c.text.size(), mostText) << c.what;
        expectAppliedWithAnExactRoundTrip (StateBlocks::fromText (c.text), c.what);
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

    // The bytes a later save may add are kept free.
    juce::MemoryBlock block;
    SavedState::writeBlock (tree ("plain"), block);
    const auto spare = SavedState::maxBlockBytes - static_cast<int> (block.getSize());
    EXPECT_TRUE (SavedState::savesAsItself (tree ("plain"), spare));
    EXPECT_FALSE (SavedState::savesAsItself (tree ("plain"), spare + 1));
}
