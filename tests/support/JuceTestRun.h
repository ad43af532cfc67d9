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

/** For the length of a scope, counts JUCE assertions instead of failing the test: for the few
    tests that feed JUCE an input it asserts on by design (a host sending a value that is not a
    number), and check that our code copes with it. */
class ScopedJuceAssertionCounter final : public juce::Logger
{
public:
    ScopedJuceAssertionCounter() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~ScopedJuceAssertionCounter() override { juce::Logger::setCurrentLogger (previous); }

    int count = 0;

private:
    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            ++count;
        else
            std::fprintf (stderr, "%s\n", message.toRawUTF8());
    }

    juce::Logger* previous;
};
