/*
 * Tests check SweepEngine's per-frame gain, pass lengths and tempo handling, plus the LinearFade
 * ramp and truncateToInt32 helpers it relies on. Most engine tests feed a buffer of ones, so each
 * output sample equals the gain the engine applied at that frame and channel. One test runs the
 * engine block by block against ReferenceSweep, which processes the whole input in one call, and
 * demands bit-identical output, so state must carry exactly across block boundaries. Other tests
 * pin the rules for when a host tempo is stored and when it changes the pass length, and check
 * that invalid tempos and sample rates keep output finite.
 */
#include <cmath>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "processor/SweepEngine.h"
#include "processor/TempoDivisions.h"
#include "tests/support/ReferenceSweep.h"

namespace
{
// Used as invalid tempos, sample rates and truncation inputs throughout the degenerate-input
// tests.
constexpr float quietNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

// Settings are assigned after prepare and before reset; the period tests read periodSamples right
// after this helper, so reset is the step that makes the pass length follow these settings and the
// stored tempo.
void prepare (SweepEngine& engine, const EngineSettings& s)
{
    engine.prepare (s.sampleRate);
    engine.speedSync = s.sync;
    engine.speedBpm = s.division;
    engine.speedFree = s.freeMs;
    engine.vol = s.vol;
    engine.angle = s.angle;
    engine.reset();
}

// With the default value of 1 every output sample is the bare gain, so expectations can be written
// as fade steps and level factors.
juce::AudioBuffer<float> constantBuffer (int channels, int frames, float value = 1.0f)
{
    juce::AudioBuffer<float> buffer (channels, frames);
    for (int c = 0; c < channels; ++c)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, frames);
    return buffer;
}

// Copies each channel into a std::vector so whole buffers compare with == and can be handed to
// ReferenceSweep.
std::vector<std::vector<float>> toVectors (const juce::AudioBuffer<float>& buffer)
{
    std::vector<std::vector<float>> result;
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        result.emplace_back (buffer.getReadPointer (c), buffer.getReadPointer (c) + buffer.getNumSamples());
    return result;
}

/** Runs the engine in blocks of blockSize and the reference in one go over the same input, and
    expects identical bits everywhere. */
void expectMatchesReference (const EngineSettings& s, int channels, int frames, int blockSize, float bpm = 120.0f)
{
    // Fixed seed: the input is the same on every run, so a mismatch always reproduces at the same
    // frame.
    juce::Random random (12345);
    juce::AudioBuffer<float> input (channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    auto expected = toVectors (input);
    ReferenceSweep reference (s);
    // The reference sees the whole input at once, so any difference after a block edge shows state
    // lost or stepped twice between engine calls.
    reference.process (expected, bpm);

    SweepEngine engine;
    prepare (engine, s);
    for (int start = 0; start < frames; start += blockSize)
    {
        // The last block is shorter when frames is not a multiple of blockSize, e.g. 44072 frames
        // in blocks of 512 end with a 40-frame block.
        const auto n = std::min (blockSize, frames - start);
        juce::AudioBuffer<float> block (channels, n);
        for (int c = 0; c < channels; ++c)
            block.copyFrom (c, 0, input, c, start, n);
        // The third argument is true for a playing transport; the stopped-transport tests below
        // pass false.
        engine.process (block, bpm, true);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (block.getSample (c, i), expected[static_cast<size_t> (c)][static_cast<size_t> (start + i)])
                    << "channel " << c << ", frame " << start + i;
    }
}
} // namespace

