#pragma once

#include <functional>
#include <map>

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

class XTestConnection;

/** Helpers for tests that drive real windows with real input under the GUI test program's
    private X server (tests/gui/GuiTestMain.cpp starts it, one per test process).

    Every test body runs on JUCE's message thread, and nothing runs JUCE's message loop for it:
    between actions a test pumps the loop itself with pumpUntil(), waiting for what JUCE delivered
    (an event counted, a flag set, a label being edited), never for a fixed time.

    A typical test:

        HostWindow window (*editor);
        ASSERT_TRUE (window.show());
        Mouse::pressOn (knob);                   // button down at the knob's centre
        Mouse::moveBy (0, -30);                  // drag upwards
        ASSERT_TRUE (pumpUntil ([&] { return knob.isMouseButtonDown(); }));
        Mouse::release();
        ASSERT_TRUE (pumpUntil ([&] { return ! knob.isMouseButtonDown(); }));
*/
namespace GuiTest
{
/** The test program's X connection; set by its main() for the whole run. */
XTestConnection& x();
void setConnection (XTestConnection* connection);

/** Runs JUCE's message loop until condition() holds or timeoutMs has passed, and tells whether it
    holds. Wakes JUCE's X reader every 25 ms, since events that reached Xlib's queue during some
    other round trip would otherwise wait for the next X event. */
bool pumpUntil (const std::function<bool()>& condition, int timeoutMs = 5000);

/** Runs JUCE's message loop for a while. Only for letting late events arrive after the thing a
    test waited for (for instance to see that nothing else happens), never in place of pumpUntil. */
void pumpFor (int milliseconds);

//==============================================================================
/** A desktop window around a component, as a host's plug-in window holds an editor. The component
    is not owned: deleting it while the window shows is what a host does when it closes the
    plug-in's window. */
class HostWindow final : public juce::Component
{
public:
    explicit HostWindow (juce::Component& content, juce::Point<int> screenPosition = { 100, 80 });
    ~HostWindow() override;

    /** Puts the window on screen and waits until it has been painted and holds the keyboard focus
        (nobody gives focus without a window manager). False if that did not happen in time. */
    [[nodiscard]] bool show();

    [[nodiscard]] int getPaintCount() const noexcept { return paintCount; }

    void paintOverChildren (juce::Graphics&) override;

private:
    juce::Point<int> position;
    int paintCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostWindow)
};

//==============================================================================
/** The real pointer, moved and pressed through XTest. Positions are a component's own logical
    coordinates, converted to physical screen pixels. These calls only send the input; pump until
    JUCE has delivered what the test needs. */
namespace Mouse
{
juce::Point<int> physicalScreenPosition (const juce::Component& component, juce::Point<int> localPosition);

void moveTo (const juce::Component& component, juce::Point<int> localPosition);
void moveToCentreOf (const juce::Component& component);

/** Moves the pointer by this many physical pixels in steps of at most 4, as a hand would. */
void moveBy (int dx, int dy);

void press();
void release();

/** Moves to the component's centre and presses the left button there. */
void pressOn (const juce::Component& component);

/** A whole click at the component's centre: press and release. */
void clickOn (const juce::Component& component);

/** Two clicks in quick succession at the component's centre. */
void doubleClickOn (const juce::Component& component);
} // namespace Mouse

/** The real keyboard, through XTest; keys go to the window that holds the X input focus. */
namespace Keyboard
{
void type (const juce::String& asciiText);

/** A key by its X keysym name: "Return", "Escape", "BackSpace", "Tab"... */
void tap (const char* keysymName);
} // namespace Keyboard

//==============================================================================
/** Counts the mouse events that JUCE delivered to a component and its children. */
class MouseEventCounter final : public juce::MouseListener
{
public:
    explicit MouseEventCounter (juce::Component& componentToWatch);
    ~MouseEventCounter() override;

    int downs = 0, ups = 0, drags = 0, moves = 0;

    void mouseDown (const juce::MouseEvent&) override { ++downs; }
    void mouseUp (const juce::MouseEvent&) override { ++ups; }
    void mouseDrag (const juce::MouseEvent&) override { ++drags; }
    void mouseMove (const juce::MouseEvent&) override { ++moves; }

private:
    juce::Component::SafePointer<juce::Component> component;
};

/** Counts the change gestures that a processor reports to its host, per parameter index. */
class GestureCounter final : public juce::AudioProcessorListener
{
public:
    explicit GestureCounter (juce::AudioProcessor& processorToWatch);
    ~GestureCounter() override;

    [[nodiscard]] int begins (int parameterIndex) const;
    [[nodiscard]] int ends (int parameterIndex) const;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex) override;
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex) override;

private:
    juce::AudioProcessor& processor;
    std::map<int, int> beginCounts, endCounts;
};
} // namespace GuiTest
