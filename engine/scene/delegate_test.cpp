/*
 * Exercises Delegate through recording lambdas, so that the order and number of calls can be
 * compared after each Invoke. The cases cover plain joining and leaving, changes made from inside
 * a running invocation, and removal by DelegateSubscription. Members capture local counters and
 * ids by reference, so these have to outlive the Invoke calls.
 */
#include "engine/scene/delegate.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using ::testing::ElementsAre;

TEST(DelegateTest, InvokesMembersInJoiningOrderAndNotWhenEmpty) {
    Delegate<int> d;
    std::vector<std::string> calls;
    EXPECT_FALSE(d.Invoke(1)) << "an empty list is not invoked";
    const DelegateId a = d.Add([&](int v) { calls.push_back("a" + std::to_string(v)); });
    d.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });
    EXPECT_TRUE(d.Invoke(7));
    EXPECT_THAT(calls, ElementsAre("a7", "b7"));
    EXPECT_EQ(d.Count(), 2u);
    EXPECT_TRUE(d.Contains(a));
    EXPECT_TRUE(d.Remove(a));
    EXPECT_FALSE(d.Remove(a)) << "an id leaves once";
    EXPECT_FALSE(d.Remove(12345));
    calls.clear();
    d.Invoke(8);
    EXPECT_THAT(calls, ElementsAre("b8"));
    d.Clear();
    EXPECT_TRUE(d.Empty());
    EXPECT_FALSE(d.Invoke(9));
}

TEST(DelegateTest, MembersJoiningOrLeavingDuringAnInvocation) {
    Delegate<> d;
    std::vector<std::string> calls;
    // The lambdas capture these ids by reference, because an id exists only once Add has returned.
    DelegateId second = 0;
    DelegateId self = 0;
    d.Add([&] {
        calls.push_back("first");
        d.Remove(second);                                  // leaves before its turn: not called
        d.Add([&] { calls.push_back("late"); });           // joins: called from the next invocation
    });
    second = d.Add([&] { calls.push_back("second"); });
    self = d.Add([&] {
        calls.push_back("self");
        d.Remove(self);  // leaving during its own call is safe
    });
    d.Invoke();
    EXPECT_THAT(calls, ElementsAre("first", "self"));
    calls.clear();
    // This run adds another "late" too, but Invoke fixed its range at two members beforehand, so
    // one call is recorded.
    d.Invoke();
    EXPECT_THAT(calls, ElementsAre("first", "late")) << "the member that joined now is called next time";
}

TEST(DelegateTest, ClearDuringInvocationStopsTheRest) {
    Delegate<> d;
    int later = 0;
    // Clear empties both functions at once, while the erasing waits until the invocation has
    // ended.
    d.Add([&] { d.Clear(); });
    d.Add([&] { ++later; });
    d.Invoke();
    EXPECT_EQ(later, 0);
    EXPECT_TRUE(d.Empty());
}

TEST(DelegateTest, SubscriptionLeavesWhenItGoes) {
    Delegate<int> d;
    int calls = 0;
    {
        DelegateSubscription<int> sub(&d, d.Add([&](int) { ++calls; }));
        d.Invoke(1);
        // The move nulls the pointer in `sub`, so just `moved` removes the member at the end of
        // the scope.
        DelegateSubscription<int> moved = std::move(sub);
        d.Invoke(2);
    }
    d.Invoke(3);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(d.Empty());
}

}  // namespace
}  // namespace engine