//==============================================================================
TEST (LinearFade, StepsThroughItsLengthThenHoldsTheTarget)
{
    // Steps is the sample rate over 100 truncated, i.e. a 10 ms fade: 22050 / 100 = 220.5 gives
    // 220.
    struct Case
    {
        float sampleRate;
        int steps;
    };

    for (const auto& [rate, steps] : { Case { 44100.0f, 441 }, Case { 48000.0f, 480 }, Case { 88200.0f, 882 },
                                       Case { 96000.0f, 960 }, Case { 22050.0f, 220 } })
    {
        SCOPED_TRACE (rate);
        LinearFade fade;
        fade.sampleRate = rate;

        // Call i returns start plus (end - start) times i / steps, so the first call returns the
        // start value exactly and call 440 at 44.1 kHz returns 440/441.
        for (int i = 0; i < steps; ++i)
            ASSERT_EQ (fade.getNextValue (0.0f, 1.0f), static_cast<float> (i) / static_cast<float> (steps));

        EXPECT_FALSE (fade.finished);
        // The call numbered steps lands exactly on the end value and is the one that sets
        // finished.
        EXPECT_EQ (fade.getNextValue (0.0f, 1.0f), 1.0f);
        EXPECT_TRUE (fade.finished);
        // Once finished, the fade returns whatever end value it is given, ignoring the start.
        EXPECT_EQ (fade.getNextValue (0.25f, 0.75f), 0.75f);

        fade.restart();
        // restart puts the position back to zero, so the next call returns the new start value.
        EXPECT_EQ (fade.getNextValue (0.25f, 0.75f), 0.25f);
    }
}

TEST (LinearFade, ZeroOrNegativeLengthFinishesOnTheFirstStep)
{
    // 50 Hz gives 0.5 steps, truncated to 0; zero, negative and NaN rates also give no positive
    // length, so the first call already returns the end value.
    for (const auto rate : { 0.0f, 50.0f, -44100.0f, quietNaN })
    {
        LinearFade fade;
        fade.sampleRate = rate;
        EXPECT_EQ (fade.getNextValue (3.0f, 7.0f), 7.0f);
        EXPECT_TRUE (fade.finished);
    }
}

//==============================================================================
struct PeriodCase
{
    const char* name;
    // Brace order is sample rate, sync flag, division index, free length in ms, then vol and angle
    // as in later tests.
    EngineSettings settings;
    int expectedPeriod;
};

class SweepEnginePeriod : public ::testing::TestWithParam<PeriodCase>
{
};

TEST_P (SweepEnginePeriod, FollowsSettingsSampleRateAndStoredTempo)
{
    SweepEngine engine;
    prepare (engine, GetParam().settings);
    EXPECT_EQ (engine.periodSamples, GetParam().expectedPeriod);
}

