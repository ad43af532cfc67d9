#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "processor/Parameters.h"
#include "processor/SoftClip.h"
#include "processor/TessaluneAudioProcessor.h"
#include "tests/support/ProcessorFixtures.h"
#include "tests/support/ReferenceSweep.h"

namespace
{
constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// The cubic soft clipper (1.5x - 0.5x^3 on the clamped input), written out independently of the
// production header.
float referenceClip (float v)
{
    const double clamped = std::max (-1.0f, std::min (1.0f, v));
    const float y = static_cast<float> (1.5 * clamped - 0.5 * clamped * clamped * clamped);
    return std::max (-1.0f, std::min (1.0f, y));
}

struct PathSettings
{
    const char* name;
    float inputDb, mixPercent, outputDb;
    bool playing;
};

/** Input stage, the engine on a copy, mix and output stage, composed from their descriptions. */
juce::AudioBuffer<float> referencePath (const juce::AudioBuffer<float>& in, const PathSettings& s, SweepEngine& engine)
{
    auto dry = in;
    const auto inGain = juce::Decibels::decibelsToGain (s.inputDb);
    for (int c = 0; c < dry.getNumChannels(); ++c)
        for (int i = 0; i < dry.getNumSamples(); ++i)
            dry.setSample (c, i, referenceClip (inGain * dry.getSample (c, i)));

    auto wet = dry;
    engine.process (wet, 120.0f, s.playing);

    auto out = dry;
    const auto m = s.mixPercent / 100.0f;
    const auto outGain = juce::Decibels::decibelsToGain (s.outputDb);
    for (int c = 0; c < out.getNumChannels(); ++c)
        for (int i = 0; i < out.getNumSamples(); ++i)
            out.setSample (c, i, referenceClip (outGain * (((1.0f - m) * dry.getSample (c, i)) + (m * wet.getSample (c, i)))));
    return out;
}

class SignalPath : public ::testing::Test
{
protected:
    void prepare (int channels, int blockSize, double rate = 44100.0)
    {
        const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (set);
        layout.outputBuses.add (set);
        ASSERT_TRUE (processor.setBusesLayout (layout));
        processor.prepareToPlay (rate, blockSize);
        processor.setPlayHead (&playHead);
    }

    void process (juce::AudioBuffer<float>& buffer) { processor.processBlock (buffer, midi); }

    float processOne (float sample)
    {
        juce::AudioBuffer<float> buffer (2, 1);
        buffer.setSample (0, 0, sample);
        buffer.setSample (1, 0, sample);
        process (buffer);
        return buffer.getSample (0, 0);
    }

    void TearDown() override { processor.setPlayHead (nullptr); }

    TessaluneAudioProcessor processor;
    FakePlayHead playHead;
    juce::MidiBuffer midi;
};
} // namespace

TEST (SoftClip, Values)
{
    struct Case
    {
        float in, out;
    };

    for (const auto& [in, out] : { Case { 0.5f, 0.6875f }, Case { -0.5f, -0.6875f }, Case { 0.25f, 0.3671875f },
                                   Case { 1.0f, 1.0f }, Case { 2.0f, 1.0f }, Case { -3.0f, -1.0f },
                                   Case { 0.0f, 0.0f }, Case { infinity, 1.0f }, Case { -infinity, -1.0f } })
        EXPECT_EQ (softClip (in), out) << in;

    EXPECT_TRUE (std::isnan (softClip (quietNaN)));

    // Every float in -1..1 that the double polynomial and a single rounding give.
    juce::Random random (99);
    for (int i = 0; i < 100000; ++i)
    {
        const auto v = random.nextFloat() * 2.4f - 1.2f;
        ASSERT_EQ (softClip (v), referenceClip (v)) << v;
    }
}

TEST_F (SignalPath, DefaultsWithTransportStoppedClipTwice)
{
    prepare (2, 64);
    playHead.set (120.0, false);

    EXPECT_NEAR (processOne (0.5f), 0.868774f, 5.0e-7f);
    EXPECT_NEAR (processOne (0.25f), 0.526028f, 5.0e-7f);
    EXPECT_NEAR (processOne (0.1f), softClip (0.1495f), 1.0e-6f);
    EXPECT_EQ (processOne (-0.5f), -processOne (0.5f));
    EXPECT_EQ (processor.getSweepPhase(), 0.0f);
}

