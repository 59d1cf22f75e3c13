/*
 * Tests the year-of-birth gate and the camera shake on small scenes built by hand, without the
 * app's own scenes. A gate test publishes PARENTGATE with a destination key, enters a year through
 * the fixture and compares the messages, log lines and panel state recorded since a mark. With the
 * question off, ParentLock answers inside the request itself; with it on, the answer waits until a
 * right year is confirmed. Where the mark is taken decides whether the request itself appears in
 * the expected list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <tuple>

#include "app/BoardScene.h"
#include "app/parent/CameraShake.h"
#include "app/parent/ParentLock.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/ui/InputField.h"
#include "support/AppWiring.h"

namespace tl::test {
namespace {

constexpr int kOldest = 1926, kLatest = 2008;

// The gate on its own: "Gate" (ParentLock, close sound) with the panel "Panel" and its field.
struct GateFixture {
    TestEngine te;
    ParentLock* lock = nullptr;

    // Builds the gate with the question on or off and with a chosen range of years. The values are
    // set while the scene is being built, before its first frame runs. `lock` points at a
    // component the scene owns, so it is valid only as long as that scene.
    explicit GateFixture(bool ask = true, int oldest = kOldest, int latest = kLatest) {
        wireApp(te, {.scenes = false});
        AudioSystem& audio = *te->service<AudioSystem>();
        te.build(
            [&audio, this, ask, oldest, latest](Scene& s) {
                SceneObject& gate = s.create("Gate");
                gate.add<AudioSource>(audio.load("audio/fx/pop"));
                lock = &gate.add<ParentLock>();
                SceneObject& panel = s.create("Panel", &gate);
                // A rest position away from the origin exposes a shake that ends at zero instead
                // of where it began.
                panel.setPosition({0.5f, 0.25f, 0});
                lock->popUpPanel = &panel;
                lock->textInput = &s.create("YearInput", &panel).add<InputField>();
                lock->oldestYear = oldest;
                lock->validYear = latest;
                lock->AndroidParentGate = ask;
            },
            "Gate");
        te.frames(1);
    }
    SceneObject& panel() { return *lock->popUpPanel; }
    size_t mark() { return te.mark(); }
    void open(const std::string& key) { te->bus().publish(nullptr, "PARENTGATE", key); }
    // Enters the text and calls the check directly, since this small scene has no confirm button.
    // The answer or the refusal is published before the call returns.
    void confirm(const std::string& text) {
        lock->textInput->setText(text);
        lock->checkYearBirth();
    }
    // Compares the whole line, so a longer line that merely contains the text does not count.
    bool logged(const std::string& line, size_t from) {
        for (const auto& e : te.eventsSince(from, "log"))
            if (e["text"] == line) return true;
        return false;
    }
};

// A refusal comes in two kinds: a four-character text that parses but lies outside the range
// writes the range line, while a text of the wrong length or one that does not parse only shakes.
// "1925" is the first kind, "198" and "abcd" are the second.
struct YearCase {
    const char* name;
    const char* text;
    bool accepted;
    bool rangeLine;  // "Year Entered Wrong" is written
    int oldest = kOldest, latest = kLatest;
};

class YearJudgement : public ::testing::TestWithParam<YearCase> {};

TEST_P(YearJudgement, AcceptsOrShakesAndClosesAndLogsOnlyTheRangeRefusal) {
    const YearCase& c = GetParam();
    GateFixture g(true, c.oldest, c.latest);
    g.open("PRIVACY");
    ASSERT_TRUE(g.panel().activeSelf());
    // Taken after the opening, so the PARENTGATE request stays out of the lists compared below.
    const size_t from = g.mark();
    g.confirm(c.text);

    EXPECT_EQ(g.logged("Year Entered Wrong", from), c.rangeLine);
    if (c.accepted) {
        EXPECT_EQ(g.te.publishedSince(from), std::vector<std::string>{"PARENTGATERETURN"});
        EXPECT_FALSE(g.panel().activeSelf());
        EXPECT_EQ(g.lock->textInput->text(), "");
    } else {
        EXPECT_EQ(g.te.publishedSince(from), std::vector<std::string>{"OnShakeParent"});
        EXPECT_TRUE(g.logged("shake", from));
        EXPECT_TRUE(g.panel().activeSelf());  // until the shake is over
        EXPECT_EQ(g.lock->textInput->text(), c.text);
        // Slightly longer than the half-second shake, at whose end the panel is hidden.
        g.te.seconds(0.6);
        EXPECT_FALSE(g.panel().activeSelf());
        EXPECT_EQ(g.lock->textInput->text(), c.text);  // kept until the next opening
        g.open("PRIVACY");
        EXPECT_EQ(g.lock->textInput->text(), "");
    }
}

// "+198" appears twice to show that the sign is no obstacle: it reads as 198, which is refused for
// 1926 to 2008 and accepted for 100 to 300. "01980" would be 1980 but has five characters, so it
// is refused without the range line.
INSTANTIATE_TEST_SUITE_P(
    Texts, YearJudgement,
    ::testing::Values(
        YearCase{"OldestEnd", "1926", true, false}, YearCase{"LatestEnd", "2008", true, false},
        YearCase{"Inside", "1980", true, false}, YearCase{"BelowRange", "1925", false, true},
        YearCase{"AboveRange", "2009", false, true}, YearCase{"Empty", "", false, false},
        YearCase{"Letters", "abcd", false, false}, YearCase{"DigitsAndLetters", "19a0", false, false},
        YearCase{"LeadingZeroFiveCharacters", "01980", false, false},
        YearCase{"ThreeDigits", "198", false, false}, YearCase{"Overflow", "99999999999", false, false},
        YearCase{"LoneSign", "+", false, false}, YearCase{"InnerSpace", "19 80", false, false},
        // Four characters with a sign or white space parse; the range alone decides.
        YearCase{"PlusSignOutOfRange", "+198", false, true}, YearCase{"SpaceOutOfRange", " 198", false, true},
        YearCase{"PlusSignInRange", "+198", true, false, 100, 300},
        YearCase{"MinusSignInRange", "-198", true, false, -300, 0},
        YearCase{"TrailingTabInRange", "198\t", true, false, 100, 300},
        YearCase{"FourSpaces", "    ", false, false}),
    [](const auto& info) { return std::string(info.param.name); });

// One request key with the answer it must lead to. Keys are matched by case, as "PRIVACY" answers
// and "privacy" does not.
struct DestinationCase {
    const char* key;
    const char* logLine;  // "" for none
    const char* message;  // "" for nothing published
    BusData data;
};

class Destinations : public ::testing::TestWithParam<std::tuple<DestinationCase, bool>> {};

// With the question on, a right year answers; with it off, the answer comes inside the request.
TEST_P(Destinations, EachKeyAnswersWithItsLogLineAndMessage) {
    const auto& [c, ask] = GetParam();
    GateFixture g(ask);
    const size_t from = g.mark();
    g.open(c.key);
    if (ask) {
        // While the question is up, only the request has been published; the answer must not come
        // before the year.
        EXPECT_EQ(g.te.publishedSince(from), std::vector<std::string>{"PARENTGATE"});
        EXPECT_TRUE(g.panel().activeSelf());
        g.confirm("1990");
    }
    // No frame has run: with the question off, the answer was published within the request.
    std::vector<std::string> expected{"PARENTGATE"};
    // A key without a message still lets the gate close, but only the request remains in the list.
    if (*c.message) expected.push_back(c.message);
    EXPECT_EQ(g.te.publishedSince(from), expected);
    if (*c.message) {
        // The answer is the last message published, so back() picks it out in both modes.
        EXPECT_EQ(g.te.eventsSince(from, "publish").back()["data"], toJson(c.data));
    }
    EXPECT_FALSE(g.panel().activeSelf());
    // Counts the lines that begin with "opening ", so a second or unwanted one fails as well as a
    // missing one. TBSITE and CROSSPROMO answer without such a line.
    int lines = 0;
    for (const auto& e : g.te.eventsSince(from, "log"))
        if (e["text"].get<std::string>().rfind("opening ", 0) == 0) {
            ++lines;
            EXPECT_EQ(e["text"], c.logLine);
        }
    EXPECT_EQ(lines, *c.logLine ? 1 : 0);
}

// Combine pairs each of the ten keys with the question on and off, which makes twenty tests with
// names such as "RATING_Asked" and "RATING_Open".
INSTANTIATE_TEST_SUITE_P(
    Keys, Destinations,
    ::testing::Combine(
        ::testing::Values(
            DestinationCase{"TBSITE", "", "PARENTGATERETURN", std::string("tbsite")},
            DestinationCase{"RATING", "opening rating", "PARENTGATERETURN", std::string("rateme")},
            DestinationCase{"PRIVACY", "opening privacy", "PARENTGATERETURN", std::string("privacy")},
            DestinationCase{"LIKEUS", "opening likeus", "PARENTGATERETURN", std::string("likeus")},
            DestinationCase{"CONTACTUS", "opening contactus", "PARENTGATERETURN", std::string("contactus")},
            DestinationCase{"MOREGAMES", "opening moregames", "PARENTGATERETURN", std::string("moregames")},
            DestinationCase{"PROGRESS", "opening progress", "PARENTGATERETURN", std::string("progress")},
            DestinationCase{"CROSSPROMO", "", "OnGoToLink", 0}, DestinationCase{"privacy", "", "", {}},
            DestinationCase{"ELSEWHERE", "", "", {}}),
        ::testing::Bool()),
    [](const auto& info) {
        return std::string(std::get<0>(info.param).key) + (std::get<1>(info.param) ? "_Asked" : "_Open");
    });

TEST(ParentGate, RequestWithoutAKeyPublishesNothingOnApproval) {
    GateFixture g(false);
    const size_t from = g.mark();
    // The data is a number where the gate expects a text key, so `goingTo` stays empty and the
    // immediate approval has nowhere to lead.
    g.te->bus().publish(nullptr, "PARENTGATE", 7);
    EXPECT_FALSE(g.lock->goingTo.has_value());
    EXPECT_EQ(g.te.publishedSince(from), std::vector<std::string>{"PARENTGATE"});
}

TEST(ParentGate, RefusalShakesSidewaysForHalfASecondThenHides) {
    GateFixture g;
    const Vec3 rest = g.panel().position();
    g.open("RATING");
    const size_t from = g.mark();
    g.confirm("1700");
    float widest = 0;
    // -1 means not hidden yet, so only the first frame that finds the panel hidden sets the time.
    double hiddenAt = -1;
    const double start = g.te->time();
    while (g.te->time() - start < 1.0) {
        g.te.frames(1);
        const Vec3 p = g.panel().position();
        EXPECT_FLOAT_EQ(p.y, rest.y);
        EXPECT_FLOAT_EQ(p.z, rest.z);
        // The shake may move the panel at most one unit to either side, and only along x. The
        // later check for more than 0.3 makes sure that it visibly moved at all.
        EXPECT_LE(std::fabs(p.x - rest.x), 1.0f + 1e-4f);
        widest = std::max(widest, std::fabs(p.x - rest.x));
        if (hiddenAt < 0 && !g.panel().activeSelf()) hiddenAt = g.te->time() - start;
    }
    EXPECT_GT(widest, 0.3f);
    // The panel must go after half a second, within one and a half frames of 1/30 second, or 0.05.
    EXPECT_NEAR(hiddenAt, 0.5, 1.5 / 30);
    EXPECT_FLOAT_EQ(g.panel().position().x, rest.x);
    EXPECT_EQ(g.te.publishedSince(from), std::vector<std::string>{"OnShakeParent"});
}

TEST(ParentGate, SecondRefusalDuringAShakeStillEndsAtTheRestPosition) {
    GateFixture g;
    const Vec3 rest = g.panel().position();
    g.open("RATING");
    g.confirm("abcd");
    g.te.frames(4);
    // The second refusal has to come while the panel is off its place; otherwise the test would
    // prove nothing. A shake that took this shifted place as its rest position would leave the
    // panel there.
    ASSERT_NE(g.panel().position().x, rest.x);
    g.lock->checkYearBirth();
    g.te.seconds(1.0);
    EXPECT_FALSE(g.panel().activeSelf());
    EXPECT_FLOAT_EQ(g.panel().position().x, rest.x);
}

TEST(ParentGate, CloseAndHideDropTheRequestAndPublishNothing) {
    GateFixture g;
    g.open("PRIVACY");
    size_t from = g.mark();
    g.lock->closeTapped();
    EXPECT_FALSE(g.panel().activeSelf());
    // The close button plays the gate's own sound once and publishes nothing.
    EXPECT_EQ(g.te.playsSince(from, "Gate").size(), 1u);
    EXPECT_TRUE(g.te.publishedSince(from).empty());

    g.open("PRIVACY");
    EXPECT_TRUE(g.panel().activeSelf());
    from = g.mark();
    g.te->bus().publish(nullptr, "PARENTGATEHIDE", 0);
    EXPECT_FALSE(g.panel().activeSelf());
    EXPECT_EQ(g.te.publishedSince(from), std::vector<std::string>{"PARENTGATEHIDE"});
}

TEST(ParentGate, NewRequestReplacesThePendingOneAndClearsTheField) {
    GateFixture g;
    g.open("PRIVACY");
    // A half-typed year from the first request must not be left in the field for the second.
    g.lock->textInput->setText("19");
    g.open("LIKEUS");
    EXPECT_EQ(g.lock->textInput->text(), "");
    const size_t from = g.mark();
    g.confirm("1990");
    const auto published = g.te.eventsSince(from, "publish");
    // One answer for two requests: "likeus" is sent and the earlier "privacy" is gone.
    ASSERT_EQ(published.size(), 1u);
    EXPECT_EQ(published[0]["data"], "likeus");
}

TEST(ParentGate, ListensOnlyWhileEnabled) {
    GateFixture g;
    g.lock->setEnabled(false);
    // The gate is the only listener in this scene, so the counts must drop to zero when it is
    // disabled.
    for (const char* type : {"PARENTGATE", "PARENTGATEHIDE", "OnShakeParent"})
        EXPECT_EQ(g.te->bus().subscriberCount(type), 0u) << type;
    g.lock->setEnabled(true);
    g.open("PRIVACY");
    EXPECT_TRUE(g.panel().activeSelf());
}

// Heard from creation; a disable drops the subscription and the next enable brings it back.
TEST(CameraShake, ShakesItsObjectWhileEnabled) {
    TestEngine te;
    CameraShake* shake = nullptr;
    te.build([&](Scene& s) { shake = &s.create("Cam").add<CameraShake>(); });
    te.frames(1);
    te->bus().publish(nullptr, "OnsetShake", 0);
    // The shake shows as one running tween on the object, started within the publish call, as no
    // frame has run since. It is gone after 0.6 seconds.
    EXPECT_EQ(te->tweener().count(shake->object()), 1u);
    te.seconds(0.6);
    EXPECT_EQ(te->tweener().count(shake->object()), 0u);
    shake->setEnabled(false);
    EXPECT_EQ(te->bus().subscriberCount("OnsetShake"), 0u);
    shake->setEnabled(true);
    te->bus().publish(nullptr, "OnsetShake", 0);
    EXPECT_EQ(te->tweener().count(shake->object()), 1u);
}

}  // namespace
}  // namespace tl::test
