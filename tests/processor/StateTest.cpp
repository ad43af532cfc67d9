#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/ProcessorFixtures.h"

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

/** A block as the host would store it: "VC2!", the text's length, the text, a zero byte. */
juce::MemoryBlock blockWithText (const juce::String& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt (static_cast<int> (text.getNumBytesAsUTF8()));
    out << text;
    out.writeByte (0);
    return out.getMemoryBlock();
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

// A default that was never set is stored unsnapped (1000.00006 ms for "speedFree"), and comes back
// snapped from a saved block: equal to within a hair, which is all a save must guarantee.
void expectSameValues (const std::map<juce::String, float>& actual, const std::map<juce::String, float>& expected)
{
    ASSERT_EQ (actual.size(), expected.size());
    for (const auto& [id, value] : expected)
        EXPECT_NEAR (actual.at (id), value, 1.0e-3f) << id;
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
    expectSameValues (allValues (other), values);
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