TEST_F (SignalPath, MatchesItsStagesBitForBit)
{
    const PathSettings cases[] = {
        { "defaults playing", 0.0f, 100.0f, 0.0f, true },
        { "dry only", 0.0f, 0.0f, 0.0f, true },
        { "half wet", 0.0f, 50.0f, 0.0f, true },
        { "input +12 dB", 12.0f, 100.0f, 0.0f, true },
        { "input -12 dB", -12.0f, 30.0f, -3.5f, true },
        { "output +12 dB stopped", 0.0f, 100.0f, 12.0f, false },
        { "odd settings", 1.23f, 66.66f, -7.77f, true },
    };

    for (const auto& s : cases)
    {
        SCOPED_TRACE (s.name);
        for (const auto channels : { 1, 2 })
        {
            SCOPED_TRACE (channels);
            TessaluneAudioProcessor p;
            juce::AudioProcessor::BusesLayout layout;
            const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
            layout.inputBuses.add (set);
            layout.outputBuses.add (set);
            ASSERT_TRUE (p.setBusesLayout (layout));
            setParameter (p, ParameterIDs::input, s.inputDb);
            setParameter (p, ParameterIDs::mix, s.mixPercent);
            setParameter (p, ParameterIDs::output, s.outputDb);
            // The parameters snap to their interval: the reference takes the values they hold.
            const PathSettings snapped { s.name, rawParameter (p, ParameterIDs::input), rawParameter (p, ParameterIDs::mix),
                                         rawParameter (p, ParameterIDs::output), s.playing };
            p.prepareToPlay (44100.0, 512);
            FakePlayHead head;
            head.set (120.0, s.playing);
            p.setPlayHead (&head);

            SweepEngine engine;
            engine.vol = ParameterDefaults::vol;
            engine.reset();

            for (int block = 0; block < 30; ++block)
            {
                auto buffer = noiseBuffer (channels, 512, block);
                const auto expected = referencePath (buffer, snapped, engine);
                p.processBlock (buffer, midi);
                ASSERT_TRUE (sameBits (buffer, expected)) << "block " << block;
            }
            p.setPlayHead (nullptr);
        }
    }
}

TEST_F (SignalPath, InputGainReachesTheClampAtPlusTwelve)
{
    prepare (2, 64);
    playHead.set (120.0, false);
    setParameter (processor, ParameterIDs::input, 12.0f);
    setParameter (processor, ParameterIDs::mix, 0.0f);
    // 0.26 * 3.98107 > 1: clamped to 1, clipped to 1, then 1 again through the output stage.
    EXPECT_EQ (processOne (0.26f), 1.0f);
    EXPECT_EQ (processOne (-0.26f), -1.0f);
    EXPECT_LT (processOne (0.2f), 1.0f);

    setParameter (processor, ParameterIDs::input, -12.0f);
    EXPECT_NEAR (processOne (0.5f), softClip (0.187401f), 1.0e-6f);
}

TEST_F (SignalPath, WithoutPlayHeadTheEngineRunsAt120)
{
    // No play head (the stand-alone app) or no position: the effect runs, at 120 beats per minute.
    for (const auto withPlayHead : { false, true })
    {
        TessaluneAudioProcessor p, reference;
        FakePlayHead empty, playing;
        playing.set (120.0, true);
        p.prepareToPlay (44100.0, 256);
        reference.prepareToPlay (44100.0, 256);
        p.setPlayHead (withPlayHead ? &empty : nullptr);
        reference.setPlayHead (&playing);

        for (int block = 0; block < 50; ++block)
        {
            auto a = noiseBuffer (2, 256, block);
            auto b = a;
            p.processBlock (a, midi);
            reference.processBlock (b, midi);
            ASSERT_TRUE (sameBits (a, b));
        }
        EXPECT_GT (p.getSweepPhase(), 0.0f);
        EXPECT_EQ (p.getEngine().hostBpm, 120.0f);
        p.setPlayHead (nullptr);
        reference.setPlayHead (nullptr);
    }
}

TEST_F (SignalPath, HostTempoReachesTheEngine)
{
    prepare (2, 128);
    playHead.set (90.0, true);
    auto buffer = noiseBuffer (2, 128, 1);
    process (buffer);
    EXPECT_EQ (processor.getEngine().hostBpm, 90.0f);

    playHead.set (std::nullopt, true); // a position without a tempo means 120
    process (buffer);
    EXPECT_EQ (processor.getEngine().hostBpm, 120.0f);
}

TEST_F (SignalPath, ZeroFrameBlockChangesNothing)
{
    prepare (2, 128);
    playHead.set (120.0, true);
    auto buffer = noiseBuffer (2, 100, 3);
    process (buffer);
    const auto phase = processor.getSweepPhase();

    juce::AudioBuffer<float> empty (2, 0);
    process (empty);
    EXPECT_EQ (processor.getSweepPhase(), phase);
}

