#pragma once

#include <cmath>
#include <vector>

#include "processor/TempoDivisions.h"

/** The settings that shape the engine's passes, as the engine tests and the reference take them. */
struct EngineSettings
{
    float sampleRate = 44100.0f;
    bool sync = true;
    int division = TempoDivisions::defaultIndex;
    float freeMs = 1000.0f;
    float vol = 50.0f;
    float angle = 45.0f;
};

/** A literal, unoptimised transcription of the pass-by rules, one channel step at a time, used as
    the oracle for the engine's bit-exact output. */
class ReferenceSweep
{
public:
    explicit ReferenceSweep (const EngineSettings& s) : settings (s) { newPass(); }

    /** A block while the transport is stopped: the tempo is stored by the same rule as while
        playing, then a new pass waits at its start. The audio is not touched. */
    void stop (float bpm)
    {
        store (bpm);
        newPass();
    }

    void process (std::vector<std::vector<float>>& channels, float bpm)
    {
        const auto frames = channels.empty() ? 0 : channels[0].size();

        for (size_t i = 0; i < frames; ++i)
        {
            if (counter >= period)
                newPass();
            store (bpm);

            for (size_t j = 0; j < channels.size(); ++j)
                channels[j][i] = step (channels[j][i], j % 2 == 0 ? 0 : 1);

            ++counter;
        }
    }

private:
    struct Fade
    {
        int position = 0;
        bool finished = false;
    };

    float next (Fade& fade, float from, float to) const
    {
        if (fade.finished)
            return to;
        const int length = static_cast<int> (0.01f * settings.sampleRate);
        if (fade.position < length)
        {
            const float t = static_cast<float> (fade.position) / static_cast<float> (length);
            fade.position += 1;
            return (1.0f - t) * from + t * to;
        }
        fade.finished = true;
        return to;
    }

    float step (float x, int parity)
    {
        const float c = static_cast<float> (counter);
        const float P = static_cast<float> (period);
        const float h = P * 0.5f;
        const float depth = (1.0f - settings.vol / 100.0f) * -32.0f;
        const bool first = counter < static_cast<int> (h);
        const float g = first ? (1.0f - c / h) * depth : ((c - h) / h) * depth;
        const float gain = g > -100.0f ? powf (10.0f, g * 0.05f) : 0.0f;
        float y = gain * x;

        if (first)
            y = next (fadeIn[parity], 0.0f, y);
        else if (c >= P - settings.sampleRate * 0.01f)
            y = next (fadeOut[parity], y, 0.0f);

        const bool forward = settings.angle < 90.0f || settings.angle >= 270.0f;
        if (first)
        {
            if ((forward && parity == 1) || (! forward && parity == 0))
                y = y * (c / h);
        }
        else if ((forward && parity == 0) || (! forward && parity == 1))
        {
            y = y * (1.0f - (c - h) / h);
        }
        return y;
    }

    /** A tempo is taken only when it is a usable one (finite and above 0) and differs from the
        stored one in hundredths. */
    void store (float bpm)
    {
        if (std::isfinite (bpm) && bpm > 0.0f && static_cast<int> (tempo * 100.0f) != static_cast<int> (bpm * 100.0f))
            tempo = bpm;
    }

    void newPass()
    {
        const float length = settings.sync
                                 ? (60.0f / tempo) * TempoDivisions::table[static_cast<size_t> (settings.division)].beats * settings.sampleRate
                                 : (settings.freeMs / 1000.0f) * settings.sampleRate;
        period = static_cast<int> (length);
        counter = 0;
        fadeIn[0] = fadeIn[1] = fadeOut[0] = fadeOut[1] = Fade {};
    }

    EngineSettings settings;
    float tempo = 120.0f;
    int period = 0;
    int counter = 0;
    Fade fadeIn[2], fadeOut[2];
};
