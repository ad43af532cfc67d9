#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "tests/support/JuceTestRun.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/XTestConnection.h"
#include "tests/support/XvfbServer.h"

// Tests with real windows and real input. Each test process runs its own X server, so that runs
// in parallel never share a pointer or a keyboard focus and nothing reaches a developer's desktop.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Listing the tests (as CTest's discovery does) needs no server.
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    std::unique_ptr<XvfbServer> server;
    std::unique_ptr<XTestConnection> connection;

    try
    {
        XTestConnection::installLenientErrorHandler();
        server = std::make_unique<XvfbServer>();
        setenv ("DISPLAY", server->getDisplayName().c_str(), 1);
        connection = std::make_unique<XTestConnection> (server->getDisplayName());
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "GUI tests cannot run: %s\n", e.what());
        return 1;
    }

    GuiTest::setConnection (connection.get());

    const auto result = runAllTestsWithJuce();

    GuiTest::setConnection (nullptr);
    return result;
}
