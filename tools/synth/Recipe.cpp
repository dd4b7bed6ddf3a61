/*
 * Parses the text of a sound effect or song into a Recipe, one line at a time. A line is stripped
 * of its comment and split into a kind, key=value pairs and bare words; a Reader then copies the
 * values present over the defaults of the target structure. Notes go to the voice declared last,
 * so a voice line must come before its notes. The first faulty line ends the parse with its number
 * and reason, and checks on the recipe as a whole follow the last line.
 */
#include "tools/synth/Recipe.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <sstream>

namespace synth {
namespace {

std::optional<Wave> WaveNamed(const std::string& name) {
    static const std::map<std::string, Wave> kWaves = {{"sine", Wave::Sine},
                                                       {"square", Wave::Square},
                                                       {"triangle", Wave::Triangle},
                                                       {"saw", Wave::Saw},
                                                       {"noise", Wave::Noise}};
    auto found = kWaves.find(name);
    return found != kWaves.end() ? std::optional<Wave>(found->second) : std::nullopt;
}

// "A4" = 440 Hz; sharps as "#", flats as "b": "C#5", "Bb3".
std::optional<double> NoteHz(const std::string& name) {
    // Distance in semitones from the A of the same octave. Octave numbers change at C, so C lies
    // nine below A, not three above.
    static const std::map<char, int> kSemitones = {{'C', -9}, {'D', -7}, {'E', -5}, {'F', -4},
                                                   {'G', -2}, {'A', 0},  {'B', 2}};
    // The size check makes the character after the letter readable, and the lookup keeps at()
    // below from throwing.
    if (name.size() < 2 || kSemitones.count(name[0]) == 0) {
        return std::nullopt;
    }
    int semitone = kSemitones.at(name[0]);
    size_t i = 1;
    if (name[i] == '#') {
        ++semitone;
        ++i;
    } else if (name[i] == 'b') {
        --semitone;
        ++i;
    }
    // Exactly one octave digit from 0 to 8 must remain. For "C#" the index is already past the
    // end, and the length test rejects it first.
    if (i + 1 != name.size() || name[i] < '0' || name[i] > '8') {
        return std::nullopt;
    }
    // "C5" gives -9 + 12 = 3 semitones, about 523.25 Hz; "Bb3" gives 2 - 1 - 12 = -11, about
    // 233.08 Hz.
    semitone += (name[i] - '4') * 12;
    return 440.0 * std::pow(2.0, semitone / 12.0);
}

struct Line {
    std::string kind;
    std::map<std::string, std::string> values;
    std::vector<std::string> words;  // what is not key=value
};

// Blank text leaves the kind empty, which ParseRecipe takes as a line to skip. The first "="
// divides a word, and a repeated key keeps its last value.
Line Split(const std::string& text) {
    Line line;
    std::istringstream in(text);
    in >> line.kind;
    std::string word;
    while (in >> word) {
        const size_t eq = word.find('=');
        if (eq == std::string::npos) {
            line.words.push_back(word);
        } else {
            line.values[word.substr(0, eq)] = word.substr(eq + 1);
        }
    }
    return line;
}

// Copies values from one line into fields, leaving a field as it was when its key is absent. It
// holds references, so the line and the error string must outlive it.
class Reader {
public:
    Reader(const Line& line, std::string& error) : line_(line), error_(error) {}

