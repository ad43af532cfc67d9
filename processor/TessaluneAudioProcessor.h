#pragma once

#include <array>

#include <juce_audio_processors/juce_audio_processors.h>

#include "Lv2ParameterAnnouncer.h"
#include "ParameterValueGuard.h"
#include "SweepEngine.h"

class TessaluneAudioProcessor final : public juce::AudioProcessor,
                                      private juce::AudioProcessorValueTreeState::Listener
{
public:
    TessaluneAudioProcessor();
    ~TessaluneAudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midiMessages) override;
    using juce::AudioProcessor::processBlock;
    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;
    bool isMidiEffect() const override;
    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;
    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;
    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;
    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    static juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();

    /** Position in the current pass, 0 to 1: 0 at its start, rising towards 1 (exactly 1 between
        the last frame of a pass and the wrap on the next block). Safe to call from any thread. */
    [[nodiscard]] float getSweepPhase() const noexcept;

    [[nodiscard]] juce::AudioProcessorValueTreeState& getValueTreeState() noexcept { return apvts; }
    [[nodiscard]] const SweepEngine& getEngine() const noexcept { return engine; }

private:
    void parameterChanged (const juce::String& parameterID, float newValue) override;
    void updateEngineParameters();
    void copySettingToEngine (size_t setting);

    struct HostTransport
    {
        double bpm;
        bool isPlaying;
    };

    /** The host's tempo and transport state for the current block. Audio thread only. */
    [[nodiscard]] HostTransport readHostTransport() noexcept;

    juce::AudioProcessorValueTreeState apvts;
    ParameterValueGuard parameterValueGuard { *this }; // after apvts: it must hear of a change first
    SweepEngine engine;

    struct RawParameters
    {
        explicit RawParameters (juce::AudioProcessorValueTreeState& state);

        // Looked up once, so that a parameter change never searches the store by name.
        std::atomic<float>& angle;
        std::atomic<float>& speedBpm;
        std::atomic<float>& speedFree;
        std::atomic<float>& speedSync;
        std::atomic<float>& vol;
        std::atomic<float>& pitch;
        std::atomic<float>& verb;
        std::atomic<float>& input;
        std::atomic<float>& mix;
        std::atomic<float>& output;
    };

    RawParameters raw { apvts };

    Lv2ParameterAnnouncer lv2Announcer { *this, apvts };

    juce::AudioBuffer<float> wetBuffer;

    // The transport as the host last reported it; read and written by the audio thread only. Until
    // a host reports one, and with no host transport at all (the stand-alone app), the effect runs.
    double lastHostBpm = 120.0;
    bool lastHostIsPlaying = true;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TessaluneAudioProcessor)
};
