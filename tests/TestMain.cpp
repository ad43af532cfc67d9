#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/support/AssertionsFailTests.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // These tests never need an X server; JUCE must not fall back to a developer's own desktop.
    setenv ("DISPLAY", ":65535", 1);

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
