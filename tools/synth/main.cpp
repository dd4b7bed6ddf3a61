// lawnkeep_synth RECIPE OUT.wav: renders a .sfx (sound) or .song (music) recipe to a WAV file.
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "tools/synth/Recipe.h"
#include "tools/synth/Render.h"
#include "tools/synth/Wav.h"

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: lawnkeep_synth RECIPE.sfx|RECIPE.song OUT.wav\n";
        // Status 2 means wrong usage; 1 means a failed read, parse or write.
        return 2;
    }
    const std::string input = argv[1];
    std::ifstream in(input);
    if (!in) {
        std::cerr << input << ": cannot be read\n";
        return 1;
    }
    std::stringstream text;
    text << in.rdbuf();
    // The suffix alone picks the recipe kind. The size test keeps substr's start from wrapping; a
    // bare ".song" counts as a sound.
    const bool song = input.size() > 5 && input.substr(input.size() - 5) == ".song";
    std::string error;
    const auto recipe = synth::ParseRecipe(text.str(), song, error);
    if (!recipe) {
        std::cerr << input << ": " << error << "\n";
        return 1;
    }
    // The header must carry the rate the samples were rendered at, or playback would shift in
    // pitch and length.
    if (!synth::WriteWav(argv[2], synth::Render(*recipe), synth::kSampleRate)) {
        std::cerr << argv[2] << ": cannot be written\n";
        return 1;
    }
    return 0;
}
