#pragma once

#include <memory>
#include <string>

#include "BackgroundProcess.h"

/** A private X server (Xvfb) for one test process. Xvfb picks a free display number itself and
    reports it once it accepts connections (-displayfd), so parallel test processes never collide
    and nothing waits a fixed time. It dies with the test.

    Start it in main() before JUCE runs, then point DISPLAY at getDisplayName(). Free of JUCE and
    X11. Throws std::runtime_error when Xvfb cannot be started. */
class XvfbServer
{
public:
    explicit XvfbServer (int screenWidth = 1280, int screenHeight = 1024);
    ~XvfbServer();

    XvfbServer (const XvfbServer&) = delete;
    XvfbServer& operator= (const XvfbServer&) = delete;

    /** ":N", the value for DISPLAY. */
    [[nodiscard]] const std::string& getDisplayName() const noexcept { return displayName; }

private:
    std::unique_ptr<BackgroundProcess> process;
    std::string displayName;
};
