/*
 * Listens to the game's real sound output by letting SDL's disk driver write it to a file. Twenty
 * seconds of level 1 are played, then the raw samples are read back and measured for length,
 * loudness and peak. The run is not headless, so it takes real time and is skipped unless an
 * environment variable asks for it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Slow (a 20-second windowed run): registered once more under the CTest label "slow", which
// sets LAWNKEEP_SLOW_TESTS; skipped in the quick run.
class DiskAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::getenv("LAWNKEEP_SLOW_TESTS") == nullptr) {
            GTEST_SKIP() << "a slow test: ctest -L slow";
        }
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-disk-audio-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override {
        // TearDown also runs after a skip, when no folder was made and the path is empty.
        if (!dir_.empty()) {
            fs::remove_all(dir_);
        }
    }

    // The device's samples: SDL_mixer opens 16-bit stereo, which the disk driver writes raw.
    std::vector<int16_t> Samples(const fs::path& file) const {
        std::ifstream in(file, std::ios::binary);
        std::vector<int16_t> samples;
        int16_t sample = 0;
        // Reads in the machine's own byte order; an odd byte at the end is dropped, as that read
        // fails.
        while (in.read(reinterpret_cast<char*>(&sample), sizeof sample)) {
            samples.push_back(sample);
        }
        return samples;
    }

    fs::path dir_;
};

TEST_F(DiskAudioTest, TwentySecondsOfLevelOneAreHeardAndNeverReachFullScale) {
    const fs::path out = dir_ / "audio.raw";
    const std::string command =
        "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + out.string() +
        "' '" + LAWNKEEP_EXECUTABLE + "' --level 1 --until 20 --seed 1 --content '" +
        LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" + (dir_ / "data").string() +
        "' >/dev/null 2>&1";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status)) << command;

    const std::vector<int16_t> samples = Samples(out);
    // 44100 frames x 2 channels x 10 seconds = 882,000 samples, half of the run. Stopping here
    // also keeps the mean below from dividing by zero.
    ASSERT_GT(samples.size(), 44100u * 2u * 10u) << "less than ten seconds were written";
    int peak = 0;
    double sum = 0.0;
    for (int16_t s : samples) {
        // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(s)));
        sum += static_cast<double>(s) * s;
    }
    // Loudness relative to full scale: -40 dB is a hundredth of it, an RMS of about 328. Pure
    // silence gives minus infinity and fails as well.
    const double rmsDb = 20.0 * std::log10(std::sqrt(sum / samples.size()) / 32768.0);
    EXPECT_GT(rmsDb, -40.0) << "the run is all but silent";
    // The limit is about 31128, which leaves five percent of headroom.
    EXPECT_LT(peak, 32767 * 0.95) << "the mix reaches full scale";
}

}  // namespace
