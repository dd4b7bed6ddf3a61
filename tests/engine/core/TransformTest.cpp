/*
 * Compares transform results bit by bit, to prove that skipping parents which change nothing gives
 * what the full arithmetic gives. The first tests build twin chains, one whose folders can be
 * skipped and one whose depth scale of 2 forces the long way, and feed both the same awkward
 * points. The later ones change a small hierarchy and compare it with a fresh copy that cannot
 * hold a stale answer. Bits makes the comparison strict, and Seen gathers what a transform
 * reports.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <ostream>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider2D.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// Compares more strictly than ==, which takes 0 and -0 for equal and a NaN for different from
// itself. Copying the bytes is the well-defined way to read them as an integer.
uint32_t Bits(float v) {
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof(v));
    return bits;
}

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

// Points whose zeros, signs and non-finite parts a shortcut could get wrong.
const std::vector<Vector3> kPoints = {
    {1.5f, -2.25f, 0.0f},   {0.0f, 0.0f, 0.0f},   {-0.0f, -0.0f, -0.0f}, {-0.0f, 3.0f, 1.0f},
    {-0.0f, -3.0f, 0.0f},   {2.0f, -0.0f, -0.0f}, {-2.0f, -0.0f, 0.0f},  {0.0f, -0.0f, 0.0f},
    {1e-30f, -1e30f, 0.0f}, {kInf, 1.0f, 0.0f},   {1.0f, kNaN, 0.0f},    {-kInf, -0.0f, kInf}};

// The parameter is the number of folders above the leaf.
class TransformTest : public lawnkeep::testing::WorldTest,
                      public ::testing::WithParamInterface<int> {
protected:
    // A leaf under `depth` folders; `zScale` 1 leaves each folder at the origin, unturned and of
    // scale 1 in every axis, any other keeps the plane's arithmetic and takes the long way.
    Transform* LeafUnderFolders(int depth, float zScale) {
        // With a depth of 0 the loop does not run and the leaf becomes a root.
        Transform* parent = nullptr;
        for (int i = 0; i < depth; ++i) {
            Transform* folder = GameObject::Create("folder", parent)->transform();
            folder->SetLocalScale({1.0f, 1.0f, zScale});
            parent = folder;
        }
        return GameObject::Create("leaf", parent)->transform();
    }
};

// Leaves z out, because the long way scales depth by 2 and its z differs by design.
void ExpectSameInPlane(const Vector3& a, const Vector3& b) {
    EXPECT_EQ(Bits(a.x), Bits(b.x));
    EXPECT_EQ(Bits(a.y), Bits(b.y));
}

TEST_P(TransformTest, FoldersAtTheOriginMoveNothingToTheBit) {
    Transform* shortWay = LeafUnderFolders(GetParam(), 1.0f);
    Transform* longWay = LeafUnderFolders(GetParam(), 2.0f);
    for (const Vector3& p : kPoints) {
        SCOPED_TRACE(::testing::Message() << "point (" << p.x << ", " << p.y << ", " << p.z << ")");
        for (Transform* t : {shortWay, longWay}) {
            t->SetLocalPosition(p);
            // The y value doubles as an angle, so the rotation gets signed zeros, a huge value and
            // a NaN as well.
            t->SetLocalRotation(p.y);
        }
        ExpectSameInPlane(shortWay->position(), longWay->position());
        // Adding the folders' zero turns a -0 into +0, so for a z of -0 the expected world value
        // is +0.
        EXPECT_EQ(Bits(shortWay->position().z), Bits(p.z + 0.0f));
        EXPECT_EQ(Bits(shortWay->rotation()), Bits(longWay->rotation()));
        for (Transform* t : {shortWay, longWay}) {
            t->Translate({-0.0f, 0.5f, 0.0f});
        }
        ExpectSameInPlane(shortWay->localPosition(), longWay->localPosition());
        for (Transform* t : {shortWay, longWay}) {
            t->SetPosition(p);
        }
        ExpectSameInPlane(shortWay->localPosition(), longWay->localPosition());
        // In the other direction the sign has to survive, since -0 minus 0 is still -0.
        EXPECT_EQ(Bits(shortWay->localPosition().z), Bits(p.z));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TransformTest, ::testing::Values(1, 3));

// The middle folder's quarter turn takes the leaf's (2, 0) to (0, 2), and the top folder adds (1,
// 0), giving (1, 2). Backwards, (1, -3) minus (1, 0) is (0, -3), which turned back is (-3, 0). As
// a TEST_F this has no parameter and must not call GetParam.
TEST_F(TransformTest, AFolderOffTheOriginStillMovesItsChildren) {
    Transform* leaf = LeafUnderFolders(2, 1.0f);
    leaf->parent()->parent()->SetLocalPosition({1.0f, 0.0f, 0.0f});
    leaf->parent()->SetLocalRotation(90.0f);
    leaf->SetLocalPosition({2.0f, 0.0f, 0.0f});
    EXPECT_NEAR(leaf->position().x, 1.0f, 1e-5f);
    EXPECT_NEAR(leaf->position().y, 2.0f, 1e-5f);
    leaf->SetPosition({1.0f, -3.0f, 0.0f});
    EXPECT_NEAR(leaf->localPosition().x, -3.0f, 1e-5f);
    EXPECT_NEAR(leaf->localPosition().y, 0.0f, 1e-5f);
}

// Root motion moves a walker along its own axes in one call; it must land where a turn of the
// step followed by a translate lands, to the bit, however the walker hangs and turns.
struct Hanging {
    const char* name;
    int depth;
    float zScale;
    // Given to the direct parent only; a root has none to turn.
    float parentDegrees;
};

class TranslateInOwnFrameTest : public TransformTest {};

// Which NaN an addition of two keeps is the compiler's choice of operand order.
bool SameBitsOrBothNaN(float a, float b) {
    return Bits(a) == Bits(b) || (std::isnan(a) && std::isnan(b));
}

TEST_F(TranslateInOwnFrameTest, LandsWhereTurnThenTranslateLands) {
    const std::vector<Hanging> hangings = {{"a root", 0, 1.0f, 0.0f},
                                           {"under plain folders", 3, 1.0f, 0.0f},
                                           {"under folders taking the long way", 2, 2.0f, 0.0f},
                                           {"under a turned folder", 1, 1.0f, 30.0f}};
    // Signed zeros show a lost sign. The infinite step can meet a sine of zero, and infinity times
    // zero is NaN, which is why the comparison accepts two NaNs of different bits.
    const std::vector<Vector3> steps = {
        {-0.005f, 0.0f, 0.0f}, {-0.0f, 0.5f, 0.0f}, {0.25f, -0.0f, -0.0f}, {kInf, 1.0f, 0.0f}};
    for (const Hanging& hanging : hangings) {
        SCOPED_TRACE(hanging.name);
        Transform* fused = LeafUnderFolders(hanging.depth, hanging.zScale);
        Transform* twoCalls = LeafUnderFolders(hanging.depth, hanging.zScale);
        for (Transform* t : {fused, twoCalls}) {
            if (t->parent() != nullptr) {
                t->parent()->SetLocalRotation(hanging.parentDegrees);
            }
        }
        for (const Vector3& p : kPoints) {
            // Both zeros are tried because they are equal under == and yet differ in their bits.
            for (const float degrees : {0.0f, -0.0f, 90.0f, p.y}) {
                for (const Vector3& step : steps) {
                    SCOPED_TRACE(::testing::Message()
                                 << "at (" << p.x << ", " << p.y << ") turned " << degrees
                                 << " by (" << step.x << ", " << step.y << ")");
                    // Both transforms start afresh for each step, so a difference cannot carry
                    // over into the next case.
                    for (Transform* t : {fused, twoCalls}) {
                        t->SetLocalPosition(p);
                        t->SetLocalRotation(degrees);
                    }
                    fused->TranslateInOwnFrame(step);
                    twoCalls->Translate(twoCalls->TransformDirection(step));
                    const Vector3 a = fused->localPosition();
                    const Vector3 b = twoCalls->localPosition();
                    for (const auto& [x, y] : {std::pair{a.x, b.x}, {a.y, b.y}, {a.z, b.z}}) {
                        EXPECT_TRUE(SameBitsOrBothNaN(x, y)) << x << " against " << y;
                    }
                }
            }
        }
    }
}

// A walker asks whether its parents leave it as is every frame, and remembers the answer. After
// any change above it, it and what hangs below it must see what a hierarchy built afresh with
// the same values sees, to the bit, whether the answer was asked before the change or not.
struct Lawn {
    Transform* top = nullptr;     // folder
    Transform* middle = nullptr;  // folder
    Transform* walker = nullptr;
    Transform* hand = nullptr;  // below the walker, which is off the origin
    Transform* elsewhere = nullptr;
};

// The two folders stay at the origin with default values, so at first the walker's parents can be
// skipped.
Lawn MakeLawn() {
    Lawn lawn;
    lawn.top = GameObject::Create("top")->transform();
    lawn.middle = GameObject::Create("middle", lawn.top)->transform();
    lawn.walker = GameObject::Create("walker", lawn.middle)->transform();
    lawn.walker->SetLocalPosition({-0.0f, 2.5f, 0.0f});
    lawn.walker->SetLocalRotation(-0.0f);
    // The collider's world shape is derived from the transform, so it shows a stale answer as
    // well.
    lawn.walker->gameObject()->AddComponent<engine::BoxCollider2D>()->SetSize({1.0f, 2.0f});
    lawn.hand = GameObject::Create("hand", lawn.walker)->transform();
    lawn.hand->SetLocalPosition({0.5f, -0.0f, 0.0f});
    // A root that is off the origin and turned, so hanging something below it changes what that
    // thing sees.
    lawn.elsewhere = GameObject::Create("elsewhere")->transform();
    lawn.elsewhere->SetLocalPosition({4.0f, -1.0f, 0.0f});
    lawn.elsewhere->SetLocalRotation(30.0f);
    return lawn;
}

// The same local values up the same chain, on transforms that never answered anything.
Transform* Afresh(const Transform* t) {
    // Goes up to the root first, so each copy is created under a parent that already exists.
    // Siblings are not copied.
    Transform* parent = t->parent() != nullptr ? Afresh(t->parent()) : nullptr;
    Transform* copy = GameObject::Create("copy", parent)->transform();
    copy->SetLocalScale(t->localScale());
    copy->SetLocalRotation(t->localRotation());
    copy->SetLocalPosition(t->localPosition());
    return copy;
}

// Reads position, rotation, scale and a turned direction as ten bit patterns. Some callers drop
// the result and call it just to make the transform work out and remember its answer.
std::vector<uint32_t> Seen(Transform* t) {
    std::vector<uint32_t> out;
    auto add = [&](const Vector3& v) { out.insert(out.end(), {Bits(v.x), Bits(v.y), Bits(v.z)}); };
    add(t->position());
    out.push_back(Bits(t->rotation()));
    add(t->lossyScale());
    add(t->TransformDirection({1.0f, -0.0f, 0.0f}));
    return out;
}

// Moves the transform it is given, so it can be used once per comparison. An object with a box
// adds six more values, so both sides need a box or the lists differ in length.
std::vector<uint32_t> SeenAfterStep(Transform* t) {
    std::vector<uint32_t> out = Seen(t);
    t->Translate({0.25f, -0.0f, 0.0f});
    const Vector3 moved = t->localPosition();
    out.insert(out.end(), {Bits(moved.x), Bits(moved.y), Bits(moved.z)});
    if (auto* box = t->gameObject()->GetComponent<engine::BoxCollider2D>()) {
        const engine::ColliderShape shape = box->WorldShape();
        for (float v : {shape.center.x, shape.center.y, shape.halfExtents.x, shape.halfExtents.y,
                        shape.axis.x, shape.axis.y}) {
            out.push_back(Bits(v));
        }
    }
    return out;
}

struct HierarchyChange {
    // Also becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::function<void(Lawn&)> change;
};

// GoogleTest prints a parameter through this; without it a failure would show raw bytes.
std::ostream& operator<<(std::ostream& out, const HierarchyChange& c) {
    return out << c.name;
}

class TransformHierarchyChangeTest : public lawnkeep::testing::WorldTest,
                                     public ::testing::WithParamInterface<HierarchyChange> {};

TEST_P(TransformHierarchyChangeTest, SeesWhatAFreshHierarchySees) {
    for (const bool askedBefore : {true, false}) {
        SCOPED_TRACE(askedBefore ? "asked before the change" : "first asked after it");
        Lawn lawn = MakeLawn();
        if (askedBefore) {
            Seen(lawn.walker);
            Seen(lawn.hand);
        }
        GetParam().change(lawn);
        for (Transform* t : {lawn.walker, lawn.hand}) {
            SCOPED_TRACE(t->name());
            // Built after the change and before the step. For the hand this is after the walker
            // has already stepped, so the copy takes over the walker's new position.
            Transform* fresh = Afresh(t);
            if (t == lawn.walker) {
                // The same box as in MakeLawn, since Afresh copies nothing but transform values.
                fresh->gameObject()->AddComponent<engine::BoxCollider2D>()->SetSize({1.0f, 2.0f});
            }
            EXPECT_EQ(SeenAfterStep(t), SeenAfterStep(fresh));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, TransformHierarchyChangeTest,
    ::testing::Values(
        HierarchyChange{"Nothing", [](Lawn&) {}},
        HierarchyChange{"FolderMoved",
                        [](Lawn& l) {
                            l.middle->SetLocalPosition({1.0f, 0.0f, 0.0f});
                        }},
        HierarchyChange{"FolderToMinusZero",
                        [](Lawn& l) {
                            // Equal to the origin under ==, yet not the same in a sum: -0 + -0 is
                            // -0, while 0 + -0 is 0.
                            l.middle->SetLocalPosition({-0.0f, 0.0f, 0.0f});
                        }},
        HierarchyChange{"TopFolderTurned", [](Lawn& l) { l.top->SetLocalRotation(90.0f); }},
        HierarchyChange{"FolderScaledInDepthOnly",
                        [](Lawn& l) {
                            // Nothing moves in the plane, but the scale seen below has a depth of
                            // 2 now.
                            l.middle->SetLocalScale({1.0f, 1.0f, 2.0f});
                        }},
        HierarchyChange{"FolderMovedAndBack",
                        [](Lawn& l) {
                            l.top->SetLocalPosition({1.0f, 0.0f, 0.0f});
                            // Asks while the folder is away, so that an answer from that state is
                            // there to be dropped when it returns.
                            Seen(l.walker);
                            l.top->SetLocalPosition({0.0f, 0.0f, 0.0f});
                        }},
        HierarchyChange{"WalkerMovedUnderTurnedFolder",
                        [](Lawn& l) {
                            l.walker->SetParent(l.elsewhere, false);
                            // The hand is asked while the walker hangs under the turned folder.
                            // Moving the walker back has to reach what hangs below it too.
                            Seen(l.hand);
                            l.walker->SetParent(l.middle, false);
                        }},
        HierarchyChange{"WalkerUnderTurnedFolderKeepingItsPlace",
                        [](Lawn& l) { l.walker->SetParent(l.elsewhere); }},
        HierarchyChange{"FolderUnderTurnedFolder",
                        [](Lawn& l) { l.middle->SetParent(l.elsewhere, false); }},
        HierarchyChange{"WalkerToTheRoot", [](Lawn& l) { l.walker->SetParent(nullptr, false); }},
        HierarchyChange{"TopFolderUnderTurnedFolder",
                        [](Lawn& l) { l.top->SetParent(l.elsewhere, false); }},
        HierarchyChange{"TopFolderUnderTurnedFolderAndBackOut",
                        [](Lawn& l) {
                            l.top->SetParent(l.elsewhere, false);
                            // The change is made three levels above the hand, which must notice
                            // both the way in and the way out.
                            Seen(l.hand);
                            l.top->SetParent(nullptr, false);
                        }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
