// Loads the built VST3 and LV2 plug-ins through JUCE's own hosting code (its VST3 host and its
// lilv-based LV2 host), the way a DAW would, and checks what a host sees and hears.

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/Parameters.h"
#include "processor/SavedState.h"
#include "processor/SoftClip.h"
#include "processor/SweepEngine.h"
#include "tests/support/HostStates.h"
#include "tests/support/StateBlocks.h"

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

// What the processor saves reaches a host wrapped in the host's own state: JUCE's VST3 host keeps the
// component's state (the processor's block, then the VST3 wrapper's own trailing section) in
// base64 under "IComponent" of a binary-XML "VST3PluginState"; JUCE's LV2 host keeps lilv's Turtle,
// where the plug-in's "...StateString" property holds the block in base64. A crafted block goes in
// where the real one was, so a host restores it exactly as it restores one of its own saves.

juce::MemoryBlock vst3WithProcessorBlock (const juce::MemoryBlock& hostSave, const juce::MemoryBlock& block)
{
    const auto state = juce::AudioProcessor::getXmlFromBinary (hostSave.getData(), static_cast<int> (hostSave.getSize()));
    auto* component = state != nullptr ? state->getChildByName ("IComponent") : nullptr;
    if (component == nullptr)
        return {};

    juce::MemoryBlock componentState;
    componentState.fromBase64Encoding (component->getAllSubText());
    const auto ownLength = HostStates::processorBlockLength (componentState);
    if (ownLength == 0)
        return {};

    // The wrapper's trailing section stays, so that it has to be taken off again as in a real save.
    auto replaced = block;
    replaced.append (static_cast<const char*> (componentState.getData()) + ownLength, componentState.getSize() - ownLength);
    component->deleteAllTextElements();
    component->addTextElement (replaced.toBase64Encoding());

    juce::MemoryBlock result;
    juce::AudioProcessor::copyXmlToBinary (*state, result);
    return result;
}

juce::MemoryBlock vst3ProcessorBlock (const juce::MemoryBlock& hostSave)
{
    const auto state = juce::AudioProcessor::getXmlFromBinary (hostSave.getData(), static_cast<int> (hostSave.getSize()));
    auto* component = state != nullptr ? state->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock componentState;
    if (component == nullptr || ! componentState.fromBase64Encoding (component->getAllSubText()))
        return {};
    return { componentState.getData(), HostStates::processorBlockLength (componentState) };
}

/** The ten parameters: the name a host shows, and the plug-in's own range of plain values. */
struct PlainRange
{
    juce::String name;
    juce::NormalisableRange<float> range;
};

