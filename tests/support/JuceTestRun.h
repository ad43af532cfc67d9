#pragma once

#include <cstdio>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

/** JUCE reports a failed jassert through the current logger (the test build logs assertions);
    this logger turns each one into a failure of the test that triggered it. Install it with
    juce::Logger::setCurrentLogger for the whole run. */
class AssertionsFailTests final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ADD_FAILURE() << message;
        else
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
    }
};

/** Runs every registered test with JUCE's GUI set up around the run and every jassert failing the
    test in which it fires. */
inline int runAllTestsWithJuce()
{
    AssertionsFailTests logger;
    juce::Logger::setCurrentLogger (&logger);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::Logger::setCurrentLogger (nullptr);
    return result;
}
