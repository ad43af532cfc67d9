// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting code (its VST3 host and its
// lilv-based LV2 host), the way a DAW would, and checks what a host sees and hears.

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/SoftClip.h"
#include "processor/SweepEngine.h"

namespace
{
const juce::StringArray parameterNames { "Angle", "Speed BPM", "Speed Free", "Speed Sync", "Vol",
                                         "Pitch", "Verb",      "Input",      "Mix",        "Output" };

class TransportPlayHead final : public juce::AudioPlayHead
{
public:
    bool playing = false;

    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setBpm (120.0);
        info.setIsPlaying (playing);
        info.setTimeInSamples (0);
        info.setTimeInSeconds (0.0);
        info.setTimeSignature (juce::AudioPlayHead::TimeSignature {});
        return info;
    }
};

struct Format
{
    const char* name;
    std::function<std::unique_ptr<juce::AudioPluginFormat>()> create;
    const char* path;
};

std::ostream& operator<< (std::ostream& os, const Format& format) { return os << format.name; }

juce::AudioBuffer<float> noise (int channels, int frames, juce::int64 seed)
{
    juce::Random random (seed);
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    return buffer;
}

class HostedPlugin : public ::testing::TestWithParam<Format>
{
protected:
    void SetUp() override
    {
        format = GetParam().create();
        juce::OwnedArray<juce::PluginDescription> found;
        format->findAllTypesForFile (found, GetParam().path);
        ASSERT_EQ (found.size(), 1) << "no plug-in found at " << GetParam().path;
        description = *found[0];
    }

    std::unique_ptr<juce::AudioPluginInstance> instantiate (double rate = 44100.0, int block = 512)
    {
        juce::String error;
        auto instance = format->createInstanceFromDescription (description, rate, block, error);
        EXPECT_NE (instance, nullptr) << error;
        return instance;
    }

    // LV2 parameters travel as messages on the control ports, which flow only while the plug-in
    // runs: a host hears of changes, and the plug-in of the host's, at the next processing call.
    static void settle (juce::AudioPluginInstance& plugin)
    {
        plugin.prepareToPlay (44100.0, 64);
        juce::AudioBuffer<float> buffer (2, 64);
        buffer.clear();
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();
    }

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (100) == name)
                return parameter;
        return nullptr;
    }

    std::unique_ptr<juce::AudioPluginFormat> format;
    juce::PluginDescription description;
};
} // namespace

TEST_P (HostedPlugin, DescribesItself)
{
    EXPECT_EQ (description.name, "Tessalune");
    EXPECT_EQ (description.manufacturerName, "Calverin");
    EXPECT_FALSE (description.isInstrument);
    if (juce::String (GetParam().name) == "VST3")
    {
        EXPECT_EQ (description.version, "1.2.0");
    }

    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    EXPECT_EQ (plugin->getName(), "Tessalune");
    EXPECT_EQ (plugin->getTotalNumInputChannels(), 2);
    EXPECT_EQ (plugin->getTotalNumOutputChannels(), 2);
    EXPECT_FALSE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_EQ (plugin->getLatencySamples(), 0);
    EXPECT_TRUE (plugin->hasEditor());
}

TEST_P (HostedPlugin, OffersTheTenParameters)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);

    juce::StringArray names, extra;
    for (auto* parameter : plugin->getParameters())
    {
        const auto name = parameter->getName (100);
        if (parameterNames.contains (name))
            names.add (name);
        else
            extra.add (name);
    }

    // VST3 keeps the plug-in's order; LV2 parameters are properties that a host lists as it likes.
    if (juce::String (GetParam().name) == "VST3")
    {
        ASSERT_EQ (names.size(), 10);
        for (int i = 0; i < 10; ++i)
            EXPECT_EQ (names[i], parameterNames[i]);
    }
    else
    {
        names.sort (false);
        auto expected = parameterNames;
        expected.sort (false);
        EXPECT_EQ (names, expected);
    }

    // Anything beyond the ten is the wrapper's own bypass.
    for (const auto& name : extra)
        EXPECT_TRUE (name.containsIgnoreCase ("bypass")) << name;

    EXPECT_EQ (parameterNamed (*plugin, "Speed BPM")->getCurrentValueAsText(), "1/8");
    EXPECT_NEAR (parameterNamed (*plugin, "Angle")->getValue(), 0.125f, 1.0e-6f);
}

TEST_P (HostedPlugin, AcceptsMatchingMonoOrStereoOnly)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);

    const auto layout = [] (juce::AudioChannelSet in, juce::AudioChannelSet out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::stereo(), juce::AudioChannelSet::stereo())));
    if (juce::String (GetParam().name) == "VST3") // LV2 fixes its ports at build time
    {
        EXPECT_TRUE (plugin->checkBusesLayoutSupported (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::mono())));
        EXPECT_FALSE (plugin->setBusesLayout (layout (juce::AudioChannelSet::mono(), juce::AudioChannelSet::stereo())));
    }
}