    void Number(const char* key, double& out) {
        auto found = line_.values.find(key);
        if (found == line_.values.end()) {
            return;
        }
        try {
            size_t used = 0;
            out = std::stod(found->second, &used);
            // std::stod stops at the first character it cannot use, so "12x" would pass as 12.
            // Throwing here sends it to the same handler as text with no number in it.
            if (used != found->second.size()) {
                throw std::invalid_argument(key);
            }
        } catch (const std::exception&) {
            Fail(std::string("bad number for ") + key);
        }
    }
    // Tries a note name first and then a plain frequency, so "A4" and "440" mean the same pitch.
    // Text that is neither gets Number's error.
    void Pitch(const char* key, double& out) {
        auto found = line_.values.find(key);
        if (found == line_.values.end()) {
            return;
        }
        if (auto hz = NoteHz(found->second)) {
            out = *hz;
            return;
        }
        Number(key, out);
    }
    void WaveOf(Wave& out) {
        auto found = line_.values.find("wave");
        if (found == line_.values.end()) {
            return;
        }
        if (auto wave = WaveNamed(found->second)) {
            out = *wave;
        } else {
            Fail("unknown wave " + found->second);
        }
    }
    void Fail(const std::string& why) {
        // Keeps the first reason, so a later problem on the same line does not hide it.
        if (error_.empty()) {
            error_ = why;
        }
    }

private:
    const Line& line_;
    std::string& error_;
};

Layer ReadLayer(const Line& line, std::string& error) {
    Layer layer;
    // The line kind sets just the starting wave; a "wave" key may still replace it.
    layer.wave = line.kind == "noise" ? Wave::Noise : Wave::Sine;
    Reader read(line, error);
    read.WaveOf(layer.wave);
    read.Number("at", layer.at);
    read.Number("len", layer.length);
    read.Pitch("from", layer.fromHz);
    // Must come after "from" and before "to": a layer without "to" then holds its starting pitch
    // instead of gliding to the default 440 Hz.
    layer.toHz = layer.fromHz;
    read.Pitch("to", layer.toHz);
    read.Number("gain", layer.gain);
    read.Number("attack", layer.attack);
    read.Number("decay", layer.decay);
    read.Number("vibrato", layer.vibratoHz);
    read.Number("depth", layer.vibratoDepth);
    read.Number("lowpass", layer.lowpassHz);
    // Play divides by the length and turns the start into an unsigned sample index, so neither a
    // zero length nor a negative start may get through.
    if (layer.length <= 0.0 || layer.at < 0.0) {
        read.Fail("a layer needs at >= 0 and len > 0");
    }
    return layer;
}

Voice ReadVoice(const Line& line, std::string& error) {
    Voice voice;
    Reader read(line, error);
    if (line.words.empty()) {
        read.Fail("a voice needs a name");
    } else {
        // The first bare word is the name; key=value pairs before it do not matter.
        voice.name = line.words.front();
    }
    read.WaveOf(voice.wave);
    read.Number("gain", voice.gain);
    read.Number("attack", voice.attack);
    read.Number("decay", voice.decay);
    read.Number("release", voice.release);
    read.Number("lowpass", voice.lowpassHz);
    // A bare word, not a key, turns the voice into drums. ReadNotes depends on this flag to choose
    // how note names are read.
    voice.drum = std::find(line.words.begin(), line.words.end(), "drum") != line.words.end();
    return voice;
}

// "C5:1 E5:0.5 -:2" for pitched voices, "k:1 h:0.5 s:1 -:1" for drums.
void ReadNotes(Voice& voice, const std::vector<std::string>& words, std::string& error) {
    for (const std::string& word : words) {
        const size_t colon = word.find(':');
        Voice::Note note;
        const std::string what = word.substr(0, colon);
        try {
            // A word without a colon lasts one beat, and the substring above then takes the whole
            // word, so "C5" equals "C5:1".
            note.beats = colon == std::string::npos ? 1.0 : std::stod(word.substr(colon + 1));
        } catch (const std::exception&) {
            error = "bad length in " + word;
            return;
        }
        // A rest skips the lookup and keeps its empty pitch and zero drum, which the renderer
        // takes as silence.
        if (what != "-") {
            if (voice.drum) {
                if (what.size() != 1 || std::string("ksh").find(what[0]) == std::string::npos) {
                    error = "unknown drum " + what;
                    return;
                }
                note.drum = what[0];
            } else if (auto hz = NoteHz(what)) {
                note.hz = *hz;
            } else {
                error = "unknown note " + what;
                return;
            }
        }
        // Rendering repeats the notes until the song's time is filled, so a voice made of
        // zero-length notes would never get there.
        if (note.beats <= 0.0) {
            error = "a note needs a length above 0: " + word;
            return;
        }
        // Appends, so several notes lines after one voice form a single sequence.
        voice.notes.push_back(note);
    }
}

// A "#" at the start of a line or after a blank; inside a note it is a sharp ("F#5").
size_t CommentStart(const std::string& line) {
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return i;
        }
    }
    // With no comment found, this value makes the caller's substr keep the whole line.
    return std::string::npos;
}

}  // namespace

std::optional<Recipe> ParseRecipe(const std::string& text, bool song, std::string& error) {
    Recipe recipe;
    recipe.song = song;
    // Replaces the default of the structure by one suited to the kind of recipe; a loudness line
    // can still change it.
    recipe.loudnessDb = song ? -17.0 : -14.0;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        // Counted before blank lines are skipped, so the number in an error matches the text as an
        // editor shows it.
        ++number;
        const std::string content = raw.substr(0, CommentStart(raw));
        Line line = Split(content);
        if (line.kind.empty()) {
            continue;
        }
        std::string why;
        // Shares `why` with the helpers below, so one test after the branches catches an error
        // from whichever of them ran.
        Reader read(line, why);
        if (!song && (line.kind == "tone" || line.kind == "noise")) {
            recipe.layers.push_back(ReadLayer(line, why));
        } else if (song && line.kind == "song") {
            // Number reads doubles, so the whole-number fields pass through these. They start from
            // the current values, which an absent key then keeps; the casts drop fractions, so 4.7
            // bars become 4.
            double beats = recipe.beatsPerBar;
            double bars = recipe.bars;
            read.Number("tempo", recipe.tempo);
            read.Number("beats", beats);
            read.Number("bars", bars);
            recipe.beatsPerBar = static_cast<int>(beats);
            recipe.bars = static_cast<int>(bars);
            // A song loops unless its line carries the bare word "sting".
            recipe.loop =
                std::find(line.words.begin(), line.words.end(), "sting") == line.words.end();
        } else if (song && line.kind == "voice") {
            recipe.voices.push_back(ReadVoice(line, why));
        } else if (song && line.kind == "notes") {
            if (recipe.voices.empty()) {
                why = "notes before any voice";
            } else {
                ReadNotes(recipe.voices.back(), line.words, why);
            }
        } else if (line.kind == "loudness") {
            read.Number("db", recipe.loudnessDb);
        } else {
            why = "unknown line kind " + line.kind;
        }
        if (!why.empty()) {
            // Returning here also discards fields that were half filled when the error arose.
            error = "line " + std::to_string(number) + ": " + why;
            return std::nullopt;
        }
    }
    if (!song && recipe.layers.empty()) {
        error = "a sound needs at least one tone or noise line";
        return std::nullopt;
    }
    // Checked after the last line because the song line may stand anywhere. A tempo of zero would
    // be divided by when rendering, and a fraction of a bar has become 0 by now and is refused
    // here.
    if (song && (recipe.voices.empty() || recipe.tempo <= 0.0 || recipe.bars <= 0 ||
                 recipe.beatsPerBar <= 0)) {
        error = "a song needs a song line with a tempo, bars and beats, and a voice";
        return std::nullopt;
    }
    return recipe;
}

}  // namespace synth
