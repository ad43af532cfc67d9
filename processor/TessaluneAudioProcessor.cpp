#include "TessaluneAudioProcessor.h"

#include "editor/TessaluneAudioProcessorEditor.h"

#include "Parameters.h"
#include "SavedState.h"
#include "SoftClip.h"
#include "TempoDivisions.h"

namespace
{
// The order in which the processor listens to its parameters.
const std::array<juce::String, 10>& listenedParameterIDs()
{
    static const std::array<juce::String, 10> ids {
        ParameterIDs::angle, ParameterIDs::speedBpm, ParameterIDs::speedFree, ParameterIDs::speedSync,
        ParameterIDs::vol,   ParameterIDs::pitch,    ParameterIDs::verb,      ParameterIDs::input,
        ParameterIDs::mix,   ParameterIDs::output,
    };
    return ids;
}

std::atomic<float>& rawValue (juce::AudioProcessorValueTreeState& state, const juce::String& id)
{
    auto* value = state.getRawParameterValue (id);
    jassert (value != nullptr); // every identifier used here is created by createParameterLayout
    return *value;
}

} // namespace

//==============================================================================
TessaluneAudioProcessor::RawParameters::RawParameters (juce::AudioProcessorValueTreeState& state)
    : angle (rawValue (state, ParameterIDs::angle)),
      speedBpm (rawValue (state, ParameterIDs::speedBpm)),
      speedFree (rawValue (state, ParameterIDs::speedFree)),
      speedSync (rawValue (state, ParameterIDs::speedSync)),
      vol (rawValue (state, ParameterIDs::vol)),
      pitch (rawValue (state, ParameterIDs::pitch)),
      verb (rawValue (state, ParameterIDs::verb)),
      input (rawValue (state, ParameterIDs::input)),
      mix (rawValue (state, ParameterIDs::mix)),
      output (rawValue (state, ParameterIDs::output))
{
}

//==============================================================================
TessaluneAudioProcessor::TessaluneAudioProcessor()
    : AudioProcessor (BusesProperties()
                          .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                          .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      apvts (*this, nullptr, "PARAMETERS", createParameterLayout())
{
    for (const auto& id : listenedParameterIDs())
        apvts.addParameterListener (id, this);

    // The store starts each value from the parameter's default without snapping it to the
    // parameter's interval ("speedFree" at 1000.00006 ms rather than 1000), and has already written
    // that into its tree. Announcing every parameter once, before any host listens, makes the store
    // hold the legal value the parameter itself holds; its tree then gets the text of that value,
    // which the store would not write itself, as it takes the two for equal. So a fresh instance
    // saves the same text for each value as any other instance, and as a load writes it.
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());

    for (const auto& id : listenedParameterIDs())
        apvts.state.getChildWithProperty (SavedState::idProperty, id)
            .setProperty (SavedState::valueProperty, SavedState::textOfCurrentValue (apvts, id), nullptr);
}

TessaluneAudioProcessor::~TessaluneAudioProcessor()
{
    for (const auto& id : listenedParameterIDs())
        apvts.removeParameterListener (id, this);
}

