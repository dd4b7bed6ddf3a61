#pragma once

#include <optional>
#include <string>
#include <vector>

namespace synth {

enum class Wave { Sine, Square, Triangle, Saw, Noise };

// One sounding layer of a sound effect: a tone gliding between two pitches, or filtered noise,
// with a short attack and an exponential decay over its length.
struct Layer {
    Wave wave = Wave::Sine;
    double at = 0.0;
    double length = 0.1;
    double fromHz = 440.0;
    double toHz = 440.0;
    double gain = 1.0;
    double attack = 0.004;
    double decay = 4.0;  // the envelope falls by e^-decay over the length
    double vibratoHz = 0.0;
    double vibratoDepth = 0.0;  // fraction of the pitch
    double lowpassHz = 0.0;     // noise only; 0: unfiltered
};

// An instrument of a song and the notes it plays, repeated to fill the song.
struct Voice {
    std::string name;
    Wave wave = Wave::Square;
    double gain = 0.3;
    double attack = 0.01;
    double decay = 3.0;
    double release = 0.04;
    double lowpassHz = 0.0;
    bool drum = false;  // notes name drum hits ("k", "s", "h") instead of pitches
    struct Note {
        double beats = 1.0;
        std::optional<double> hz;  // a rest when empty
        char drum = 0;
    };
    std::vector<Note> notes;
};

struct Recipe {
    bool song = false;
    // Sound effects.
    std::vector<Layer> layers;
    // Songs.
    double tempo = 120.0;
    int beatsPerBar = 4;
    int bars = 8;
    bool loop = true;  // false: a sting that ends in silence
    std::vector<Voice> voices;
    // Loudness: the loudest 50 ms window's RMS, in dBFS.
    double loudnessDb = -16.0;
};

// Null with `error` (line and reason) when the text is malformed.
std::optional<Recipe> ParseRecipe(const std::string& text, bool song, std::string& error);

}  // namespace synth
