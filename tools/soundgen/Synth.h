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
// A looping track is a circle: what sounds past its end goes on from its start, so the loop
// point is heard as any other moment of the tune (no dip, no click).
class Track {
public:
    enum class Ends { Cut, Wrap };
    Track(std::uint32_t sampleRate, double seconds, Ends ends = Ends::Cut);

    // Mixes one note in. Returns false when it cannot be heard whole: past the end of a cut track,
    // or longer than a whole loop (it would overlap itself).
    bool AddNote(double start, double gate, double frequency, double amplitude, Wave wave, const Envelope& env);
    // Mixes a ready-made sound in at `start` (seconds), scaled; the same rules as AddNote.
    bool AddSound(double start, const std::vector<float>& sound, double amplitude);

    // Scales so the loudest sample has this magnitude (a silent track stays silent).
    void Normalize(float peak);
    // Short raised-cosine fades so the first and last samples are exactly zero.
    void FadeEdges(double fadeIn, double fadeOut);

    std::uint32_t SampleRate() const { return _sampleRate; }
    std::vector<float>& Samples() { return _samples; }
    const std::vector<float>& Samples() const { return _samples; }

private:
    // Adds `count` samples from `first` (index into the track, may lie past either end).
    template <typename Sample>
    bool Mix(long long first, long long count, Sample sample);

    std::uint32_t _sampleRate;
    Ends _ends;
    std::vector<float> _samples;
};

// Equal-tempered frequency of a MIDI note number (69 = A4 = 440 Hz).
double MidiToHz(int note);

}  // namespace soundgen
