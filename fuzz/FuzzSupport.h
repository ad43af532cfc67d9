#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/TessaluneAudioProcessor.h"

// libFuzzer's entry points, which each fuzz program defines.
extern "C" int LLVMFuzzerInitialize (int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size);

namespace fuzz
{
/** Ends the run: libFuzzer reports the abort as a crash and saves the input that led here. */
[[noreturn]] inline void fail (const juce::String& what)
{
    std::fprintf (stderr, "\n==== Tessalune property violated: %s\n", what.toRawUTF8());
    std::fflush (stderr);
    std::abort();
}

/** JUCE's failed assertions (debug builds log them) are shown once each, so that a run that
    repeats one a million times stays readable; they do not end the run. */
class AssertionsOnce final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (seen.insert (message).second)
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
    }

    std::set<juce::String> seen;
};

/** What every fuzz program needs from JUCE, set up once for the run: the parameter store starts a
    timer, which wants a message manager. Nothing here dispatches messages, so no timer callback
    ever runs.

    libFuzzer ends with exit(), so JUCE is shut down from an exit handler. Exit handlers and static
    destructors run in the reverse order of their registration, and JUCE makes several statics on
    first use (the timer thread's, the leak detectors' counters): one processor made and dropped
    here creates them all, so the handler registered after it runs before any of them goes. */
inline void initialiseJuce()
{
    static AssertionsOnce logger;
    juce::Logger::setCurrentLogger (&logger);
    juce::initialiseJuce_GUI();

    // JUCE's timers share one thread, started with the first Timer object and joined after the
    // last one goes. One Timer kept for the whole run spares every processor made here that start
    // and join, which would otherwise be much of the time one input takes.
    struct IdleTimer final : juce::Timer
    {
        void timerCallback() override {}
    };
    static std::unique_ptr<IdleTimer> timerThreadKeeper;
    timerThreadKeeper = std::make_unique<IdleTimer>();

    {
        TessaluneAudioProcessor warmUp;
        juce::MemoryBlock block;
        warmUp.getStateInformation (block);
        warmUp.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
    }

    std::atexit ([]
                 {
                     timerThreadKeeper.reset();
                     juce::shutdownJuce_GUI();
                     juce::Logger::setCurrentLogger (nullptr);
                 });
}

/** Every parameter must hold a finite value inside its range, both as the store's raw value (what
    the audio thread and the next save read) and as the parameter object's own value (what a host
    and the editor read). */
inline void checkParametersAreFiniteAndInRange (TessaluneAudioProcessor& processor, const char* when)
{
    auto& store = processor.getValueTreeState();
    const auto& parameters = processor.getParameters();

    if (parameters.size() != 10)
        fail (juce::String (when) + ": the processor has " + juce::String (parameters.size()) + " parameters");

    for (auto* parameter : parameters)
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);

        if (ranged == nullptr)
            fail (juce::String (when) + ": a parameter without a range");

        const auto& id = ranged->getParameterID();
        const auto& range = ranged->getNormalisableRange();
        auto* raw = store.getRawParameterValue (id);

        if (raw == nullptr)
            fail (juce::String (when) + ": the store has no value for \"" + id + "\"");

        const auto plain = raw->load();
        const auto normalised = ranged->getValue();

        if (! std::isfinite (plain) || plain < range.start || plain > range.end)
            fail (juce::String (when) + ": \"" + id + "\" holds " + juce::String (plain, 9)
                  + ", outside " + juce::String (range.start) + " to " + juce::String (range.end));

        if (! std::isfinite (normalised) || normalised < 0.0f || normalised > 1.0f)
            fail (juce::String (when) + ": \"" + id + "\" reports the normalised value " + juce::String (normalised, 9));
    }
}
} // namespace fuzz
