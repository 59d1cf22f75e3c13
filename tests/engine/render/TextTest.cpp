/*
 * Drives a test engine frame by frame to check how text is drawn and typed. Label tests count
 * renderings and textures and compare world rects; field tests send taps, text and keys, then look
 * at the text and the focus. Both fixtures build their scene in SetUp and keep raw pointers to
 * components found by object name. Typed text and keys are given a frame before the result is
 * read, whereas a tap's effect is checked straight after it.
 */
#include <gtest/gtest.h>

#include "engine/render/FontCache.h"
#include "engine/render/RenderAssets.h"
#include "engine/render/Renderer.h"
#include "engine/ui/InputField.h"
#include "engine/ui/TextLabel.h"

namespace tl {
namespace {

using test::RenderTest;
using Kind = InputEvent::Kind;

class RenderTextLabelTest : public RenderTest, public ::testing::Test {
  protected:
    void SetUp() override {
        renderer = &te.renderer();
        te.build([](Scene& s) { s.create("Label").add<TextLabel>("Hello", 64); });
        label = te->scenes().find("Label")->get<TextLabel>();
    }
    // Each engine frame is followed by a draw, so n counts drawn frames; stepping the engine alone
    // would leave the render counts untested.
    void renderFrames(int n) {
        for (int i = 0; i < n; ++i) {
            te.frames(1);
            renderer->render();
        }
    }
    Renderer* renderer = nullptr;
    TextLabel* label = nullptr;
};

TEST_F(RenderTextLabelTest, RendersOnlyWhenTheTextOrSizeChanges) {
    renderFrames(3);
    EXPECT_EQ(label->renders(), 1);
    const int textures = renderer->context().texturesMade();
    EXPECT_EQ(textures, 1);

    // Setting the text it already has must not count as a change, so the count stays at 1.
    label->setText("Hello");
    label->color = {255, 0, 0, 255};  // a tint: no new rendering
    renderFrames(3);
    EXPECT_EQ(label->renders(), 1);
    EXPECT_EQ(renderer->context().texturesMade(), textures);

    label->setText("Goodbye");
    renderFrames(3);
    EXPECT_EQ(label->renders(), 2);
    EXPECT_EQ(renderer->context().texturesMade(), textures + 1);

    // A plain field with no setter to announce the change, so it has to be noticed by the time the
    // label is drawn.
    label->fontSize = 90;
    renderFrames(2);
    EXPECT_EQ(label->renders(), 3);
}

// The engine knows no font of its own: text is drawn in the one the app names, and a cache that
// was made (and looked) before the name came takes it up.
TEST(RenderTextFont, TextIsDrawnInTheFontTheAppNames) {
    // Held as a local, not a fixture base, so the font can be named before any label exists.
    RenderTest r;
    setTextFont(*r.te, "fonts/Missing");
    r.te.build([](Scene& s) { s.create("Label").add<TextLabel>("Hello", 64); });
    TextLabel& label = *r.te->scenes().find("Label")->get<TextLabel>();
    EXPECT_FALSE(label.worldRect());
    // New text makes the label try the font again, which gives the log count of 1 below its
    // meaning.
    label.setText("Hello there");
    EXPECT_FALSE(label.worldRect());
    EXPECT_EQ(r.te.logLines("Font \"fonts/Missing\" is missing"), 1) << "said once, not at every try";

    setTextFont(*r.te, "fonts/Andika-Regular");
    label.setText("Hello");
    ASSERT_TRUE(label.worldRect());
    EXPECT_GT(label.worldRect()->height(), 0.4f);
}

TEST_F(RenderTextLabelTest, RectIsCentredAndGrowsWithTextAndWraps) {
    // Taken as a copy, because the label is changed and measured again below. No frame runs in
    // between: the rect follows the text at once.
    const WorldRect hello = *label->worldRect();
    EXPECT_TRUE(nearlyEqual(hello.center(), {0, 0, 0}, 1e-3f));
    EXPECT_GT(hello.height(), 0.4f);  // 64 px text is about 0.6 units tall

    label->setText("Hello there, little one");
    const WorldRect longer = *label->worldRect();
    EXPECT_GT(longer.width(), hello.width() * 2);
    EXPECT_NEAR(longer.height(), hello.height(), 1e-3);

    // Two lines would be about twice as tall as one, so a height over 2.5 times the first means
    // the text broke into more than two.
    label->maxWidth = 3;
    const WorldRect wrapped = *label->worldRect();
    EXPECT_LE(wrapped.width(), 3.0f + 1e-3f);
    EXPECT_GT(wrapped.height(), hello.height() * 2.5f);

    label->setText("");
    EXPECT_FALSE(label->worldRect());
    nlohmann::json j;
    label->setText("Tap the red one");
    label->describe(j);
    EXPECT_EQ(j.at("text"), "Tap the red one");
}

class RenderInputFieldTest : public RenderTest, public ::testing::Test {
  protected:
    void SetUp() override {
        // The fields lie four units apart, so that a tap at y 2 or y -2 meets one of them alone.
        te.build([](Scene& s) {
            SceneObject& name = s.create("Name");
            name.setLocalPosition({0, 2});
            name.add<InputField>().placeholder = "Your name";
            SceneObject& year = s.create("Year");
            year.setLocalPosition({0, -2});
            year.add<InputField>().maxLength = 4;
        });
        name = te->scenes().find("Name")->get<InputField>();
        year = te->scenes().find("Year")->get<InputField>();
    }
    InputField* name = nullptr;
    InputField* year = nullptr;
};

TEST_F(RenderInputFieldTest, APressTakesTheFocusAndTypingEditsByCharacter) {
    te.type("lost");  // nobody has the focus yet
    te.frames(1);
    EXPECT_EQ(name->text(), "");

    te.tap({0, 2});
    EXPECT_TRUE(name->focused());
    te.type("Zo");
    te.type("\xC3\xAB");  // ë, two bytes
    te.frames(1);
    EXPECT_EQ(name->text(), "Zo\xC3\xAB");
    // One press takes off both bytes of the ë; removing a single byte would leave broken UTF-8.
    te.key(Kind::Backspace);
    te.frames(1);
    EXPECT_EQ(name->text(), "Zo");
    te.key(Kind::Backspace);
    te.key(Kind::Backspace);
    te.key(Kind::Backspace);  // on empty text: nothing
    te.frames(1);
    EXPECT_EQ(name->text(), "");

    nlohmann::json j;
    name->setText("Zoë");
    name->describe(j);
    EXPECT_EQ(j.at("text"), "Zoë");
}

TEST_F(RenderInputFieldTest, FocusMovesWithThePressAndMaxLengthCountsCharacters) {
    te.tap({0, 2});
    te.type("Ann");
    // No frame is run between typing and this tap, yet "Ann" must still reach the field that had
    // the focus when it was typed.
    te.tap({0, -2});
    EXPECT_TRUE(year->focused());
    EXPECT_FALSE(name->focused());
    te.type("20");
    // The literal is split because a hex escape takes in every hex digit after it: the 9 would
    // become part of \xA9. With "20" in place, "1" and "é" fill the four characters and the 9 is
    // dropped.
    te.type(
        "1\xC3\xA9"
        "9");  // only two more characters fit
    te.frames(1);
    EXPECT_EQ(name->text(), "Ann");
    EXPECT_EQ(year->text(), "201\xC3\xA9");
    year->setText("123456");
    EXPECT_EQ(year->text(), "1234");
}

TEST_F(RenderInputFieldTest, EnterSubmitsAndDisablingDropsTheFocus) {
    std::vector<std::string> submitted;
    name->onSubmit = [&](const std::string& t) { submitted.push_back(t); };
    te.tap({0, 2});
    te.type("Mo");
    te.key(Kind::Enter);
    te.frames(1);
    EXPECT_EQ(submitted, std::vector<std::string>{"Mo"});
    EXPECT_EQ(name->text(), "Mo");

    // The focus goes at once, without a frame, so the "x" typed next has nowhere to land.
    name->object().setActive(false);
    EXPECT_EQ(te->input().textFocus(), nullptr);
    te.type("x");
    te.frames(1);
    EXPECT_EQ(name->text(), "Mo");
}

}  // namespace
}  // namespace tl
