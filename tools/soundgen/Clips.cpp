#include "Clips.h"

#include <array>
#include <cmath>
#include <numbers>

namespace soundgen {

Track MakeBgm(bool& overrun) {
    constexpr double kBeat = 60.0 / 96.0;
    constexpr double kBar = 4 * kBeat;
    constexpr int kBars = 4;
    Track track(kSampleRate, kBars * kBar);
    overrun = false;
    const auto add = [&](double start, double gate, int note, double amp, Wave wave, const Envelope& env) {
        if (!track.AddNote(start, gate, MidiToHz(note), amp, wave, env)) overrun = true;
    };

    struct Chord {
        int bass;
        std::array<int, 3> pad;
        std::array<int, 4> arp;
    };
    // C, G, Am, F with close voice leading in the pad.
    const std::array<Chord, kBars> chords{{
        {48, {60, 64, 67}, {60, 64, 67, 72}},
        {43, {59, 62, 67}, {55, 59, 62, 67}},
        {45, {57, 60, 64}, {57, 60, 64, 69}},
        {41, {57, 60, 65}, {53, 57, 60, 65}},
    }};

    const Envelope pad{0.4, 0.8, 0.7, 0.6};
    const Envelope bass{0.02, 0.5, 0.5, 0.15};
    const Envelope pluck{0.005, 0.18, 0.0, 0.08};
    const Envelope lead{0.02, 0.4, 0.5, 0.2};

    for (int b = 0; b < kBars; ++b) {
        const double barStart = b * kBar;
        const bool lastBar = b == kBars - 1;
        // Pads overlap into the next bar, except the last, which must be silent at the loop point.
        const double padGate = lastBar ? kBar - pad.release : kBar - pad.release * 0.5;
        for (int note : chords[b].pad) add(barStart, padGate, note, 0.10, Wave::Pad, pad);

        for (int h = 0; h < 2; ++h) add(barStart + h * 2 * kBeat, 2 * kBeat - bass.release, chords[b].bass, 0.22, Wave::Warm, bass);

        static constexpr std::array<int, 8> kPattern{0, 1, 2, 3, 2, 1, 2, 1};
        const int steps = lastBar ? 7 : 8;  // the last eighth rests so its tail ends inside the loop
        for (int s = 0; s < steps; ++s)
            add(barStart + s * kBeat / 2, 0.25, chords[b].arp[kPattern[s]], 0.07, Wave::Triangle, pluck);
    }

    struct Step {
        int note;  // 0 = rest
        double beats;
    };
    const std::array<Step, 15> melody{{
        {67, 1}, {72, 1}, {76, 2},           // C
        {74, 1}, {71, 1}, {67, 1}, {71, 1},  // G
        {69, 1}, {72, 1}, {76, 1}, {74, 1},  // Am
        {72, 1}, {69, 1}, {72, 1.5}, {0, 0.5},  // F
    }};
    double at = 0.0;
    for (const Step& s : melody) {
        if (s.note != 0) add(at, s.beats * kBeat - 0.05, s.note, 0.16, Wave::Warm, lead);
        at += s.beats * kBeat;
    }

    track.Normalize(0.6f);
    track.FadeEdges(0.002, 0.002);
    return track;
}

Track MakeClick() {
    Track track(kSampleRate, 0.060);
    auto& s = track.Samples();
    const double rate = kSampleRate;
    // A falling sine chirp with a fast decay; the falling pitch makes it read as a pop, not a beep.
    double phase = 0.0;
    std::uint32_t noise = 0x1234567u;
    float lowpassed = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = i / rate;
        const double freq = 500.0 + 1300.0 * std::exp(-t / 0.008);
        phase += freq / rate;
        const double env = (1.0 - std::exp(-t / 0.0008)) * std::exp(-t / 0.012);
        // A breath of filtered noise at the very start gives the tap its edge.
        noise = noise * 1664525u + 1013904223u;
        const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        lowpassed += 0.25f * (white - lowpassed);
        const double tick = lowpassed * std::exp(-t / 0.002);
        s[i] = static_cast<float>(env * std::sin(2.0 * std::numbers::pi * phase) + 0.3 * tick);
    }
    track.Normalize(0.5f);
    track.FadeEdges(0.0005, 0.005);
    return track;
}

Track MakeWin() {
    Track track(kSampleRate, 1.1);
    const Envelope step{0.004, 0.25, 0.1, 0.06};
    const Envelope ring{0.006, 0.45, 0.0, 0.18};
    const std::array<int, 4> rise{72, 76, 79, 84};  // C5 E5 G5 C6
    for (size_t i = 0; i < rise.size(); ++i) {
        const double at = 0.09 * static_cast<double>(i);
        track.AddNote(at, 0.14, MidiToHz(rise[i]), 0.35, Wave::Bell, step);
        track.AddNote(at, 0.10, MidiToHz(rise[i] + 12), 0.08, Wave::Triangle, step);
    }
    constexpr double kLand = 0.36;
    for (int note : {72, 76, 79, 84, 88}) track.AddNote(kLand, 0.55, MidiToHz(note), 0.22, Wave::Bell, ring);
    // Sparkle on top of the landing chord.
    for (int i = 0; i < 3; ++i) track.AddNote(kLand + 0.05 + 0.07 * i, 0.05, MidiToHz(96 + 4 * i), 0.05, Wave::Sine, step);
    track.Normalize(0.7f);
    track.FadeEdges(0.001, 0.01);
    return track;
}

}  // namespace soundgen