//==============================================================================
juce::AudioProcessorValueTreeState::ParameterLayout TessaluneAudioProcessor::createParameterLayout()
{
    using Range = juce::NormalisableRange<float>;

    const auto floatParameter = [] (const juce::String& id, const juce::String& name, Range range, float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, name, range, defaultValue);
    };

    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;
    parameters.push_back (floatParameter (ParameterIDs::angle, ParameterNames::angle, Range (0.0f, 360.0f, 1.0f, 1.0f), ParameterDefaults::angle));
    parameters.push_back (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { ParameterIDs::speedBpm, 1 },
                                                                        ParameterNames::speedBpm,
                                                                        TempoDivisions::getNames(),
                                                                        ParameterDefaults::speedBpm));
    parameters.push_back (floatParameter (ParameterIDs::speedFree, ParameterNames::speedFree, Range (200.0f, 10000.0f, 1.0f, 0.4f), ParameterDefaults::speedFree));
    parameters.push_back (std::make_unique<juce::AudioParameterBool> (juce::ParameterID { ParameterIDs::speedSync, 1 },
                                                                      ParameterNames::speedSync,
                                                                      ParameterDefaults::speedSync));
    parameters.push_back (floatParameter (ParameterIDs::vol, ParameterNames::vol, Range (0.0f, 100.0f, 0.01f, 1.0f), ParameterDefaults::vol));
    parameters.push_back (floatParameter (ParameterIDs::pitch, ParameterNames::pitch, Range (0.0f, 100.0f, 0.01f, 1.0f), ParameterDefaults::pitch));
    parameters.push_back (floatParameter (ParameterIDs::verb, ParameterNames::verb, Range (0.0f, 100.0f, 0.01f, 1.0f), ParameterDefaults::verb));
    parameters.push_back (floatParameter (ParameterIDs::input, ParameterNames::input, Range (-12.0f, 12.0f, 0.01f, 1.0f), ParameterDefaults::input));
    parameters.push_back (floatParameter (ParameterIDs::mix, ParameterNames::mix, Range (0.0f, 100.0f, 0.01f, 1.0f), ParameterDefaults::mix));
    parameters.push_back (floatParameter (ParameterIDs::output, ParameterNames::output, Range (-12.0f, 12.0f, 0.01f, 1.0f), ParameterDefaults::output));

    return { parameters.begin(), parameters.end() };
}

//==============================================================================
const juce::String TessaluneAudioProcessor::getName() const { return "Tessalune"; }

void TessaluneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (static_cast<float> (sampleRate));

    // The settings first, so that the first pass already has the length they ask for.
    updateEngineParameters();
    engine.reset();

    // The wet copy is the only memory the audio path needs: reserve it here so that a block of up to
    // the announced size never allocates on the audio thread.
    const auto channels = std::max (getTotalNumInputChannels(), getTotalNumOutputChannels());
    wetBuffer.setSize (channels, std::max (samplesPerBlock, 0), false, false, true);

    // JUCE's LV2 wrapper prepares the processor once, as soon as it listens for value changes: the
    // host learns every value in the first block.
    lv2Announcer.announce();
}

void TessaluneAudioProcessor::releaseResources() {}

void TessaluneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    const auto numBufferChannels = buffer.getNumChannels();
    const auto numInputs = std::min (getTotalNumInputChannels(), numBufferChannels);
    const auto numOutputs = std::min (getTotalNumOutputChannels(), numBufferChannels);

    for (auto channel = numInputs; channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    const auto [bpm, isPlaying] = readHostTransport();

    // Every block starts from the store's current values, read once: whatever order concurrent
    // parameter changes reached the engine in, a block never runs on an older value, and no
    // sample pays for an atomic read or a division.
    updateEngineParameters();

    const auto inputGain = juce::Decibels::decibelsToGain (engine.input.load());
    const auto wetShare = engine.mix.load() / 100.0f;
    const auto outputGain = juce::Decibels::decibelsToGain (engine.output.load());

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);

        for (int i = 0; i < numSamples; ++i)
            samples[i] = softClip (inputGain * samples[i]);
    }

    // Keeps the memory reserved by prepareToPlay; only a block longer than announced grows it.
    wetBuffer.makeCopyOf (buffer, true);

    engine.process (wetBuffer, static_cast<float> (bpm), isPlaying);

    for (int channel = 0; channel < numOutputs; ++channel)
    {
        auto* samples = buffer.getWritePointer (channel);
        const auto* wet = wetBuffer.getReadPointer (channel);

        for (int i = 0; i < numSamples; ++i)
        {
            const auto mixed = ((1.0f - wetShare) * samples[i]) + (wetShare * wet[i]);
            samples[i] = softClip (outputGain * mixed);
        }
    }
}

TessaluneAudioProcessor::HostTransport TessaluneAudioProcessor::readHostTransport() noexcept
{
    // LV2 hosts report the transport only when it changes (start, stop, a new tempo, a jump), and
    // JUCE's LV2 wrapper has a position only in the block that carried such a report. In between,
    // the last report still holds: falling back to "playing" there would run the passes while the
    // host is stopped, and at the wrong tempo while it plays. A report without a tempo means 120.
    if (auto* head = getPlayHead())
    {
        if (const auto position = head->getPosition())
            lastHostBpm = position->getBpm().orFallback (120.0);

        // Asked again, as a host may move its transport between the two questions.
        if (const auto position = head->getPosition())
            lastHostIsPlaying = position->getIsPlaying();
    }

    return { lastHostBpm, lastHostIsPlaying };
}

