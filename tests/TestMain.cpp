#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/support/JuceTestRun.h"

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // These tests never need an X server; JUCE must not fall back to a developer's own desktop.
    setenv ("DISPLAY", ":65535", 1);

    return runAllTestsWithJuce();
}
