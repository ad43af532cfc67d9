/*
 * Drives an X server through its own Xlib connection: it fakes pointer and key input with XTest,
 * finds top-level windows by title, reads back their pixels and posts client messages to them. A
 * private Impl holds the Display and one interned atom, and every input path goes through it and
 * ends in an XSync round trip, so the server has processed the request before the call returns.
 * The constructor must succeed, with the display open and XTest present, before any other call;
 * the destructor closes the display.
 */
#include "XTestConnection.h"

#include <stdexcept>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

namespace
{
// Returning 0 tells Xlib to carry on; XSetErrorHandler makes this the handler for every connection
// in the process, not just this one.
int ignoreError (Display*, XErrorEvent*)
{
    return 0;
}

KeySym keysymFor (const std::string& name)
{
    const auto keysym = XStringToKeysym (name.c_str());

    if (keysym == NoSymbol)
        throw std::runtime_error ("unknown key " + name);

    return keysym;
}

/** Bits of a mask below its lowest set bit, and the mask's width. */
int shiftOf (unsigned long mask)
{
    // Counts trailing zero bits, e.g. 0xff00 gives 8; the mask != 0 test stops a zero mask from
    // looping forever, and it yields 0.
    int shift = 0;
    while (mask != 0 && (mask & 1u) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return shift;
}
} // namespace

struct XTestConnection::Impl
{
    Display* display = nullptr;
    // Interned once by the constructor and reused as the message type in wake.
    Atom wakeAtom = 0;

    void sync() const { XSync (display, False); }

    void key (KeySym keysym, bool down) const
    {
        const auto keycode = XKeysymToKeycode (display, keysym);

        // A keysym with no key in the current keyboard map throws before any event is sent.
        if (keycode == 0)
            throw std::runtime_error ("no key produces keysym " + std::to_string (keysym));

        XTestFakeKeyEvent (display, keycode, down ? True : False, CurrentTime);
        sync();
    }

    /** The window's title: _NET_WM_NAME in UTF-8, else WM_NAME. */
    std::string titleOf (Window window) const
    {
        const auto utf8 = XInternAtom (display, "UTF8_STRING", False);
        const auto netWmName = XInternAtom (display, "_NET_WM_NAME", False);

        Atom type = 0;
        int format = 0;
        unsigned long items = 0, remaining = 0;
        unsigned char* data = nullptr;
        std::string title;

        // The length is in 32-bit units, so at most 4096 bytes are read; items then counts bytes
        // because format is 8.
        if (XGetWindowProperty (display, window, netWmName, 0, 1024, False, utf8, &type, &format, &items, &remaining, &data)
                == Success
            && type == utf8 && format == 8 && data != nullptr)
            title.assign (reinterpret_cast<const char*> (data), items);

        // XGetWindowProperty can return data even when the type or format test fails, so it is
        // freed regardless.
        if (data != nullptr)
            XFree (data);

        // WM_NAME may be of any text type (JUCE writes UTF8_STRING, which XFetchName refuses).
        if (XTextProperty property {}; title.empty() && XGetWMName (display, window, &property) != 0)
        {
            char** list = nullptr;
            int count = 0;

            // Only the first string of the list is kept as the title.
            if (Xutf8TextPropertyToTextList (display, &property, &list, &count) == Success && count > 0 && list != nullptr)
                title = list[0];

            if (list != nullptr)
                XFreeStringList (list);

            if (property.value != nullptr)
                XFree (property.value);
        }

        return title;
    }

    /** Whether the key that produces this keysym needs Shift for it. */
    bool needsShift (KeySym keysym) const
    {
        const auto keycode = XKeysymToKeycode (display, keysym);
        // Group 0, level 0 is the unshifted symbol and level 1 the shifted one: for 'A' on a key
        // giving 'a' then 'A' this is true, while for 'a' it is false because level 0 already
        // matches.
        return keycode != 0 && XkbKeycodeToKeysym (display, keycode, 0, 0) != keysym
               && XkbKeycodeToKeysym (display, keycode, 0, 1) == keysym;
    }
};

XTestConnection::XTestConnection (const std::string& displayName) : impl (std::make_unique<Impl>())
{
    impl->display = XOpenDisplay (displayName.c_str());

    if (impl->display == nullptr)
        throw std::runtime_error ("cannot open the X display " + displayName);

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! XTestQueryExtension (impl->display, &eventBase, &errorBase, &major, &minor))
    {
        // A throwing constructor never runs the destructor, so the display is closed here.
        XCloseDisplay (impl->display);
        throw std::runtime_error ("the X server " + displayName + " has no XTest extension");
    }

    impl->wakeAtom = XInternAtom (impl->display, "TESSALUNE_TEST_WAKE", False);
}

