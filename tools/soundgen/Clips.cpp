#include "Clips.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

namespace soundgen {

namespace {

// One bar of the tune: the chord under it and four beats of melody.
struct Step {
    int note;  // MIDI note; 0 = rest
    double beats;
};
struct Chord {
    int bass;
    std::array<int, 3> pad;
    std::array<int, 4> arp;  // broken-chord notes, low to high
};

constexpr Chord kC{48, {60, 64, 67}, {60, 64, 67, 72}};
constexpr Chord kG{43, {59, 62, 67}, {55, 59, 62, 67}};
constexpr Chord kAm{45, {57, 60, 64}, {57, 60, 64, 69}};
constexpr Chord kF{41, {57, 60, 65}, {53, 57, 60, 65}};
constexpr Chord kEm{40, {59, 64, 67}, {55, 59, 64, 67}};
constexpr Chord kDm{38, {57, 62, 65}, {57, 62, 65, 69}};

struct Bar {
    Chord chord;
    std::vector<Step> melody;  // four beats
};

// A soft kick: a sine that falls from 130 to 50 Hz in a few tens of milliseconds.
std::vector<float> Kick(std::uint32_t rate) {
    std::vector<float> s(static_cast<size_t>(0.18 * rate));
    double phase = 0.0;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        phase += (50.0 + 80.0 * std::exp(-t / 0.03)) / rate;
        const double env = (1.0 - std::exp(-t / 0.002)) * std::exp(-t / 0.05);
        s[i] = static_cast<float>(env * std::sin(2.0 * std::numbers::pi * phase));
    }
    s.back() = 0.0f;
    return s;
}

// A shaker: a breath of high noise (white noise minus its smoothed self), seeded so it replays.
std::vector<float> Shaker(std::uint32_t rate, std::uint32_t seed) {
    std::vector<float> s(static_cast<size_t>(0.06 * rate));
    std::uint32_t noise = seed;
    float low = 0.0f;
    for (size_t i = 0; i < s.size(); ++i) {
        const double t = static_cast<double>(i) / rate;
        noise = noise * 1664525u + 1013904223u;
        const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
        low += 0.5f * (white - low);
        const double env = (1.0 - std::exp(-t / 0.004)) * std::exp(-t / 0.012);
        s[i] = static_cast<float>(env * (white - low));
    }
    s.back() = 0.0f;
    return s;
}

}  // namespace

Track MakeBgm(bool& overrun) {
    constexpr double kBeat = 60.0 / 96.0;
    constexpr double kBar = 4 * kBeat;
    // Four phrases of four bars: the theme, the theme answered (ending open on G), a turn to the
    // minor chords, and a climb back that ends on G so the loop falls home to C.
    const std::vector<Bar> bars = {
        {kC, {{67, 1}, {72, 1}, {76, 2}}},
        {kG, {{74, 1}, {71, 1}, {67, 1}, {71, 1}}},
        {kAm, {{69, 1}, {72, 1}, {76, 1}, {74, 1}}},
        {kF, {{72, 1}, {69, 1}, {72, 1.5}, {0, 0.5}}},

        {kC, {{67, 0.5}, {69, 0.5}, {72, 1}, {76, 1}, {79, 1}}},
        {kG, {{79, 1}, {77, 0.5}, {76, 0.5}, {74, 2}}},
        {kF, {{72, 1}, {74, 0.5}, {76, 0.5}, {77, 1}, {76, 1}}},
        {kG, {{74, 3}, {0, 1}}},

        {kAm, {{76, 1.5}, {72, 0.5}, {69, 2}}},
        {kEm, {{71, 1.5}, {67, 0.5}, {64, 2}}},
        {kF, {{65, 0.5}, {69, 0.5}, {72, 1}, {77, 1}, {76, 1}}},
        {kC, {{72, 2}, {67, 1}, {64, 1}}},

        {kDm, {{74, 1}, {77, 1}, {81, 1.5}, {79, 0.5}}},
        {kG, {{79, 1}, {77, 1}, {74, 1}, {71, 1}}},
        {kF, {{77, 1}, {76, 0.5}, {74, 0.5}, {72, 1}, {69, 1}}},
        {kG, {{74, 1}, {71, 1}, {74, 1}, {0, 1}}},
    };
    Track track(kSampleRate, static_cast<double>(bars.size()) * kBar, Track::Ends::Wrap);
    overrun = false;
    const auto add = [&](double start, double gate, int note, double amp, Wave wave, const Envelope& env) {
        if (!track.AddNote(start, gate, MidiToHz(note), amp, wave, env)) overrun = true;
    };
    const auto hit = [&](double start, const std::vector<float>& sound, double amp) {
        if (!track.AddSound(start, sound, amp)) overrun = true;
    };

    const Envelope pad{0.4, 0.8, 0.7, 0.6};
    const Envelope bass{0.02, 0.5, 0.5, 0.15};
    const Envelope pluck{0.005, 0.18, 0.0, 0.08};
    const Envelope lead{0.02, 0.4, 0.5, 0.2};
    const std::vector<float> kick = Kick(kSampleRate);

    for (size_t b = 0; b < bars.size(); ++b) {
        const double barStart = static_cast<double>(b) * kBar;
        const Chord& chord = bars[b].chord;
        const size_t phrase = b / 4;
        // The pads overlap into the next bar; the last bar's ring on into the first.
        for (int note : chord.pad) add(barStart, kBar - pad.release * 0.5, note, 0.10, Wave::Pad, pad);

        // The bass walks a little in the second half of the tune.
        for (int h = 0; h < 2; ++h) {
            const int note = phrase >= 2 && h == 1 ? chord.bass + 7 : chord.bass;
            add(barStart + h * 2 * kBeat, 2 * kBeat - bass.release, note, 0.22, Wave::Warm, bass);
        }

        // Up and down the chord in eighths; the minor phrase climbs instead.
        static constexpr std::array<int, 8> kRock{0, 1, 2, 3, 2, 1, 2, 1};
        static constexpr std::array<int, 8> kClimb{0, 1, 2, 3, 0, 1, 2, 3};
        const auto& pattern = phrase == 2 ? kClimb : kRock;
        for (int s = 0; s < 8; ++s)
            add(barStart + s * kBeat / 2, 0.25, chord.arp[pattern[s]], 0.07, Wave::Triangle, pluck);

        // Percussion joins after the first phrase: a shaker on the off-beats, a kick from the third.
        if (phrase >= 1)
            for (int s = 0; s < 8; ++s)
                hit(barStart + s * kBeat / 2, Shaker(kSampleRate, 0x9E3779B9u * static_cast<std::uint32_t>(b * 8 + s + 1)),
                    s % 2 ? 0.05 : 0.025);
        if (phrase >= 2)
            for (int beat : {0, 2}) hit(barStart + beat * kBeat, kick, 0.30);

        double at = barStart;
        for (const Step& s : bars[b].melody) {
            if (s.note != 0) add(at, s.beats * kBeat - 0.05, s.note, 0.16, Wave::Warm, lead);
            at += s.beats * kBeat;
        }
    }

    track.Normalize(0.6f);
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