//==============================================================================
double TessaluneAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool TessaluneAudioProcessor::acceptsMidi() const { return false; }
bool TessaluneAudioProcessor::producesMidi() const { return false; }
bool TessaluneAudioProcessor::isMidiEffect() const { return false; }

juce::AudioProcessorEditor* TessaluneAudioProcessor::createEditor()
{
    return new TessaluneAudioProcessorEditor (*this, apvts);
}

bool TessaluneAudioProcessor::hasEditor() const { return true; }

// Some hosts misbehave when told there are no programs, so there is one, nameless, that does nothing.
int TessaluneAudioProcessor::getNumPrograms() { return 1; }
int TessaluneAudioProcessor::getCurrentProgram() { return 0; }
void TessaluneAudioProcessor::setCurrentProgram (int) {}
const juce::String TessaluneAudioProcessor::getProgramName (int) { return {}; }
void TessaluneAudioProcessor::changeProgramName (int, const juce::String&) {}

//==============================================================================
void TessaluneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    // Every child the store connects to a parameter holds its value: the constructor writes them
    // all, and a load writes them all before the store sees the tree.
    SavedState::writeBlock (apvts.copyState(), destData);
}

void TessaluneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // The block comes from the host's project file, which may be damaged or crafted: only a block
    // that passes every check is applied, and a refused one changes nothing.
    if (const auto tree = SavedState::readParameterTree (data, sizeInBytes, apvts); tree.isValid())
        apvts.replaceState (tree);
}

//==============================================================================
bool TessaluneAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto& output = layouts.getMainOutputChannelSet();

    if (output != juce::AudioChannelSet::mono() && output != juce::AudioChannelSet::stereo())
        return false;

    return layouts.getMainInputChannelSet() == output;
}

//==============================================================================
void TessaluneAudioProcessor::parameterChanged (const juce::String& parameterID, float)
{
    // Only the setting that changed, read from the store now: copying all ten here could write
    // back a value that another thread changed a moment ago.
    const auto& ids = listenedParameterIDs();
    const auto found = std::find (ids.begin(), ids.end(), parameterID);

    if (found != ids.end())
        copySettingToEngine (static_cast<size_t> (found - ids.begin()));
}

void TessaluneAudioProcessor::updateEngineParameters()
{
    for (size_t setting = 0; setting < listenedParameterIDs().size(); ++setting)
        copySettingToEngine (setting);
}

/** setting: the position of its parameter in listenedParameterIDs. */
void TessaluneAudioProcessor::copySettingToEngine (size_t setting)
{
    switch (setting)
    {
        case 0: engine.angle = raw.angle.load(); break;
        case 1: engine.speedBpm = truncateToInt32 (raw.speedBpm.load()); break;
        case 2: engine.speedFree = raw.speedFree.load(); break;
        case 3: engine.speedSync = ! juce::exactlyEqual (raw.speedSync.load(), 0.0f); break;
        case 4: engine.vol = raw.vol.load(); break;
        case 5: engine.pitch = raw.pitch.load(); break;
        case 6: engine.verb = raw.verb.load(); break;
        case 7: engine.input = raw.input.load(); break;
        case 8: engine.mix = raw.mix.load(); break;
        case 9: engine.output = raw.output.load(); break;
        default: jassertfalse; break;
    }
}

float TessaluneAudioProcessor::getSweepPhase() const noexcept
{
    // The two fields are read without a lock while the audio thread writes them, so a read can pair
    // values from different moments; limiting the result keeps such a read from drawing the ring
    // far off the display (at 1 it has no size).
    const auto phase = static_cast<float> (engine.sampleCounter.load()) / static_cast<float> (engine.periodSamples.load());
    return juce::jlimit (0.0f, 1.0f, phase);
}

//==============================================================================
juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new TessaluneAudioProcessor();
}
