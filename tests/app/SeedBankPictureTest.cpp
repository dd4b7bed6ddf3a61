#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/app/support/Picture.h"

#if defined(LAWNKEEP_EXECUTABLE)

namespace {

namespace fs = std::filesystem;

using lawnkeep::testing::Box;
using lawnkeep::testing::Pixel;

// The seed bank as the software renderer draws it on the real content. Fonts rasterise a little
// differently between machines, so the picture is probed where each part must show.
class SeedBankPictureTest : public ::testing::Test, protected lawnkeep::testing::Picture {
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
        Release();
        fs::remove_all(dir_);
    }

    // A screenshot of level 1 with the given sun balance, `after` seconds into the script that
    // picks the first card (the shooter) at 1.7 s and presses start at 2.4 s.
    bool Shoot(int sun, double after) {
        const fs::path data = dir_ / ("data-" + std::to_string(sun));
        fs::create_directories(data);
        std::ofstream(data / "prefs.json") << R"({"int": {"Resource_Sunlight": )" << sun << "}}";
        const fs::path file = dir_ / "bank.png";
        const std::string command =
            "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy SDL_RENDER_DRIVER=software '" +
            std::string(LAWNKEEP_EXECUTABLE) + "' --screenshot '" + file.string() + "' --after " +
            std::to_string(after) + " --level 1 --seed 1 --script '" + LAWNKEEP_CHOOSE_FIRST_CARD +
            "' --content '" + LAWNKEEP_TEST_CONTENT_DIR + "' --data-dir '" + data.string() +
            "' >/dev/null 2>&1";
        const int status = std::system(command.c_str());
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            return false;
        }
        return Load(file);
    }

    // Within a tolerance the software renderer and font rasterising keep.
    bool Near(int x, int y, Pixel expected) const {
        const Pixel p = At(x, y);
        return std::abs(p.r - expected.r) <= 16 && std::abs(p.g - expected.g) <= 16 &&
               std::abs(p.b - expected.b) <= 16;
    }

    static bool Red(Pixel p) { return p.r > 180 && p.g < 90 && p.b < 90; }
    static bool Ink(Pixel p) { return p.r < 80 && p.g < 80 && p.b < 80; }

    fs::path dir_;
};

// Just before the first sun token drops; the selection panel has slid away from the bank.
constexpr double kInPlay = 4.4;

TEST_F(SeedBankPictureTest, TheCardGreysOutAndItsCostTurnsRedWhenSunIsShort) {
    ASSERT_TRUE(Shoot(50, kInPlay));
    const int shortRed = Count(kFirstCost, Red);
    const double shortCard = Brightness(kFirstCard);
    EXPECT_GT(Count(kSunNumber, Ink), 30) << "the counter shows its number";

    ASSERT_TRUE(Shoot(300, kInPlay));
    EXPECT_GT(shortRed, 30) << "the cost is written in red";
    EXPECT_EQ(Count(kFirstCost, Red), 0);
    EXPECT_GT(Count(kFirstCost, Ink), 30) << "an affordable cost is written in black";
    EXPECT_LT(shortCard + 10.0, Brightness(kFirstCard)) << "a greyed card is darker";
    EXPECT_GT(Count(kSunNumber, Ink), 30);
}

// The seed selection panel below the bank: its soil, a panel card, and the start button, dark
// until the first chosen card has landed in the bank's first slot, green after.
TEST_F(SeedBankPictureTest, TheSeedSelectionShowsItsCardsAndLightsStartOnceACardIsChosen) {
    constexpr Pixel kSoil{134, 87, 58};
    constexpr Pixel kSunPlantCard{188, 227, 151};
    constexpr Pixel kEmptySlot{122, 81, 48};
    constexpr Pixel kCardInSlot{192, 169, 120};
    constexpr Pixel kStartOff{59, 106, 40};
    constexpr Pixel kStartOn{108, 194, 74};
    struct Point {
        const char* what;
        int x, y;
        Pixel flying;  // the shooter's card on its way to the bank
        Pixel landed;
    };
    const Point points[] = {
        {"panel soil", 326, 367, kSoil, kSoil},
        {"sun plant card", 505, 270, kSunPlantCard, kSunPlantCard},
        {"first slot", 193, 60, kEmptySlot, kCardInSlot},
        {"start button", 877, 570, kStartOff, kStartOn},
    };
    ASSERT_TRUE(Shoot(300, 2.0));
    for (const Point& point : points) {
        EXPECT_TRUE(Near(point.x, point.y, point.flying)) << point.what << " while the card flies";
    }
    ASSERT_TRUE(Shoot(300, 2.3));
    for (const Point& point : points) {
        EXPECT_TRUE(Near(point.x, point.y, point.landed)) << point.what << " once it has landed";
    }
}

}  // namespace

#endif
