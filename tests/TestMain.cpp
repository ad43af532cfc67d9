#include <cstdlib>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

namespace
{
/** JUCE reports a failed jassert through the current logger (assertions are logged in the test
    build); turn each one into a failure of the test that triggered it. */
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
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // These tests never need an X server; JUCE must not fall back to a developer's own desktop.
    if (std::getenv ("TESSALUNE_KEEP_DISPLAY") == nullptr)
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