XTestConnection::~XTestConnection()
{
    XCloseDisplay (impl->display);
}

void XTestConnection::installLenientErrorHandler()
{
    XSetErrorHandler (ignoreError);
}

void XTestConnection::movePointerTo (int x, int y)
{
    XTestFakeMotionEvent (impl->display, DefaultScreen (impl->display), x, y, CurrentTime);
    impl->sync();
}

void XTestConnection::pressButton (int button)
{
    XTestFakeButtonEvent (impl->display, static_cast<unsigned int> (button), True, CurrentTime);
    impl->sync();
}

void XTestConnection::releaseButton (int button)
{
    XTestFakeButtonEvent (impl->display, static_cast<unsigned int> (button), False, CurrentTime);
    impl->sync();
}

void XTestConnection::pressKey (const std::string& keysymName)
{
    impl->key (keysymFor (keysymName), true);
}

void XTestConnection::releaseKey (const std::string& keysymName)
{
    impl->key (keysymFor (keysymName), false);
}

void XTestConnection::typeText (const std::string& text)
{
    for (const auto c : text)
    {
        // Printable ASCII characters are their own keysyms.
        const auto keysym = static_cast<KeySym> (static_cast<unsigned char> (c));
        // A byte whose keysym has no key makes key throw partway through the text, after the
        // earlier characters were typed.
        const auto shift = impl->needsShift (keysym);

        if (shift)
            impl->key (XK_Shift_L, true);

        impl->key (keysym, true);
        impl->key (keysym, false);

        if (shift)
            impl->key (XK_Shift_L, false);
    }
}

void XTestConnection::wake (unsigned long window)
{
    XEvent event {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = impl->wakeAtom;
    event.xclient.format = 32;
    // With propagate False and an empty event mask, XSendEvent delivers the message to the client
    // that created the window.
    XSendEvent (impl->display, window, False, NoEventMask, &event);
    impl->sync();
}

unsigned long XTestConnection::findWindowByTitle (const std::string& title)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;

    // Only direct children of the root are searched; XQueryTree lists them bottom to top, so the
    // lowest matching window wins.
    if (XQueryTree (impl->display, DefaultRootWindow (impl->display), &root, &parent, &children, &count) == 0)
        return 0;

    unsigned long found = 0;

    for (unsigned int i = 0; i < count && found == 0; ++i)
    {
        XWindowAttributes attributes {};
        // Windows that are unmapped or unviewable are skipped before their title is read.
        if (XGetWindowAttributes (impl->display, children[i], &attributes) != 0 && attributes.map_state == IsViewable
            && impl->titleOf (children[i]) == title)
            found = children[i];
    }

    if (children != nullptr)
        XFree (children);

    return found;
}

XTestConnection::Capture XTestConnection::capture (unsigned long window)
{
    XWindowAttributes attributes {};
    // A window that no longer exists gives an empty Capture, 0 by 0 with no pixels.
    if (XGetWindowAttributes (impl->display, window, &attributes) == 0)
        return {};

    auto* image = XGetImage (impl->display, window, 0, 0, static_cast<unsigned int> (attributes.width),
                             static_cast<unsigned int> (attributes.height), AllPlanes, ZPixmap);
    // XGetImage returns null when the window cannot be read, e.g. when it is not viewable, and the
    // result is then empty too.
    if (image == nullptr)
        return {};

    Capture result;
    result.width = image->width;
    result.height = image->height;
    result.argb.reserve (static_cast<size_t> (image->width) * static_cast<size_t> (image->height));

    const auto channel = [] (unsigned long pixel, unsigned long mask)
    {
        // Scales each field to 8 bits with rounding: for a 5-bit mask 0xf800 the shift is 11 and
        // maximum 31, so value 31 gives (7905 + 15) / 31 = 255 and value 16 gives (4080 + 15) / 31
        // = 132.
        const auto value = (pixel & mask) >> shiftOf (mask);
        const auto maximum = mask >> shiftOf (mask);
        return static_cast<uint32_t> (maximum == 0 ? 0 : (value * 255 + maximum / 2) / maximum);
    };

    for (int y = 0; y < image->height; ++y)
    {
        for (int x = 0; x < image->width; ++x)
        {
            const auto pixel = XGetPixel (image, x, y);
            // Alpha is always 0xff; red, green and blue land in bits 16, 8 and 0 whatever the
            // server's own layout.
            result.argb.push_back (0xff000000u | (channel (pixel, image->red_mask) << 16)
                                   | (channel (pixel, image->green_mask) << 8) | channel (pixel, image->blue_mask));
        }
    }

    // XDestroyImage frees the pixel data as well as the structure, so nothing from image is used
    // after this.
    XDestroyImage (image);
    return result;
}
