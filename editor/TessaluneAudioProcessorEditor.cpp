#include "TessaluneAudioProcessorEditor.h"

#include "processor/TessaluneAudioProcessor.h"

// Placeholder: the window's construction, layout and drawing come next.
TessaluneAudioProcessorEditor::TessaluneAudioProcessorEditor (TessaluneAudioProcessor& processorToEdit,
                                                              juce::AudioProcessorValueTreeState& state)
    : AudioProcessorEditor (processorToEdit), valueTreeState (state), audioProcessor (processorToEdit)
{
    initializeControls();
    setSize (800, 500);
}

TessaluneAudioProcessorEditor::~TessaluneAudioProcessorEditor() = default;

void TessaluneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void TessaluneAudioProcessorEditor::resized() {}

void TessaluneAudioProcessorEditor::initializeControls() {}

juce::String TessaluneAudioProcessorEditor::getDivisionName (float) { return {}; }

juce::String TessaluneAudioProcessorEditor::formatMilliseconds (float) { return {}; }