TEST_P (HostedPlugin, ProcessesAudioAsTheEngineDescribes)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    TransportPlayHead playHead;
    plugin->setPlayHead (&playHead);
    plugin->prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;

    // Transport stopped: the two clippers only.
    auto stopped = noise (2, 512, 1);
    const auto input = stopped;
    plugin->processBlock (stopped, midi);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
            ASSERT_EQ (stopped.getSample (c, i), softClip (softClip (input.getSample (c, i)))) << c << ", " << i;

    // Transport playing: a full pass of the engine between the clippers, bit for bit.
    playHead.playing = true;
    SweepEngine engine;
    engine.reset();
    for (int block = 0; block < 30; ++block)
    {
        auto buffer = noise (2, 512, block + 2);
        auto expected = buffer;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                expected.setSample (c, i, softClip (expected.getSample (c, i)));
        engine.process (expected, 120.0f, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                expected.setSample (c, i, softClip (expected.getSample (c, i)));

        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << "block " << block << ", channel " << c << ", frame " << i;
    }

    plugin->releaseResources();
    plugin->setPlayHead (nullptr);
}

TEST_P (HostedPlugin, HostParameterChangesReachTheAudio)
{
    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    TransportPlayHead playHead;
    playHead.playing = true;
    plugin->setPlayHead (&playHead);
    plugin->prepareToPlay (44100.0, 256);

    auto* mix = parameterNamed (*plugin, "Mix");
    ASSERT_NE (mix, nullptr);
    mix->setValueNotifyingHost (0.0f); // fully dry: the engine no longer shapes the output

    juce::MidiBuffer midi;
    for (int block = 0; block < 4; ++block)
    {
        auto buffer = noise (2, 256, block);
        const auto input = buffer;
        plugin->processBlock (buffer, midi);
        if (block == 0)
            continue; // the change may arrive at the start of the next block
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_EQ (buffer.getSample (c, i), softClip (softClip (input.getSample (c, i))));
    }
    plugin->setPlayHead (nullptr);
}

TEST_P (HostedPlugin, StateTravelsThroughTheHost)
{
    auto source = instantiate();
    ASSERT_NE (source, nullptr);
    parameterNamed (*source, "Angle")->setValueNotifyingHost (0.75f);
    parameterNamed (*source, "Speed Sync")->setValueNotifyingHost (0.0f);
    parameterNamed (*source, "Mix")->setValueNotifyingHost (0.25f);
    settle (*source);

    juce::MemoryBlock state;
    source->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto target = instantiate();
    ASSERT_NE (target, nullptr);
    target->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
    settle (*target);

    for (const auto& name : parameterNames)
        EXPECT_NEAR (parameterNamed (*target, name)->getValue(), parameterNamed (*source, name)->getValue(), 1.0e-6f) << name;
    EXPECT_EQ (parameterNamed (*target, "Angle")->getCurrentValueAsText(), "270");
}

// Only LV2 hosts are told every value after instantiation and after a restore: a VST3 host takes a
// value change from the plug-in for an edit by the user and marks its project as modified.
class HostedVst3 : public HostedPlugin
{
};

TEST_P (HostedVst3, PreparingPlayingAndRestoringMakeNoHostEdits)
{
    struct EditCounter final : juce::AudioProcessorListener
    {
        std::atomic<int> edits { 0 };
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++edits; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    };

    auto plugin = instantiate();
    ASSERT_NE (plugin, nullptr);
    juce::MemoryBlock state;
    plugin->getStateInformation (state);

    EditCounter counter;
    plugin->addListener (&counter);
    TransportPlayHead playHead;
    playHead.playing = true;
    plugin->setPlayHead (&playHead);
    juce::MidiBuffer midi;

    for (int round = 0; round < 2; ++round)
    {
        plugin->prepareToPlay (44100.0, 256);
        for (int block = 0; block < 4; ++block)
        {
            auto buffer = noise (2, 256, block);
            plugin->processBlock (buffer, midi);
            if (block == 1)
                plugin->setStateInformation (state.getData(), static_cast<int> (state.getSize()));
        }
        plugin->releaseResources();
    }

    EXPECT_EQ (counter.edits.load(), 0);
    plugin->removeListener (&counter);
    plugin->setPlayHead (nullptr);
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedVst3,
                          ::testing::Values (Format { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, TESSALUNE_VST3_PATH }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin,
                          ::testing::Values (Format { "VST3", [] { return std::make_unique<juce::VST3PluginFormat>(); }, TESSALUNE_VST3_PATH },
                                             Format { "LV2", [] { return std::make_unique<juce::LV2PluginFormat>(); }, TESSALUNE_LV2_PATH }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });
