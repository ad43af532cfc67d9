// Plays the processor the way a careless or broken host might: the input chooses the layout, the
// sample rates and block sizes (also longer than announced, and re-prepared mid-run), what the play
// head reports, and parameter values set as a host sets them, including NaN and infinities. The
// audio itself is always finite. Every output sample must be finite and inside the output
// clipper's range, whatever else happens.

#include <array>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <cstring>
#include <limits>

#include <fuzzer/FuzzedDataProvider.h>

#include "fuzz/FuzzSupport.h"

namespace
{
using fuzz::fail;

constexpr int maxBlockSize = 4096;

// Enough blocks to cross several pass boundaries and parameter changes, few enough that one input
// stays quick.
constexpr int maxSteps = 32;
constexpr int maxFramesPerInput = 1 << 16;

/** With TESSALUNE_FUZZ_TRACE set, every step is printed: run a finding that way to see what a host
    would have to do to reproduce it. */
[[gnu::format (printf, 1, 2)]] void trace (const char* format, ...)
{
    static const bool tracing = std::getenv ("TESSALUNE_FUZZ_TRACE") != nullptr;

    if (! tracing)
        return;

    va_list args;
    va_start (args, format);
    std::vfprintf (stderr, format, args);
    va_end (args);
}

template <typename Value, size_t size>
Value pickFrom (FuzzedDataProvider& input, const std::array<Value, size>& values)
{
    return values[input.ConsumeIntegralInRange<size_t> (0, size - 1)];
}

template <typename Float, typename Bits>
Float fromBits (Bits bits)
{
    static_assert (sizeof (Float) == sizeof (Bits));
    Float value;
    std::memcpy (&value, &bits, sizeof (value));
    return value;
}

/** A play head as a host drives it: present or not, with or without a position, with or without a
    tempo, playing or stopped. */
class ScriptedPlayHead final : public juce::AudioPlayHead
{
public:
    bool hasPosition = true;
    PositionInfo position;

    juce::Optional<PositionInfo> getPosition() const override
    {
        if (hasPosition)
            return position;
        return {};
    }
};

double pickTempo (FuzzedDataProvider& input)
{
    static constexpr std::array<double, 16> awkward {
        0.0, -0.0, -120.0, -1.0e9, std::numeric_limits<double>::quiet_NaN(), -std::numeric_limits<double>::quiet_NaN(),
        std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 1.0e9, 1.0e300,
        std::numeric_limits<double>::denorm_min(), 1.0e-310, std::numeric_limits<double>::min(), 1.0e-9, 0.5, 999.0,
    };

    switch (input.ConsumeIntegralInRange (0, 2))
    {
        case 0: return pickFrom (input, awkward);
        case 1: return input.ConsumeFloatingPointInRange (20.0, 300.0);
        default: return fromBits<double> (input.ConsumeIntegral<uint64_t>());
    }
}

double pickSampleRate (FuzzedDataProvider& input)
{
    static constexpr std::array<double, 11> common { 8000.0, 11025.0, 22050.0, 44100.0, 48000.0, 88200.0,
                                                     96000.0, 176400.0, 192000.0, 352800.0, 384000.0 };
    if (input.ConsumeBool())
        return pickFrom (input, common);
    return input.ConsumeFloatingPointInRange (8000.0, 384000.0);
}

int pickBlockSize (FuzzedDataProvider& input, int prepared)
{
    switch (input.ConsumeIntegralInRange (0, 3))
    {
        case 0: return prepared;
        case 1: return std::min (prepared + input.ConsumeIntegralInRange (1, 64), maxBlockSize);
        case 2: return input.ConsumeIntegralInRange (0, 16);
        default: return input.ConsumeIntegralInRange (0, maxBlockSize);
    }
}

/** A normalised value as a host might send it: sensible, at the edges, or any float at all. */
float pickParameterValue (FuzzedDataProvider& input)
{
    static constexpr std::array<float, 14> awkward {
        std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::quiet_NaN(),
        std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
        0.0f, -0.0f, 1.0f, -1.0f, 2.0f, 1.0e30f, -1.0e30f,
        std::numeric_limits<float>::max(), std::numeric_limits<float>::denorm_min(), 1.0000001f,
    };

    switch (input.ConsumeIntegralInRange (0, 2))
    {
        case 0: return pickFrom (input, awkward);
        case 1: return input.ConsumeProbability<float>();
        default: return fromBits<float> (input.ConsumeIntegral<uint32_t>());
    }
}

/** Finite audio of some kind: silence, tiny, ordinary or huge noise, a steady value, or the
    input's own bytes with the non-finite ones zeroed. */
void fillBlock (juce::AudioBuffer<float>& buffer, FuzzedDataProvider& input)
{
    static constexpr std::array<float, 9> amplitudes { 0.0f, 1.0e-40f, 1.0e-6f, 0.25f, 1.0f, 4.0f, 1.0e6f, 1.0e30f,
                                                       std::numeric_limits<float>::max() };
    const auto kind = input.ConsumeIntegralInRange (0, 2);
    const auto amplitude = pickFrom (input, amplitudes);
    trace ("  audio: %s, amplitude %g\n", kind == 0 ? "noise" : (kind == 1 ? "square" : "raw bytes"), static_cast<double> (amplitude));
    juce::Random random (input.ConsumeIntegral<int64_t>());

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            switch (kind)
            {
                case 0: samples[i] = (random.nextFloat() * 2.0f - 1.0f) * amplitude; break;
                case 1: samples[i] = (i % 2 == 0 ? amplitude : -amplitude); break;
                default:
                {
                    const auto value = fromBits<float> (input.ConsumeIntegral<uint32_t>());
                    samples[i] = std::isfinite (value) ? value : 0.0f;
                    break;
                }
            }
        }
    }
}

