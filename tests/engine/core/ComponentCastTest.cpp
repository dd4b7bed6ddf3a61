#include "engine/core/ComponentCast.h"

#include <gtest/gtest.h>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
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

}  // namespace
}  // namespace engine
