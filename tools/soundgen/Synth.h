#pragma once
#include <cstdint>
#include <vector>

namespace soundgen {

// Level over a note's life: a smooth rise, a fall towards the sustain level while the gate is
// open, and a smooth release to exactly zero after it closes. Times in seconds.
struct Envelope {
    double attack = 0.01;
    double decay = 0.2;  // time constant of the fall to sustain
    double sustain = 0.7;
    double release = 0.1;

    double Level(double t, double gate) const;
};

enum class Wave {
    Sine,
    Triangle,
    Warm,  // sine with a little second and third harmonic, reads on small speakers
    Pad,   // two slightly detuned sines, a slow chorus
    Bell,  // bright harmonics that fade faster than the fundamental
};

// A mono buffer that notes are mixed into. Deterministic: the same calls give the same samples.
class Track {
public:
    Track(std::uint32_t sampleRate, double seconds);

    // Mixes one note in. Returns false when its release would run past the end (the tail is cut).
    bool AddNote(double start, double gate, double frequency, double amplitude, Wave wave, const Envelope& env);

    // Scales so the loudest sample has this magnitude (a silent track stays silent).
    void Normalize(float peak);
    // Short raised-cosine fades so the first and last samples are exactly zero.
    void FadeEdges(double fadeIn, double fadeOut);

    std::uint32_t SampleRate() const { return _sampleRate; }
    std::vector<float>& Samples() { return _samples; }
    const std::vector<float>& Samples() const { return _samples; }

private:
    std::uint32_t _sampleRate;
    std::vector<float> _samples;
};

// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz).
double MidiToHz(int note);

}  // namespace soundgen
