/*
 * Turns a parsed recipe into audio samples. Layers, voice notes and drum hits all become Strikes,
 * which Play synthesises and adds to one buffer through a Mixer. The buffer is then centred on
 * zero, faded at its edges where needed and scaled to the wanted loudness. One noise generator
 * serves the whole render, so the order in which things are played affects the noise they get.
 */
#include "tools/synth/Render.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace synth {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kEdgeFadeSeconds = 0.004;

// A fixed seed: the same recipe gives the same file on every build.
class Noise {
public:
    // A xorshift step maps a nonzero state to a nonzero state, so the seed must not be 0, or the
    // output would stick at -1. Dividing by 2^31 and subtracting 1 puts the results between -1 and
    // 1.
    double Next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<double>(state_) / 2147483648.0 - 1.0;
    }

private:
    uint32_t state_ = 0x2545F491u;
};

// Softens the corners of square and saw waves so they do not alias into whistles.
double PolyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double Oscillator(Wave wave, double phase, double dt, Noise& noise) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0 * kPi * phase);
        case Wave::Triangle:
            // Runs from -1 at phase 0 up to 1 at phase 0.5 and back.
            return 1.0 - 4.0 * std::abs(phase - 0.5);
        case Wave::Square:
            // A square jumps twice per cycle: up at phase 0 and down at 0.5, hence the second
            // correction half a cycle away with the opposite sign. At phase 0 the sum is 1 - 1 =
            // 0, midway through the jump.
            return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) -
                   PolyBlep(std::fmod(phase + 0.5, 1.0), dt);
        case Wave::Saw:
            // The saw drops at the wrap, so its correction is subtracted.
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
        case Wave::Noise:
            return noise.Next();
    }
    return 0.0;
}

// Adds into `out` at `start`, wrapping past the end when `wrap` is set and dropping it otherwise.
class Mixer {
public:
    Mixer(std::vector<double>& out, bool wrap) : out_(out), wrap_(wrap) {}
    void Add(size_t index, double value) {
        if (index < out_.size()) {
            out_[index] += value;
        } else if (wrap_ && !out_.empty()) {
            // In a looping buffer of 1000 samples, index 1003 lands on 3, so the end of a note
            // sounds over the start of the loop.
            out_[index % out_.size()] += value;
        }
    }

private:
    std::vector<double>& out_;
    bool wrap_;
};

// Filled by position in the calls below, so a field added or moved here shifts the meaning of
// their values.
struct Strike {
    Wave wave;
    double start;
    double length;   // the sounding part
    double release;  // the fade after it
    double fromHz;
    double toHz;
    double gain;
    double attack;
    double decay;
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;
    double lowpassHz = 0.0;
};

void Play(const Strike& s, Mixer& mix, Noise& noise) {
    const double total = s.length + s.release;
    const auto first = static_cast<size_t>(std::lround(s.start * kSampleRate));
    const auto count = static_cast<size_t>(total * kSampleRate);
    // Coefficient of a one-pole low-pass filter. Without a cutoff it is 1, which makes the
    // filtered value equal the raw one.
    const double smoothing =
        s.lowpassHz > 0.0 ? 1.0 - std::exp(-2.0 * kPi * s.lowpassHz / kSampleRate) : 1.0;
    double phase = 0.0;
    double filtered = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // Stops at 1, so the release keeps the final pitch and decay level. The length must be
        // above 0.
        const double along = std::min(t / s.length, 1.0);
        // Glides by equal ratios, as pitch is heard: halfway from 440 to 880 Hz is about 622 Hz,
        // not 660. Both pitches must be above 0.
        double hz = s.fromHz * std::pow(s.toHz / s.fromHz, along);
        if (s.vibratoHz > 0.0) {
            hz *= 1.0 + s.vibratoDepth * std::sin(2.0 * kPi * s.vibratoHz * t);
        }
        const double dt = hz / kSampleRate;
        const double raw = Oscillator(s.wave, phase, dt, noise);
        // The phase is accumulated instead of computed from the time, so a changing pitch causes
        // no jump in the wave. Wrapping keeps it in the range Oscillator expects.
        phase = std::fmod(phase + dt, 1.0);
        filtered += smoothing * (raw - filtered);
        double envelope = std::exp(-s.decay * along);
        // The lower bound on the attack avoids dividing by zero.
        envelope *= std::min(t / std::max(s.attack, 1e-4), 1.0);
        if (t > s.length) {
            // Fades in a straight line from the level reached at the end of the length down to
            // zero.
            envelope *= std::max(0.0, 1.0 - (t - s.length) / std::max(s.release, 1e-4));
        }
        mix.Add(first + i, s.gain * envelope * filtered);
    }
}

