/*
 * Tests image fills and masks, sliders, scroll views and UI tweens by what they draw, report and
 * place. Most tests build on UiTest, whose canvas holds the elements and whose Down, Move, Up and
 * Tap act as the pointer. Wheel input goes through EventSystem::Scroll or a queued input event,
 * and tweens advance by the frames that FrameLoop runs, 60 to a second. Expected rectangles follow
 * from an element's centre and size, with y pointing up.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/DrawList.h"
#include "engine/render/Texture.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/UiTweens.h"
#include "tests/engine/ui/UiTest.h"

namespace engine {
namespace {

using lawnkeep::testing::UiTest;

// The default draw state sets no clip, so the commands show the image's own geometry.
DrawList DrawOne(const Graphic& graphic) {
    DrawList list;
    graphic.Draw(UiDrawState(), list);
    return list;
}

TEST(ImageFillTest, FillAmountStaysWithinZeroAndOne) {
    Image image;
    for (auto [given, kept] : std::vector<std::pair<float, float>>{
             {-0.5f, 0.0f}, {0.0f, 0.0f}, {0.3f, 0.3f}, {1.0f, 1.0f}, {2.0f, 1.0f}}) {
        image.SetFillAmount(given);
        EXPECT_EQ(image.fillAmount(), kept) << given;
    }
}

class ImageDrawTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // Centred on (500, 500) at 100 by 200, the image covers x 450 to 550 and y 400 to 600.
        image = ImageAt(canvas, "Mask", {500, 500}, {100, 200});
        image->SetType(Image::Type::Filled);
    }
    Image* image = nullptr;
};

TEST_F(ImageDrawTest, VerticalFillShowsABandFromItsOrigin) {
    image->SetFillMethod(Image::FillMethod::Vertical);
    image->SetFillAmount(0.25f);
    DrawList fromBottom = DrawOne(*image);
    ASSERT_EQ(fromBottom.commands().size(), 1u);
    // A quarter of the 200 units of height is 50, counted up from the bottom edge at 400. From the
    // top, the same band starts at 600 - 50 = 550.
    EXPECT_EQ(fromBottom.commands()[0].dest, Rect(450, 400, 100, 50));

    image->SetFillOrigin(Image::FillOrigin::Top);
    EXPECT_EQ(DrawOne(*image).commands()[0].dest, Rect(450, 550, 100, 50));

    image->SetFillAmount(0.0f);
    // An empty fill gives no command at all rather than one of zero height.
    EXPECT_TRUE(DrawOne(*image).commands().empty());
}

// A radial fill is drawn as one command whose texture carries the shape in its alpha, so the test
// samples that texture in the middle of three quarters. Pixel y counts upward: h * 3 / 4 lies in
// the upper half.
TEST_F(ImageDrawTest, RadialFillCoversTheTurnFromItsOrigin) {
    image->SetFillMethod(Image::FillMethod::Radial360);
    image->SetFillOrigin(Image::FillOrigin::Top);
    image->SetFillAmount(0.25f);  // clockwise from the top: the upper-right quarter
    DrawList list = DrawOne(*image);
    ASSERT_EQ(list.commands().size(), 1u);
    const Texture* mask = list.commands()[0].texture;
    ASSERT_NE(mask, nullptr);
    int w = mask->width();
    int h = mask->height();
    EXPECT_EQ(mask->GetPixel(w * 3 / 4, h * 3 / 4).a, 1.0f);
    EXPECT_EQ(mask->GetPixel(w / 4, h * 3 / 4).a, 0.0f);
    EXPECT_EQ(mask->GetPixel(w * 3 / 4, h / 4).a, 0.0f);

    image->SetFillClockwise(false);
    mask = DrawOne(*image).commands()[0].texture;
    EXPECT_EQ(mask->GetPixel(w / 4, h * 3 / 4).a, 1.0f);
}

TEST_F(ImageDrawTest, MaskCutsQuadsAndTheirTextureToItsRectangle) {
    image->SetType(Image::Type::Simple);
    image->gameObject()->AddComponent<RectMask2D>();
    auto texture = Texture::Create(40, 10);
    auto sprite = Sprite::Create(texture, Rect(0, 0, 40, 10));
    // 400 wide around x = 500, the child spans 300 to 700 and sticks out of the 100-wide parent on
    // both sides.
    Image* wide = Element(image->gameObject(), "Wide", {0, 0}, {400, 100})
                      ->gameObject()
                      ->AddComponent<Image>();
    wide->SetSprite(sprite);

    DrawList list;
    UiDrawState clipped;
    clipped.clipped = true;
    clipped.clip = Rect(450, 400, 100, 200);
    wide->Draw(clipped, list);
    ASSERT_EQ(list.commands().size(), 1u);
    EXPECT_EQ(list.commands()[0].dest, Rect(450, 450, 100, 100));
    // The visible part begins 150 of 400 units in, which is 15 of 40 texels, and is 100 units or
    // 10 texels wide. The height fits, so all 10 rows stay.
    EXPECT_EQ(list.commands()[0].source, Rect(15, 0, 10, 10));
}

class SliderTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        ImageAt(canvas, "Track", {600, 500}, {400, 40});
        slider = canvas->transform()->Find("Track")->gameObject()->AddComponent<Slider>();
        slider->onValueChanged.Add([this](float v) { changes.push_back(v); });
    }
    Slider* slider = nullptr;
    // One entry for each notification. Clear it after preparing a slider, since moving a limit can
    // notify too.
    std::vector<float> changes;
};

TEST_F(SliderTest, ValueStaysInRangeAndNotifiesOnlyOnChange) {
    struct Case {
        float min, max;
        bool whole;
        float start, set, expected;
    };
    // The start value goes in silently after the limits, so only SetValue accounts for what is
    // recorded. With whole numbers on, 1.6 becomes 2, while 2.4 from a start of 2 rounds back to 2
    // and notifies nobody.
    for (const Case& c : std::vector<Case>{{0, 1, false, 0.5f, 0.4f, 0.4f},
                                           {0, 1, false, 0.5f, 5, 1},
                                           {1, 3, false, 2, -2, 1},
                                           {1, 3, true, 1, 1.6f, 2},
                                           {1, 3, true, 2, 2.4f, 2},
                                           {0, 1, false, 1, 1, 1}}) {
        slider->SetMinValue(c.min);
        slider->SetMaxValue(c.max);
        slider->SetWholeNumbers(c.whole);
        slider->SetValueWithoutNotify(c.start);
        changes.clear();
        slider->SetValue(c.set);
        EXPECT_EQ(slider->value(), c.expected) << c.set;
        EXPECT_EQ(changes.size(), c.expected == c.start ? 0u : 1u) << c.set;
    }
}

TEST_F(SliderTest, LoweringTheMaximumPullsTheValueDownAndSaysSo) {
    slider->SetMaxValue(3.0f);
    slider->SetValue(2.5f);
    changes.clear();
    // 2.5 no longer fits, so it is cut to the new limit and reported once.
    slider->SetMaxValue(2.0f);
    EXPECT_EQ(slider->value(), 2.0f);
    EXPECT_EQ(changes, std::vector<float>{2.0f});
}

TEST_F(SliderTest, PressAndDragSetTheValueAndStretchTheFill) {
    RectTransform* fill = Element(slider->gameObject(), "Fill", {0, 0}, {0, 0});
    fill->SetAnchorMin({0, 0});
    fill->SetAnchorMax({1, 1});
    slider->fillRect = fill;
    Down({500, 500});  // a quarter along the 400-wide track from x = 400
    EXPECT_NEAR(slider->value(), 0.25f, 1e-5f);
    Move({700, 510});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
    Up({700, 510});
    // Three quarters of the 400-wide track.
    EXPECT_NEAR(fill->size().x, 300.0f, 1e-3f);

    slider->SetInteractable(false);
    // The left end of the track would give 0 if the slider still listened.
    Tap({400, 500});
    EXPECT_NEAR(slider->value(), 0.75f, 1e-5f);
}

class ScrollRectTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        Image* view = ImageAt(canvas, "Viewport", {500, 500}, {300, 200});
        view->gameObject()->AddComponent<RectMask2D>();
        scroll = view->gameObject()->AddComponent<ScrollRect>();
        // The content hangs from the top edge and is 500 high in a 200-high view, so it can move
        // up by at most 300. An anchored y of 0 shows its top, 300 its bottom.
        content = Element(view->gameObject(), "Content", {0, 0}, {300, 500}, {0.5f, 1}, {0.5f, 1});
        content->gameObject()->AddComponent<Image>();
        scroll->content = content;
    }
    ScrollRect* scroll = nullptr;
    RectTransform* content = nullptr;
};

TEST_F(ScrollRectTest, DragMovesTheContentWithinItsBounds) {
    Down({500, 500});
    Move({500, 520});  // past the drag threshold
    Move({500, 600});
    // Movement counts from the press at 500, including the 20 units that passed the threshold.
    EXPECT_NEAR(content->anchoredPosition().y, 100.0f, 1e-3f);
    Move({500, 1000});
    EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);  // bottom edges meet
    Up({500, 1000});
    EXPECT_NEAR(scroll->verticalNormalizedPosition(), 0.0f, 1e-5f);
    Move({500, 0});
    EXPECT_NEAR(content->anchoredPosition().y, 300.0f, 1e-3f);  // released: no more drag
}

TEST_F(ScrollRectTest, WheelScrollsAndNeverPassesTheTop) {
    Move({500, 500});
    EventSystem::Scroll(-2.0f);
    // Two steps down move the content 60, so one step is 30. Five steps up would lead to 60 - 150
    // = -90 and are held at 0.
    EXPECT_NEAR(content->anchoredPosition().y, 60.0f, 1e-3f);
    EventSystem::Scroll(5.0f);
    EXPECT_NEAR(content->anchoredPosition().y, 0.0f, 1e-3f);
    scroll->SetVerticalNormalizedPosition(0.5f);
    EXPECT_NEAR(content->anchoredPosition().y, 150.0f, 1e-3f);
}

TEST_F(ScrollRectTest, WheelStepsReadByInputReachTheScrollView) {
    Move({500, 500});
    // The same two steps as in the direct call, but sent as an input event that waits for the next
    // frame.
    engine::Input::Queue({engine::InputEvent::Type::Scroll,
                          {500, 500},
                          engine::PointerButton::Primary,
                          engine::KeyCode::None,
                          -2.0f});
    FrameLoop::Step();
    EXPECT_NEAR(content->anchoredPosition().y, 60.0f, 1e-3f);
}

TEST_F(UiTest, AnchoredSlideAndFadeEndOnTheirTargets) {
    RectTransform* panel = Element(canvas, "Panel", {40.0f, -300.0f}, {400, 300});
    Image* box = panel->gameObject()->AddComponent<Image>();
    box->SetColor({1, 1, 1, 0});
    bool slid = false;
    UiTweens::AnchorPosY(panel, 0.0f, 1.5f).SetEase(Ease::OutBack).OnComplete([&] { slid = true; });
    UiTweens::Fade(box, 1.0f, 0.3f);
    // 18 frames are 0.3 seconds: the whole fade, but only a fifth of the slide. 72 more complete
    // the 90 frames of its 1.5 seconds.
    FrameLoop::Run(18);
    EXPECT_EQ(box->color().a, 1.0f);
    EXPECT_FALSE(slid);
    FrameLoop::Run(72);
    EXPECT_TRUE(slid);
    // OutBack overshoots on the way, so the exact comparison shows that the slide still ends on
    // the target itself, with x untouched.
    EXPECT_EQ(panel->anchoredPosition(), Vector2(40.0f, 0.0f));
}

TEST_F(UiTest, FlyingCopyMovesBetweenWorldPositionsOfUiElements) {
    RectTransform* slot = Element(canvas, "Slot", {100, -60}, {80, 110}, {0, 1});
    RectTransform* card = Element(canvas, "Card", {0, 0}, {80, 110});
    Tweens::Move(card->transform(), slot->transform()->position(), 0.35f);
    FrameLoop::Run(21);
    EXPECT_EQ(card->GetWorldCorners()[1], slot->GetWorldCorners()[1]);
    // The slot is 100 from the left and 60 below the top; from the centre of a 1920 by 1080 canvas
    // that is 100 - 960 = -860 and 540 - 60 = 480.
    EXPECT_EQ(card->anchoredPosition(), Vector2(-860.0f, 480.0f));
}

TEST_F(UiTest, DestroyingAFadingImageMidFlightIsSafe) {
    Image* image = ImageAt(canvas, "Warning", {500, 500}, {600, 100});
    bool done = false;
    UiTweens::Fade(image, 0.0f, 1.0f).OnComplete([&] { done = true; });
    FrameLoop::Run(10);
    Object::Destroy(image->gameObject());
    // Runs past frame 60, where the fade would have ended, to show that the tween went away with
    // its target.
    FrameLoop::Run(70);
    EXPECT_FALSE(done);
    EXPECT_EQ(Tweens::activeCount(), 0);
}

}  // namespace
}  // namespace engine
