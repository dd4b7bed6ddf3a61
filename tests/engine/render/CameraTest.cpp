/*
 * Checks how a Camera turns world points into screen and viewport points and back, and which
 * camera Camera::main() picks. MakeCamera puts an orthographic camera in the test world, and the
 * conversions must follow the static Screen size even when it changes after the camera is made.
 * The expected numbers rest on a view that keeps 16:9 whatever the window's shape, with y growing
 * upwards and z the distance from the camera.
 */
#include "engine/render/Camera.h"

#include <gtest/gtest.h>

#include "engine/core/GameObject.h"
#include "engine/render/Screen.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Camera;
using engine::GameObject;
using engine::Screen;
using engine::Vector3;

class CameraTest : public lawnkeep::testing::WorldTest {
protected:
    void TearDown() override {
        // Screen's size is static and would carry over into later tests.
        Screen::SetSize(Screen::kDefaultWidth, Screen::kDefaultHeight);
        WorldTest::TearDown();
    }
    Camera* MakeCamera(Vector3 at, float size, const char* tag = Camera::kMainCameraTag) {
        GameObject* object = GameObject::Create("Camera");
        object->SetTag(tag);
        object->transform()->SetPosition(at);
        auto* camera = object->AddComponent<Camera>();
        camera->SetOrthographicSize(size);
        return camera;
    }
};

void ExpectNear(Vector3 expected, Vector3 actual, float tolerance) {
    EXPECT_NEAR(expected.x, actual.x, tolerance);
    EXPECT_NEAR(expected.y, actual.y, tolerance);
    EXPECT_NEAR(expected.z, actual.z, tolerance);
}

struct Window {
    int width;
    int height;
};

// No rounding to pixels or clamping may creep in: a 1 x 1 window must still give back points such
// as (120, -40), far outside a view that reaches about 8.9 units to either side.
TEST_F(CameraTest, WorldAndScreenPointsRoundTripAtEveryWindowSize) {
    const Window windows[] = {{1280, 720}, {1920, 1080}, {1000, 1000}, {2560, 1080},
                              {800, 600},  {1, 1},       {333, 777}};
    const Vector3 points[] = {{0, 0, 0},         {8.8f, 5, 0},  {-8.8f, -5, 0},
                              {3.3f, -1.25f, 2}, {120, -40, 0}, {0.01f, 0.02f, -5}};
    Camera* camera = MakeCamera({1.5f, -0.5f, -10}, 5.0f);
    for (Window window : windows) {
        Screen::SetSize(window.width, window.height);
        for (Vector3 p : points) {
            SCOPED_TRACE(testing::Message() << window.width << "x" << window.height << " at " << p.x
                                            << "," << p.y << "," << p.z);
            ExpectNear(p, camera->ScreenToWorldPoint(camera->WorldToScreenPoint(p)), 1e-3f);
            ExpectNear(p, camera->ViewportToWorldPoint(camera->WorldToViewportPoint(p)), 1e-4f);
        }
    }
}

struct Mapping {
    const char* what;
    Window window;
    Vector3 world;
    Vector3 screen;
};

// Camera at (0, 0, -10), half height 5, so the view is 160/9 by 10 units.
TEST_F(CameraTest, ScreenPointsFollowTheLetterboxedView) {
    const float halfWidth = 5.0f * 16.0f / 9.0f;
    // In the square window the view's top edge is at 218.75 + 562.5 = 781.25. Each expected z is
    // 10, the distance from the camera at z -10 to a point at z 0.
    const Mapping mappings[] = {
        {"centre", {1280, 720}, {0, 0, 0}, {640, 360, 10}},
        {"top right", {1280, 720}, {halfWidth, 5, 0}, {1280, 720, 10}},
        {"bottom left", {1920, 1080}, {-halfWidth, -5, 0}, {0, 0, 10}},
        // A square window keeps 16:9 with bars above and below: 562.5 high from y 218.75.
        {"bars above and below", {1000, 1000}, {-halfWidth, 5, 0}, {0, 781.25f, 10}},
        // A wide window has bars left and right: 1920 wide from x 320.
        {"bars left and right", {2560, 1080}, {-halfWidth, 0, 0}, {320, 540, 10}},
    };
    Camera* camera = MakeCamera({0, 0, -10}, 5.0f);
    for (const Mapping& m : mappings) {
        SCOPED_TRACE(m.what);
        Screen::SetSize(m.window.width, m.window.height);
        ExpectNear(m.screen, camera->WorldToScreenPoint(m.world), 1e-3f);
    }
}

TEST_F(CameraTest, ViewportDepthIsMeasuredFromTheCamera) {
    Camera* camera = MakeCamera({2, 1, -10}, 5.0f);
    ExpectNear({2, 1, 0}, camera->ViewportToWorldPoint({0.5f, 0.5f, 10}), 1e-5f);
    // Viewport (0, 1) is the top left corner: half a width left of 2, about -6.889, and half a
    // height above 1, which is 6.
    ExpectNear({2 - 5.0f * 16.0f / 9.0f, 6, 0}, camera->ViewportToWorldPoint({0, 1, 10}), 1e-4f);
}

TEST_F(CameraTest, NonPositiveSizesAreIgnored) {
    Camera* camera = MakeCamera({0, 0, -10}, 5.0f);
    camera->SetOrthographicSize(0.0f);
    camera->SetOrthographicSize(-3.0f);
    // Both calls must leave the last good size in place.
    EXPECT_EQ(5.0f, camera->orthographicSize());
}

// The tagged camera wins though it was made second. Deactivating its object or disabling the
// component takes a camera out of the choice, and with none left the result is null, as in an
// empty world.
TEST_F(CameraTest, MainPrefersTheTaggedActiveCamera) {
    EXPECT_EQ(nullptr, Camera::main());
    Camera* untagged = MakeCamera({0, 0, -10}, 5.0f, "Untagged");
    EXPECT_EQ(untagged, Camera::main());
    Camera* tagged = MakeCamera({0, 0, -10}, 5.0f);
    EXPECT_EQ(tagged, Camera::main());
    tagged->gameObject()->SetActive(false);
    EXPECT_EQ(untagged, Camera::main());
    untagged->SetEnabled(false);
    EXPECT_EQ(nullptr, Camera::main());
}

}  // namespace