TEST_F (SignalPath, NonFiniteSamples)
{
    prepare (2, 4);
    playHead.set (120.0, false);
    EXPECT_EQ (processOne (infinity), 1.0f);
    EXPECT_EQ (processOne (-infinity), -1.0f);
    EXPECT_TRUE (std::isnan (processOne (quietNaN)));

    // While playing, a NaN stays in its own sample; its neighbours and the next block are finite.
    playHead.set (120.0, true);
    juce::AudioBuffer<float> buffer (2, 4);
    buffer.clear();
    buffer.setSample (0, 1, quietNaN);
    buffer.setSample (1, 2, infinity);
    process (buffer);
    EXPECT_TRUE (std::isnan (buffer.getSample (0, 1)));
    EXPECT_TRUE (std::isfinite (buffer.getSample (0, 0)));
    EXPECT_TRUE (std::isfinite (buffer.getSample (1, 2)));

    auto next = noiseBuffer (2, 4, 5);
    process (next);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE (std::isfinite (next.getSample (c, i)));
}

TEST_F (SignalPath, BlocksLongerThanPreparedAreStillProcessed)
{
    prepare (2, 64);
    playHead.set (120.0, true);

    TessaluneAudioProcessor reference;
    reference.prepareToPlay (44100.0, 4096);
    FakePlayHead head;
    head.set (120.0, true);
    reference.setPlayHead (&head);

    for (const auto size : { 64, 4096, 17, 1000 })
    {
        auto a = noiseBuffer (2, size, size);
        auto b = a;
        process (a);
        reference.processBlock (b, midi);
        ASSERT_TRUE (sameBits (a, b)) << size;
    }
    reference.setPlayHead (nullptr);
}

TEST_F (SignalPath, StoppedTransportLeavesOnlyTheGainStages)
{
    prepare (2, 256);
    playHead.set (120.0, false);
    auto stopped = noiseBuffer (2, 256, 11, 0.5f);
    const auto input = stopped;
    process (stopped);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (stopped.getSample (c, i), softClip (softClip (input.getSample (c, i))));
    EXPECT_EQ (processor.getSweepPhase(), 0.0f);

    playHead.set (120.0, true);
    auto playing = input;
    process (playing);
    EXPECT_FALSE (sameBits (playing, stopped));
    EXPECT_EQ (playing.getSample (0, 0), 0.0f); // a pass opens silent
    EXPECT_FLOAT_EQ (processor.getSweepPhase(), 256.0f / 11025.0f);
}

TEST_F (SignalPath, AFreshInstanceStartsWithAPassOfTheHostsTempo)
{
    // A session at 90 beats per minute, "1/4", 48 kHz: the plug-in is inserted, sees some blocks
    // with the transport stopped, then plays. The first pass already lasts
    // trunc (60 / 90 * 1 * 48000) = 32000 frames, and every sample is the reference's.
    constexpr int blockSize = 480;
    constexpr int expectedPass = 32000;
    setParameter (processor, ParameterIDs::speedBpm, 13.0f);
    ASSERT_EQ (TempoDivisions::getNames()[13], "1/4");
    prepare (2, blockSize, 48000.0);

    ReferenceSweep reference ({ 48000.0f, true, 13, ParameterDefaults::speedFree, ParameterDefaults::vol, ParameterDefaults::angle });

    playHead.set (90.0, false);
    for (int block = 0; block < 4; ++block)
    {
        auto buffer = noiseBuffer (2, blockSize, block, 0.5f);
        process (buffer);
        reference.stop (90.0f);
    }

    playHead.set (90.0, true);
    std::vector<float> left;
    for (int block = 0; block < 2 * expectedPass / blockSize + 2; ++block)
    {
        auto buffer = noiseBuffer (2, blockSize, 100 + block, 0.5f);

        std::vector<std::vector<float>> expected (2);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                expected[static_cast<size_t> (c)].push_back (referenceClip (buffer.getSample (c, i)));
        reference.process (expected, 90.0f);

        process (buffer);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < blockSize; ++i)
                ASSERT_EQ (buffer.getSample (c, i), referenceClip (expected[static_cast<size_t> (c)][static_cast<size_t> (i)]))
                    << "block " << block << ", channel " << c << ", frame " << i;

        left.insert (left.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + blockSize);
    }

    // Each pass opens with a silent frame: the second one exactly one pass length in.
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (left[expectedPass], 0.0f);
    EXPECT_EQ (left[2 * expectedPass], 0.0f);
    EXPECT_EQ (std::count (left.begin(), left.begin() + 2 * expectedPass + 1, 0.0f), 3);
}
