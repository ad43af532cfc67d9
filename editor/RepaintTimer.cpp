/*
 * Repaints the whole editor on each tick; the editor owns and starts this timer.
 */
#include "RepaintTimer.h"

#include "TessaluneAudioProcessorEditor.h"

RepaintTimer::RepaintTimer (TessaluneAudioProcessorEditor& editorToRepaint) : editor (editorToRepaint) {}

RepaintTimer::~RepaintTimer() = default;

void RepaintTimer::timerCallback()
{
    // The full repaint makes paint re-read the angle and the sweep phase.
    editor.repaint();
}
