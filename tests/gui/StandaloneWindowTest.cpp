#include <set>

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "tests/support/BackgroundProcess.h"
#include "tests/support/GuiTestSupport.h"
#include "tests/support/XTestConnection.h"

using namespace GuiTest;

namespace
{
int distinctColours (const XTestConnection::Capture& capture)
{
    const std::set<uint32_t> colours (capture.argb.begin(), capture.argb.end());
    return static_cast<int> (colours.size());
}

juce::Image toImage (const XTestConnection::Capture& capture)
{
    juce::Image image (juce::Image::RGB, capture.width, capture.height, false);
    for (int y = 0; y < capture.height; ++y)
        for (int x = 0; x < capture.width; ++x)
            image.setPixelAt (x, y, juce::Colour (capture.argb[static_cast<size_t> (y * capture.width + x)]));
    return image;
}
} // namespace

// The application as a user starts it, on this test's X server; its window is saved as a picture
// in the build tree (test-artefacts/standalone-window.png) for people to look at.
TEST (StandaloneApplication, OpensItsWindowWithTheEditor)
{
    // Its settings go to a home of its own rather than the user's.
    const auto home = juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("tessalune-standalone-home", {}, false);
    ASSERT_TRUE (home.createDirectory());

    BackgroundProcess::Options options;
    options.environment = { "HOME=" + home.getFullPathName().toStdString(),
                            "XDG_CONFIG_HOME=" + home.getFullPathName().toStdString() };
    BackgroundProcess application ({ TESSALUNE_STANDALONE_PATH }, options);

    unsigned long window = 0;
    ASSERT_TRUE (pumpUntil ([&] { return (window = x().findWindowByTitle ("Tessalune")) != 0 || ! application.isRunning(); },
                            30000));
    ASSERT_NE (window, 0u) << "the application ended without showing its window";

    // The skin alone has thousands of colours; a window still waiting for its first paint has one.
    XTestConnection::Capture capture;
    EXPECT_TRUE (pumpUntil ([&]
                            {
                                capture = x().capture (window);
                                return distinctColours (capture) > 2000;
                            },
                            30000));

    EXPECT_GE (capture.width, 800);
    EXPECT_GE (capture.height, 500);
    EXPECT_TRUE (application.isRunning());

    if (capture.width > 0 && capture.height > 0)
    {
        const juce::File artefacts (TESSALUNE_TEST_ARTEFACTS_DIR);
        ASSERT_TRUE (artefacts.createDirectory());
        const auto file = artefacts.getChildFile ("standalone-window.png");
        file.deleteFile();

        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (toImage (capture), stream));
        RecordProperty ("screenshot", file.getFullPathName().toStdString());
    }

    application.stop();
    home.deleteRecursively();
}
