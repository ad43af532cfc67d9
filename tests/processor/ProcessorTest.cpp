#include <functional>

#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/JuceTestRun.h"
#include "tests/support/ProcessorFixtures.h"

using Set = juce::AudioChannelSet;

TEST (Processor, Identity)
{
    TessaluneAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Tessalune");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_FALSE (processor.isMidiEffect());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    for (const auto index : { 0, 1, -1, 99 })
        EXPECT_EQ (processor.getProgramName (index), "");
    processor.setCurrentProgram (3);
    processor.changeProgramName (0, "renamed");
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    EXPECT_EQ (processor.getProgramName (0), "");

    EXPECT_EQ (processor.getBusCount (true), 1);
    EXPECT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getMainBusNumInputChannels(), 2);
    EXPECT_EQ (processor.getMainBusNumOutputChannels(), 2);

    EXPECT_STREQ (JucePlugin_Manufacturer, "Calverin");
    EXPECT_EQ (JucePlugin_ManufacturerCode, 0x4272656c); // 'Brel'
    EXPECT_EQ (JucePlugin_PluginCode, 0x506c6971);       // 'Pliq'
    EXPECT_EQ (JucePlugin_VersionCode, 0x10200);
    EXPECT_STREQ (JUCE_STRINGIFY (JucePlugin_AAXIdentifier), "com.Calverin.Tessalune");
    EXPECT_EQ (JucePlugin_AAXCategory, 0x2000); // the effect category
    EXPECT_STREQ (JucePlugin_Vst3Category, "Fx");
    EXPECT_EQ (JucePlugin_IsSynth, 0);
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereo)
{
    struct Case
    {
        const char* name;
        Set input, output;
        bool supported;
    };

    const Case cases[] = {
        { "mono to mono", Set::mono(), Set::mono(), true },
        { "stereo to stereo", Set::stereo(), Set::stereo(), true },
        { "mono to stereo", Set::mono(), Set::stereo(), false },
        { "stereo to mono", Set::stereo(), Set::mono(), false },
        { "disabled output", Set::stereo(), Set::disabled(), false },
        { "disabled input", Set::disabled(), Set::stereo(), false },
        { "5.1 to 5.1", Set::create5point1(), Set::create5point1(), false },
    };

    TessaluneAudioProcessor processor;
    for (const auto& c : cases)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (c.input);
        layout.outputBuses.add (c.output);
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.supported) << c.name;
    }
}

TEST (Processor, EachParameterChangeReachesTheEngineAtOnce)
{
    // No block runs here: the engine must hold each new value as soon as the change is made.
    struct Case
    {
        juce::String id;
        float value;
        std::function<float (const SweepEngine&)> setting;
    };

    const Case cases[] = {
        { ParameterIDs::angle, 200.0f, [] (const SweepEngine& e) { return e.angle.load(); } },
        { ParameterIDs::speedBpm, 21.0f, [] (const SweepEngine& e) { return static_cast<float> (e.speedBpm.load()); } },
        { ParameterIDs::speedFree, 650.0f, [] (const SweepEngine& e) { return e.speedFree.load(); } },
        { ParameterIDs::speedSync, 0.0f, [] (const SweepEngine& e) { return e.speedSync.load() ? 1.0f : 0.0f; } },
        { ParameterIDs::vol, 12.5f, [] (const SweepEngine& e) { return e.vol.load(); } },
        { ParameterIDs::pitch, 3.0f, [] (const SweepEngine& e) { return e.pitch.load(); } },
        { ParameterIDs::verb, 4.0f, [] (const SweepEngine& e) { return e.verb.load(); } },
        { ParameterIDs::input, -6.0f, [] (const SweepEngine& e) { return e.input.load(); } },
        { ParameterIDs::mix, 75.0f, [] (const SweepEngine& e) { return e.mix.load(); } },
        { ParameterIDs::output, 2.5f, [] (const SweepEngine& e) { return e.output.load(); } },
        { ParameterIDs::speedSync, 1.0f, [] (const SweepEngine& e) { return e.speedSync.load() ? 1.0f : 0.0f; } },
        { ParameterIDs::speedBpm, 0.0f, [] (const SweepEngine& e) { return static_cast<float> (e.speedBpm.load()); } },
    };

    TessaluneAudioProcessor processor;
    for (const auto& c : cases)
    {
        setParameter (processor, c.id, c.value);
        EXPECT_EQ (c.setting (processor.getEngine()), c.value) << c.id << " = " << c.value;
    }
}

TEST (Processor, PrepareSetsTheRateAndStartsANewPass)
{
    TessaluneAudioProcessor processor;
    EXPECT_EQ (processor.getSweepPhase(), 0.0f);

    processor.prepareToPlay (48000.0, 512);
    const auto& engine = processor.getEngine();
    EXPECT_EQ (engine.sampleRate, 48000.0f);
    for (const auto* fade : { &engine.fadeInEven, &engine.fadeInOdd, &engine.fadeOutEven, &engine.fadeOutOdd })
        EXPECT_EQ (fade->sampleRate, 48000.0f);
    EXPECT_EQ (engine.periodSamples, 12000); // an eighth at 120 bpm

    FakePlayHead playHead;
    playHead.set (120.0, true);
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 3; ++block)
        processor.processBlock (buffer, midi);
    EXPECT_FLOAT_EQ (processor.getSweepPhase(), 1536.0f / 12000.0f);

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getSweepPhase(), 0.0f);
    processor.setPlayHead (nullptr);
}

