/*
 * Checks how anchors, pivot, anchored position and size delta place a RectTransform, and how that
 * place follows a resized parent, a moved transform or a changed window. Trees are built under the
 * fixture's canvas with Element, and the results are read back as world corners, which equal
 * screen points while the window is 1920 × 1080. The last suite compares two routes to one layout:
 * what UiSystem::PrepareLayout keeps after a single change, and what a full canvas refresh
 * followed by a layout rebuild gives.
 */
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Transform.h"
#include "engine/render/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiSystem.h"
#include "tests/engine/ui/UiTest.h"

namespace engine {
namespace {

using lawnkeep::testing::UiTest;

// One row of the placement table. In the "top-left" row the anchor is the parent's corner (760,
// 640), the offset (10, -20) puts the pivot at (770, 620), and the 100 × 50 rectangle hangs below
// it, so its lower left corner is (770, 570).
struct AnchorCase {
    const char* name;
    Vector2 anchorMin;
    Vector2 anchorMax;
    Vector2 pivot;
    Vector2 position;
    // Added to the span between the anchors: it is the whole size when they coincide, and a margin
    // when they differ, as in "stretch with margins", where 400 - 20 gives 380 and 200 - 10 gives
    // 190.
    Vector2 sizeDelta;
    Rect expected;  // screen rect; the parent spans (760, 440) to (1160, 640)
};

class AnchorLayoutTest : public UiTest, public ::testing::WithParamInterface<AnchorCase> {};

TEST_P(AnchorLayoutTest, PlacesTheRectangleInItsParent) {
    const AnchorCase& c = GetParam();
    RectTransform* parent = Element(canvas, "Parent", {0.0f, 0.0f}, {400.0f, 200.0f});
    RectTransform* child = Element(parent->gameObject(), "Child", {0.0f, 0.0f}, {0.0f, 0.0f});
    child->SetAnchorMin(c.anchorMin);
    child->SetAnchorMax(c.anchorMax);
    child->SetPivot(c.pivot);
    child->SetSizeDelta(c.sizeDelta);
    child->SetAnchoredPosition(c.position);

    // Corner 0 is the lower left and corner 2 the upper right, so these two fix all four edges.
    auto corners = child->GetWorldCorners();
    EXPECT_NEAR(corners[0].x, c.expected.x, 1e-3f) << c.name;
    EXPECT_NEAR(corners[0].y, c.expected.y, 1e-3f) << c.name;
    EXPECT_NEAR(corners[2].x, c.expected.xMax(), 1e-3f) << c.name;
    EXPECT_NEAR(corners[2].y, c.expected.yMax(), 1e-3f) << c.name;
    // The position must read back as it was set, so placing the rectangle may not rewrite its own
    // input.
    EXPECT_NEAR(child->anchoredPosition().x, c.position.x, 1e-3f) << c.name;
    EXPECT_NEAR(child->anchoredPosition().y, c.position.y, 1e-3f) << c.name;
}

// Tests are named by index because the row names hold spaces and commas, which GoogleTest does not
// accept in a test name; the row name is printed with a failed check instead.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorLayoutTest,
    ::testing::Values(
        AnchorCase{"centre",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {100, 50},
                   {910, 515, 100, 50}},
        AnchorCase{"top-left", {0, 1}, {0, 1}, {0, 1}, {10, -20}, {100, 50}, {770, 570, 100, 50}},
        AnchorCase{"bottom-right", {1, 0}, {1, 0}, {1, 0}, {-5, 5}, {20, 20}, {1135, 445, 20, 20}},
        AnchorCase{"top-left anchor, centred pivot",
                   {0, 1},
                   {0, 1},
                   {0.5f, 0.5f},
                   {50, -25},
                   {100, 50},
                   {760, 590, 100, 50}},
        AnchorCase{"stretch with margins",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-20, -10},
                   {770, 445, 380, 190}},
        AnchorCase{"stretch across, hanging from the middle",
                   {0, 0.5f},
                   {1, 0.5f},
                   {0.5f, 1},
                   {0, 0},
                   {0, 40},
                   {760, 500, 400, 40}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST_F(UiTest, StretchedChildFollowsItsParentsNewSize) {
    RectTransform* parent = Element(canvas, "Parent", {0.0f, 0.0f}, {400.0f, 200.0f});
    // Changing the anchors below keeps this size delta, so the child ends up 20 smaller than its
    // parent each way: 580 × 280 inside 600 × 300.
    RectTransform* child = Element(parent->gameObject(), "Child", {0.0f, 0.0f}, {-20.0f, -20.0f});
    child->SetAnchorMin({0.0f, 0.0f});
    child->SetAnchorMax({1.0f, 1.0f});
    RectTransform* corner = Element(parent->gameObject(), "Corner", {-5.0f, -5.0f}, {10.0f, 10.0f},
                                    {1.0f, 1.0f}, {1.0f, 1.0f});

    parent->SetSizeDelta({600.0f, 300.0f});

    EXPECT_EQ(child->size(), Vector2(580.0f, 280.0f));
    EXPECT_EQ(corner->anchoredPosition(), Vector2(-5.0f, -5.0f));
    // The parent is centred at x = 960 and now 600 wide, so its right edge is at 1260; the
    // corner's pivot stays 5 to the left of it, at 1255.
    EXPECT_NEAR(corner->GetWorldCorners()[2].x, 960.0f + 300.0f - 5.0f, 1e-3f);
}

TEST_F(UiTest, MovingTheTransformDirectlyMovesTheAnchoredPosition) {
    RectTransform* slot = Element(canvas, "Slot", {100.0f, 0.0f}, {50.0f, 50.0f}, {0, 1}, {0, 1});
    // The position given here is that of the pivot, the slot's top-left corner. The anchored
    // position is derived from it: 300 - 0 across and 700 - 1080 = -380 up.
    slot->transform()->SetPosition({300.0f, 700.0f, 0.0f});
    // Top-left anchor of the 1920 × 1080 canvas: the point (0, 1080).
    EXPECT_EQ(slot->anchoredPosition(), Vector2(300.0f, -380.0f));
    slot->SetSizeDelta({80.0f, 80.0f});  // keeps the new place
    // Resizing must start from the moved place; an anchored position left over from before the
    // move would pull the slot back to (100, 1080).
    EXPECT_EQ(slot->transform()->position(), Vector3(300.0f, 700.0f, 0.0f));
}

// The canvas keeps its 1920 × 1080 proportions at any window size. At 1000 × 1000 the width
// decides: 1000 / 1920 = 0.5208333, the height becomes 562.5, and the bars take 218.75 each, so
// the top edge lies at 1000 - 218.75 = 781.25.
struct ScreenCase {
    int width;
    int height;
    Vector2 topRight;  // screen point of the canvas's top-right corner
    float scale;
};

class CanvasScalingTest : public UiTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(CanvasScalingTest, CanvasCoversTheViewAtAnySize) {
    const ScreenCase& c = GetParam();
    Screen::SetSize(c.width, c.height);
    RectTransform* corner =
        Element(canvas, "Corner", {0.0f, 0.0f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 1.0f});
    // The canvas was set up for 1920 × 1080, so it has to be fitted to the new window before the
    // corners are read.
    Canvas::RefreshAll();
    Vector3 at = corner->GetWorldCorners()[2];
    EXPECT_NEAR(at.x, c.topRight.x, 1e-2f);
    EXPECT_NEAR(at.y, c.topRight.y, 1e-2f);
    EXPECT_NEAR(canvas->GetComponent<Canvas>()->scaleFactor(), c.scale, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasScalingTest,
                         ::testing::Values(ScreenCase{1920, 1080, {1920, 1080}, 1.0f},
                                           ScreenCase{1280, 720, {1280, 720}, 2.0f / 3.0f},
                                           // Square window: bars above and below.
                                           ScreenCase{1000, 1000, {1000, 781.25f}, 0.5208333f}));

// A canvas below another one must not count as a root, and must name the outer canvas rather than
// itself.
TEST_F(UiTest, NestedCanvasFindsItsRoot) {
    GameObject* inner = Element(canvas, "Inner", {0, 0}, {10, 10})->gameObject();
    auto* nested = inner->AddComponent<Canvas>();
    EXPECT_FALSE(nested->isRootCanvas());
    EXPECT_EQ(nested->rootCanvas(), canvas->GetComponent<Canvas>());
}

// A change made between frames lays out its own rectangle at once; the layout kept for the
// next frame must be what laying out the whole canvas again gives, whatever else the change
// touches: a grid that places the rectangle or its children, the canvas's own rectangle, a
// move made straight to a transform before it.
struct ResizeCase {
    using Step =
        std::function<void(RectTransform* panel, RectTransform* fill, RectTransform* canvasRect)>;
    const char* name;
    // May be left empty, in which case the test skips it; change is called unconditionally, so
    // each row must supply one.
    Step prepare;  // before the canvas is laid out
    Step change;
};

// GoogleTest prints parameters through this operator; for a type without one it falls back to
// dumping raw bytes.
std::ostream& operator<<(std::ostream& out, const ResizeCase& c) {
    return out << c.name;
}

class ResizeLayoutTest : public UiTest, public ::testing::WithParamInterface<ResizeCase> {
protected:
    struct Placed {
        Vector3 local;
        Vector2 anchored;
        Vector2 size;
        Vector2 sizeDelta;
        // Compares the floats exactly, with no tolerance: the two routes must agree to the last
        // bit, not just look alike.
        bool operator==(const Placed&) const = default;
    };
    // Records the rectangles in the order the tree is walked. The tree does not change between the
    // two snapshots of a test, so equal indices mean the same rectangle.
    std::vector<Placed> Snapshot() const {
        std::vector<Placed> placed;
        for (RectTransform* rect : canvas->GetComponentsInChildren<RectTransform>(true)) {
            placed.push_back({rect->transform()->localPosition(), rect->anchoredPosition(),
                              rect->size(), rect->sizeDelta()});
        }
        return placed;
    }
};

// Builds a small tree, lets it settle, applies one change, and compares the layout kept for the
// next frame with a full one. The bar fills the panel less 20 each way, 580 × 80, and the fill
// takes the first tenth of its width, 58. The glow hangs on the fill's right edge, so it has to
// move when the fill grows.
TEST_P(ResizeLayoutTest, KeepsWhatLayingOutTheCanvasAgainGives) {
    RectTransform* panel = Element(canvas, "Panel", {100, 50}, {600, 100});
    RectTransform* bar = Element(panel->gameObject(), "Bar", {0, 0}, {-20, -20});
    bar->SetAnchorMin({0, 0});
    bar->SetAnchorMax({1, 1});
    RectTransform* fill = Element(bar->gameObject(), "Fill", {0, 0}, {0, 0}, {0, 0}, {0, 0.5f});
    fill->SetAnchorMax({0.1f, 1});
    Element(fill->gameObject(), "Glow", {-4, 0}, {8, 8}, {1, 0.5f});
    // A sibling outside the changed branch, which shows up in the snapshots if a change disturbs
    // it.
    Element(canvas, "Other", {-300, 200}, {50, 50});
    RectTransform* canvasRect = canvas->GetComponent<RectTransform>();
    if (GetParam().prepare) {
        GetParam().prepare(panel, fill, canvasRect);
    }
    UiSystem::PrepareLayout();
    UiSystem::PrepareLayout();  // the first may itself have moved something
    // Makes sure the change starts from a canvas that counts as laid out; otherwise the next call
    // could do a full layout and the comparison would prove nothing.
    ASSERT_TRUE(canvas->GetComponent<Canvas>()->LaidOutFor(Screen::viewRect()));

    GetParam().change(panel, fill, canvasRect);
    UiSystem::PrepareLayout();
    // Has to be copied before the full layout, which works on the same rectangles and overwrites
    // their values.
    const std::vector<Placed> kept = Snapshot();
    // Canvas rectangles first, then the layout groups, since the groups place children inside
    // rectangles that depend on the canvas.
    Canvas::RefreshAll();
    LayoutRebuilder::RebuildAll();
    EXPECT_EQ(kept, Snapshot());
}

// The row names become test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Changes, ResizeLayoutTest,
    ::testing::Values(
        ResizeCase{"FillGrows",
                   {},
                   [](RectTransform*, RectTransform* fill, RectTransform*) {
                       // The fill goes from 58 to 0.35 × 580 = 203 wide, and the glow at its right
                       // edge follows.
                       fill->SetAnchorMax({0.35f, 1});
                   }},
        ResizeCase{"PanelResizedWithItsStretchedChildren",
                   {},
                   [](RectTransform* panel, RectTransform*, RectTransform*) {
                       // The change passes down through the stretched children: the bar becomes
                       // 780 × 100 and the fill 78 × 100.
                       panel->SetSizeDelta({800, 120});
                   }},
        ResizeCase{"GridCellResized",
                   [](RectTransform* panel, RectTransform*, RectTransform*) {
                       panel->gameObject()->AddComponent<GridLayoutGroup>()->cellSize = {90, 30};
                   },
                   [](RectTransform*, RectTransform* fill, RectTransform*) {
                       // The steps are not handed the bar, so it is reached as the fill's parent.
                       // As a cell of the panel's grid its size belongs to the grid, and the size
                       // written here must not outlast the next layout.
                       fill->transform()
                           ->parent()
                           ->gameObject()
                           ->GetComponent<RectTransform>()
                           ->SetSizeDelta({-50, -50});
                   }},
        ResizeCase{"FillGrowsInsideAGridCell",
                   [](RectTransform* panel, RectTransform*, RectTransform*) {
                       panel->gameObject()->AddComponent<GridLayoutGroup>()->cellSize = {90, 30};
                   },
                   [](RectTransform*, RectTransform* fill, RectTransform*) {
                       // The bar is a 90 × 30 cell here, so the fill widens from 9 to 54 while the
                       // grid's own cells stay as they are.
                       fill->SetAnchorMax({0.6f, 1});
                   }},
        ResizeCase{"BarHoldingAGridResized",
                   [](RectTransform*, RectTransform* fill, RectTransform*) {
                       // This grid sits on the fill and places the glow, so resizing the bar two
                       // levels up must still reach it.
                       fill->gameObject()->AddComponent<GridLayoutGroup>()->cellSize = {5, 5};
                   },
                   [](RectTransform*, RectTransform* fill, RectTransform*) {
                       fill->transform()
                           ->parent()
                           ->gameObject()
                           ->GetComponent<RectTransform>()
                           ->SetSizeDelta({-100, -40});
                   }},
        ResizeCase{"CanvasRectangleResized",
                   {},
                   [](RectTransform*, RectTransform*, RectTransform* canvasRect) {
                       canvasRect->SetSizeDelta({500, 500});
                   }},
        ResizeCase{"PanelMovedStraightThenFillGrows",
                   {},
                   [](RectTransform* panel, RectTransform* fill, RectTransform*) {
                       // The order matters: the panel is moved behind the layout's back first, and
                       // the later change to the fill must not hide that move.
                       panel->transform()->SetPosition({300, 300, 0});
                       fill->SetAnchorMax({0.8f, 1});
                   }}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
