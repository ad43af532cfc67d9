#include "GuiTestSupport.h"

#include <cmath>
#include <stdexcept>

#include "XTestConnection.h"

// JUCE's Linux message loop, one message (or batch of X events) at a time. Declared here because
// JUCE keeps it internal; runDispatchLoopUntil would need JUCE_MODAL_LOOPS_PERMITTED, which the
// plug-in leaves off and every part of one program must agree on.
namespace juce::detail
{
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce::detail

namespace GuiTest
{
namespace
{
XTestConnection* connection = nullptr;

void wakeAllWindows()
{
    for (int i = juce::ComponentPeer::getNumPeers(); --i >= 0;)
        if (auto* peer = juce::ComponentPeer::getPeer (i))
            x().wake (reinterpret_cast<unsigned long> (peer->getNativeHandle()));
}

void dispatchPendingMessages()
{
    // Bounded, so that a component that keeps posting messages cannot hold the test here.
    for (int i = 0; i < 1000 && juce::detail::dispatchNextMessageOnSystemQueue (true); ++i)
    {
    }
}
} // namespace

XTestConnection& x()
{
    if (connection == nullptr)
        throw std::logic_error ("GUI tests need the X connection that the GUI test program's main() opens");

    return *connection;
}

void setConnection (XTestConnection* newConnection)
{
    connection = newConnection;
}

bool pumpUntil (const std::function<bool()>& condition, int timeoutMs)
{
    jassert (juce::MessageManager::getInstance()->isThisTheMessageThread());

    constexpr juce::uint32 wakeIntervalMs = 25;
    const auto start = juce::Time::getMillisecondCounter();
    auto lastWake = start;

    for (;;)
    {
        dispatchPendingMessages();

        if (condition())
            return true;

        const auto now = juce::Time::getMillisecondCounter();

        if (now - start >= static_cast<juce::uint32> (timeoutMs))
            return false;

        if (now - lastWake >= wakeIntervalMs)
        {
            wakeAllWindows();
            lastWake = now;
        }

        juce::Thread::sleep (1);
    }
}

void pumpFor (int milliseconds)
{
    pumpUntil ([] { return false; }, milliseconds);
}

//==============================================================================
HostWindow::HostWindow (juce::Component& content, juce::Point<int> screenPosition) : position (screenPosition)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (content);
    setBounds (content.getBounds().withPosition (screenPosition));
}

HostWindow::~HostWindow()
{
    removeFromDesktop();
}

bool HostWindow::show()
{
    addToDesktop (0);
    setVisible (true);

    if (! pumpUntil ([this] { return paintCount > 0; }))
        return false;

    // Nobody gives the focus without a window manager; the window takes it once it is mapped.
    return pumpUntil ([this]
                      {
                          if (auto* peer = getPeer(); peer != nullptr && ! peer->isFocused())
                              toFront (true);

                          return getPeer() != nullptr && getPeer()->isFocused();
                      });
}

void HostWindow::paintOverChildren (juce::Graphics&)
{
    ++paintCount;
}

//==============================================================================
namespace Mouse
{
namespace
{
juce::Point<int> lastPosition;
} // namespace

juce::Point<int> physicalScreenPosition (const juce::Component& component, juce::Point<int> localPosition)
{
    const auto global = component.localPointToGlobal (localPosition.toFloat());
    return juce::Desktop::getInstance().getDisplays().logicalToPhysical (global).roundToInt();
}

void moveTo (const juce::Component& component, juce::Point<int> localPosition)
{
    lastPosition = physicalScreenPosition (component, localPosition);
    x().movePointerTo (lastPosition.x, lastPosition.y);
}

void moveToCentreOf (const juce::Component& component)
{
    moveTo (component, component.getLocalBounds().getCentre());
}

void moveBy (int dx, int dy)
{
    const auto target = lastPosition + juce::Point<int> (dx, dy);
    const auto steps = std::max (1, (std::max (std::abs (dx), std::abs (dy)) + 3) / 4);

    for (int i = 1; i <= steps; ++i)
    {
        const auto p = lastPosition + (target - lastPosition) * i / steps;
        x().movePointerTo (p.x, p.y);
    }

    lastPosition = target;
}

void press()
{
    x().pressButton (1);
}

void release()
{
    x().releaseButton (1);
}

void pressOn (const juce::Component& component)
{
    moveToCentreOf (component);
    press();
}

void clickOn (const juce::Component& component)
{
    pressOn (component);
    release();
}

void doubleClickOn (const juce::Component& component)
{
    clickOn (component);
    press();
    release();
}
} // namespace Mouse

//==============================================================================
namespace Keyboard
{
void type (const juce::String& asciiText)
{
    x().typeText (asciiText.toStdString());
}

void tap (const char* keysymName)
{
    x().pressKey (keysymName);
    x().releaseKey (keysymName);
}
} // namespace Keyboard

//==============================================================================
MouseEventCounter::MouseEventCounter (juce::Component& componentToWatch) : component (&componentToWatch)
{
    componentToWatch.addMouseListener (this, true);
}

MouseEventCounter::~MouseEventCounter()
{
    if (component != nullptr)
        component->removeMouseListener (this);
}

GestureCounter::GestureCounter (juce::AudioProcessor& processorToWatch) : processor (processorToWatch)
{
    processor.addListener (this);
}

GestureCounter::~GestureCounter()
{
    processor.removeListener (this);
}

int GestureCounter::begins (int parameterIndex) const
{
    const auto found = beginCounts.find (parameterIndex);
    return found != beginCounts.end() ? found->second : 0;
}

int GestureCounter::ends (int parameterIndex) const
{
    const auto found = endCounts.find (parameterIndex);
    return found != endCounts.end() ? found->second : 0;
}

void GestureCounter::audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int parameterIndex)
{
    ++beginCounts[parameterIndex];
}

void GestureCounter::audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int parameterIndex)
{
    ++endCounts[parameterIndex];
}
} // namespace GuiTest
