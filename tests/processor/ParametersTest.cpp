#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/TempoDivisions.h"
#include "processor/TessaluneAudioProcessor.h"

namespace
{
struct ParameterCase
{
    const char* id;
    const char* name;
    float start, end, interval, skew;
    float defaultValue;
    float normalisedDefault;
};

// What the host sees, in the order it sees it.
const ParameterCase expectedParameters[] = {
    { "angle", "Angle", 0.0f, 360.0f, 1.0f, 1.0f, 45.0f, 0.125f },
    { "speedBpm", "Speed BPM", 0.0f, 21.0f, 1.0f, 1.0f, 10.0f, 10.0f / 21.0f },
    { "speedFree", "Speed Free", 200.0f, 10000.0f, 1.0f, 0.4f, 1000.0f, 0.36706f },
    { "speedSync", "Speed Sync", 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
    { "vol", "Vol", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, 0.5f },
    { "pitch", "Pitch", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, 0.5f },
    { "verb", "Verb", 0.0f, 100.0f, 0.01f, 1.0f, 50.0f, 0.5f },
    { "input", "Input", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, 0.5f },
    { "mix", "Mix", 0.0f, 100.0f, 0.01f, 1.0f, 100.0f, 1.0f },
    { "output", "Output", -12.0f, 12.0f, 0.01f, 1.0f, 0.0f, 0.5f },
};
} // namespace

TEST (TempoDivisions, FollowTheTripletStraightDottedRule)
{
    ASSERT_EQ (TempoDivisions::numDivisions, 22);

    for (int k = 0; k < 6; ++k)
    {
        const auto n = 64 >> k;
        const auto straight = 4.0 / n;
        const auto base = juce::String ("1/") + juce::String (n);

        EXPECT_EQ (TempoDivisions::getName (3 * k), base + " T");
        EXPECT_EQ (TempoDivisions::getName (3 * k + 1), base);
        EXPECT_EQ (TempoDivisions::getName (3 * k + 2), base + " D");
        EXPECT_EQ (TempoDivisions::getBeats (3 * k), static_cast<float> (straight * 2.0 / 3.0));
        EXPECT_EQ (TempoDivisions::getBeats (3 * k + 1), static_cast<float> (straight));
        EXPECT_EQ (TempoDivisions::getBeats (3 * k + 2), static_cast<float> (straight * 1.5));
    }

    const char* bars[] = { "1 BAR", "2 BARS", "4 BARS", "8 BARS" };
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (TempoDivisions::getName (18 + i), bars[i]);
        EXPECT_EQ (TempoDivisions::getBeats (18 + i), static_cast<float> (4 << i));
    }

    EXPECT_EQ (TempoDivisions::getName (TempoDivisions::defaultIndex), "1/8");
    EXPECT_EQ (TempoDivisions::getBeats (0), 0.041666668f);
    EXPECT_EQ (TempoDivisions::getBeats (9), 0.33333334f);
    EXPECT_EQ (TempoDivisions::getName (22), "");
    EXPECT_EQ (TempoDivisions::getName (-1), "");
}

TEST (ParameterLayout, HostSeesTheTenParametersInOrderWithTheirRanges)
{
    TessaluneAudioProcessor processor;
    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), 10);

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        SCOPED_TRACE (expected.id);
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);

        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_EQ (parameter->getLabel(), "");
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());

        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_FLOAT_EQ (range.skew, expected.skew);
        EXPECT_FALSE (range.symmetricSkew);

        EXPECT_NEAR (parameter->getDefaultValue(), expected.normalisedDefault, 1.0e-5f);
        EXPECT_EQ (parameter->convertFrom0to1 (parameter->getDefaultValue()), expected.defaultValue);
        EXPECT_FLOAT_EQ (processor.getValueTreeState().getRawParameterValue (expected.id)->load(), expected.defaultValue);
    }

    auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameters[1]);
    ASSERT_NE (choice, nullptr);
    EXPECT_EQ (choice->choices, TempoDivisions::getNames());
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameters[3]), nullptr);
}

TEST (ParameterLayout, ValuesSnapToTheirInterval)
{
    TessaluneAudioProcessor processor;
    auto& state = processor.getValueTreeState();

    struct Case
    {
        const juce::String& id;
        float typed;
        float stored;
    };

    for (const auto& [id, typed, stored] : { Case { ParameterIDs::angle, 45.4f, 45.0f },
                                             Case { ParameterIDs::vol, 12.344f, 12.34f },
                                             Case { ParameterIDs::input, 20.0f, 12.0f },
                                             Case { ParameterIDs::speedFree, 50.0f, 200.0f } })
    {
        auto* parameter = state.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (typed));
        EXPECT_FLOAT_EQ (state.getRawParameterValue (id)->load(), stored) << id;
    }

    // The skew gives short free lengths more travel: the middle is about 1932 ms.
    auto* speedFree = state.getParameter (ParameterIDs::speedFree);
    EXPECT_EQ (speedFree->convertFrom0to1 (0.0f), 200.0f);
    EXPECT_EQ (speedFree->convertFrom0to1 (1.0f), 10000.0f);
    EXPECT_EQ (speedFree->convertFrom0to1 (0.5f), 1932.0f);
}

TEST (ParameterLayout, HostTextsUseJuceDefaults)
{
    TessaluneAudioProcessor processor;
    auto& state = processor.getValueTreeState();
    EXPECT_EQ (state.getParameter (ParameterIDs::angle)->getCurrentValueAsText(), "45");
    EXPECT_EQ (state.getParameter (ParameterIDs::vol)->getCurrentValueAsText(), "50.00");
    EXPECT_EQ (state.getParameter (ParameterIDs::speedBpm)->getCurrentValueAsText(), "1/8");
    EXPECT_EQ (state.getParameter (ParameterIDs::speedBpm)->getValueForText ("8 BARS"), 1.0f);
}
