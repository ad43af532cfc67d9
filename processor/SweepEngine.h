#pragma once

#include <cmath>
#include <cstdint>

#include <juce_audio_basics/juce_audio_basics.h>

#include "Parameters.h"
#include "RelaxedAtomic.h"

/** Converts to a 32-bit integer toward zero, like a C cast, but defined for every input: NaN gives 0
    and values beyond the 32-bit range saturate. The engine's arithmetic is all float, and a host
    tempo of 0 or a sample rate of 0 would otherwise reach an undefined conversion. */
[[nodiscard]] inline int32_t truncateToInt32 (float value) noexcept
{
    if (std::isnan (value))
        return 0;
    if (value >= 2147483648.0f)
        return INT32_MAX;
    if (value < -2147483648.0f)
        return INT32_MIN;
    return static_cast<int32_t> (value);
}

/** A linear ramp between two values over durationSeconds, one step per call. */
struct LinearFade
{
    float sampleRate = 44100.0f;
    float durationSeconds = 0.01f;
    int32_t position = 0;
    bool finished = false;

    /** The next value of the ramp: (1 - t) * from + t * to with t = position / length, and `to`
        once the ramp has run its length. A length of 0 or less finishes at once. */
    [[nodiscard]] float getNextValue (float from, float to) noexcept
    {
        if (finished)
            return to;

        const auto length = truncateToInt32 (durationSeconds * sampleRate);

        if (position < length)
        {
            const auto t = static_cast<float> (position) / static_cast<float> (length);
            ++position;
            return (1.0f - t) * from + t * to;
        }

        finished = true;
        return to;
    }

    void restart() noexcept
    {
        position = 0;
        finished = false;
    }
};

/** The pass-by effect. Time is cut into passes, free in milliseconds or locked to the host tempo;
    in each pass the level follows a triangle in decibels from a floor up to full level and back,
    while the sound travels from one channel to the other. Channels are paired by parity: even
    channels behave as the left one, odd channels as the right one.

    All arithmetic is single precision and deliberately kept in the order written here, so that the
    output is reproducible bit for bit.

    Threads: the ten settings are written by whichever thread changes a parameter while the audio
    thread runs process(); sampleCounter and periodSamples are written by the audio thread and read
    by the editor. Each of those is a relaxed atomic, read and written whole. process() reads the
    settings once, at the start of the block, so a change made during a block acts from the next
    one and a block never mixes two settings. The remaining fields belong to the thread that
    prepares and processes.
*/
class SweepEngine
{
public:
    SweepEngine() = default;

    /** Sets the sample rate of the engine and of its fades. Call reset() afterwards to start a pass
        at that rate. */
    void prepare (float newSampleRate) noexcept;

    /** Starts a new pass: length from the current settings and the stored tempo, counter 0, fades
        restarted. */
    void reset() noexcept;

    /** Processes the buffer in place. bpm is the host tempo: while playing, a new tempo acts from
        the next pass; while isPlaying is false the engine stores the tempo, resets (so the waiting
        pass already has that tempo's length) and leaves the audio untouched. */
    void process (juce::AudioBuffer<float>& buffer, float bpm, bool isPlaying) noexcept;

    float sampleRate = 44100.0f;
    float hostBpm = 120.0f; // the tempo last stored, beats per minute

    RelaxedAtomic<float> angle { ParameterDefaults::angle };         // degrees
    RelaxedAtomic<int32_t> speedBpm { ParameterDefaults::speedBpm }; // TempoDivisions index
    RelaxedAtomic<float> speedFree { ParameterDefaults::speedFree }; // milliseconds
    RelaxedAtomic<bool> speedSync { ParameterDefaults::speedSync };
    RelaxedAtomic<float> vol { ParameterDefaults::vol }; // percent: the level at the ends of a pass
    RelaxedAtomic<float> pitch { ParameterDefaults::pitch }; // stored, has no effect on the audio
    RelaxedAtomic<float> verb { ParameterDefaults::verb };   // stored, has no effect on the audio
    RelaxedAtomic<float> input { ParameterDefaults::input };   // dB, read by the signal path
    RelaxedAtomic<float> mix { ParameterDefaults::mix };       // percent, read by the signal path
    RelaxedAtomic<float> output { ParameterDefaults::output }; // dB, read by the signal path

    RelaxedAtomic<int32_t> periodSamples { 44100 }; // length of one pass, in frames (at least 1)
    RelaxedAtomic<int32_t> sampleCounter { 0 };     // frames elapsed in the current pass

    LinearFade fadeInEven, fadeInOdd, fadeOutEven, fadeOutOdd;

private:
    /** The settings that shape a pass, as one block sees them. */
    struct PassSettings
    {
        float angle;
        int32_t speedBpm;
        float speedFree;
        bool speedSync;
        float vol;
    };

    [[nodiscard]] PassSettings readPassSettings() const noexcept;
    [[nodiscard]] int32_t computePeriodSamples (const PassSettings&) const noexcept;
    void restartFades() noexcept;

    // powf dominates the per-sample cost; channels of one frame usually share the same exponent.
    float lastLevelDb = 0.0f;
    float lastLevelGain = 1.0f;

    JUCE_LEAK_DETECTOR (SweepEngine)
};
