#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// The clips the build synthesised, checked by number since nobody listens in a test run.
namespace {

namespace fs = std::filesystem;

struct Pcm {
    int rate = 0;
    std::vector<double> samples;  // mono, -1..1
};

uint32_t Le(const std::vector<char>& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i) {
        value = (value << 8) | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    }
    return value;
}

// Our synthesiser writes 16-bit mono PCM; anything else fails the test that reads it.
bool ReadPcm(const fs::path& file, Pcm& pcm) {
    std::ifstream in(file, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (bytes.size() < 44 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || Le(bytes, 22, 2) != 1 ||
        Le(bytes, 34, 2) != 16 || std::memcmp(&bytes[36], "data", 4) != 0) {
        return false;
    }
    pcm.rate = static_cast<int>(Le(bytes, 24, 4));
    const size_t count = std::min<size_t>(Le(bytes, 40, 4), bytes.size() - 44) / 2;
    pcm.samples.resize(count);
    for (size_t i = 0; i < count; ++i) {
        pcm.samples[i] = static_cast<int16_t>(Le(bytes, 44 + 2 * i, 2)) / 32768.0;
    }
    return true;
}

double Db(double level) {
    return 20.0 * std::log10(std::max(level, 1e-9));
}

double Peak(const std::vector<double>& s) {
    double peak = 0.0;
    for (double v : s) {
        peak = std::max(peak, std::abs(v));
    }
    return peak;
}

double Mean(const std::vector<double>& s) {
    double sum = 0.0;
    for (double v : s) {
        sum += v;
    }
    return s.empty() ? 0.0 : sum / static_cast<double>(s.size());
}

// The loudest 50 ms: how loud a clip is at its fullest, short sound or song alike.
double LoudestWindow(const Pcm& pcm) {
    const size_t window = static_cast<size_t>(pcm.rate / 20);
    double loudest = 0.0;
    for (size_t start = 0; start < pcm.samples.size(); start += window / 2) {
        double sum = 0.0;
        for (size_t i = start; i < std::min(pcm.samples.size(), start + window); ++i) {
            sum += pcm.samples[i] * pcm.samples[i];
        }
        loudest = std::max(loudest, std::sqrt(sum / static_cast<double>(window)));
    }
    return loudest;
}

// The largest step between neighbours in [begin, end).
double LargestStep(const std::vector<double>& s, size_t begin, size_t end) {
    double step = 0.0;
    for (size_t i = std::max<size_t>(begin, 1); i < end; ++i) {
        step = std::max(step, std::abs(s[i] - s[i - 1]));
    }
    return step;
}

std::vector<fs::path> Clips(const char* folder) {
    std::vector<fs::path> files;
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(LAWNKEEP_TEST_CONTENT_DIR) / folder)) {
        if (entry.path().extension() == ".wav") {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

struct Kind {
    const char* folder;
    double loudnessDb;  // what every clip of the kind is levelled to
    double minSeconds;
    double maxSeconds;
};

class GeneratedAudioTest : public ::testing::TestWithParam<Kind> {};

TEST_P(GeneratedAudioTest, EveryClipIsCleanUnclippedAndAtTheSameLoudness) {
    const Kind& kind = GetParam();
    const std::vector<fs::path> files = Clips(kind.folder);
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.filename().string());
        Pcm pcm;
        ASSERT_TRUE(ReadPcm(file, pcm));
        const double seconds = static_cast<double>(pcm.samples.size()) / pcm.rate;
        EXPECT_GE(seconds, kind.minSeconds);
        EXPECT_LE(seconds, kind.maxSeconds);
        EXPECT_LT(Peak(pcm.samples), 0.9) << "peaks above -1 dBFS";
        EXPECT_LT(std::abs(Mean(pcm.samples)), 0.002) << "DC offset";
        // Levelled to one loudness; a very peaky clip may sit a little below it.
        EXPECT_LE(Db(LoudestWindow(pcm)), kind.loudnessDb + 0.5);
        EXPECT_GE(Db(LoudestWindow(pcm)), kind.loudnessDb - 3.0);
    }
}

INSTANTIATE_TEST_SUITE_P(Clips, GeneratedAudioTest,
                         ::testing::Values(Kind{"Audio/Sounds", -14.0, 0.02, 1.5},
                                           Kind{"Audio/Music", -17.0, 5.0, 30.0}));

// A sound starts and ends at rest, so playing it never clicks.
TEST(GeneratedSoundTest, EverySoundBeginsAndEndsInSilence) {
    for (const fs::path& file : Clips("Audio/Sounds")) {
        SCOPED_TRACE(file.filename().string());
        Pcm pcm;
        ASSERT_TRUE(ReadPcm(file, pcm));
        EXPECT_LT(std::abs(pcm.samples.front()), 0.01);
        EXPECT_LT(std::abs(pcm.samples.back()), 0.01);
    }
}

// Music loops: the step from the last sample to the first is no bigger than the steps the
// music takes on either side of it, so the loop point cannot be heard as a click.
TEST(GeneratedMusicTest, EveryTrackLoopsWithoutAClick) {
    for (const fs::path& file : Clips("Audio/Music")) {
        SCOPED_TRACE(file.filename().string());
        Pcm pcm;
        ASSERT_TRUE(ReadPcm(file, pcm));
        const std::vector<double>& s = pcm.samples;
        const size_t near = static_cast<size_t>(pcm.rate / 100);  // 10 ms
        const double around =
            std::max(LargestStep(s, 0, near), LargestStep(s, s.size() - near, s.size()));
        EXPECT_LE(std::abs(s.front() - s.back()), 2.0 * around + 0.005);
        // And around the seam, the music goes on as loud as elsewhere: no gap of silence.
        const size_t quarter = static_cast<size_t>(pcm.rate / 4);
        const std::vector<double> tail(pcm.samples.end() - quarter, pcm.samples.end());
        const std::vector<double> head(pcm.samples.begin(), pcm.samples.begin() + quarter);
        if (file.stem() != "losemusic") {  // the defeat sting plays once and dies away
            EXPECT_GT(Peak(tail), 0.02);
            EXPECT_GT(Peak(head), 0.02);
        }
    }
}

}  // namespace
