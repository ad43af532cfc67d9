#pragma once

#include <functional>
#include <utility>
#include <vector>

#include "editor/TessaluneAudioProcessorEditor.h"
#include "tests/support/EditorFixtures.h"
#include "tests/support/EditorTestAccess.h"
#include "tests/support/GuiTestSupport.h"

/** A processor's editor in a host window on the GUI test program's X server, with access to its
    controls. Call window.show() before sending input. */
struct EditorOnScreen
{
    explicit EditorOnScreen (const std::function<void (TessaluneAudioProcessor&)>& beforeOpening = {})
        : open (beforeOpening), access (dynamic_cast<TessaluneAudioProcessorEditor&> (*open.editor)), window (*open.editor)
    {
    }

    /** Opens the window with "speedSync" set so that the named speed control or label is the one
        shown (the free pair for names starting with "speedFree", the synced pair otherwise), and
        with the given parameters set before the editor exists, so that every label starts out
        showing its name. */
    static std::function<void (TessaluneAudioProcessor&)> showing (const juce::String& controlName,
                                                                    std::vector<std::pair<juce::String, float>> settings = {})
    {
        return [synced = ! controlName.startsWith ("speedFree"), settings] (TessaluneAudioProcessor& processor)
        {
            setParameter (processor, ParameterIDs::speedSync, synced ? 1.0f : 0.0f);

            for (const auto& [id, value] : settings)
                setParameter (processor, id, value);
        };
    }

    OpenEditor open;
    EditorTestAccess access;
    GuiTest::HostWindow window;
};