void checkOutput (const juce::AudioBuffer<float>& buffer, TessaluneAudioProcessor& processor)
{
    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        const auto* samples = buffer.getReadPointer (channel);

        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (samples[i]) || std::abs (samples[i]) > 1.0f)
                fail ("output sample " + juce::String (i) + " of channel " + juce::String (channel) + " of a block of "
                      + juce::String (buffer.getNumSamples()) + " is " + juce::String (samples[i], 9));
    }

    const auto phase = processor.getSweepPhase();

    if (! std::isfinite (phase) || phase < 0.0f || phase > 1.0f)
        fail ("the sweep phase the editor draws is " + juce::String (phase, 9));
}

bool setLayout (TessaluneAudioProcessor& processor, bool stereo)
{
    const auto set = stereo ? juce::AudioChannelSet::stereo() : juce::AudioChannelSet::mono();
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (set);
    layout.outputBuses.add (set);
    return processor.setBusesLayout (layout);
}

void prepare (TessaluneAudioProcessor& processor, double sampleRate, int blockSize)
{
    trace ("prepareToPlay (%.17g, %d), %d channels\n", sampleRate, blockSize, processor.getTotalNumOutputChannels());
    processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    processor.prepareToPlay (sampleRate, blockSize);
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    fuzz::initialiseJuce();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    FuzzedDataProvider input (data, size);

    TessaluneAudioProcessor processor;
    ScriptedPlayHead playHead;
    juce::MidiBuffer midi;

    if (! setLayout (processor, input.ConsumeBool()))
        fail ("a mono or stereo layout was refused");

    const auto hasPlayHead = input.ConsumeBool();
    trace ("new processor, %s play head, playing, no tempo\n", hasPlayHead ? "with a" : "without a");
    processor.setPlayHead (hasPlayHead ? &playHead : nullptr);
    playHead.position.setIsPlaying (true);

    auto preparedSize = input.ConsumeIntegralInRange (0, maxBlockSize);
    prepare (processor, pickSampleRate (input), preparedSize);

    const auto& parameters = processor.getParameters();
    juce::AudioBuffer<float> buffer;
    auto framesLeft = maxFramesPerInput;

    const auto processOneBlock = [&] (int numSamples)
    {
        numSamples = std::min (numSamples, framesLeft);
        framesLeft -= numSamples;
        buffer.setSize (processor.getTotalNumOutputChannels(), numSamples, false, false, true);
        trace ("processBlock: %d frames\n", numSamples);
        fillBlock (buffer, input);
        processor.processBlock (buffer, midi);
        checkOutput (buffer, processor);
    };

    for (int step = 0; step < maxSteps && input.remaining_bytes() > 0 && framesLeft > 0; ++step)
    {
        switch (input.ConsumeIntegralInRange (0, 7))
        {
            case 0:
            case 1:
            case 2:
                processOneBlock (pickBlockSize (input, preparedSize));
                break;

            case 3:
            case 4:
            {
                auto* parameter = parameters[input.ConsumeIntegralInRange (0, parameters.size() - 1)];
                const auto value = pickParameterValue (input);
                trace ("setValueNotifyingHost (%g) on \"%s\"\n", static_cast<double> (value), parameter->getName (64).toRawUTF8());
                parameter->setValueNotifyingHost (value);
                fuzz::checkParametersAreFiniteAndInRange (processor, "after a host set a parameter");
                break;
            }

            case 5:
            {
                if (input.ConsumeBool())
                    playHead.position.setBpm (pickTempo (input));
                else
                    playHead.position.setBpm (juce::nullopt);

                playHead.position.setIsPlaying (input.ConsumeBool());
                playHead.hasPosition = input.ConsumeIntegralInRange (0, 7) != 0;
                trace ("play head: %s, tempo %s%.17g, %s\n", playHead.hasPosition ? "has a position" : "returns no position",
                       playHead.position.getBpm() ? "" : "none, was ", playHead.position.getBpm().orFallback (0.0),
                       playHead.position.getIsPlaying() ? "playing" : "stopped");
                break;
            }

            case 6:
            {
                const auto present = input.ConsumeBool();
                trace ("setPlayHead (%s)\n", present ? "the play head" : "nullptr");
                processor.setPlayHead (present ? &playHead : nullptr);
                break;
            }

            default:
            {
                // A host changes the layout only between releaseResources and prepareToPlay.
                trace ("releaseResources\n");
                processor.releaseResources();

                if (input.ConsumeBool() && ! setLayout (processor, input.ConsumeBool()))
                    fail ("a mono or stereo layout was refused");

                preparedSize = input.ConsumeIntegralInRange (0, maxBlockSize);
                prepare (processor, pickSampleRate (input), preparedSize);
                break;
            }
        }
    }

    processOneBlock (preparedSize);
    return 0;
}
