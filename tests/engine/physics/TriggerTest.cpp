/*
 * Builds overlapping colliders, steps the frame loop and compares the enter and exit messages that
 * come out with an expected list. Probe components write each message they receive into one shared
 * journal, and an optional reaction lets a test deactivate, destroy or create objects in the
 * middle of delivery. The journal outlives a single test, so the fixture clears it in SetUp, and
 * tests clear it again between phases to judge just the latest steps. New overlaps, moves and
 * layer changes are expected after the next step, while hiding or destroying a collider must be
 * heard at once.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/FrameLoop.h"
#include "engine/core/LayerMask.h"
#include "engine/physics/Physics2D.h"
#include "tests/engine/physics/PhysicsObjects.h"
#include "tests/support/WorldTest.h"

namespace {

using engine::Behaviour;
using engine::Collider2D;
using engine::ComponentOf;
using engine::FrameLoop;
using engine::GameObject;
using engine::LayerMask;
using engine::Physics2D;
using engine::Vector2;
using lawnkeep::testing::AddBox;
using lawnkeep::testing::AddCircle;
using lawnkeep::testing::BoxAt;
using lawnkeep::testing::CircleAt;
using lawnkeep::testing::Place;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Lines stand in delivery order, and the comparisons are order-sensitive, so who hears first is
// part of what is tested.
std::vector<std::string> journal;

// Writes "owner enter other" / "owner exit other" and runs an optional reaction.
class Probe : public ComponentOf<Probe, Behaviour> {
public:
    // Runs after the enter line is written, so the message is on record even if the reaction
    // removes one of the two objects.
    std::function<void(Probe& self, Collider2D* other)> onEnter;

    void OnTriggerEnter2D(Collider2D* other) override {
        journal.push_back(name() + " enter " + other->name());
        if (onEnter) {
            onEnter(*this, other);
        }
    }
    void OnTriggerExit2D(Collider2D* other) override {
        journal.push_back(name() + " exit " + other->name());
    }
};

// Returns the new Probe so that a caller can set onEnter or disable it. A second call on the same
// object adds a second Probe, which then journals the same messages again.
Probe* Listen(Collider2D* collider) {
    return collider->gameObject()->AddComponent<Probe>();
}

// Hands the collider back so the call can wrap BoxAt or CircleAt in one expression.
Collider2D* Trigger(Collider2D* collider) {
    collider->SetIsTrigger(true);
    return collider;
}

class TriggerTest : public lawnkeep::testing::WorldTest {
protected:
    void SetUp() override {
        WorldTest::SetUp();
        journal.clear();
    }
    // Does not step the loop; a caller has to step before the journal can show the new overlap.
    static void MoveTo(Collider2D* collider, Vector2 position) {
        collider->transform()->SetPosition(position);
    }
};

// Ten steps with nothing moving must give one enter per side and no more.
TEST_F(TriggerTest, EnterComesOnceWhileThePairKeepsOverlapping) {
    Collider2D* zombie = BoxAt("zombie", {});
    Collider2D* bullet = Trigger(CircleAt("bullet", {0.3f, 0.0f}, 0.1f));
    Listen(zombie);
    Listen(bullet);

    FrameLoop::Run(10);
    // The older collider's object hears first.
    EXPECT_THAT(journal, ElementsAre("zombie enter bullet", "bullet enter zombie"));
}

TEST_F(TriggerTest, ExitOnSeparationThenEnterAgain) {
    Collider2D* zombie = BoxAt("zombie", {});
    Collider2D* bullet = Trigger(CircleAt("bullet", {0.3f, 0.0f}, 0.1f));
    Listen(zombie);
    Listen(bullet);
    FrameLoop::Step();
    journal.clear();

    // Three steps instead of one also show that an exit is not repeated while the pair stays
    // apart.
    MoveTo(bullet, {3.0f, 0.0f});
    FrameLoop::Run(3);
    EXPECT_THAT(journal, ElementsAre("zombie exit bullet", "bullet exit zombie"));
    journal.clear();

    // The bullet's radius is 0.1, so its left edge lands at 0.6 - 0.1 = 0.5, exactly on the box's
    // right face.
    MoveTo(bullet, {0.6f, 0.0f});  // touching the face counts
    FrameLoop::Run(3);
    EXPECT_THAT(journal, ElementsAre("zombie enter bullet", "bullet enter zombie"));
}

// Neither collider moves here: only the target's layer changes, to one the projectile layer
// ignores and back. The contact has to close and then open afresh, so the bullet hears exit and a
// second enter.
TEST_F(TriggerTest, ALayerChangeIntoAnIgnoredPairEndsTheContactAtTheNextStep) {
    const int zombieLayer = LayerMask::NameToLayer("Zombie");
    const int plantLayer = LayerMask::NameToLayer("Plant");
    const int projectileLayer = LayerMask::NameToLayer("Projectile");
    Physics2D::IgnoreLayerCollision(projectileLayer, plantLayer);
    Collider2D* target = BoxAt("target", {}, Vector2::one(), zombieLayer);
    Collider2D* bullet = Trigger(CircleAt("bullet", {0.3f, 0.0f}, 0.1f, projectileLayer));
    Listen(bullet);
    FrameLoop::Step();
    ASSERT_THAT(journal, ElementsAre("bullet enter target"));
    journal.clear();

    target->gameObject()->SetLayer(plantLayer);
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("bullet exit target"));
    journal.clear();

    target->gameObject()->SetLayer(zombieLayer);
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("bullet enter target"));
}

// One pair of colliders and the messages it should give. An empty expected list means that the
// pair must stay silent.
struct PairCase {
    const char* name;
    bool firstIsTrigger;
    bool secondIsTrigger;
    bool sameObject;
    bool ignoreLayers;
    std::vector<std::string> expected;
};

// Lets gtest print a failing parameter by its name instead of as raw bytes.
std::ostream& operator<<(std::ostream& out, const PairCase& c) {
    return out << c.name;
}

class TriggerPairTest : public TriggerTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairTest, ReportsOnlyPairsWithATriggerThatTheLayersAllow) {
    const PairCase& c = GetParam();
    const int zombieLayer = LayerMask::NameToLayer("Zombie");
    const int projectileLayer = LayerMask::NameToLayer("Projectile");
    Collider2D* first = BoxAt("first", {}, {1.0f, 1.0f}, zombieLayer);
    // With sameObject the circle joins the box's own object, so the position and the projectile
    // layer given here are not used.
    GameObject* secondObject =
        c.sameObject ? first->gameObject() : Place("second", {{0.3f, 0.0f}}, projectileLayer);
    Collider2D* second = AddCircle(secondObject, 0.2f);
    first->SetIsTrigger(c.firstIsTrigger);
    second->SetIsTrigger(c.secondIsTrigger);
    // Set before the first step, so the pair is refused from the start and there is no open
    // contact to close.
    if (c.ignoreLayers) {
        Physics2D::IgnoreLayerCollision(projectileLayer, zombieLayer);
    }
    Listen(first);
    // In the sameObject case the object already has a Probe; another would double each line.
    if (!c.sameObject) {
        Listen(second);
    }

    FrameLoop::Run(3);
    EXPECT_EQ(journal, c.expected);
}

// Two triggers still make one contact, so each side hears a single enter, the same as with one
// trigger. The case names become part of the test names, so gtest needs them unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Pairs, TriggerPairTest,
    ::testing::Values(PairCase{"TwoSolids", false, false, false, false, {}},
                      PairCase{"TriggerAndSolid",
                               true,
                               false,
                               false,
                               false,
                               {"first enter second", "second enter first"}},
                      PairCase{"SolidAndTrigger",
                               false,
                               true,
                               false,
                               false,
                               {"first enter second", "second enter first"}},
                      PairCase{"TwoTriggersOnce",
                               true,
                               true,
                               false,
                               false,
                               {"first enter second", "second enter first"}},
                      PairCase{"SameObject", true, false, true, false, {}},
                      PairCase{"LayersIgnoreEachOther", true, false, false, true, {}}),
    [](const ::testing::TestParamInfo<PairCase>& info) { return info.param.name; });

// The zombie carries two probes and the first is disabled, so one line appears where two enabled
// probes would write two.
TEST_F(TriggerTest, OnlyActiveEnabledBehavioursHear) {
    Collider2D* zombie = BoxAt("zombie", {});
    Trigger(CircleAt("bullet", {}, 0.1f));
    Listen(zombie)->SetEnabled(false);
    Listen(zombie);

    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("zombie enter bullet"));
}

// One way to end an open contact. The action gets the bullet, and expected lists exits only,
// because the journal is cleared after the enter.
struct EndCase {
    const char* name;
    std::function<void(Collider2D* bullet)> end;
    bool atOnce;  // heard before the next step
    std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const EndCase& c) {
    return out << c.name;
}

class TriggerEndTest : public TriggerTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(TriggerEndTest, ClosesTheContactWithAnExit) {
    const EndCase& c = GetParam();
    Collider2D* zombie = BoxAt("zombie", {});
    Collider2D* bullet = Trigger(CircleAt("bullet", {}, 0.1f));
    Listen(zombie);
    Listen(bullet);
    FrameLoop::Step();
    journal.clear();

    c.end(bullet);
    // Cases heard at once are checked before any step. The check after three more steps then
    // covers the rest and catches an exit delivered twice.
    if (c.atOnce) {
        EXPECT_EQ(journal, c.expected);
    }
    FrameLoop::Run(3);
    EXPECT_EQ(journal, c.expected);
}

// Disabling, deactivating and destroying close the contact inside the call itself, while a changed
// trigger flag or layer rule is settled by a step. A deactivated or destroyed bullet does not hear
// its own exit, so only the zombie's line is expected.
INSTANTIATE_TEST_SUITE_P(
    Ends, TriggerEndTest,
    ::testing::Values(
        // The bullet's own object is still there and hears the exit too.
        EndCase{"ColliderDisabled",
                [](Collider2D* b) { b->SetEnabled(false); },
                true,
                {"zombie exit bullet", "bullet exit zombie"}},
        EndCase{"ObjectDeactivated",
                [](Collider2D* b) { b->gameObject()->SetActive(false); },
                true,
                {"zombie exit bullet"}},
        EndCase{"ObjectDestroyed",
                [](Collider2D* b) { engine::Object::Destroy(b->gameObject()); },
                true,
                {"zombie exit bullet"}},
        EndCase{"NoLongerATrigger",
                [](Collider2D* b) { b->SetIsTrigger(false); },
                false,
                {"zombie exit bullet", "bullet exit zombie"}},
        EndCase{"LayerPairIgnored",
                [](Collider2D*) { Physics2D::IgnoreLayerCollision(0, 0); },
                false,
                {"zombie exit bullet", "bullet exit zombie"}},
        EndCase{"MovedOntoAnIgnoredLayer",
                [](Collider2D* b) {
                    // The zombie stays on layer 0, so the rule to ignore is the one between that
                    // layer and the bullet's new one.
                    const int projectile = LayerMask::NameToLayer("Projectile");
                    Physics2D::IgnoreLayerCollision(projectile, 0);
                    b->gameObject()->SetLayer(projectile);
                },
                false,
                {"zombie exit bullet", "bullet exit zombie"}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return info.param.name; });

// Three zombies under one bullet that goes back to its pool on its first hit.
class PooledBulletTest : public TriggerTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override {
        TriggerTest::SetUp();
        // Creation order decides who hears first in a pair, so the bullet is made either before or
        // after all the zombies.
        const bool bulletIsOlder = GetParam();
        if (bulletIsOlder) {
            MakeBullet();
        }
        for (const char* name : {"z1", "z2", "z3"}) {
            Listen(BoxAt(name, {}));
        }
        if (!bulletIsOlder) {
            MakeBullet();
        }
    }
    void MakeBullet() {
        bullet = Trigger(CircleAt("bullet", {}, 0.1f));
        // The reaction stays set, so the bullet switches itself off again on each later flight.
        Listen(bullet)->onEnter = [](Probe& self, Collider2D*) {
            self.gameObject()->SetActive(false);
        };
    }
    Collider2D* bullet = nullptr;
};

TEST_P(PooledBulletTest, HitsOneZombieAndLeavesNoContactBehind) {
    FrameLoop::Run(3);
    if (GetParam()) {
        // The bullet hears first and is gone before the zombie is told.
        EXPECT_THAT(journal, ElementsAre("bullet enter z1"));
    } else {
        // z1 was told of the enter before the bullet left, so it is owed an exit. The bullet is
        // inactive by then and hears none, and its pairs with z2 and z3 are dropped.
        EXPECT_THAT(journal, ElementsAre("z1 enter bullet", "bullet enter z1", "z1 exit bullet"));
    }
    journal.clear();

    // Handed out again elsewhere: a fresh flight over one zombie.
    engine::Object::Destroy(GameObject::Find("z2"));
    engine::Object::Destroy(GameObject::Find("z3"));
    // Steps with the bullet still inactive and drops whatever was written, so the count below
    // belongs to the new flight alone.
    FrameLoop::Step();
    journal.clear();
    bullet->gameObject()->SetActive(true);
    FrameLoop::Step();
    // The same lines as in the first flight: one if the bullet is older, otherwise two enters and
    // an exit.
    EXPECT_EQ(journal.size(), GetParam() ? 1u : 3u);
    EXPECT_FALSE(bullet->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(Ages, PooledBulletTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "BulletOlder" : "ZombiesOlder";
                         });

// Destroying the zombie closes its contact during the callback, so the bullet's exit comes right
// after its enter and the zombie hears nothing more. The pair with zombie2 is still delivered;
// zombie2 has no Probe, so only the bullet's lines show.
TEST_F(TriggerTest, DestroyingTheOtherObjectInsideTheCallbackIsSafe) {
    Collider2D* zombie = BoxAt("zombie", {});
    BoxAt("zombie2", {});
    Listen(zombie);
    Probe* killer = Listen(Trigger(CircleAt("bullet", {}, 0.1f)));
    killer->onEnter = [](Probe&, Collider2D* other) {
        engine::Object::Destroy(other->gameObject());
    };

    FrameLoop::Run(3);
    EXPECT_THAT(journal,
                ElementsAre("zombie enter bullet", "bullet enter zombie", "bullet exit zombie",
                            "bullet enter zombie2", "bullet exit zombie2"));
    EXPECT_EQ(GameObject::Find("zombie"), nullptr);
}

TEST_F(TriggerTest, ReissuedInsideTheCallbackStartsAFreshContactNextStep) {
    Listen(BoxAt("z1", {}));
    Listen(BoxAt("z2", {}));
    Probe* bullet = Listen(Trigger(CircleAt("bullet", {}, 0.1f)));
    bullet->onEnter = [](Probe& self, Collider2D*) {
        // Makes the reaction run once; otherwise the next step's enter would re-issue the bullet
        // again.
        self.onEnter = nullptr;
        self.gameObject()->SetActive(false);
        self.gameObject()->SetActive(true);
    };

    FrameLoop::Step();
    // The pairs found before the bullet was re-issued are stale and not delivered.
    EXPECT_THAT(journal, ElementsAre("z1 enter bullet", "bullet enter z1", "z1 exit bullet"));
    journal.clear();
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("z1 enter bullet", "bullet enter z1", "z2 enter bullet",
                                     "bullet enter z2"));
}

// The splash overlaps both the zombie and the bullet, yet the first step reports only the pair it
// began with. In the second step the splash is the youngest of the three, so it hears last in both
// of its pairs. The reaction clears itself first, or the splash's own enter would create another
// splash.
TEST_F(TriggerTest, ColliderAddedInsideTheCallbackWaitsForTheNextStep) {
    Collider2D* zombie = BoxAt("zombie", {});
    Listen(zombie)->onEnter = [](Probe& self, Collider2D*) {
        self.onEnter = nullptr;
        Listen(Trigger(CircleAt("splash", {}, 0.2f)));
    };
    Listen(Trigger(CircleAt("bullet", {}, 0.1f)));

    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("zombie enter bullet", "bullet enter zombie"));
    journal.clear();
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("zombie enter splash", "splash enter zombie",
                                     "bullet enter splash", "splash enter bullet"));
}

// The second pair has the same names and places as the first. A contact kept across Reset could
// hide its enters or add a stray exit.
TEST_F(TriggerTest, ResetForgetsOpenContacts) {
    Listen(BoxAt("zombie", {}));
    Listen(Trigger(CircleAt("bullet", {}, 0.1f)));
    FrameLoop::Step();
    FrameLoop::Reset();
    journal.clear();

    Listen(BoxAt("zombie", {}));
    Listen(Trigger(CircleAt("bullet", {}, 0.1f)));
    FrameLoop::Step();
    EXPECT_THAT(journal, ElementsAre("zombie enter bullet", "bullet enter zombie"));
}

}  // namespace
