#include "ParameterValueGuard.h"

#include <cmath>

ParameterValueGuard::ParameterValueGuard (juce::AudioProcessor& processor)
    : parameters (processor.getParameters()),
      lastGoodValues (std::make_unique<RelaxedAtomic<float>[]> (static_cast<size_t> (parameters.size())))
{
    for (int i = 0; i < parameters.size(); ++i)
    {
        lastGoodValues[static_cast<size_t> (i)] = parameters[i]->getValue();
        parameters[i]->addListener (this);
    }
}

ParameterValueGuard::~ParameterValueGuard()
{
    for (auto* parameter : parameters)
        parameter->removeListener (this);
}

void ParameterValueGuard::parameterValueChanged (int parameterIndex, float newValue)
{
    if (! juce::isPositiveAndBelow (parameterIndex, parameters.size()))
        return;

    auto& parameter = *parameters.getUnchecked (parameterIndex);
    auto& lastGood = lastGoodValues[static_cast<size_t> (parameterIndex)];

    // setValue through the base class reaches the JUCE class's own storage without notifying:
    // to the listeners after us (the parameter store, the processor) the value has not changed.
    // Those before us (an editor's controls) have already heard the NaN, so the good value is
    // announced again for them.
    if (std::isnan (newValue))
    {
        const float good = lastGood;
        parameter.setValue (good);
        parameter.sendValueChangedMessageToListeners (good);
        return;
    }

    // Normalised values live in 0..1. JUCE's float and choice parameters limit any value beyond
    // by themselves; its bool parameter keeps it as it comes and would report it to the host.
    if (newValue < 0.0f || newValue > 1.0f)
        parameter.setValue (juce::jlimit (0.0f, 1.0f, newValue));

    lastGood = parameter.getValue();
}
