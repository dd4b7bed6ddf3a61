/*
 * Checks how clip lengths are read out of raw WAV and Ogg bytes, and how the clip loader treats
 * files on disk. The byte-level tests build small streams in memory and compare the reported
 * seconds, or expect an empty optional when the bytes give no length. The loader tests write such
 * streams to a temporary directory, load them back and look at length, name, kept bytes and logged
 * errors.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <utility>

#include "engine/audio/AudioClipLoader.h"
#include "engine/audio/AudioFileInfo.h"
#include "engine/core/Log.h"
#include "tests/engine/audio/AudioTestSupport.h"

namespace {

using engine::AudioFileInfo;
using lawnkeep::testing::MakeWav;
using lawnkeep::testing::PutLe;

// An Ogg Vorbis stream cut down to what the length needs: the identification header on the
// first page and the final granule position on the last.
std::vector<uint8_t> MakeOgg(uint32_t rate, uint64_t samples) {
    std::vector<uint8_t> out;
    // The fields before the packet take 4+1+1+8+4+4+4+1+1 = 28 bytes, so the first packet starts
    // at offset 28. OtherBytesHaveNoLength relies on that.
    auto page = [&](uint64_t granule, const std::vector<uint8_t>& packet) {
        for (char c : std::string("OggS"))
            out.push_back(static_cast<uint8_t>(c));
        out.push_back(0);
        out.push_back(0);
        PutLe(out, granule, 8);
        PutLe(out, 1, 4);  // serial
        PutLe(out, 0, 4);  // sequence
        PutLe(out, 0, 4);  // checksum, not read
        out.push_back(1);
        // One segment entry describes the whole packet, so packets here must stay under 255 bytes;
        // in Ogg an entry of 255 means the packet goes on.
        out.push_back(static_cast<uint8_t>(packet.size()));
        out.insert(out.end(), packet.begin(), packet.end());
    };
    std::vector<uint8_t> id = {1, 'v', 'o', 'r', 'b', 'i', 's'};
    PutLe(id, 0, 4);     // version
    id.push_back(2);     // channels
    PutLe(id, rate, 4);  // sample rate
    id.resize(30, 0);
    page(0, id);
    // With 88200 samples at 44100 Hz this page alone would give 1 s, so a reader that stops here
    // fails the 2 s check.
    page(samples / 2, std::vector<uint8_t>(20, 7));
    page(samples, std::vector<uint8_t>(20, 7));
    page(~uint64_t{0}, std::vector<uint8_t>(4, 7));  // no packet ends here
    return out;
}

TEST(AudioFileInfoTest, ReadsTheLengthOfWavAndOgg) {
    EXPECT_NEAR(*AudioFileInfo::Length(MakeWav(0.5f)), 0.5f, 1e-4f);
    EXPECT_NEAR(*AudioFileInfo::Length(MakeWav(1.25f, 44100, 2)), 1.25f, 1e-4f);
    EXPECT_NEAR(*AudioFileInfo::Length(MakeOgg(44100, 88200)), 2.0f, 1e-4f);
}

// One second at 1000 Hz is 2000 bytes of samples here; dropping 1000 leaves 0.5 s, although the
// header still announces the full size.
TEST(AudioFileInfoTest, TruncatedWavCountsWhatItHas) {
    std::vector<uint8_t> wav = MakeWav(1.0f, 1000);
    wav.resize(wav.size() - 1000);  // half the samples
    EXPECT_NEAR(*AudioFileInfo::Length(wav), 0.5f, 1e-3f);
}

TEST(AudioFileInfoTest, OtherBytesHaveNoLength) {
    std::vector<uint8_t> headerOnly = MakeWav(1.0f);
    headerOnly.resize(20);  // fmt chunk cut short, no data chunk
    std::vector<uint8_t> notVorbis = MakeOgg(44100, 100);
    // Offset 29 is the 'v' of "vorbis", after the 28 header bytes and the packet type byte.
    notVorbis[29] = 'x';
    // The last stream has a sample rate of 0, which must give no length rather than a division by
    // zero.
    for (const auto& bytes : {std::vector<uint8_t>{}, std::vector<uint8_t>{'R', 'I', 'F', 'F'},
                              headerOnly, notVorbis, MakeOgg(0, 100)}) {
        EXPECT_FALSE(AudioFileInfo::Length(bytes).has_value());
    }
}

TEST(AudioFileInfoTest, TheStartOfAWavFileGivesItsLengthGivenTheFileSize) {
    const std::vector<uint8_t> wav = MakeWav(2.0f);
    const std::vector<uint8_t> start(wav.begin(), wav.begin() + 64);
    EXPECT_NEAR(*AudioFileInfo::WavLengthFromStart(start, wav.size()), 2.0f, 1e-4f);
    // Halving the file size does not shrink the header, so slightly less than 1 s of samples
    // remains, hence the wider tolerance.
    EXPECT_NEAR(*AudioFileInfo::WavLengthFromStart(start, wav.size() / 2), 1.0f, 1e-2f)
        << "a truncated file counts what it has";
    const std::vector<uint8_t> beforeSamples(wav.begin(), wav.begin() + 30);
    const std::vector<uint8_t> ogg = MakeOgg(44100, 88200);
    // No length comes back when the start ends before the sample data, when the bytes are Ogg, or
    // when the stated file size is too small for a header. size_t{10} gives the three pairs one
    // type, as the braced list needs.
    for (const auto& [bytes, size] : {std::pair{beforeSamples, wav.size()},
                                      std::pair{ogg, ogg.size()}, std::pair{start, size_t{10}}}) {
        EXPECT_FALSE(AudioFileInfo::WavLengthFromStart(bytes, size).has_value());
    }
}

TEST(AudioClipLoaderTest, ALengthOnlyClipKnowsItsLengthAndHasNoSound) {
    const auto dir = std::filesystem::temp_directory_path() / "lawnkeep_audio_length_only";
    std::filesystem::create_directories(dir);
    // A long WAV (its samples far past the start read), a short one, and an Ogg file, which
    // keeps its length at its end.
    lawnkeep::testing::WriteBytes(dir / "long.wav", MakeWav(3.0f));
    lawnkeep::testing::WriteBytes(dir / "short.wav", MakeWav(0.01f));
    lawnkeep::testing::WriteBytes(dir / "tune.ogg", MakeOgg(44100, 88200));
    const std::pair<const char*, float> files[] = {
        {"long.wav", 3.0f}, {"short.wav", 0.01f}, {"tune.ogg", 2.0f}};
    for (const auto& [file, seconds] : files) {
        SCOPED_TRACE(file);
        // LengthOnly must leave encoded() empty, while the default load below keeps as many bytes
        // as the file has.
        auto clip = engine::AudioClipLoader::Load(dir / file, engine::Sound::LengthOnly);
        ASSERT_NE(clip, nullptr);
        EXPECT_NEAR(clip->length(), seconds, 1e-3f);
        EXPECT_TRUE(clip->encoded().empty());
        auto kept = engine::AudioClipLoader::Load(dir / file);
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(std::filesystem::file_size(dir / file), kept->encoded().size());
    }
    std::filesystem::remove_all(dir);
}

TEST(AudioClipLoaderTest, NamesTheClipAfterTheFile) {
    const auto dir = std::filesystem::temp_directory_path() / "lawnkeep_audio_loader";
    std::filesystem::create_directories(dir);
    lawnkeep::testing::WriteBytes(dir / "Chomp.wav", MakeWav(0.25f));
    lawnkeep::testing::WriteBytes(dir / "noise.wav", {1, 2, 3, 4});
    auto clip = engine::AudioClipLoader::Load(dir / "Chomp.wav");
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->name(), "Chomp");
    EXPECT_NEAR(clip->length(), 0.25f, 1e-4f);

    // Capture starts after the good load, so the count covers just the two failed ones: four bytes
    // that are no WAV, and a file that does not exist.
    engine::LogCapture log;
    EXPECT_EQ(engine::AudioClipLoader::Load(dir / "noise.wav"), nullptr);
    EXPECT_EQ(engine::AudioClipLoader::Load(dir / "absent.ogg"), nullptr);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
    std::filesystem::remove_all(dir);
}

}  // namespace
