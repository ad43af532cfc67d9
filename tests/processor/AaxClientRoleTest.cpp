// The AAX host and JUCE's AAX client are not available on this platform. These tests play the
// client's part from the outside, with JUCE's own cross-platform pieces of it: how it scans the
// plug-in, which descriptions and plug-in IDs it registers, how it prepares and bypasses, and how
// it carries the state chunk.

#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/ProcessorFixtures.h"

namespace
{
using Set = juce::AudioChannelSet;

// The stem formats an AAX host offers, as JUCE's channel sets.
const std::vector<Set> aaxStemFormats {
    Set::mono(),           Set::stereo(),          Set::createLCR(),       Set::createLCRS(),
    Set::quadraphonic(),   Set::create5point0(),   Set::create5point1(),   Set::create6point0(),
    Set::create6point1(),  Set::create7point0(),   Set::create7point1(),   Set::create7point0SDDS(),
    Set::create7point1SDDS(), Set::ambisonic (1), Set::ambisonic (2),    Set::ambisonic (3),
};

juce::String fourCharacters (juce::int32 code)
{
    juce::String text;
    for (int shift = 24; shift >= 0; shift -= 8)
        text += static_cast<char> ((code >> shift) & 0xff);
    return text;
}

class ParameterReports final : public juce::AudioProcessorListener
{
public:
    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

    std::set<int> changed;
};
} // namespace

TEST (AaxClientRole, ScanRegistersMonoAndStereoWithJucesDefaultIds)
{
    std::unique_ptr<juce::AudioProcessor> scanned (createPluginFilter());
    EXPECT_EQ (scanned->getName(), "Tessalune");
    EXPECT_FALSE (scanned->acceptsMidi());
    EXPECT_FALSE (scanned->producesMidi());
    EXPECT_EQ (scanned->getBusCount (true), 1);
    EXPECT_EQ (scanned->getBusCount (false), 1);

    std::map<juce::String, std::pair<juce::String, juce::String>> registered;
    const auto& extensions = scanned->getAAXClientExtensions();

    for (const auto& input : aaxStemFormats)
    {
        for (const auto& output : aaxStemFormats)
        {
            juce::AudioProcessor::BusesLayout layout;
            layout.inputBuses.add (input);
            layout.outputBuses.add (output);

            if (scanned->checkBusesLayoutSupported (layout))
                registered[input.getDescription() + " -> " + output.getDescription()] = {
                    fourCharacters (extensions.getPluginIDForMainBusConfig (input, output, false)),
                    fourCharacters (extensions.getPluginIDForMainBusConfig (input, output, true))
                };
        }
    }

    const std::map<juce::String, std::pair<juce::String, juce::String>> expected {
        { Set::mono().getDescription() + " -> " + Set::mono().getDescription(), { "jcbb", "jybb" } },
        { Set::stereo().getDescription() + " -> " + Set::stereo().getDescription(), { "jccc", "jycc" } },
    };
    EXPECT_EQ (registered, expected);
}

TEST (AaxClientRole, ALongerBlockIsPreparedForInsideTheCallbackAndRestartsThePass)
{
    TessaluneAudioProcessor processor;
    FakePlayHead playHead;
    playHead.set (120.0, true);
    processor.setPlayHead (&playHead);

    auto largestBlock = 1024;
    processor.prepareToPlay (44100.0, largestBlock);
    juce::MidiBuffer midi;

    for (const auto size : { 512, 1024, 700, 2048, 64, 4096 })
    {
        auto buffer = noiseBuffer (2, size, size);

        if (size > largestBlock)
        {
            largestBlock = size;
            processor.prepareToPlay (44100.0, largestBlock);
            EXPECT_EQ (processor.getSweepPhase(), 0.0f);
        }

        const auto phaseBefore = processor.getSweepPhase();
        processor.processBlock (buffer, midi);
        EXPECT_FLOAT_EQ (processor.getSweepPhase(), phaseBefore + static_cast<float> (size) / 11025.0f);
    }
    processor.setPlayHead (nullptr);
}

TEST (AaxClientRole, BypassPassesTheAudioThroughUntouched)
{
    TessaluneAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    auto buffer = noiseBuffer (2, 256, 3);
    const auto input = buffer;
    juce::MidiBuffer midi;
    processor.processBlockBypassed (buffer, midi);
    EXPECT_TRUE (sameBits (buffer, input));
    EXPECT_EQ (processor.getSweepPhase(), 0.0f);
}

TEST (AaxClientRole, StateChunkRestoreReportsTheChangedParametersToTheHost)
{
    TessaluneAudioProcessor source;
    setParameter (source, ParameterIDs::angle, 300.0f);
    setParameter (source, ParameterIDs::mix, 20.0f);

    // The client asks for the chunk's size and then for the chunk: two saves, the same bytes.
    juce::MemoryBlock sizeQuery, chunk;
    source.getStateInformation (sizeQuery);
    source.getStateInformation (chunk);
    EXPECT_EQ (sizeQuery, chunk);

    TessaluneAudioProcessor target;
    ParameterReports reports;
    target.addListener (&reports);
    target.setStateInformation (chunk.getData(), static_cast<int> (chunk.getSize()));
    target.removeListener (&reports);

    EXPECT_EQ (reports.changed, (std::set<int> { 0, 8 })); // "angle" and "mix", in host order
    EXPECT_EQ (rawParameter (target, ParameterIDs::angle), 300.0f);
    EXPECT_EQ (rawParameter (target, ParameterIDs::mix), 20.0f);
}