void PlayDrum(char drum, double start, double gain, Mixer& mix, Noise& noise) {
    switch (drum) {
        case 'k':
            // A sine falling from 130 to 42 Hz over 0.22 seconds, with a 0.02 second release.
            Play({Wave::Sine, start, 0.22, 0.02, 130.0, 42.0, gain * 1.4, 0.002, 5.0}, mix, noise);
            break;
        case 's':
            // Noise ignores the pitch, but Play still computes the glide, so both ends are 1.0 to
            // keep the ratio valid. The triangle that follows starts at the same time and gives
            // the hit a pitched body.
            Play({Wave::Noise, start, 0.16, 0.02, 1.0, 1.0, gain * 0.7, 0.001, 6.0, 0, 0, 5000.0},
                 mix, noise);
            Play({Wave::Triangle, start, 0.09, 0.02, 220.0, 160.0, gain * 0.6, 0.001, 5.0}, mix,
                 noise);
            break;
        case 'h':
            Play({Wave::Noise, start, 0.04, 0.01, 1.0, 1.0, gain * 0.35, 0.001, 5.0}, mix, noise);
            break;
        default:
            break;
    }
}

void RenderVoice(const Voice& voice, double songSeconds, double beatSeconds, Mixer& mix,
                 Noise& noise) {
    if (voice.notes.empty()) {
        return;
    }
    double t = 0.0;
    // Starts the notes again from the first until the song is full. The small margin keeps
    // rounding in the summed times from starting one extra note at the very end.
    for (size_t n = 0; t < songSeconds - 1e-9; n = (n + 1) % voice.notes.size()) {
        const Voice::Note& note = voice.notes[n];
        const double length = note.beats * beatSeconds;
        if (voice.drum && note.drum != 0) {
            PlayDrum(note.drum, t, voice.gain, mix, noise);
        } else if (note.hz) {
            // The release is taken out of the note's own time: a 0.5 second note with a 0.04
            // release sounds for 0.46 and then fades. Notes shorter than the release still sound
            // for 0.01 seconds. The 5.0 and 0.004 add a slight vibrato.
            Play({voice.wave, t, std::max(length - voice.release, 0.01), voice.release, *note.hz,
                  *note.hz, voice.gain, voice.attack, voice.decay, 5.0, 0.004, voice.lowpassHz},
                 mix, noise);
        }
        t += length;
    }
}

void RemoveDc(std::vector<double>& samples) {
    double sum = 0.0;
    for (double s : samples) {
        sum += s;
    }
    // An empty buffer has no mean, so the division is skipped.
    const double mean = samples.empty() ? 0.0 : sum / static_cast<double>(samples.size());
    for (double& s : samples) {
        s -= mean;
    }
}

void FadeEdges(std::vector<double>& samples, bool fadeIn) {
    // Limited to half the samples so that the two fades cannot overlap in a very short sound.
    const size_t fade =
        std::min(samples.size() / 2, static_cast<size_t>(kEdgeFadeSeconds * kSampleRate));
    for (size_t i = 0; i < fade; ++i) {
        const double g = static_cast<double>(i) / static_cast<double>(fade);
        if (fadeIn) {
            samples[i] *= g;
        }
        samples[samples.size() - 1 - i] *= g;
    }
}

