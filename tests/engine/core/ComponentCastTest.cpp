#include "engine/core/ComponentCast.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "tests/support/HeapCount.h"
#include "tests/support/WorldTest.h"

namespace engine {
namespace {

// An interface that sits after the component base, so a T inside the object is not at its
// start: the cast must move the pointer, and move it the same way for every object of a type.
struct Tappable {
    virtual ~Tappable() = default;
    virtual int Taps() const = 0;
};

class Button final : public ComponentOf<Button, Behaviour>, public Tappable {
public:
    int Taps() const override { return taps; }
    int taps = 0;
};

class Label final : public ComponentOf<Label, Behaviour> {};

using ComponentCastTest = lawnkeep::testing::WorldTest;

TEST_F(ComponentCastTest, AgreesWithDynamicCastForEveryObjectOfEveryType) {
    GameObject* first = GameObject::Create("First");
    GameObject* second = GameObject::Create("Second");
    Button* buttons[] = {first->AddComponent<Button>(), second->AddComponent<Button>()};
    Label* label = first->AddComponent<Label>();
    buttons[0]->taps = 1;
    buttons[1]->taps = 2;

    for (int pass = 0; pass < 2; ++pass) {  // the first pass learns, the second remembers
        SCOPED_TRACE(pass == 0 ? "first casts" : "remembered casts");
        for (Button* button : buttons) {
            Component* component = button;
            EXPECT_EQ(ComponentCast<Tappable>(component), dynamic_cast<Tappable*>(component));
            EXPECT_EQ(ComponentCast<Tappable>(component)->Taps(), button->taps);
            EXPECT_EQ(ComponentCast<Behaviour>(component), button);
            EXPECT_EQ(ComponentCast<Label>(component), nullptr);
        }
        EXPECT_EQ(ComponentCast<Tappable>(label), nullptr);
        EXPECT_EQ(ComponentCast<Label>(label), label);
        EXPECT_EQ(ComponentCast<Tappable>(nullptr), nullptr);
    }
    EXPECT_EQ(second->GetComponent<Button>(), buttons[1]);
}

// More concrete types than the remembered casts have room for side by side, so some share a
// place: each must still get its own answer, however the casts interleave.
template <int N>
class Kind final : public ComponentOf<Kind<N>, Behaviour>, public Tappable {
public:
    int Taps() const override { return N; }
};

template <int... N>
std::vector<Component*> AddKinds(GameObject* object, std::integer_sequence<int, N...>) {
    return {object->AddComponent<Kind<N>>()...};
}

TEST_F(ComponentCastTest, ManyTypesSharingRememberedPlacesEachKeepTheirOwnAnswer) {
    GameObject* object = GameObject::Create("Crowd");
    const std::vector<Component*> kinds = AddKinds(object, std::make_integer_sequence<int, 150>());
    Label* label = object->AddComponent<Label>();

    for (int pass = 0; pass < 3; ++pass) {
        SCOPED_TRACE(pass);
        for (size_t i = 0; i < kinds.size(); ++i) {
            Tappable* tappable = ComponentCast<Tappable>(kinds[i]);
            ASSERT_EQ(tappable, dynamic_cast<Tappable*>(kinds[i])) << i;
            EXPECT_EQ(tappable->Taps(), static_cast<int>(i));
            EXPECT_EQ(ComponentCast<Kind<7>>(kinds[i]) != nullptr, i == 7) << i;
            EXPECT_EQ(ComponentCast<Tappable>(label), nullptr);
        }
    }
}

// A type first cast in the middle of play (a pooled object woken) is learned without touching
// the heap, and past the room for remembered answers each cast is still right.
template <int N>
class Rare final : public ComponentOf<Rare<N>, Behaviour>, public Tappable {
public:
    int Taps() const override { return N; }
};

template <int... N>
std::vector<Component*> AddRares(GameObject* object, std::integer_sequence<int, N...>) {
    return {object->AddComponent<Rare<N>>()...};
}

struct Untapped {
    virtual ~Untapped() = default;
};

TEST_F(ComponentCastTest, FirstCastsOfATypeAllocateNothingAndStayRightPastTheirRoom) {
    GameObject* object = GameObject::Create("Rares");
    const std::vector<Component*> rares = AddRares(object, std::make_integer_sequence<int, 300>());

    const uint64_t before = lawnkeep::testing::HeapAllocationCount();
    for (int pass = 0; pass < 2; ++pass) {
        for (size_t i = 0; i < rares.size(); ++i) {
            ASSERT_EQ(ComponentCast<Tappable>(rares[i]), dynamic_cast<Tappable*>(rares[i])) << i;
            EXPECT_EQ(ComponentCast<Tappable>(rares[i])->Taps(), static_cast<int>(i));
            EXPECT_EQ(ComponentCast<Untapped>(rares[i]), nullptr) << i;
        }
    }
    EXPECT_EQ(lawnkeep::testing::HeapAllocationCount() - before, 0u);
}

}  // namespace
}  // namespace engine