TEST (Processor, SettingsChangedAfterPrepareApplyFromTheNextComputedPass)
{
    // A pass under way keeps its length: a new setting takes effect at the next wrap or stopped block.
    TessaluneAudioProcessor processor;
    processor.prepareToPlay (44100.0, 256);
    setParameter (processor, ParameterIDs::speedSync, 0.0f);
    EXPECT_EQ (processor.getEngine().periodSamples, 11025);

    FakePlayHead playHead;
    playHead.set (120.0, false);
    processor.setPlayHead (&playHead);
    juce::AudioBuffer<float> buffer (2, 16);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getEngine().periodSamples, 44100);
    processor.setPlayHead (nullptr);
}

TEST (Processor, SweepPhaseReadsOneAtTheEndOfAPass)
{
    TessaluneAudioProcessor processor;
    processor.prepareToPlay (44100.0, 11025);
    FakePlayHead playHead;
    playHead.set (120.0, true);
    processor.setPlayHead (&playHead);

    juce::AudioBuffer<float> buffer (2, 11025);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getSweepPhase(), 1.0f);
    processor.setPlayHead (nullptr);
}

TEST (Processor, CreatePluginFilterMakesAProcessor)
{
    std::unique_ptr<juce::AudioProcessor> processor (createPluginFilter());
    ASSERT_NE (dynamic_cast<TessaluneAudioProcessor*> (processor.get()), nullptr);
}

TEST (Processor, PrepareComputesTheFirstPassFromTheStoresSettings)
{
    // The engine may hold a setting older than the store's (another thread's late copy, see the
    // concurrency tests); preparing must not start the first pass from it.
    TessaluneAudioProcessor processor;
    setParameter (processor, ParameterIDs::speedFree, 200.0f);
    setParameter (processor, ParameterIDs::speedSync, 0.0f);
    const_cast<SweepEngine&> (processor.getEngine()).speedSync = true;

    processor.prepareToPlay (48000.0, 512);
    EXPECT_EQ (processor.getEngine().periodSamples, 9600); // 200 ms, not an eighth at 120 bpm
}

TEST (Processor, HostValuesThatAreNotNumbersOrBeyondTheRangeNeverReachAParameter)
{
    TessaluneAudioProcessor processor;
    const std::pair<const char*, float> values[] = {
        { "angle", 300.0f }, { "speedBpm", 3.0f }, { "speedFree", 4321.0f }, { "speedSync", 0.0f }, { "vol", 12.5f },
        { "pitch", 3.0f },   { "verb", 4.0f },     { "input", -6.0f },       { "mix", 75.0f },      { "output", 2.5f },
    };
    for (const auto& [id, value] : values)
        setParameter (processor, id, value);

    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);
        const auto normalised = parameter->getValue();
        {
            ScopedJuceAssertionCounter juceAssertions; // JUCE's range conversion asserts on NaN, as it should
            parameter->setValueNotifyingHost (std::numeric_limits<float>::quiet_NaN());
        }
        EXPECT_EQ (rawParameter (processor, id), value) << id;
        EXPECT_NEAR (parameter->getValue(), normalised, 1.0e-6f) << id;
    }

    const auto& engine = processor.getEngine();
    EXPECT_EQ (engine.angle, 300.0f);
    EXPECT_EQ (engine.speedBpm, 3);
    EXPECT_FALSE (engine.speedSync);
    EXPECT_EQ (engine.mix, 75.0f);
    EXPECT_TRUE (playsFinite (processor));

    juce::MemoryBlock block;
    processor.getStateInformation (block);
    EXPECT_FALSE (juce::String::fromUTF8 (static_cast<const char*> (block.getData()) + 8, static_cast<int> (block.getSize()) - 9).containsIgnoreCase ("nan"));

    // Values beyond 0..1, infinities included, end at the range's ends, for the switch as for the
    // others: the host reads back a value it can use.
    for (const auto& [id, value] : values)
    {
        auto* parameter = processor.getValueTreeState().getParameter (id);

        for (const auto beyond : { std::numeric_limits<float>::infinity(), 2.0f, 1.0000001f, -std::numeric_limits<float>::infinity(),
                                   -1.0f, -1.0e-30f })
        {
            {
                ScopedJuceAssertionCounter juceAssertions; // JUCE's range conversion asserts on these too
                parameter->setValueNotifyingHost (beyond);
            }
            EXPECT_EQ (parameter->getValue(), beyond > 0.0f ? 1.0f : 0.0f) << id << " set to " << beyond;
            const auto& range = parameter->getNormalisableRange();
            EXPECT_EQ (rawParameter (processor, id), beyond > 0.0f ? range.end : range.start) << id << " set to " << beyond;
        }
    }
}
