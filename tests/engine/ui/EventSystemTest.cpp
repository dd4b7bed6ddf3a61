/*
 * Sends pointer moves, presses and releases into canvases and checks which objects hear them. A
 * raycast finds the front-most widget under a point, taking into account raycast targets, masks,
 * canvas groups and sorting orders, and a click then goes to a handler on that object or on one
 * above it. The tests build widgets on the fixture's canvas, drive them with Down, Move, Up and
 * Tap, and read counters, recorded events or the raycast itself. The later ones change the scene
 * after a first look, or under a still pointer, and expect the next look or frame to follow.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectMask2D.h"
#include "tests/engine/ui/UiTest.h"

namespace engine {
namespace {

using lawnkeep::testing::UiTest;

// Notes every pointer event it gets, the way a seed card listens next to its button.
class Listener final : public ComponentOf<Listener, Behaviour>,
                       public PointerEnterHandler,
                       public PointerExitHandler,
                       public PointerClickHandler {
public:
    void OnPointerEnter(const PointerEventData&) override { events.push_back("enter"); }
    void OnPointerExit(const PointerEventData&) override { events.push_back("exit"); }
    void OnPointerClick(const PointerEventData&) override { events.push_back("click"); }
    // Kept in order of arrival, so comparing the whole list exposes a missing, doubled or
    // misplaced event.
    std::vector<std::string> events;
};

class WorldTapCounter final : public ComponentOf<WorldTapCounter, Behaviour> {
public:
    // Reached through the tap on the world, not through the canvas, which lets a test tell the two
    // routes apart.
    void OnMouseDown() override { ++taps; }
    int taps = 0;
};

class EventSystemTest : public UiTest {
protected:
    // The callback keeps the pointer, so the counter must outlive every click on the button. The
    // widget is 200 x 100 around the centre, a size the tests' coordinates depend on.
    Button* ButtonAt(const std::string& name, Vector2 centre, int* clicks) {
        Image* image = ImageAt(canvas, name, centre, {200.0f, 100.0f});
        auto* button = image->gameObject()->AddComponent<Button>();
        button->onClick.Add([clicks] { ++*clicks; });
        return button;
    }
};

TEST_F(EventSystemTest, ClickGoesToTheTopWidgetOnly) {
    int below = 0;
    int above = 0;
    ButtonAt("Below", {500, 500}, &below);
    ButtonAt("Above", {550, 500}, &above);  // drawn later, so in front
    // The lower button covers x from 400 to 600 and the upper one 450 to 650, so 520 lies on both
    // and 420 only on the lower.
    Tap({520, 500});
    EXPECT_EQ(above, 1);
    EXPECT_EQ(below, 0);
    Tap({420, 500});  // only the lower one is there
    EXPECT_EQ(below, 1);
    EXPECT_EQ(above, 1);
}

TEST_F(EventSystemTest, DisabledButtonGetsNoClickButItsObjectsOtherHandlersDo) {
    int clicks = 0;
    Button* button = ButtonAt("Card", {500, 500}, &clicks);
    auto* card = button->gameObject()->AddComponent<Listener>();
    button->SetInteractable(false);
    Tap({500, 500});
    EXPECT_EQ(clicks, 0);
    // Only the last entry is looked at, because the pointer's arrival may have recorded an enter
    // before it.
    EXPECT_EQ(card->events.back(), "click");  // a card plays its "disabled" sound here
    EXPECT_EQ(button->targetGraphic()->tint(), button->colors().disabled);

    button->SetInteractable(true);
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, PressOnAChildWidgetClicksTheButtonAboveIt) {
    int clicks = 0;
    Button* button = ButtonAt("Card", {500, 500}, &clicks);
    // The icon lies over the middle of the button's own image and has no handler, so the click has
    // to climb to the parent.
    Element(button->gameObject(), "Icon", {0, 0}, {50, 50})->gameObject()->AddComponent<Image>();
    Tap({500, 500});
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventSystemTest, ReleasingElsewhereOrDraggingCancelsTheClick) {
    int first = 0;
    int second = 0;
    ButtonAt("First", {300, 300}, &first);
    ButtonAt("Second", {900, 300}, &second);
    // The press lands on the first button and the release on the second. A click needs both on the
    // same one, so neither counts.
    Down({300, 300});
    Up({900, 300});
    EXPECT_EQ(first + second, 0);

    Down({300, 300});
    Move({305, 300});  // inside the threshold the press stays a press
    Up({305, 300});
    EXPECT_EQ(first, 1);
}

TEST_F(EventSystemTest, PressOverUiIsNotAlsoATapOnTheWorld) {
    GameObject* camera = GameObject::Create("Camera");
    camera->SetTag(Camera::kMainCameraTag);
    camera->AddComponent<Camera>();
    GameObject* plant = GameObject::Create("Plant");
    auto* counter = plant->AddComponent<WorldTapCounter>();
    // The query names the plant for every point, the button's included, so only the check for UI
    // under the pointer can hold the tap back.
    Input::SetTapTargetQuery([plant](Vector2) { return plant; });
    int clicks = 0;
    ButtonAt("Shovel", {100, 100}, &clicks);

    Tap({100, 100});
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(counter->taps, 0);
    // No widget lies here: the button ends at x = 200. The same query now lets the tap through.
    Tap({1000, 800});
    EXPECT_EQ(counter->taps, 1);
    // The query is kept statically and holds a pointer to this test's plant, so it must not stay
    // behind for the next test.
    Input::SetTapTargetQuery({});
}

TEST_F(EventSystemTest, PointerOverUiFollowsRaycastTargetsGroupsAndMasks) {
    Image* panel = ImageAt(canvas, "Panel", {500, 500}, {200, 200});
    Move({500, 500});
    EXPECT_TRUE(EventSystem::IsPointerOverGameObject());

    // The pointer is not moved again: each answer has to follow the setting alone. Every setting
    // is put back before the next is tried, so that one cause is tested at a time.
    panel->SetRaycastTarget(false);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    panel->SetRaycastTarget(true);

    auto* group = panel->gameObject()->AddComponent<CanvasGroup>();
    group->SetBlocksRaycasts(false);
    EXPECT_FALSE(EventSystem::IsPointerOverGameObject());
    group->SetBlocksRaycasts(true);

    // A child sticking out of a masked viewport is hit only inside the mask.
    panel->gameObject()->AddComponent<RectMask2D>();
    // The child spans x from 200 to 800 but the mask only 400 to 600. The point at 750 is on the
    // child yet outside the mask, so it must miss.
    Element(panel->gameObject(), "Wide", {0, 0}, {600, 50})->gameObject()->AddComponent<Image>();
    EXPECT_NE(EventSystem::Raycast({550, 500}), nullptr);
    EXPECT_EQ(EventSystem::Raycast({750, 500}), nullptr);
}

TEST_F(EventSystemTest, RaycastAllListsEveryWidgetFrontFirst) {
    Image* back = ImageAt(canvas, "Back", {500, 500}, {400, 400});
    Image* front = ImageAt(canvas, "Front", {500, 500}, {100, 100});
    std::vector<GameObject*> hits;
    EventSystem::RaycastAll({500, 500}, hits);
    // Later siblings are drawn in front, so the list runs opposite to the order of creation.
    EXPECT_EQ(hits, (std::vector<GameObject*>{front->gameObject(), back->gameObject()}));
}

TEST_F(EventSystemTest, LockedCanvasGroupStopsButtonsBelowIt) {
    int clicks = 0;
    Button* button = ButtonAt("Start", {500, 500}, &clicks);
    // The group sits on the canvas, above the button, and the button reports itself as not
    // interactable although its own setting was left alone.
    canvas->AddComponent<CanvasGroup>()->SetInteractable(false);
    Tap({500, 500});
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(button->IsInteractable());
}

TEST_F(EventSystemTest, EnterAndExitFollowThePointerAcrossTheHierarchy) {
    Image* card = ImageAt(canvas, "Card", {500, 500}, {200, 200});
    auto* listener = card->gameObject()->AddComponent<Listener>();
    Element(card->gameObject(), "Icon", {0, 0}, {50, 50})->gameObject()->AddComponent<Image>();

    // Inside the card, which spans 400 to 600, but off the icon, which spans 475 to 525. The next
    // move therefore goes from parent to child and must add no events.
    Move({450, 450});
    Move({500, 500});  // onto the icon: still inside the card
    Move({1500, 900});
    EXPECT_EQ(listener->events, (std::vector<std::string>{"enter", "exit"}));
}

TEST_F(EventSystemTest, OverridingNestedCanvasDrawsAndTakesThePointerInItsOwnOrder) {
    int nestedClicks = 0;
    int coverClicks = 0;
    GameObject* popup = Element(canvas, "Popup", {0, 0}, {1920, 1080})->gameObject();
    auto* nested = popup->AddComponent<Canvas>();
    nested->SetOverrideSorting(true);
    nested->SetSortingOrder(10);
    Image* image = ImageAt(popup, "Ok", {500, 500}, {100, 100});
    image->gameObject()->AddComponent<Button>()->onClick.Add([&] { ++nestedClicks; });

    GameObject* other = GameObject::Create("Cover");
    // The cover fills the view at order 5. The popup is nested in the fixture's canvas, but its
    // override lets its own order of 10 count, which puts it ahead of the cover.
    other->AddComponent<Canvas>()->SetSortingOrder(5);
    ImageAt(other, "Full", {960, 540}, {1920, 1080})
        ->gameObject()
        ->AddComponent<Button>()
        ->onClick.Add([&] { ++coverClicks; });

    Tap({500, 500});
    EXPECT_EQ(nestedClicks, 1);
    EXPECT_EQ(coverClicks, 0);
}

TEST_F(EventSystemTest, ClickHandlerMayDestroyItsOwnObject) {
    Image* image = ImageAt(canvas, "Flying", {500, 500}, {100, 100});
    auto* button = image->gameObject()->AddComponent<Button>();
    GameObject* object = image->gameObject();
    button->onClick.Add([object] { Object::Destroy(object); });
    // Hovering first makes this the entered object. The last move then leaves a widget that its
    // own click has destroyed, and that has to work without touching it.
    Move({500, 500});
    Tap({500, 500});
    Move({900, 900});
    EXPECT_EQ(EventSystem::Raycast({500, 500}), nullptr);
}

// The hit list is kept from one look to the next while nothing it depends on changes; every
// kind of change must still reach it.
struct ChangeCase {
    const char* name;
    std::function<void(GameObject* panel, Image* target, Image* cover)> change;
    Vector2 probe;
    // False stands for every other outcome: the cover, the backdrop or nothing at all.
    bool hitsTarget;
};

// The base is already a test fixture, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class HitListChangeTest : public EventSystemTest,
                          public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(HitListChangeTest, TheNextLookSeesTheChange) {
    const ChangeCase& c = GetParam();
    // The cover lies behind the target, over the whole panel; the target is at (500, 500).
    GameObject* panel = Element(canvas, "Panel", {-460, -40}, {400, 400})->gameObject();
    // ImageAt takes a point in the 1920 x 1080 view, whose centre is (960, 540). Under the panel
    // that means no offset from the panel's own centre, which the shift of (-460, -40) places at
    // (500, 500).
    Image* cover = ImageAt(panel, "Cover", {960, 540}, {400, 400});
    Image* target = ImageAt(panel, "Target", {960, 540}, {100, 100});
    // Fills the view one sorting step behind the fixture's canvas, ready to come forward when that
    // canvas is sent further back.
    GameObject* behind = GameObject::Create("Behind");
    behind->AddComponent<Canvas>()->SetSortingOrder(-1);
    ImageAt(behind, "Backdrop", {960, 540}, {1920, 1080});
    // This look also builds the hit list. Without it the change would be met by a fresh list and
    // the test would prove nothing.
    ASSERT_EQ(EventSystem::Raycast({500, 500}), target->gameObject());

    c.change(panel, target, cover);
    EXPECT_EQ(EventSystem::Raycast(c.probe) == target->gameObject(), c.hitsTarget);
}

// Each probe is a point whose answer flips with the change, so a list kept too long fails the
// case. In the last one the view shrinks from 1920 x 1080 to half, which brings the target from
// (500, 500) to (250, 250).
INSTANTIATE_TEST_SUITE_P(
    Changes, HitListChangeTest,
    ::testing::Values(
        ChangeCase{"TargetMovedByItsTransform",
                   [](GameObject*, Image* t, Image*) {
                       // Sets the position through the plain transform, not the anchored layout
                       // values, so changes made by that route must be noticed too.
                       t->transform()->SetPosition({900, 500});
                   },
                   {900, 500},
                   true},
        ChangeCase{"PanelMovedByItsTransform",
                   [](GameObject* p, Image*, Image*) {
                       p->transform()->SetPosition({1200, 500});
                   },
                   {1200, 500},
                   true},
        ChangeCase{"PanelScaledToNothing",
                   [](GameObject* p, Image*, Image*) {
                       p->transform()->SetLocalScale({0, 0, 1});
                   },
                   {500, 500},
                   false},
        ChangeCase{"TargetShrunk",
                   [](GameObject*, Image* t, Image*) {
                       // At 10 units wide the target reaches only from 495 to 505, so 530, which
                       // it used to cover, now falls on the cover behind it.
                       t->GetComponent<RectTransform>()->SetSizeDelta({10, 10});
                   },
                   {530, 500},
                   false},
        ChangeCase{"MaskingPanelShrunk",
                   [](GameObject* p, Image*, Image*) {
                       p->AddComponent<RectMask2D>();
                       // Looks again once the mask is there, so the list already knows the mask
                       // and only its shrinking is tested. Child 1 is the target, since the cover
                       // was added first.
                       ASSERT_EQ(EventSystem::Raycast({530, 500}),
                                 p->transform()->GetChild(1)->gameObject());
                       // The target keeps its own size and still extends over 530; only the
                       // smaller mask now cuts it off there.
                       p->GetComponent<RectTransform>()->SetSizeDelta({10, 10});
                   },
                   {530, 500},
                   false},
        ChangeCase{"TargetDeactivatedThenCoverResized",
                   [](GameObject*, Image* t, Image* c) {
                       t->gameObject()->SetActive(false);
                       // A second change elsewhere in the panel must not bring the inactive target
                       // back into the list.
                       c->GetComponent<RectTransform>()->SetSizeDelta({390, 390});
                   },
                   {500, 500},
                   false},
        ChangeCase{"TargetDeactivated",
                   [](GameObject*, Image* t, Image*) { t->gameObject()->SetActive(false); },
                   {500, 500},
                   false},
        ChangeCase{"TargetImageDisabled",
                   [](GameObject*, Image* t, Image*) { t->SetEnabled(false); },
                   {500, 500},
                   false},
        ChangeCase{"TargetSentBehindTheCover",
                   [](GameObject*, Image* t, Image*) { t->transform()->SetAsFirstSibling(); },
                   {500, 500},
                   false},
        ChangeCase{
            "CanvasSortedBehindAnother",
            [](GameObject* p, Image*, Image*) {
                // The panel's parent is the fixture's canvas. At -2 it falls behind the backdrop's
                // canvas at -1, which then takes the hit.
                p->transform()->parent()->gameObject()->GetComponent<Canvas>()->SetSortingOrder(-2);
            },
            {500, 500},
            false},
        ChangeCase{"WindowHalved",
                   [](GameObject*, Image*, Image*) { Screen::SetSize(960, 540); },
                   {250, 250},
                   true}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) { return std::string(info.param.name); });

// A canvas is laid out again only when something in its hierarchy changed: a holder above it
// counts, and the canvas fits itself back over the view.
TEST_F(EventSystemTest, ACanvasRefitsWhenTheObjectHoldingItIsScaled) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* held = GameObject::Create("Held", holder->transform());
    held->AddComponent<Canvas>()->SetSortingOrder(1);
    Image* image = ImageAt(held, "Badge", {500, 500}, {100, 100});
    ASSERT_EQ(EventSystem::Raycast({500, 500}), image->gameObject());

    holder->transform()->SetLocalScale({2, 2, 1});
    // The badge must still span 450 to 550 after the holder doubles in scale: 520 hits and 560
    // misses. Had the canvas grown with its holder, the badge would no longer be there.
    EXPECT_EQ(EventSystem::Raycast({520, 500}), image->gameObject());
    EXPECT_EQ(EventSystem::Raycast({560, 500}), nullptr);
}

// A bar that grows under a still pointer and shrinks away again, frame by frame.
TEST_F(EventSystemTest, AWidgetResizedUnderAStillPointerIsEnteredAndLeft) {
    Move({700, 540});
    RectTransform* bar = Element(canvas, "Bar", {-400, 0}, {0, 40}, {0.5f, 0.5f}, {0, 0.5f});
    bar->gameObject()->AddComponent<Image>();
    auto* listener = bar->gameObject()->AddComponent<Listener>();
    // Only widths above 140 reach the pointer. 200 enters, 250 stays, 100 leaves, 120 stays out,
    // 300 enters again and 130 leaves for good: two pairs of events in eight frames.
    const std::vector<float> widths = {100, 200, 250, 100, 120, 300, 130, 130};
    for (float width : widths) {
        bar->SetSizeDelta({width, 40});
        // The pointer does not move in this loop, so the frame itself has to look again and send
        // the events.
        FrameLoop::Step();
    }
    // The pointer is 140 points right of the bar's left end.
    EXPECT_EQ(listener->events, (std::vector<std::string>{"enter", "exit", "enter", "exit"}));
}

TEST_F(EventSystemTest, AWidgetArrivingUnderAStillPointerIsEnteredAndLeft) {
    Move({500, 500});
    Image* card = ImageAt(canvas, "Card", {500, 500}, {200, 200});
    auto* listener = card->gameObject()->AddComponent<Listener>();
    FrameLoop::Step();
    // A second frame with nothing changed must not repeat the enter.
    FrameLoop::Step();
    // The card's centre goes to x = 960 + 600 = 1560, far from the pointer at 500, so the next
    // frame must send the exit.
    card->GetComponent<RectTransform>()->SetAnchoredPosition({600, 0});
    FrameLoop::Step();
    EXPECT_EQ(listener->events, (std::vector<std::string>{"enter", "exit"}));
}

}  // namespace
}  // namespace engine
