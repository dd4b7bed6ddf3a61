/*
 * Checks that physics components can be built from JSON through the type registry. Each test names
 * a type, lets the helper find it, create the component and read the fields into it, then inspects
 * the result through the component's getters. Errors in the data gather in the fixture's read
 * context, which lasts for one test.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/data/ReadContext.h"
#include "engine/data/TypeRegistry.h"
#include "engine/physics/BoxCollider2D.h"
#include "engine/physics/CircleCollider2D.h"
#include "engine/physics/RegisterPhysicsTypes.h"
#include "engine/physics/Rigidbody2D.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Json;

class RegisterPhysicsTypesTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        engine::RegisterPhysicsTypes();
    }

    // Makes the component by its file name and reads the fields into it.
    template <class T>
    std::unique_ptr<T> Read(const char* type, const Json& fields) {
        // The lookup goes by the registered name, so it depends on the registration done in SetUp.
        const engine::TypeInfo* info = engine::TypeRegistry::Find(type);
        // ASSERT_NE cannot be used in a function that returns a value, so the failure is recorded
        // here and the null return stops the caller at its own ASSERT_NE.
        EXPECT_NE(info, nullptr) << type;
        if (info == nullptr) {
            return nullptr;
        }
        std::unique_ptr<engine::Component> made = info->CreateComponent();
        info->ReadFields(made.get(), fields, context, "/components/0");
        return std::unique_ptr<T>(dynamic_cast<T*>(made.release()));
    }

    // Shared by every Read in a test, so its errors add up across components.
    engine::ReadContext context{nullptr, "Prefabs/Test", "Prefabs/Test.json", "Prefabs/Test.json"};
};

TEST_F(RegisterPhysicsTypesTest, TemplatesCarryColliderAndBodyFields) {
    auto box = Read<engine::BoxCollider2D>(
        "BoxCollider2D",
        Json::parse(R"({"size": [0.5, 2], "offset": [0, 0.25], "isTrigger": true})"));
    ASSERT_NE(box, nullptr);
    // Exact comparison works because 0.5, 2 and 0.25 have exact binary forms; the radius of 0.1
    // below does not.
    EXPECT_EQ(box->size(), engine::Vector2(0.5f, 2.0f));
    EXPECT_EQ(box->offset(), engine::Vector2(0.0f, 0.25f));
    EXPECT_TRUE(box->isTrigger());

    auto circle =
        Read<engine::CircleCollider2D>("CircleCollider2D", Json::parse(R"({"radius": 0.1})"));
    ASSERT_NE(circle, nullptr);
    EXPECT_FLOAT_EQ(circle->radius(), 0.1f);

    // The velocity is given as an object with x and y, while the box's vectors above are arrays:
    // both forms must be read.
    auto body = Read<engine::Rigidbody2D>(
        "Rigidbody2D", Json::parse(R"({"bodyType": "Kinematic", "velocity": {"x": 6, "y": 0},
                                      "gravityScale": 0, "freezeRotation": true})"));
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Kinematic);
    EXPECT_EQ(body->velocity(), engine::Vector2(6.0f, 0.0f));
    EXPECT_EQ(body->gravityScale(), 0.0f);
    EXPECT_TRUE(body->freezeRotation());
    // Covers all three reads above, since they share the context.
    EXPECT_FALSE(context.failed());
}

TEST_F(RegisterPhysicsTypesTest, WrongValuesAreErrorsAndLeaveTheDefaults) {
    auto circle = Read<engine::CircleCollider2D>("CircleCollider2D",
                                                 Json::parse(R"({"radius": "big", "spin": 1})"));
    ASSERT_NE(circle, nullptr);
    EXPECT_EQ(circle->radius(), 0.5f);
    // One error for the radius that is not a number and one for the unknown field "spin"; the
    // first must not keep the second from being reported.
    EXPECT_EQ(context.errors().size(), 2u);
}

}  // namespace