// Worked lengths: 60/120 s per beat times half a beat at 44100 Hz gives 11025; eight bars are 32
// beats, 16 s, 705600 frames; a 1/64 triplet is 1/24 beat, 918.75 frames truncated to 918; 333 ms
// gives 14685.3, truncated to 14685; a zero rate gives 0, raised to a minimum of 1.
INSTANTIATE_TEST_SUITE_P (Lengths, SweepEnginePeriod,
                          ::testing::Values (PeriodCase { "eighth_120bpm", { 44100.0f, true, 10 }, 11025 },
                                             PeriodCase { "quarter_48k", { 48000.0f, true, 13 }, 24000 },
                                             PeriodCase { "eight_bars", { 44100.0f, true, 21 }, 705600 },
                                             PeriodCase { "sixtyfourth_triplet", { 44100.0f, true, 0 }, 918 },
                                             PeriodCase { "free_1000ms", { 44100.0f, false, 10, 1000.0f }, 44100 },
                                             PeriodCase { "free_200ms", { 44100.0f, false, 10, 200.0f }, 8820 },
                                             PeriodCase { "free_333ms", { 44100.0f, false, 10, 333.0f }, 14685 },
                                             PeriodCase { "free_at_zero_rate", { 0.0f, false, 10, 1000.0f }, 1 }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

// At 300 bpm the 1/64 triplet lasts 0.2 s / 24 times 44100 = 367.5 frames, truncated to 367, still
// at least one frame.
TEST (SweepEngine, ShortestDivisionAtFastTempoStillHasFrames)
{
    SweepEngine engine;
    prepare (engine, { 44100.0f, true, 0 });
    juce::AudioBuffer<float> empty (2, 0);
    engine.process (empty, 300.0f, true); // zero frames: tempo is not stored
    EXPECT_EQ (engine.hostBpm, 120.0f);

    // 918 frames finish the first pass at the prepared 120 bpm; the extra frame crosses the wrap,
    // where the stored 300 bpm sets the new length.
    auto buffer = constantBuffer (2, 918 + 1);
    engine.process (buffer, 300.0f, true); // stored on the first frame, used from the first wrap
    EXPECT_EQ (engine.hostBpm, 300.0f);
    EXPECT_EQ (engine.periodSamples, 367);
}

//==============================================================================
TEST (SweepEngine, MatchesTheReferenceBitForBit)
{
    struct Case
    {
        const char* name;
        EngineSettings settings;
        int channels;
        int blockSize;
    };

    // Cases vary channel count, direction, vol extremes, sync against free length, sample rate and
    // block size, including one-frame blocks and blocks larger than a pass.
    const Case cases[] = {
        { "stereo forward", { 44100.0f, true, 10, 1000.0f, 50.0f, 45.0f }, 2, 512 },
        { "stereo backward", { 44100.0f, true, 10, 1000.0f, 50.0f, 180.0f }, 2, 256 },
        { "mono forward vol 0", { 44100.0f, true, 10, 1000.0f, 0.0f, 0.0f }, 1, 333 },
        { "mono backward vol 100", { 44100.0f, true, 10, 1000.0f, 100.0f, 90.0f }, 1, 64 },
        { "four channels 48k", { 48000.0f, true, 9, 1000.0f, 25.0f, 300.0f }, 4, 1000 },
        { "free odd length", { 44100.0f, false, 10, 333.0f, 50.0f, 45.0f }, 2, 1 },
        { "short pass 22k", { 22050.0f, false, 10, 200.0f, 10.0f, 200.0f }, 3, 4096 },
    };

    for (const auto& testCase : cases)
    {
        SCOPED_TRACE (testCase.name);
        // 3 * 14685 + 17 = 44072 frames, enough for at least three wraps of the longest pass
        // length used with sync on (11025 frames) and of the 333 ms free length.
        expectMatchesReference (testCase.settings, testCase.channels, 3 * 14685 + 17, testCase.blockSize);
    }
}

TEST (SweepEngine, PassShapeOfAnEighthAt120Bpm)
{
    SweepEngine engine;
    // Eighth note at 120 bpm and 44.1 kHz: one pass of 11025 frames, which the buffer below fills
    // exactly.
    prepare (engine, { 44100.0f, true, 10, 1000.0f, 50.0f, 45.0f });
    auto buffer = constantBuffer (2, 11025);
    engine.process (buffer, 120.0f, true);

    const auto* left = buffer.getReadPointer (0);
    const auto* right = buffer.getReadPointer (1);

    // Every pass opens with a silent frame, then the 10 ms fade-in; the sound starts on the left.
    EXPECT_EQ (left[0], 0.0f);
    EXPECT_EQ (right[0], 0.0f);
    // Frame 441 is where the 441-step fade-in reaches full level.
    EXPECT_GT (left[441], 0.15f);
    EXPECT_LT (right[441], 0.02f);

    // Frames 0 to 5511 form the first half, 5512 onwards the second: in the middle both channels
    // carry the sound at full level, the right one a hair above 1 because the length is odd.
    EXPECT_NEAR (right[5511], 1.0f, 1.0e-3f);
    EXPECT_NEAR (left[5511], 1.0f, 1.0e-3f);
    // The second half starts at 5512 because 11025 is odd: the first half takes 5512 frames, the
    // second 5513.
    EXPECT_GT (right[5512], 1.0f);
    EXPECT_NEAR (left[5512] / right[5512], 1.0000907f, 1.0e-6f);

    // The fade-out window is the last 441 frames; the last frame is not silent yet.
    EXPECT_NEAR (right[10584], right[10583], 1.0e-4f);
    // A ratio near one half means the last two frames sit on the fade-out's two lowest nonzero
    // steps.
    EXPECT_NEAR (right[11024] / right[11023], 1.0f / 2.0f, 1.0e-2f);
    EXPECT_GT (right[11024], 0.0f);
    EXPECT_NEAR (left[10000], 0.0f, 0.1f);

    // After a full pass the counter equals the pass length; the next frame wraps it to 1 and opens
    // a new pass with silence.
    EXPECT_EQ (engine.sampleCounter, 11025);
    auto next = constantBuffer (2, 1);
    engine.process (next, 120.0f, true);
    EXPECT_EQ (engine.sampleCounter, 1);
    EXPECT_EQ (next.getSample (0, 0), 0.0f);
}

TEST (SweepEngine, FloorLevelFollowsVol)
{
    // Below 100 Hz the fades are zero frames long, so the first frame shows the bare floor level.
    struct Case
    {
        float vol;
        float gain;
    };

    // The 50 Hz rate gives fades of 0.5 frames, truncated to 0, so no fade step scales the first
    // frame.
    for (const auto& [vol, gain] : { Case { 50.0f, 0.158489f }, Case { 0.0f, 0.025119f }, Case { 100.0f, 1.0f } })
    {
        SweepEngine engine;
        prepare (engine, { 50.0f, false, 10, 1000.0f, vol, 0.0f });
        auto buffer = constantBuffer (2, 1);
        engine.process (buffer, 120.0f, true);
        EXPECT_NEAR (buffer.getSample (0, 0), gain, 1.0e-6f) << "vol " << vol;
        EXPECT_EQ (buffer.getSample (1, 0), 0.0f); // the channel the sound travels to starts silent
    }
}

TEST (SweepEngine, FadesNeverCompleteInAVeryShortPass)
{
    // 367 frames at 44.1 kHz: 183 frames of fade-in, 184 of fade-out, both shorter than 441.
    SweepEngine engine;
    // Storing hostBpm by hand and calling reset recomputes the pass length without processing any
    // audio.
    prepare (engine, { 44100.0f, true, 0, 1000.0f, 100.0f, 45.0f });
    engine.hostBpm = 300.0f;
    engine.reset();
    ASSERT_EQ (engine.periodSamples, 367);

    auto buffer = constantBuffer (1, 367);
    engine.process (buffer, 300.0f, true);
    // vol 100 removes the level swing; channel 0 (forward) only fades and goes out in the second half.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 182), 182.0f / 441.0f);
    // Half the pass is 367 / 2 = 183.5 frames; the forward channel's level falls linearly over the
    // second half, to this factor at frame 366.
    const auto travel = 1.0f - (366.0f - 183.5f) / 183.5f;
    // The fade-out runs from frame 183 to 366, 184 calls, so the last returns 1 - 183/441 and the
    // fade stays unfinished.
    EXPECT_FLOAT_EQ (buffer.getSample (0, 366), (1.0f - 183.0f / 441.0f) * travel);
    EXPECT_FALSE (engine.fadeOutEven.finished);
}

TEST (SweepEngine, ChannelsOfOneParityShareTheirFades)
{
    SweepEngine engine;
    prepare (engine, { 44100.0f, true, 10, 1000.0f, 100.0f, 45.0f });
    auto buffer = constantBuffer (4, 3);
    engine.process (buffer, 120.0f, true);
    // Channels 0 and 2 take alternate steps of the even fade-in.
    EXPECT_EQ (buffer.getSample (0, 1), 2.0f / 441.0f);
    EXPECT_EQ (buffer.getSample (2, 1), 3.0f / 441.0f);
    // Three frames times two channels per parity gives six steps on each fade.
    EXPECT_EQ (engine.fadeInEven.position, 6);
    EXPECT_EQ (engine.fadeInOdd.position, 6);
}

TEST (SweepEngine, OnlyTheSetOfTheAngleMatters)
{
    const auto render = [] (float angle)
    {
        SweepEngine engine;
        prepare (engine, { 44100.0f, true, 10, 1000.0f, 30.0f, angle });
        auto buffer = constantBuffer (2, 11025);
        engine.process (buffer, 120.0f, true);
        return toVectors (buffer);
    };

    const auto forward = render (0.0f);
    // Angles from 0 up to just under 90, and from 270 to 360, all give the forward output bit for
    // bit.
    for (const auto angle : { 45.0f, 89.99f, 270.0f, 360.0f })
        EXPECT_EQ (render (angle), forward) << angle;

    // 90 up to just under 270 gives the backward output.
    const auto backward = render (90.0f);
    EXPECT_NE (backward, forward);
    for (const auto angle : { 180.0f, 269.99f })
        EXPECT_EQ (render (angle), backward) << angle;

    // Backward is the mirror image: the channels swap roles.
    EXPECT_EQ (backward[0], forward[1]);
    EXPECT_EQ (backward[1], forward[0]);
}

//==============================================================================
TEST (SweepEngine, TempoIsStoredOnlyWhenItDiffersInHundredths)
{
    struct Case
    {
        float bpm;
        float stored;
    };

    // 120.004 is within a hundredth of the stored 120 and leaves it; 120.01 and 90 replace it.
    for (const auto& [bpm, stored] : { Case { 120.004f, 120.0f }, Case { 120.01f, 120.01f }, Case { 90.0f, 90.0f } })
    {
        SweepEngine engine;
        prepare (engine, {});
        auto buffer = constantBuffer (2, 16);
        engine.process (buffer, bpm, true);
        EXPECT_EQ (engine.hostBpm, stored) << bpm;
    }
}

TEST (SweepEngine, WhilePlayingANewTempoActsFromTheNextWrap)
{
    SweepEngine engine;
    prepare (engine, {});
    // The default settings give an eighth-note pass of 11025 frames at the stored 120 bpm.
    ASSERT_EQ (engine.periodSamples, 11025);

    // The pass under way keeps its length; the tempo, stored on the block's first frame, gives
    // the next pass its length.
    auto pass = constantBuffer (2, 11025);
    engine.process (pass, 60.0f, true);
    EXPECT_EQ (engine.hostBpm, 60.0f);
    // The tempo is already stored, but the pass in progress keeps its 11025 frames.
    EXPECT_EQ (engine.periodSamples, 11025);

    auto next = constantBuffer (2, 1);
    engine.process (next, 60.0f, true);
    // The one frame crosses the wrap: 60 bpm doubles the eighth to 0.5 s, 22050 frames.
    EXPECT_EQ (engine.periodSamples, 22050);
}

TEST (SweepEngine, WhileStoppedTheTempoIsStoredSoTheFirstPassHasIt)
{
    struct Case
    {
        float stoppedBpm;
        float stored;
        int firstPass;
    };

    // 60 beats per minute: "1/8" lasts 0.5 s. 120.004 does not differ from 120 in hundredths.
    // Tempos that give no usable length leave the last good one.
    for (const auto& [bpm, stored, firstPass] :
         { Case { 60.0f, 60.0f, 22050 }, Case { 120.004f, 120.0f, 11025 }, Case { 90.0f, 90.0f, 14700 },
           Case { 0.0f, 120.0f, 11025 }, Case { -60.0f, 120.0f, 11025 }, Case { quietNaN, 120.0f, 11025 },
           Case { infinity, 120.0f, 11025 } })
    {
        // Each case checks a stopped block first, then a playing start; 90 bpm gives 60/90 * 0.5 *
        // 44100 = 14700 frames.
        SCOPED_TRACE (bpm);
        SweepEngine engine;
        prepare (engine, {});

        auto stopped = constantBuffer (2, 64);
        // While stopped a valid tempo is stored and the pass length recomputed at once; the
        // counter stays at zero.
        engine.process (stopped, bpm, false);
        EXPECT_EQ (engine.hostBpm, stored);
        EXPECT_EQ (engine.periodSamples, firstPass);
        EXPECT_EQ (engine.sampleCounter, 0);

        // The transport starts: the first pass already has the stopped blocks' tempo.
        auto pass = constantBuffer (2, firstPass + 1);
        // Invalid tempos are swapped for 120 here, so the playing run shows only what the stopped
        // block left behind.
        engine.process (pass, std::isfinite (bpm) && bpm > 0.0f ? bpm : 120.0f, true);
        // The buffer is one frame longer than the first pass, so its last frame is the opening
        // frame of the second pass.
        EXPECT_EQ (pass.getSample (0, firstPass), 0.0f) << "the second pass opens here, with a silent frame";
        EXPECT_NE (pass.getSample (0, firstPass - 1), 0.0f);
        EXPECT_EQ (engine.sampleCounter, 1);
    }
}

TEST (SweepEngine, AStartAfterStoppedBlocksMatchesTheReferenceBitForBit)
{
    // A fresh engine at 48 kHz, "1/4", with the host at 90 beats per minute: the first pass lasts
    // trunc (60 / 90 * 1 * 48000) frames, exactly as every later one.
    const EngineSettings settings { 48000.0f, true, 13, 1000.0f, 30.0f, 45.0f };
    constexpr int expectedPass = 32000;
    // Float arithmetic here gives exactly 32000, the same value the engine must reach.
    ASSERT_EQ (static_cast<int> ((60.0f / 90.0f) * 1.0f * 48000.0f), expectedPass);

    SweepEngine engine;
    prepare (engine, settings);
    ReferenceSweep reference (settings);

    // Then blocks with tempos no host should report, which both must pass over.
    const float stoppedTempos[] = { 90.0f, 90.0f, 90.0f, 0.0f, -60.0f, quietNaN, infinity };
    // reference.stop gets the same tempo sequence, so both end up holding 90 bpm when playback
    // starts.
    for (const auto bpm : stoppedTempos)
    {
        auto stopped = constantBuffer (2, 480, 0.5f);
        engine.process (stopped, bpm, false);
        reference.stop (bpm);
    }
    // The trailing invalid tempos did not overwrite the 90 stored by the earlier blocks.
    EXPECT_EQ (engine.periodSamples, expectedPass);

    // Two full passes plus 100 frames, so the run crosses two wraps.
    const auto frames = 2 * expectedPass + 100;
    juce::Random random (4321);
    juce::AudioBuffer<float> input (2, frames);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < frames; ++i)
            input.setSample (c, i, random.nextFloat() * 2.0f - 1.0f);

    auto expected = toVectors (input);
    reference.process (expected, 90.0f);

    // Fixed 512-frame blocks do not line up with the 32000-frame passes, so the wraps fall inside
    // blocks.
    for (int start = 0; start < frames; start += 512)
    {
        const auto n = std::min (512, frames - start);
        juce::AudioBuffer<float> block (2, n);
        for (int c = 0; c < 2; ++c)
            block.copyFrom (c, 0, input, c, start, n);
        engine.process (block, 90.0f, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < n; ++i)
                ASSERT_EQ (block.getSample (c, i), expected[static_cast<size_t> (c)][static_cast<size_t> (start + i)])
                    << "channel " << c << ", frame " << start + i;
    }

    // Every pass opens with a silent frame on both channels: the first two at the pass length.
    for (const auto passStart : { expectedPass, 2 * expectedPass })
    {
        // Both wrap points in the reference output are silent on both channels, while the frame
        // just before is not.
        EXPECT_EQ (expected[0][static_cast<size_t> (passStart)], 0.0f) << passStart;
        EXPECT_EQ (expected[1][static_cast<size_t> (passStart)], 0.0f) << passStart;
        EXPECT_NE (expected[0][static_cast<size_t> (passStart - 1)], 0.0f) << passStart;
    }
}

TEST (SweepEngine, StoppedTransportResetsAndLeavesAudioUntouched)
{
    SweepEngine engine;
    prepare (engine, {});
    // 5000 frames leave the engine mid-pass, so the reset done by the stopped block is visible.
    auto running = constantBuffer (2, 5000);
    engine.process (running, 120.0f, true);
    ASSERT_EQ (engine.sampleCounter, 5000);

    // Switching to the free length lets the stopped block show that the period is recomputed from
    // the settings.
    engine.speedSync = false;
    juce::AudioBuffer<float> buffer (2, 300);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 300; ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
    const auto before = toVectors (buffer);

    // A stopped transport passes the audio through unchanged, puts the counter back to zero and
    // still stores 140 bpm.
    engine.process (buffer, 140.0f, false);
    EXPECT_EQ (toVectors (buffer), before);
    EXPECT_EQ (engine.sampleCounter, 0);
    EXPECT_EQ (engine.periodSamples, 44100); // follows the settings while stopped
    EXPECT_EQ (engine.hostBpm, 140.0f);
}

TEST (SweepEngine, EmptyBlocks)
{
    SweepEngine engine;
    prepare (engine, {});

    juce::AudioBuffer<float> noFrames (2, 0);
    // A block with no frames moves neither the counter nor the stored tempo.
    engine.process (noFrames, 99.0f, true);
    EXPECT_EQ (engine.sampleCounter, 0);
    EXPECT_EQ (engine.hostBpm, 120.0f);

    juce::AudioBuffer<float> noChannels (0, 100);
    // With no channels the frames still count and the tempo is stored, so timing stays in step
    // with the host.
    engine.process (noChannels, 99.0f, true);
    EXPECT_EQ (engine.sampleCounter, 100);
    EXPECT_EQ (engine.hostBpm, 99.0f);
}

//==============================================================================
struct DegenerateCase
{
    const char* name;
    float bpm;
    float sampleRate;
};

class SweepEngineDegenerate : public ::testing::TestWithParam<DegenerateCase>
{
};

TEST_P (SweepEngineDegenerate, OutputStaysFiniteAndTheNextBlockRecovers)
{
    SweepEngine engine;
    // Eighth-note sync with each case's tempo or rate; the bad value reaches the engine through
    // process or prepare.
    prepare (engine, { GetParam().sampleRate, true, 10 });

    for (int block = 0; block < 4; ++block)
    {
        auto buffer = constantBuffer (2, 512, 0.5f);
        engine.process (buffer, GetParam().bpm, true);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
        // The pass length stays at least one frame and the counter never passes it, whatever the
        // input.
        ASSERT_GE (engine.periodSamples, 1);
        ASSERT_LE (engine.sampleCounter, engine.periodSamples);
    }

    // A usable tempo afterwards brings the normal pass length back from the next wrap (unless the
    // pathological tempo made a pass too long to wait for here).
    if (GetParam().sampleRate > 0.0f && engine.periodSamples < 1000000)
    {
        // Each buffer finishes the pass in progress and goes one frame past the wrap; the first
        // stores 120 bpm on its first frame, so by the second wrap the length is back to 11025.
        for (int wraps = 0; wraps < 2; ++wraps)
        {
            auto buffer = constantBuffer (2, engine.periodSamples - engine.sampleCounter + 1);
            engine.process (buffer, 120.0f, true);
        }
        EXPECT_EQ (engine.periodSamples, 11025);
    }
}

// The NaN rate also fails the positive-rate check, so only the tempo cases and nothing with a zero
// or NaN rate test recovery.
INSTANTIATE_TEST_SUITE_P (Inputs, SweepEngineDegenerate,
                          ::testing::Values (DegenerateCase { "zero_bpm", 0.0f, 44100.0f },
                                             DegenerateCase { "negative_bpm", -1.0f, 44100.0f },
                                             DegenerateCase { "nan_bpm", quietNaN, 44100.0f },
                                             DegenerateCase { "infinite_bpm", infinity, 44100.0f },
                                             DegenerateCase { "huge_bpm", 1.0e9f, 44100.0f },
                                             DegenerateCase { "tiny_bpm", 1.0e-30f, 44100.0f },
                                             DegenerateCase { "zero_rate", 120.0f, 0.0f },
                                             DegenerateCase { "nan_rate", 120.0f, quietNaN }),
                          [] (const auto& paramInfo) { return std::string (paramInfo.param.name); });

TEST (TruncateToInt32, IsDefinedForEveryFloat)
{
    // Truncates toward zero, like a plain cast for values in range.
    EXPECT_EQ (truncateToInt32 (2.9f), 2);
    EXPECT_EQ (truncateToInt32 (-2.9f), -2);
    // NaN maps to 0, and values out of range saturate at the int32 limits instead of being
    // undefined.
    EXPECT_EQ (truncateToInt32 (quietNaN), 0);
    EXPECT_EQ (truncateToInt32 (infinity), INT32_MAX);
    EXPECT_EQ (truncateToInt32 (-infinity), INT32_MIN);
    EXPECT_EQ (truncateToInt32 (3.0e9f), INT32_MAX);
    // -2^31 is exactly representable as a float, so it maps to INT32_MIN without saturating.
    EXPECT_EQ (truncateToInt32 (-2147483648.0f), INT32_MIN);
}
