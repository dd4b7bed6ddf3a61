#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;

struct Pixel {
    int r, g, b;
};

// A part of the 1280 x 720 screenshot, in pixels from the top left.
struct Box {
    int left, top, right, bottom;
};

// The seed bank as the software renderer draws it on the real content. Fonts rasterise a little
// differently between machines, so the picture is probed where each part must show.
class SeedBankPictureTest : public ::testing::Test {
protected:
    // The bank's first slot (the shooter's card, 100 sun), its cost plaque, and the number plate
    // of the sun counter, at 2/3 of the 1920 x 1080 canvas.
    static constexpr Box kFirstCard{147, 17, 240, 147};
    static constexpr Box kFirstCost{183, 110, 226, 136};
    static constexpr Box kSunNumber{45, 108, 118, 134};

    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "lawnkeep-bank-XXXXXX").string();
        dir_ = mkdtemp(pattern.data());
    }
    void TearDown() override {
        if (shot_ != nullptr) {
            SDL_FreeSurface(shot_);
        }
        fs::remove_all(dir_);
    }

    // A screenshot half a second into level 1 with the given sun balance.
    bool Shoot(int sun) {
        if (shot_ != nullptr) {
            SDL_FreeSurface(shot_);
            shot_ = nullptr;
        }
        const fs::path data = dir_ / ("data-" + std::to_string(sun));
        fs::create_directories(data);
        std::ofstream(data / "prefs.json") << R"({"int": {"Resource_Sunlight": )" << sun << "}}";
        const fs::path file = dir_ / "bank.png";
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
            std::string(LAWNKEEP_EXECUTABLE) + "' --screenshot '" + file.string() +
            "' --after 0.5 --level 1 --seed 1 --content '" + LAWNKEEP_TEST_CONTENT_DIR +
            "' --data-dir '" + data.string() + "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return false;
        }
        SDL_Surface* loaded = IMG_Load(file.string().c_str());
        if (loaded == nullptr) {
            return false;
        }
        shot_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(loaded);
        return shot_ != nullptr && shot_->w == 1280 && shot_->h == 720;
    }

    Pixel At(int x, int y) const {
        const auto* row = static_cast<const uint8_t*>(shot_->pixels) + y * shot_->pitch;
        return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2]};
    }
    int Count(Box box, const std::function<bool(Pixel)>& test) const {
        int count = 0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                count += test(At(x, y)) ? 1 : 0;
            }
        }
        return count;
    }
    double Brightness(Box box) const {
        double sum = 0.0;
        for (int y = box.top; y < box.bottom; ++y) {
            for (int x = box.left; x < box.right; ++x) {
                const Pixel p = At(x, y);
                sum += p.r + p.g + p.b;
            }
        }
        return sum / ((box.right - box.left) * (box.bottom - box.top) * 3.0);
    }

    static bool Red(Pixel p) { return p.r > 180 && p.g < 90 && p.b < 90; }
    static bool Ink(Pixel p) { return p.r < 80 && p.g < 80 && p.b < 80; }

    fs::path dir_;
    SDL_Surface* shot_ = nullptr;
};

TEST_F(SeedBankPictureTest, TheCardGreysOutAndItsCostTurnsRedWhenSunIsShort) {
    ASSERT_TRUE(Shoot(50));
    const int shortRed = Count(kFirstCost, Red);
    const double shortCard = Brightness(kFirstCard);
    EXPECT_GT(Count(kSunNumber, Ink), 30) << "the counter shows its number";

    ASSERT_TRUE(Shoot(300));
    EXPECT_GT(shortRed, 30) << "the cost is written in red";
    EXPECT_EQ(Count(kFirstCost, Red), 0);
    EXPECT_GT(Count(kFirstCost, Ink), 30) << "an affordable cost is written in black";
    EXPECT_LT(shortCard + 10.0, Brightness(kFirstCard)) << "a greyed card is darker";
    EXPECT_GT(Count(kSunNumber, Ink), 30);
}

}  // namespace

#endif
