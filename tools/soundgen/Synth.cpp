/*
 * Builds sounds by adding them into one float buffer. AddNote computes each sample as amplitude
 * times envelope level times oscillator, AddSound scales existing samples, and both pass a
 * per-sample function to Mix, which alone handles the track's ends. Nothing limits the sum while
 * mixing, so Normalize belongs after the last sound is added.
 */
#include "Synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace soundgen {
namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Half a cosine, flat at both ends: 0.25 gives about 0.146, 0.5 gives 0.5.
double SmoothStep01(double x) { return 0.5 - 0.5 * std::cos(std::numbers::pi * std::clamp(x, 0.0, 1.0)); }

// t counts from the note's own start. The divisors are the sums of the partial amplitudes, so
// every wave stays within -1 to 1.
double Oscillate(Wave wave, double frequency, double t) {
    const double phase = frequency * t;
    switch (wave) {
        case Wave::Sine:
            return std::sin(kTwoPi * phase);
        // Starts at its peak, unlike the sines: frac 0 gives 1, 0.25 gives 0, 0.5 gives -1. Only
        // an attack above zero makes such a note begin from silence.
        case Wave::Triangle: {
            const double frac = phase - std::floor(phase);
            return 4.0 * std::abs(frac - 0.5) - 1.0;
        }
        case Wave::Warm:
            return (std::sin(kTwoPi * phase) + 0.2 * std::sin(2 * kTwoPi * phase) +
                    0.05 * std::sin(3 * kTwoPi * phase)) / 1.25;
        case Wave::Pad:
            // At 440 Hz the second sine runs at 441.76 Hz, so the pair swells 1.76 times a second.
            return 0.5 * (std::sin(kTwoPi * phase) + std::sin(kTwoPi * phase * 1.004));
        case Wave::Bell: {
            const double p = kTwoPi * phase;
            return (std::sin(p) + 0.45 * std::exp(-t * 6.0) * std::sin(2 * p) +
                    0.25 * std::exp(-t * 10.0) * std::sin(3 * p) + 0.12 * std::exp(-t * 16.0) * std::sin(4 * p)) /
                   1.82;
        }
    }
    return 0.0;
}

}  // namespace

double Envelope::Level(double t, double gate) const {
    if (t < 0.0) return 0.0;
    const auto held = [&](double u) {
        const double rise = attack > 0.0 ? SmoothStep01(u / attack) : 1.0;
        const double after = std::max(0.0, u - attack);
        // With the default envelope, u = 0.21 is one decay constant past the attack: 0.7 + 0.3 *
        // 0.368, about 0.81.
        const double fall = sustain + (1.0 - sustain) * (decay > 0.0 ? std::exp(-after / decay) : 0.0);
        return rise * fall;
    };
    if (t < gate) return held(t);
    if (release <= 0.0 || t >= gate + release) return 0.0;
    // The release starts from the level reached at the gate, so a gate that closes during the
    // attack causes no jump.
    return held(gate) * (1.0 - SmoothStep01((t - gate) / release));
}

Track::Track(std::uint32_t sampleRate, double seconds, Ends ends)
    : _sampleRate(sampleRate), _ends(ends), _samples(static_cast<size_t>(std::llround(seconds * sampleRate)), 0.0f) {}

template <typename Sample>
bool Track::Mix(long long first, long long count, Sample sample) {
    const auto size = static_cast<long long>(_samples.size());
    if (size == 0 || count <= 0) return count <= 0;
    if (_ends == Ends::Wrap) {
        if (count > size) return false;
        for (long long k = 0; k < count; ++k) {
            // % keeps the sign of a negative index, hence the second step: with size 10, -3
            // becomes 7 and 12 becomes 2.
            const long long i = ((first + k) % size + size) % size;
            _samples[static_cast<size_t>(i)] += sample(k);
        }
        return true;
    }
    // A cut track keeps the part that fits even when the result is false; a wrapped one refuses an
    // overlong sound before adding anything.
    for (long long k = std::max(0LL, -first); k < count && first + k < size; ++k) _samples[static_cast<size_t>(first + k)] += sample(k);
    return first + count <= size;
}

bool Track::AddNote(double start, double gate, double frequency, double amplitude, Wave wave, const Envelope& env) {
    const double rate = _sampleRate;
    // Rounding up makes the first sample fall at or after start, so t keeps the exact offset
    // between samples.
    const auto first = static_cast<long long>(std::ceil(start * rate));
    const auto last = static_cast<long long>(std::ceil((start + gate + env.release) * rate));  // exclusive
    return Mix(first, last - first, [&](long long k) {
        const double t = static_cast<double>(first + k) / rate - start;
        return static_cast<float>(amplitude * env.Level(t, gate) * Oscillate(wave, frequency, t));
    });
}

bool Track::AddSound(double start, const std::vector<float>& sound, double amplitude) {
    const auto first = static_cast<long long>(std::llround(start * _sampleRate));
    return Mix(first, static_cast<long long>(sound.size()),
               [&](long long k) { return static_cast<float>(amplitude * sound[static_cast<size_t>(k)]); });
}

void Track::Normalize(float peak) {
    float loudest = 0.0f;
    for (float s : _samples) loudest = std::max(loudest, std::abs(s));
    if (loudest <= 0.0f) return;
    const float k = peak / loudest;
    for (float& s : _samples) s *= k;
}

void Track::FadeEdges(double fadeIn, double fadeOut) {
    const auto n = _samples.size();
    if (n == 0) return;
    // The extra sample makes even a zero-length fade silence the edge sample, since step 0 has
    // factor 0.
    const auto in = std::min(n, static_cast<size_t>(fadeIn * _sampleRate) + 1);
    const auto out = std::min(n, static_cast<size_t>(fadeOut * _sampleRate) + 1);
    for (size_t i = 0; i < in; ++i) _samples[i] *= static_cast<float>(SmoothStep01(static_cast<double>(i) / in));
    for (size_t i = 0; i < out; ++i)
        _samples[n - 1 - i] *= static_cast<float>(SmoothStep01(static_cast<double>(i) / out));
}

double MidiToHz(int note) { return 440.0 * std::pow(2.0, (note - 69) / 12.0); }

}  // namespace soundgen
