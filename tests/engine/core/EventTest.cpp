/*
 * Checks how engine::Event keeps and calls its handlers: their order, removal by token or by
 * object and method, and changes made while an Invoke is running. Handlers write to a journal or a
 * counter owned by the test, which is then compared with the expected calls. Two further tests
 * cover heap use when a member is bound and what a copied event holds.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Event.h"
#include "tests/support/HeapCount.h"

namespace {

using engine::Event;
using ::testing::ElementsAre;

// Points at the test's journal without owning it. Its two methods share a signature, so removal
// has to tell them apart by the method itself.
struct Listener {
    std::vector<std::string>* journal;
    std::string name;
    void OnChanged(int value) { journal->push_back(name + ":" + std::to_string(value)); }
    void OnOther(int value) { journal->push_back(name + " other:" + std::to_string(value)); }
};

TEST(EventTest, HandlersRunInSubscriptionOrder) {
    std::vector<std::string> journal;
    Listener a{&journal, "a"};
    Listener b{&journal, "b"};
    Event<void(int)> changed;
    // b is declared second but added first, so the expected order can come only from subscription.
    changed.Add(&b, &Listener::OnChanged);
    changed.Add([&](int v) { journal.push_back("lambda:" + std::to_string(v)); });
    changed.Add(&a, &Listener::OnChanged);
    changed.Invoke(7);
    EXPECT_THAT(journal, ElementsAre("b:7", "lambda:7", "a:7"));
}

TEST(EventTest, RemoveBoundMemberMatchesObjectAndMethod) {
    std::vector<std::string> journal;
    Listener a{&journal, "a"};
    Listener b{&journal, "b"};
    Event<void(int)> changed;
    changed.Add(&a, &Listener::OnChanged);
    changed.Add(&a, &Listener::OnOther);
    changed.Add(&b, &Listener::OnChanged);
    // Both parts must match: a's other method and b's use of the same method stay subscribed.
    changed.Remove(&a, &Listener::OnChanged);
    changed.Invoke(1);
    EXPECT_THAT(journal, ElementsAre("a other:1", "b:1"));
}

TEST(EventTest, RemoveByTokenAndRemovingTwiceIsHarmless) {
    int calls = 0;
    Event<void()> fired;
    auto token = fired.Add([&] { ++calls; });
    fired.Remove(token);
    fired.Remove(token);
    fired.Invoke();
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(fired.empty());
}

TEST(EventTest, HandlerAddedDuringInvokeWaitsForTheNextInvoke) {
    std::vector<std::string> journal;
    Event<void()> fired;
    fired.Add([&] {
        journal.push_back("first");
        // The second Invoke adds yet another handler, which waits in its turn, so "added" appears
        // once and not twice.
        fired.Add([&] { journal.push_back("added"); });
    });
    fired.Invoke();
    EXPECT_THAT(journal, ElementsAre("first"));
    journal.clear();
    fired.Invoke();
    EXPECT_THAT(journal, ElementsAre("first", "added"));
}

TEST(EventTest, HandlerRemovedDuringInvokeIsNotCalled) {
    std::vector<std::string> journal;
    Listener later{&journal, "later"};
    Event<void(int)> changed;
    // Subscribed ahead of its victim, so the removal happens before the victim's turn in the same
    // Invoke.
    changed.Add([&](int) {
        journal.push_back("remover");
        changed.Remove(&later, &Listener::OnChanged);
    });
    changed.Add(&later, &Listener::OnChanged);
    changed.Invoke(3);
    EXPECT_THAT(journal, ElementsAre("remover"));
}

TEST(EventTest, HandlerMayRemoveItselfAndNestedInvokesWork) {
    int outer = 0;
    Event<void()> fired;
    // Declared before the lambda and captured by reference, because Add returns the token only
    // after the lambda exists.
    Event<void()>::Token self = 0;
    self = fired.Add([&] {
        ++outer;
        fired.Remove(self);
        // Were the removal put off until the outer Invoke ended, this call would recurse without
        // end.
        fired.Invoke();  // nested: the removed handler must not run again
    });
    fired.Invoke();
    EXPECT_EQ(outer, 1);
}

// A card woken in play subscribes its bound member: with room in the list, nothing is allocated,
// and the member is still called on its own object.
struct Counter {
    int calls = 0;
    int last = 0;
    void OnChanged(int value) {
        ++calls;
        last = value;
    }
};

TEST(EventTest, BoundMemberAddedWithRoomAllocatesNothing) {
    Counter first;
    Counter second;
    Event<void(int)> changed;
    changed.Add(&first, &Counter::OnChanged);
    changed.Add(&second, &Counter::OnChanged);
    // Leaves a free place in the list, so adding the member again need not grow it.
    changed.Remove(&second, &Counter::OnChanged);

    const uint64_t before = lawnkeep::testing::HeapAllocationCount();
    changed.Add(&second, &Counter::OnChanged);
    // Read before Invoke and the checks, so that only Add is measured.
    const uint64_t allocations = lawnkeep::testing::HeapAllocationCount() - before;
    changed.Invoke(5);

    EXPECT_EQ(allocations, 0u);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);
    EXPECT_EQ(second.last, 5);
}

TEST(EventTest, CopyOfAnOwnerStartsWithNoHandlers) {
    Event<void()> original;
    int calls = 0;
    original.Add([&] { ++calls; });
    // Handlers belong to the original alone; a copied owner does not call the subscribers of the
    // object it came from.
    Event<void()> copy(original);
    copy.Invoke();
    EXPECT_EQ(calls, 0);
}

}  // namespace
