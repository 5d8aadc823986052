#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/Observable.h"

namespace vantro {
namespace {

struct Owner {};

using Log = std::vector<std::string>;

TEST(ObservableOptions, RawValuesAndTextForms) {
    EXPECT_EQ(kInitial.rawValue, 1);
    EXPECT_EQ(kOld.rawValue, 2);
    EXPECT_EQ(kNew.rawValue, 4);
    EXPECT_EQ(kInitial.description(), "initial");
    EXPECT_EQ(kOld.description(), "old");
    EXPECT_EQ(kNew.description(), "new");
}

TEST(Observable, InitialThenNewOnEveryAssignment) {
    Observable<int> o(7);
    auto owner = std::make_shared<Owner>();
    std::vector<std::pair<int, int>> calls;
    // The pairs hold value and option raw value: {7, 1} comes from kInitial during bind() itself,
    // and each assignment adds an {8, 4} from kNew.
    o.bind(owner, true, {kInitial, kNew},
           [&](const int& v, ObservableOptions opt) { calls.emplace_back(v, opt.rawValue); });
    o = 8;
    o = 8;  // equal values notify too
    EXPECT_EQ(calls, (std::vector<std::pair<int, int>>{{7, 1}, {8, 4}, {8, 4}}));
}

TEST(Observable, NewOnlyNeverCalledWithoutAssignment) {
    Observable<int> o(1);
    auto owner = std::make_shared<Owner>();
    int calls = 0;
    o.bind(owner, true, {kNew}, [&](const int&, ObservableOptions) { ++calls; });
    EXPECT_EQ(calls, 0);
}

TEST(Observable, CombinedOptionElementDoesNotMatchSingleOption) {
    Observable<int> o(1);
    auto owner = std::make_shared<Owner>();
    int calls = 0;
    // The two flags joined make one element with raw value 5, which equals neither 1 nor 4, so the
    // callback runs neither at bind nor on assignment. Subscribing to both takes two elements,
    // {kInitial, kNew}.
    o.bind(owner, true, {kInitial | kNew}, [&](const int&, ObservableOptions) { ++calls; });
    o = 2;
    EXPECT_EQ(calls, 0);
}

TEST(Observable, SubscribersRunInOrderAndOldBeforeNew) {
    Observable<std::string> o("a");
    auto x = std::make_shared<Owner>(), y = std::make_shared<Owner>(),
         z = std::make_shared<Owner>();
    Log log;
    o.bind(x, true, {kNew},
           [&](const std::string& v, ObservableOptions) { log.push_back("x:" + v); });
    o.bind(y, true, {kOld},
           [&](const std::string& v, ObservableOptions) { log.push_back("y-old:" + v); });
    o.bind(z, true, {kNew},
           [&](const std::string& v, ObservableOptions) { log.push_back("z:" + v); });
    o = "b";
    // Though y was bound between x and z, it logs first: the pass for old values finishes before
    // the pass for new ones begins. It receives "a", the value being replaced.
    EXPECT_EQ(log, (Log{"y-old:a", "x:b", "z:b"}));
}

TEST(Observable, RebindingMovesSubscriptionToTheEndAndFiresInitialAgain) {
    Observable<int> o(0);
    auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>(),
         c = std::make_shared<Owner>();
    Log log;
    auto logAs = [&](std::string name) {
        return [&log, name](const int&, ObservableOptions opt) {
            log.push_back(name + opt.description());
        };
    };
    o.bind(a, true, {kNew}, logAs("A"));
    o.bind(b, true, {kNew}, logAs("B"));
    o.bind(c, true, {kNew}, logAs("C"));
    // Binding an owner that is already bound replaces its callback, so there are still three
    // subscriptions and "A" is never logged. The new one goes to the end, after C, and kInitial
    // fires during this call.
    o.bind(a, true, {kInitial, kNew}, logAs("A2"));
    EXPECT_EQ(log, (Log{"A2initial"}));
    log.clear();
    o = 1;
    EXPECT_EQ(log, (Log{"Bnew", "Cnew", "A2new"}));
    EXPECT_EQ(o.callbacks().size(), 3u);
}

TEST(Observable, DeadObserverIsSkippedAndSweptOnlyOnAssignment) {
    Observable<int> o(0);
    auto keep = std::make_shared<Owner>();
    auto gone = std::make_shared<Owner>();
    int goneCalls = 0, keepCalls = 0;
    o.bind(gone, true, {kNew}, [&](const int&, ObservableOptions) { ++goneCalls; });
    o.bind(keep, true, {kNew}, [&](const int&, ObservableOptions) { ++keepCalls; });
    // Losing the owner silences the callback but leaves its entry in place, so the size stays 2
    // here and drops to 1 only once an assignment has swept the list.
    gone.reset();
    EXPECT_EQ(o.callbacks().size(), 2u);  // inert until the next assignment
    o = 1;
    EXPECT_EQ(goneCalls, 0);
    EXPECT_EQ(keepCalls, 1);
    EXPECT_EQ(o.callbacks().size(), 1u);
}

TEST(Observable, LifetimeTokenObserverDiesWithItsOwner) {
    Observable<int> o(0);
    int calls = 0;
    {
        // The token is a member, so leaving the block ends the subscription without an unbind().
        // The assignment inside the block is the one call counted.
        struct Widget {
            Lifetime lifetime;
        } widget;
        o.bind(widget.lifetime, true, {kNew}, [&](const int&, ObservableOptions) { ++calls; });
        o = 1;
    }
    o = 2;
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(o.callbacks().empty());
}

TEST(Observable, UnbindRemovesOnlyThatObserver) {
    Observable<int> o(0);
    auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>();
    Log log;
    o.bind(a, true, {kNew}, [&](const int&, ObservableOptions) { log.push_back("a"); });
    o.bind(b, true, {kNew}, [&](const int&, ObservableOptions) { log.push_back("b"); });
    o.unbind(a);
    o = 1;
    EXPECT_EQ(log, (Log{"b"}));
}

TEST(Observable, SubscriptionChangesDuringAWalkDoNotChangeTheWalk) {
    Observable<int> o(0);
    auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>(),
         late = std::make_shared<Owner>();
    Log log;
    o.bind(a, true, {kNew}, [&](const int&, ObservableOptions) {
        log.push_back("a");
        // This runs on every assignment, so the second one binds `late` again. The walk already
        // under way keeps its own list, which is why "late" appears once in the second log and not
        // twice.
        o.bind(late, true, {kNew}, [&](const int&, ObservableOptions) { log.push_back("late"); });
        o.unbind(b);
    });
    o.bind(b, true, {kNew}, [&](const int&, ObservableOptions) { log.push_back("b"); });
    o = 1;
    EXPECT_EQ(log, (Log{"a", "b"}));  // b removed during the walk is still called; late is not
    log.clear();
    o = 2;
    EXPECT_EQ(log, (Log{"a", "late"}));
}

// A view deleted by an earlier observer of the same change must not be called: its closure
// captures the view's `this`.
TEST(Observable, ObserverEndedDuringANotificationIsNotCalled) {
    struct View {
        Lifetime lifetime;
        int calls = 0;
    };
    struct Case {
        const char* name;
        std::vector<ObservableOptions> options;
    };
    for (const Case& c : {Case{"new", {kNew}}, Case{"old", {kOld}}, Case{"both", {kOld, kNew}}}) {
        SCOPED_TRACE(c.name);
        Observable<int> o(0);
        auto closer = std::make_shared<Owner>();
        auto view = std::make_unique<View>();
        auto shared = std::make_shared<Owner>();
        Log log;
        o.bind(closer, true, c.options, [&](const int&, ObservableOptions) {
            log.push_back("closer");
            view.reset();
            shared.reset();
        });
        View* raw = view.get();
        o.bind(view->lifetime, true, c.options, [&log, raw](const int&, ObservableOptions) {
            ++raw->calls;  // a use after free if called once the view is gone
            log.push_back("view");
        });
        o.bind(shared, true, c.options,
               [&](const int&, ObservableOptions) { log.push_back("shared"); });
        o = 1;
        EXPECT_EQ(log, (Log(c.options.size(), "closer")));
        EXPECT_EQ(o.callbacks().size(), 3u);  // swept on the next assignment
        o = 2;
        EXPECT_EQ(o.callbacks().size(), 1u);
    }
}

TEST(Observable, NestedAssignmentInOldCallbackRunsFirstAndOuterNewCarriesLatest) {
    Observable<int> o(0);
    auto a = std::make_shared<Owner>(), b = std::make_shared<Owner>();
    Log log;
    o.bind(a, true, {kOld}, [&](const int& v, ObservableOptions) {
        log.push_back("old:" + std::to_string(v));
        // The guard ends the recursion: the nested assignment reports 1 as its old value, so it
        // does not assign again.
        if (v == 0)
            o = 5;
    });
    o.bind(b, true, {kNew},
           [&](const int& v, ObservableOptions) { log.push_back("new:" + std::to_string(v)); });
    // Traced: 1 is stored and the old pass logs old:0, whose callback assigns 5. That inner
    // assignment runs to its end, logging old:1 and new:5. The outer new pass then reads the
    // current value rather than its own 1, so new:5 appears twice.
    o = 1;
    EXPECT_EQ(log, (Log{"old:0", "old:1", "new:5", "new:5"}));
    EXPECT_EQ(o.value(), 5);
}

TEST(Observable, MutateNotifiesLikeAnAssignment) {
    Observable<std::vector<int>> o({1});
    auto a = std::make_shared<Owner>();
    std::vector<int> seen;
    o.bind(a, true, {kNew}, [&](const std::vector<int>& v, ObservableOptions) { seen = v; });
    o.mutate([](std::vector<int>& v) { v.push_back(2); });
    EXPECT_EQ(seen, (std::vector<int>{1, 2}));
}

}  // namespace
}  // namespace vantro
