#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

/** The test's own connection to the X server, beside JUCE's: real pointer and keyboard input
    through the XTest extension, wake-ups for JUCE's event reader, and window look-up and capture.

    Every call finishes with an XSync, so the server has handled the request when the call returns;
    JUCE still has to read and dispatch the resulting events (see GuiTest::pumpUntil).

    X11's headers stay in the .cpp: their macros (None, Bool, Status...) clash with JUCE's names.
    Positions are physical screen pixels; windows are X window ids. Throws std::runtime_error when
    the display cannot be opened or lacks XTest. */
class XTestConnection
{
public:
    explicit XTestConnection (const std::string& displayName);
    ~XTestConnection();

    XTestConnection (const XTestConnection&) = delete;
    XTestConnection& operator= (const XTestConnection&) = delete;

    /** Makes X protocol errors harmless for the whole process. Call before JUCE opens the display:
        with no window manager JUCE's window set-up provokes errors (BadAtom), and Xlib's default
        handler would end the process. */
    static void installLenientErrorHandler();

    //==============================================================================
    void movePointerTo (int x, int y);
    void pressButton (int button = 1);
    void releaseButton (int button = 1);

    /** Presses or releases a key given by its X keysym name: "Return", "Escape", "BackSpace",
        "Tab", "a", "1"... */
    void pressKey (const std::string& keysymName);
    void releaseKey (const std::string& keysymName);

    /** Types printable ASCII text key by key, with Shift where the character needs it. */
    void typeText (const std::string& text);

    //==============================================================================
    /** Sends the window a client message that nobody handles. Its only effect is that the
        receiving connection's socket becomes readable, so JUCE reads events that an earlier round
        trip of its own left waiting in Xlib's queue. */
    void wake (unsigned long window);

    /** The first mapped top-level window whose title is exactly this, or 0. */
    [[nodiscard]] unsigned long findWindowByTitle (const std::string& title);

    struct Capture
    {
        int width = 0, height = 0;
        std::vector<uint32_t> argb; // opaque pixels, row by row
    };

    /** The window's current contents as the server shows them. */
    [[nodiscard]] Capture capture (unsigned long window);

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
