#include "Lv2ParameterAnnouncer.h"

Lv2ParameterAnnouncer::Lv2ParameterAnnouncer (juce::AudioProcessor& processorToAnnounce, juce::AudioProcessorValueTreeState& store)
    : processor (processorToAnnounce),
      state (store.state),
      isLv2 (processorToAnnounce.wrapperType == juce::AudioProcessor::wrapperType_LV2)
{
    if (isLv2)
        state.addListener (this);
}

Lv2ParameterAnnouncer::~Lv2ParameterAnnouncer()
{
    if (isLv2)
        state.removeListener (this);
}

void Lv2ParameterAnnouncer::announce()
{
    if (! isLv2)
        return;

    // The wrapper listens to the processor for value changes and, when the next block starts, sends
    // the value each marked parameter then holds. The store's own listeners see the value unchanged
    // and at most copy the same values into the engine again.
    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void Lv2ParameterAnnouncer::valueTreeRedirected (juce::ValueTree&)
{
    announce();
}