const std::map<juce::String, PlainRange>& plainRanges()
{
    using Range = juce::NormalisableRange<float>;
    static const std::map<juce::String, PlainRange> ranges {
        { ParameterIDs::angle, { ParameterNames::angle, Range (0.0f, 360.0f, 1.0f) } },
        { ParameterIDs::speedBpm, { ParameterNames::speedBpm, Range (0.0f, TempoDivisions::numDivisions - 1.0f, 1.0f) } },
        { ParameterIDs::speedFree, { ParameterNames::speedFree, Range (200.0f, 10000.0f, 1.0f, 0.4f) } },
        { ParameterIDs::speedSync, { ParameterNames::speedSync, Range (0.0f, 1.0f, 1.0f) } },
        { ParameterIDs::vol, { ParameterNames::vol, Range (0.0f, 100.0f, 0.01f) } },
        { ParameterIDs::pitch, { ParameterNames::pitch, Range (0.0f, 100.0f, 0.01f) } },
        { ParameterIDs::verb, { ParameterNames::verb, Range (0.0f, 100.0f, 0.01f) } },
        { ParameterIDs::input, { ParameterNames::input, Range (-12.0f, 12.0f, 0.01f) } },
        { ParameterIDs::mix, { ParameterNames::mix, Range (0.0f, 100.0f, 0.01f) } },
        { ParameterIDs::output, { ParameterNames::output, Range (-12.0f, 12.0f, 0.01f) } },
    };
    return ranges;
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

    bool isVst3() const { return juce::String (GetParam().name) == "VST3"; }

    static juce::MemoryBlock hostSave (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock state;
        plugin.getStateInformation (state);
        return state;
    }

    /** Restores a host's state and returns the host's next save. The save is taken before the plug-in
        runs: JUCE's LV2 host replaces the plug-in with a new instance, restored from a save of the
        old one, every time it prepares it to play, and the save must come from the instance that
        took the restore. */
    static juce::MemoryBlock restoreAndSave (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& hostState)
    {
        plugin.setStateInformation (hostState.getData(), static_cast<int> (hostState.getSize()));
        return hostSave (plugin);
    }

    /** The host's save as it would be had the processor saved `block`, or empty when the save does
        not hold a processor block where this format keeps it. */
    juce::MemoryBlock withProcessorBlock (const juce::MemoryBlock& hostSave, const juce::MemoryBlock& block) const
    {
        return isVst3() ? vst3WithProcessorBlock (hostSave, block) : HostStates::lv2WithProcessorBlock (hostSave, block);
    }

    /** The processor's block inside a host's save, or empty when there is none. */
    juce::MemoryBlock processorBlockOf (const juce::MemoryBlock& hostSave) const
    {
        return isVst3() ? vst3ProcessorBlock (hostSave) : HostStates::lv2ProcessorBlock (hostSave);
    }

    /** The value the host shows for a plain value of the parameter. JUCE's LV2 host knows only the
        bundle's minimum and maximum and normalises linearly between them. */
    float hostValueOf (const juce::String& id, float plain) const
    {
        const auto& range = plainRanges().at (id).range;
        return isVst3() ? range.convertTo0to1 (plain) : (plain - range.start) / (range.end - range.start);
    }

    /** The ten parameters' normalised values as the host sees them, by name. */
    std::map<juce::String, float> hostValues (juce::AudioPluginInstance& plugin)
    {
        std::map<juce::String, float> values;
        for (const auto& name : parameterNames)
            values[name] = parameterNamed (plugin, name)->getValue();
        return values;
    }

    /** Sets every one of the ten parameters, through the host, far from its value in `reference`. */
    void holdOtherValues (juce::AudioPluginInstance& plugin, const std::map<juce::String, float>& reference)
    {
        for (const auto& name : parameterNames)
            parameterNamed (plugin, name)->setValueNotifyingHost (reference.at (name) < 0.5f ? 0.8f : 0.2f);
        settle (plugin);

        for (const auto& [name, value] : hostValues (plugin))
            EXPECT_GT (std::abs (value - reference.at (name)), 0.1f) << "the other value of " << name << " did not arrive";
    }

    /** The host's save of `plugin` must hold exactly the processor block `block`, and the plug-in,
        once it runs, must show the host `values`. */
    void expectTheSame (juce::AudioPluginInstance& plugin, const juce::MemoryBlock& save, const juce::MemoryBlock& block,
                        const std::map<juce::String, float>& values, const std::string& which)
    {
        const auto saved = processorBlockOf (save);
        EXPECT_TRUE (saved == block) << which << ": " << StateBlocks::difference (saved, block);

        settle (plugin);
        const auto theirs = hostValues (plugin);
        for (const auto& name : parameterNames)
            EXPECT_NEAR (theirs.at (name), values.at (name), 1.0e-6f) << which << ": " << name;
    }

    /** Saves the plug-in through the host and reopens that save as a host reopens a project: in a
        new instance that has saved, and in one holding other values. Both must save the same
        processor block and show the same values. Returns that block. */
    juce::MemoryBlock expectItsSaveLoadsBack (juce::AudioPluginInstance& edited, const std::string& what)
    {
        const auto save = hostSave (edited);
        const auto block = processorBlockOf (save);
        const auto values = hostValues (edited);
        EXPECT_GT (block.getSize(), 0u) << what;

        auto reopened = instantiate();
        hostSave (*reopened);
        expectTheSame (*reopened, restoreAndSave (*reopened, save), block, values, what + ", reopened in a new instance");

        auto elsewhere = instantiate();
        holdOtherValues (*elsewhere, values);
        hostSave (*elsewhere);
        expectTheSame (*elsewhere, restoreAndSave (*elsewhere, save), block, values,
                       what + ", reopened in an instance holding other values");
        return block;
    }

    /** Changes every value through the host as a user may after a load, saving and reopening each
        time: first to the value whose text is longest, then twice to random values. Returns the
        processor block saved with the longest texts. */
    juce::MemoryBlock expectEveryChangeToLoadBack (juce::AudioPluginInstance& plugin, juce::Random& random, const std::string& what)
    {
        for (const auto& [id, longest] : StateBlocks::longestTexts())
            parameterNamed (plugin, plainRanges().at (id).name)->setValueNotifyingHost (hostValueOf (id, longest.value));
        settle (plugin);
        const auto atLongest = expectItsSaveLoadsBack (plugin, what + ", every value at its longest text");

        for (int round = 0; round < 2; ++round)
        {
            // Values the plug-in holds as they are: a VST3 host goes on showing the value it set,
            // where a new instance shows the one the plug-in snapped it to.
            for (const auto& [id, parameter] : plainRanges())
            {
                const auto plain = parameter.range.snapToLegalValue (parameter.range.convertFrom0to1 (random.nextFloat()));
                parameterNamed (plugin, parameter.name)->setValueNotifyingHost (hostValueOf (id, plain));
            }
            settle (plugin);
            expectItsSaveLoadsBack (plugin, what + ", random values, round " + std::to_string (round));
        }

        return atLongest;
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

TEST_P (HostedPlugin, EveryAcceptedBlockLoadsTheSameFromAnyInstance)
{
    // The blocks a project may hold whose value texts the processor writes otherwise, up to every
    // limit of a block, given to the built plug-in as this host's own state: whatever the instance
    // held, a host sees the same ten values and next saves the same processor block, byte for byte,
    // and that save loads to them again.
    for (const auto& c : StateBlocks::roundTripCases (SavedState::maxBlockBytes, SavedState::maxElements, SavedState::maxAttributesPerElement,
                                                      SavedState::maxNameBytes, SavedState::maxNestingDepth))
    {
        SCOPED_TRACE (c.what);

        auto fresh = instantiate();
        ASSERT_NE (fresh, nullptr);
        const auto hostState = withProcessorBlock (hostSave (*fresh), StateBlocks::fromText (c.text));
        ASSERT_GT (hostState.getSize(), 0u);

        const auto firstSave = restoreAndSave (*fresh, hostState);
        const auto block = processorBlockOf (firstSave);
        ASSERT_GT (block.getSize(), 0u);
        settle (*fresh);
        const auto values = hostValues (*fresh);

        for (const auto& [id, plain] : c.expected)
            EXPECT_NEAR (values.at (plainRanges().at (id).name), hostValueOf (id, plain), 1.0e-6f) << id;

        auto holding = instantiate();
        ASSERT_NE (holding, nullptr);
        restoreAndSave (*holding, hostState);
        expectTheSame (*holding, restoreAndSave (*holding, hostState), block, values, "an instance holding the block's values");

        auto other = instantiate();
        ASSERT_NE (other, nullptr);
        holdOtherValues (*other, values);
        hostSave (*other);
        expectTheSame (*other, restoreAndSave (*other, hostState), block, values, "an instance holding other values");

        auto reloaded = instantiate();
        ASSERT_NE (reloaded, nullptr);
        holdOtherValues (*reloaded, values);
        hostSave (*reloaded);
        expectTheSame (*reloaded, restoreAndSave (*reloaded, firstSave), block, values,
                       "the save restored into an instance holding other values");
    }
}

TEST_P (HostedPlugin, ABlockAtTheLimitStillLoadsAfterTheUserChangesEveryValue)
{
    // Blocks whose saves reach the limit on size once the user gives every value its longest text,
    // given to the built plug-in as this host's own state, then every value changed through the
    // host: each save loads again, to the same values and processor block, in a new instance and
    // in one holding other values.
    juce::Random random (31);
    size_t largestBlock = 0;

    for (const auto& c : StateBlocks::blocksWithTheMostRoomToGrow (SavedState::maxBlockBytes))
    {
        SCOPED_TRACE (c.what);
        auto plugin = instantiate();
        ASSERT_NE (plugin, nullptr);
        const auto hostState = withProcessorBlock (hostSave (*plugin), StateBlocks::fromText (c.text));
        ASSERT_GT (hostState.getSize(), 0u);

        const auto loaded = processorBlockOf (restoreAndSave (*plugin, hostState));
        settle (*plugin);
        const auto values = hostValues (*plugin);
        for (const auto& [id, plain] : c.expected)
            ASSERT_NEAR (values.at (plainRanges().at (id).name), hostValueOf (id, plain), 1.0e-6f) << id << ": the block was not applied";

        const auto atLongest = expectEveryChangeToLoadBack (*plugin, random, c.what);
        EXPECT_EQ (atLongest.getSize(), 9 + StateBlocks::atLongestTexts (StateBlocks::textOf (loaded).toStdString()).size());
        largestBlock = std::max (largestBlock, atLongest.getSize());
    }

    EXPECT_EQ (largestBlock, static_cast<size_t> (SavedState::maxBlockBytes));

    // Blocks that fill the limit with the values they load: refused whole, or else every change
    // after the load must still give a save that loads.
    for (const auto& text : StateBlocks::blocksThatFillTheLimit (SavedState::maxBlockBytes))
    {
        const auto what = "a block of " + std::to_string (text.size() + 9) + " bytes, no room for longer texts";
        SCOPED_TRACE (what);
        auto plugin = instantiate();
        ASSERT_NE (plugin, nullptr);
        const auto valuesBefore = hostValues (*plugin);
        const auto before = hostSave (*plugin);
        const auto after = restoreAndSave (*plugin, withProcessorBlock (before, StateBlocks::fromText (text)));

        if (processorBlockOf (after) == processorBlockOf (before))
            expectTheSame (*plugin, after, processorBlockOf (before), valuesBefore, "refused");
        else
            expectEveryChangeToLoadBack (*plugin, random, what);
    }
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
