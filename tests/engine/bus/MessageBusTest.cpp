/*
 * Drives a MessageBus through its public calls and checks who hears what, and when. Listeners
 * append an entry to one shared list for every message they get, so that list shows both who was
 * called and in which order. Immediate publications are checked right after publish(), delayed
 * ones after step() has been given enough time. An in-memory trace and a log without echo supply
 * the evidence for what no listener can see, such as a message nobody took.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/bus/MessageBus.h"

namespace tl {
namespace {

// Subscribers that write what they received into one shared list.
struct Listener {
    std::string id;
    std::vector<std::string>* calls;
    MessageBus* bus = nullptr;
    // Optional hook, run after the call is recorded, so a test can publish, subscribe or throw
    // from inside a delivery.
    std::function<void(const BusMessage&)> extra;

    // Records "id:A", plus "=text" when the message carries a string: id "b" with text "x" gives
    // "b:A=x".
    void onA(const BusMessage& m) {
        calls->push_back(id + ":A" + (m.hasString() ? "=" + m.asString() : ""));
        if (extra) extra(m);
    }
    void onB(const BusMessage&) { calls->push_back(id + ":B"); }
};

class MessageBusTest : public ::testing::Test {
  protected:
    MessageBusTest() : log(trace), bus(trace, log) {
        log.setEcho(false);
        trace.keepInMemory(true);
    }
    // Returned by value. Handlers are bound to the address of the test's own variable, so that
    // variable must stay alive for as long as the bus may call it.
    Listener make(const std::string& id) { return Listener{id, &calls, &bus, {}}; }

    // Declaration order matters: log is built from trace, and bus from both, and members are
    // initialised in the order they are declared.
    Trace trace;
    Log log;
    MessageBus bus;
    std::vector<std::string> calls;
};

TEST_F(MessageBusTest, DeliversAtOnceInSubscriptionOrder) {
    Listener a = make("a"), b = make("b");
    // b subscribes first, so that subscription order differs from the order in which the listeners
    // were made.
    bus.subscribe("A", Handler::of<&Listener::onA>(&b));
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.publish(nullptr, "A", std::string("x"));
    EXPECT_EQ(calls, (std::vector<std::string>{"b:A=x", "a:A=x"}));
}

struct SubscriptionCase {
    // Also serves as the suffix of the test's name, so it must be unique and use only letters and
    // digits.
    const char* name;
    std::vector<std::string> script;  // "+a" subscribe a.onA, "-a" unsubscribe a fresh a.onA
    std::vector<std::string> expected;
};

class MessageBusSubscriptions : public MessageBusTest,
                                public ::testing::WithParamInterface<SubscriptionCase> {};

TEST_P(MessageBusSubscriptions, Table) {
    Listener a = make("a"), b = make("b");
    for (const std::string& step : GetParam().script) {
        Listener* who = step[1] == 'a' ? &a : &b;
        if (step[0] == '+') bus.subscribe("A", Handler::of<&Listener::onA>(who));
        // Each step builds a new Handler, so removal has to work by comparing object and function,
        // not by keeping the one that was subscribed.
        if (step[0] == '-') bus.unsubscribe("A", Handler::of<&Listener::onA>(who));
        if (step[0] == '~') bus.unsubscribe("A", Handler::of<&Listener::onB>(who));  // other function
    }
    bus.publish(nullptr, "A");
    EXPECT_EQ(calls, GetParam().expected);
    // A call is expected exactly when some handler is left, so the same list also tells what
    // hasSubscribers() must answer.
    EXPECT_EQ(bus.hasSubscribers("A"), !GetParam().expected.empty());
}

// In RemovesTheLastEqualEntry the subscribers are a, b, a before the removal. Dropping the last a
// leaves a, b; dropping the first would leave b, a and fail the comparison.
INSTANTIATE_TEST_SUITE_P(
    Cases, MessageBusSubscriptions,
    ::testing::Values(SubscriptionCase{"SameHandlerTwiceCalledTwice", {"+a", "+a"}, {"a:A", "a:A"}},
                      SubscriptionCase{"OneUnsubscribeRemovesOneOfTwo", {"+a", "+a", "-a"}, {"a:A"}},
                      SubscriptionCase{"FreshHandlerRemovesEarlierOne", {"+a", "-a"}, {}},
                      SubscriptionCase{"RemovesTheLastEqualEntry", {"+a", "+b", "+a", "-a"}, {"a:A", "b:A"}},
                      SubscriptionCase{"OtherFunctionOfSameObjectIsNotEqual", {"+a", "~a"}, {"a:A"}},
                      SubscriptionCase{"OtherObjectIsNotEqual", {"+a", "-b"}, {"a:A"}},
                      SubscriptionCase{"UnsubscribeUnknownIsHarmless", {"-a", "+b"}, {"b:A"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MessageBusTest, TypeWithoutSubscribersOnlyWarns) {
    Listener a = make("a");
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    // Subscribing and then removing covers a type the bus has already seen, whose list has become
    // empty.
    bus.unsubscribe("A", Handler::of<&Listener::onA>(&a));
    EXPECT_FALSE(bus.hasSubscribers("A"));
    bus.publish(nullptr, "A", 1);
    EXPECT_TRUE(calls.empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find("\"A\""), std::string::npos);
    int unhandled = 0;
    for (auto& e : trace.events())
        if (e["event"] == "unhandled" && e["type"] == "A") ++unhandled;
    EXPECT_EQ(unhandled, 1);
}

TEST_F(MessageBusTest, NestedPublicationIsDeliveredDepthFirst) {
    Listener a = make("a"), b = make("b"), c = make("c");
    a.extra = [&](const BusMessage& m) {
        // The nested message is a "B", which goes to onB and so never runs this hook again. Both
        // its subscribers hear it before the outer "A" moves on to b.
        if (!m.hasString()) bus.publish(nullptr, "B");
    };
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.subscribe("A", Handler::of<&Listener::onA>(&b));
    bus.subscribe("B", Handler::of<&Listener::onB>(&c));
    bus.subscribe("B", Handler::of<&Listener::onB>(&b));
    bus.publish(nullptr, "A");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:A", "c:B", "b:B", "b:A"}));
}

TEST_F(MessageBusTest, ChangesDuringDeliveryApplyToLaterDeliveries) {
    Listener a = make("a"), b = make("b"), c = make("c");
    // a subscribes c and unsubscribes b while "A" is being delivered.
    a.extra = [&](const BusMessage&) {
        bus.subscribe("A", Handler::of<&Listener::onA>(&c));
        bus.unsubscribe("A", Handler::of<&Listener::onA>(&b));
        a.extra = nullptr;
    };
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.subscribe("A", Handler::of<&Listener::onA>(&b));
    bus.publish(nullptr, "A");
    // A running delivery keeps the subscribers it started with: b is still called although already
    // removed, and c has to wait for the next publication.
    EXPECT_EQ(calls, (std::vector<std::string>{"a:A", "b:A"}));
    calls.clear();
    bus.publish(nullptr, "A");
    EXPECT_EQ(calls, (std::vector<std::string>{"a:A", "c:A"}));
}

TEST_F(MessageBusTest, HeldMessageFallsDueWhenFrameTimesAddUp) {
    Listener a = make("a");
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    const float dt = 1.0f / 30.0f;
    bus.publish(nullptr, "A", std::string("soon"), 0.01f);
    // One frame adds 0.033 s, short of 0.05; two add 0.067 and pass it. The 0.01 s message falls
    // due in the first frame.
    bus.publish(nullptr, "A", std::string("later"), 0.05f);  // needs two frames
    EXPECT_TRUE(calls.empty());
    bus.step(dt);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:A=soon"}));
    bus.step(dt);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:A=soon", "a:A=later"}));
    EXPECT_EQ(bus.heldCount(), 0u);
    bus.step(dt);
    EXPECT_EQ(calls.size(), 2u);  // delivered once only
}

TEST_F(MessageBusTest, HeldMessageAppendedDuringTheWalkIsWalkedToo) {
    Listener a = make("a"), b = make("b");
    // The empty braces mean no data. This "B" is held in the middle of the step that delivers "A",
    // and that same step of 1/30 s also covers its 0.01 s delay.
    a.extra = [&](const BusMessage&) { bus.publish(nullptr, "B", {}, 0.01f); };
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.subscribe("B", Handler::of<&Listener::onB>(&b));
    bus.publish(nullptr, "A", {}, 0.01f);
    bus.step(1.0f / 30.0f);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:A", "b:B"}));
    EXPECT_EQ(bus.heldCount(), 0u);
}

TEST_F(MessageBusTest, HeldMessageGoesToWhoeverIsSubscribedWhenDue) {
    Listener a = make("a"), b = make("b");
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.publish(nullptr, "A", {}, 0.01f);
    bus.unsubscribe("A", Handler::of<&Listener::onA>(&a));  // the old scene ends
    bus.subscribe("A", Handler::of<&Listener::onA>(&b));    // the new one subscribes
    // Subscribers are looked up when the message falls due, not when it was published, so b hears
    // it and a does not.
    bus.step(0.02f);
    EXPECT_EQ(calls, (std::vector<std::string>{"b:A"}));
}

TEST_F(MessageBusTest, FailureInHandlerReachesTheCaller) {
    Listener a = make("a"), b = make("b");
    a.extra = [](const BusMessage&) { throw std::runtime_error("boom"); };
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.subscribe("A", Handler::of<&Listener::onA>(&b));
    EXPECT_THROW(bus.publish(nullptr, "A"), std::runtime_error);
    EXPECT_EQ(calls, (std::vector<std::string>{"a:A"}));  // the delivery ended at the failing handler

    // A held message that fails counts as delivered and leaves the queue.
    bus.publish(nullptr, "A", {}, 0.01f);
    // The step of 0.02 s covers the 0.01 s delay, so the handler's exception comes out of step()
    // just as it came out of publish() above.
    EXPECT_THROW(bus.step(0.02f), std::runtime_error);
    EXPECT_EQ(bus.heldCount(), 0u);
}

TEST_F(MessageBusTest, ClearDropsHeldMessagesAndSubscriptions) {
    Listener a = make("a");
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.publish(nullptr, "A", {}, 0.5f);
    bus.clear();
    EXPECT_EQ(bus.heldCount(), 0u);
    EXPECT_FALSE(bus.hasSubscribers("A"));
    // A step of 1 s is well past the 0.5 s delay, so a message still held would have fallen due
    // here.
    bus.step(1.0f);
    EXPECT_TRUE(calls.empty());
}

TEST_F(MessageBusTest, EveryPublicationIsTracedWithItsData) {
    Listener a = make("a");
    bus.subscribe("A", Handler::of<&Listener::onA>(&a));
    bus.publish(nullptr, "A", StringPair{"ColorGame", "Red"});
    bus.publish(nullptr, "A", Vec3{1, 2, 3}, 0.25f);
    std::vector<nlohmann::json> pubs;
    for (auto& e : trace.events())
        if (e["event"] == "publish") pubs.push_back(e);
    // Both are traced at publication: the second is still held, as no step() runs in this test.
    ASSERT_EQ(pubs.size(), 2u);
    EXPECT_EQ(pubs[0]["data"], nlohmann::json::array({"ColorGame", "Red"}));
    EXPECT_EQ(pubs[0]["delay"], 0.0);
    EXPECT_EQ(pubs[1]["data"], nlohmann::json::array({1.0, 2.0, 3.0}));
    EXPECT_FLOAT_EQ(pubs[1]["delay"].get<float>(), 0.25f);
}

}  // namespace
}  // namespace tl
