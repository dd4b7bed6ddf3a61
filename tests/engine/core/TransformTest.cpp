#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/core/GameObject.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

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

class TransformTest : public lawnkeep::testing::WorldTest,
                      public ::testing::WithParamInterface<int> {
protected:
    // A leaf under `depth` folders; `zScale` 1 leaves each folder at the origin, unturned and of
    // scale 1 in every axis, any other keeps the plane's arithmetic and takes the long way.
    Transform* LeafUnderFolders(int depth, float zScale) {
        Transform* parent = nullptr;
        for (int i = 0; i < depth; ++i) {
            Transform* folder = GameObject::Create("folder", parent)->transform();
            folder->SetLocalScale({1.0f, 1.0f, zScale});
            parent = folder;
        }
        return GameObject::Create("leaf", parent)->transform();
    }
};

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
            t->SetLocalRotation(p.y);
        }
        ExpectSameInPlane(shortWay->position(), longWay->position());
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
        EXPECT_EQ(Bits(shortWay->localPosition().z), Bits(p.z));
    }
}

INSTANTIATE_TEST_SUITE_P(Depths, TransformTest, ::testing::Values(1, 3));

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

}  // namespace