// The loudest 50 ms window: how loud a short sound and a song both feel at their fullest.
double LoudestWindowRms(const std::vector<double>& samples) {
    const size_t window = kSampleRate / 20;
    double loudest = 0.0;
    // Windows overlap by half, so a burst across the border of two windows is still caught nearly
    // whole by another.
    for (size_t start = 0; start < samples.size(); start += window / 2) {
        const size_t end = std::min(samples.size(), start + window);
        double sum = 0.0;
        for (size_t i = start; i < end; ++i) {
            sum += samples[i] * samples[i];
        }
        // Divides by the full window even when fewer samples remain, so a very short sound
        // measures as if padded with silence.
        loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(window)));
    }
    return loudest;
}

std::vector<float> Finish(std::vector<double> samples, double loudnessDb) {
    const double rms = LoudestWindowRms(samples);
    double peak = 0.0;
    for (double s : samples) {
        peak = std::max(peak, std::abs(s));
    }
    // A target of -14 dB is an amplitude of about 0.2, so a measured 0.1 is doubled. Silence gets
    // a gain of 0 instead of a division by zero.
    double gain = rms > 0.0 ? std::pow(10.0, loudnessDb / 20.0) / rms : 0.0;
    // The peak limit wins over the loudness: a sound with sharp peaks ends up quieter than asked.
    if (peak * gain > kPeakCeiling) {
        gain = kPeakCeiling / peak;
    }
    std::vector<float> out(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        out[i] = static_cast<float>(samples[i] * gain);
    }
    return out;
}

}  // namespace

std::vector<float> Render(const Recipe& recipe) {
    Noise noise;
    std::vector<double> samples;
    if (!recipe.song) {
        double end = 0.0;
        for (const Layer& layer : recipe.layers) {
            end = std::max(end, layer.at + layer.length);
        }
        // Sized to the layer that ends last. The extra sample leaves room for a start that Play
        // rounds up.
        samples.assign(static_cast<size_t>(end * kSampleRate) + 1, 0.0);
        Mixer mix(samples, false);
        for (const Layer& l : recipe.layers) {
            Play({l.wave, l.at, l.length, 0.0, l.fromHz, l.toHz, l.gain, l.attack, l.decay,
                  l.vibratoHz, l.vibratoDepth, l.lowpassHz},
                 mix, noise);
        }
        // The mean must go before the fade; subtracting it afterwards would lift the faded edges
        // off zero and could make them click.
        RemoveDc(samples);
        FadeEdges(samples, true);
        return Finish(std::move(samples), recipe.loudnessDb);
    }
    // At 120 beats per minute a beat lasts 0.5 seconds, so 8 bars of 4 beats take 16 seconds.
    const double beatSeconds = 60.0 / recipe.tempo;
    const double songSeconds = beatSeconds * recipe.beatsPerBar * recipe.bars;
    // A sting keeps a second for its last notes to ring out.
    const double tail = recipe.loop ? 0.0 : 1.0;
    samples.assign(static_cast<size_t>((songSeconds + tail) * kSampleRate), 0.0);
    // A loop wraps notes that overrun its end; a sting has its extra second for them and drops
    // what goes beyond.
    Mixer mix(samples, recipe.loop);
    for (const Voice& voice : recipe.voices) {
        RenderVoice(voice, songSeconds, beatSeconds, mix, noise);
    }
    RemoveDc(samples);
    // A loop is left unfaded, as a fade would make a dip where it repeats. A sting fades at its
    // end alone, which leaves the attack of its first note intact.
    if (!recipe.loop) {
        FadeEdges(samples, false);
    }
    return Finish(std::move(samples), recipe.loudnessDb);
}

}  // namespace synth
