#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <set>
#include <string>

#include "engine/store/StoreDatabase.h"
#include "scenarios/RunnerProcess.h"
#include "scenarios/WindowShape.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

float x0(const nlohmann::json& o) {
    return o["position"][0].get<float>();
}
float y0(const nlohmann::json& o) {
    return o["position"][1].get<float>();
}

// The mean colour of a square of the picture around a window point.
std::array<double, 3> meanColour(const fs::path& png, int cx, int cy, int half) {
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> raw(IMG_Load(png.c_str()), SDL_FreeSurface);
    if (!raw) return {-1, -1, -1};
    std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)> s(
        SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0), SDL_FreeSurface);
    std::array<double, 3> sum{};
    int n = 0;
    for (int y = cy - half; y <= cy + half; ++y)
        for (int x = cx - half; x <= cx + half; ++x) {
            if (x < 0 || y < 0 || x >= s->w || y >= s->h) continue;
            const Uint8* p = static_cast<const Uint8*>(s->pixels) + y * s->pitch + x * 4;
            for (int c = 0; c < 3; ++c) sum[static_cast<size_t>(c)] += p[c];
            ++n;
        }
    for (double& v : sum) v /= std::max(1, n);
    return sum;
}

class ChildByFinger : public ::testing::TestWithParam<Shape> {};

// A wrong card shakes and rocks, but what it shows keeps its colour: every wrong card of the
// colour board, sampled at its middle before the tap and while it reacts.
TEST_P(ChildByFinger, AWrongCardKeepsItsColourWhileItReacts) {
    const Shape s = GetParam();
    RunnerProcess game({"--clock", "639000000000000000"}, RunnerProcess::Display::Window);
    shapeWindow(game, s);
    nlohmann::json d = game.dump();
    const auto& card = objectAt(d, "LevelButton0");
    game.send("finger down " + at(s, x0(card), y0(card)));
    game.send("finger up " + at(s, x0(card), y0(card)));
    for (int frame = 0; frame < 300 && (d = game.dump())["scene"] != "GameScene"; ++frame)
        game.send("frames 1");
    ASSERT_EQ(d["scene"], "GameScene");
    game.send("frames 3");
    d = game.dump();
    const std::string caption = objectAt(d, "QuestionText")["text"];
    const std::string asked = caption.substr(15, caption.size() - 16);  // "Which color is red?"
    int checked = 0;
    for (int k = 0; k < 4; ++k) {
        const auto& b = objectAt(d, "GameBoards/ColorBoard/btn" + std::to_string(k));
        if (!b["activeInHierarchy"] || b["sprite"] == asked) continue;
        SCOPED_TRACE(b["sprite"].get<std::string>());
        const int cx = static_cast<int>(s.windowX(x0(b))), cy = static_cast<int>(s.windowY(y0(b)));
        const int half = std::max(2, static_cast<int>(0.15f / s.pixel()));
        const fs::path before = game.dir() / ("before" + std::to_string(k) + ".png");
        const fs::path during = game.dir() / ("during" + std::to_string(k) + ".png");
        game.send("screenshot " + before.string());
        game.send("finger down " + at(s, x0(b), y0(b)));
        game.send("finger up " + at(s, x0(b), y0(b)));
        for (int f = 0; f < 4; ++f) {
            game.send("frames 1");
            game.send("screenshot " + during.string());
            const auto a = meanColour(before, cx, cy, half), c = meanColour(during, cx, cy, half);
            for (size_t ch = 0; ch < 3; ++ch)
                EXPECT_NEAR(c[ch], a[ch], 14.0) << "channel " << ch << ", frame " << f;
        }
        EXPECT_EQ(objectAt(game.dump(), "Mascot")["anim"], "No") << "the tap was taken as wrong";
        game.send("wait 1.6");
        ++checked;
    }
    EXPECT_EQ(checked, 3);
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

// A finger resting on a sticker (a touch screen still reports a move of no length, or of a pixel)
// places it where it lies; one carried onto the house button comes to rest clear of it.
TEST_P(ChildByFinger, ATapPlacesAStickerWhereItLiesAndNoneHidesUnderTheHouse) {
    const Shape s = GetParam();
    struct Drop {
        const char* name;
        const char* sticker;
        float dx, dy;  // the finger's path, in window pixels or (to the house) none
        bool toHouse;
    };
    const Drop drops[] = {{"a move of no length", "sticker1", 0, 0, false},
                          {"a pixel's wobble", "sticker2", 1, -1, false},
                          {"carried onto the house", "sticker3", 0, 0, true}};
    for (const Drop& drop : drops) {
        SCOPED_TRACE(drop.name);
        RunnerProcess game({"--scene", "StickerScene"}, RunnerProcess::Display::Window);
        shapeWindow(game, s);
        const nlohmann::json d = game.dump();
        const auto& sticker = objectAt(d, drop.sticker);
        const auto& home = objectAt(d, "HomeButton");
        const float fx = x0(sticker), fy = y0(sticker);
        const float wx = s.windowX(fx), wy = s.windowY(fy);
        game.send("finger down " + std::to_string(wx) + " " + std::to_string(wy));
        if (drop.toHouse) {
            const float tx = x0(home), ty = y0(home);
            for (int k = 1; k <= 6; ++k)
                game.send("finger move " + at(s, fx + (tx - fx) * k / 6.0f, fy + (ty - fy) * k / 6.0f));
            game.send("finger up " + at(s, tx, ty));
        } else {
            game.send("finger move " + std::to_string(wx + drop.dx) + " " + std::to_string(wy + drop.dy));
            game.send("finger up " + std::to_string(wx + drop.dx) + " " + std::to_string(wy + drop.dy));
        }
        const nlohmann::json after = game.dump();
        const auto& placed = objectAt(after, drop.sticker);
        if (drop.toHouse) {
            const auto& r = placed["rect"];
            const auto& h = objectAt(after, "HomeButton")["rect"];
            const bool overlaps =
                r[0].get<float>() < h[2].get<float>() && h[0].get<float>() < r[2].get<float>() &&
                r[1].get<float>() < h[3].get<float>() && h[1].get<float>() < r[3].get<float>();
            EXPECT_FALSE(overlaps) << placed["rect"] << " against the house at " << h;
            EXPECT_EQ(after["scene"], "StickerScene") << "the drop did not press the house";
        } else {
            EXPECT_NEAR(x0(placed), fx, s.pixel()) << s.name();
            EXPECT_NEAR(y0(placed), fy, s.pixel()) << s.name();
        }
        game.send("quit");
        EXPECT_EQ(game.finish(), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Scenario, ChildByFinger, ::testing::Values(Shape{844, 390}, Shape{1280, 720}),
                         [](const auto& info) { return info.param.name(); });

// Tapped, the bear listens while the question is said again. Held upright, the screen shows the
// turn-me picture and no question is said behind it however long it waits; turned back, the
// question is said again at once.
TEST(AskedAgain, TheBearListensAndNothingIsSaidBehindTheTurnMePicture) {
    TempDir dir;
    const fs::path trace = dir.path() / "trace.jsonl";
    RunnerProcess game({"--clock", "639000000000000000", "--trace", trace.string()},
                       RunnerProcess::Display::Window);
    shapeWindow(game, {1280, 720});
    game.send("tap LevelButton0");
    nlohmann::json d;
    for (int frame = 0; frame < 300 && (d = game.dump())["scene"] != "GameScene"; ++frame)
        game.send("frames 1");
    ASSERT_EQ(d["scene"], "GameScene");
    game.send("wait 3");  // the question has been said
    game.send("tap Mascot");
    game.send("frames 2");
    EXPECT_EQ(objectAt(game.dump(), "Mascot")["anim"], "Listen");
    game.send("wait 3");
    shapeWindow(game, {390, 844});
    ASSERT_TRUE(objectAt(game.dump(), "Orientation/RotateHint")["activeInHierarchy"]);
    game.send("wait 10");  // the first waiting repeat would have come by now
    shapeWindow(game, {1280, 720});
    game.send("frames 2");
    EXPECT_EQ(objectAt(game.dump(), "Mascot")["anim"], "Listen");
    game.send("quit");
    ASSERT_EQ(game.finish(), 0);
    int onTap = 0, afterWait = 0, turnedBack = 0;
    for (const std::string& line : loggedLines(trace)) {
        onTap += line == "question said again on a tap";
        afterWait += line == "question said again after a wait";
        turnedBack += line == "question said again when the screen was turned back";
    }
    EXPECT_EQ(onTap, 1);
    EXPECT_EQ(afterWait, 0) << "nothing said behind the picture";
    EXPECT_EQ(turnedBack, 1);
}

// The hand that shows the way carries a see-through copy of the sticker it starts from.
TEST(StickerHint, TheHandCarriesAGhostOfTheSticker) {
    RunnerProcess game({"--scene", "StickerScene"});
    game.send("frames 2");
    game.send("wait 1");  // half-way through the hand's glide
    const nlohmann::json d = game.dump();
    const auto& ghost = objectAt(d, "StickerHint/Ghost");
    EXPECT_EQ(ghost["sprite"], objectAt(d, "sticker1")["sprite"]);
    ASSERT_TRUE(ghost.contains("tint"));
    EXPECT_GT(ghost["tint"][3].get<int>(), 60) << "seen";
    EXPECT_LT(ghost["tint"][3].get<int>(), 255) << "see-through";
    EXPECT_GT(
        std::abs(x0(ghost) - x0(objectAt(d, "sticker1"))) + std::abs(y0(ghost) - y0(objectAt(d, "sticker1"))),
        0.5f)
        << "carried away from the sheet";
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

// Each card's picture says what it holds: twelve cards, twelve pictures.
TEST(LevelScreen, NoTwoLevelCardsShareAPicture) {
    RunnerProcess game;
    game.send("frames 2");
    const nlohmann::json d = game.dump();
    std::set<std::string> pictures;
    for (int level = 0; level < 12; ++level) {
        const auto& p = objectAt(d, "LevelButton" + std::to_string(level) + "/Picture");
        ASSERT_TRUE(p["sprite"].is_string()) << "level " << level << " has its picture";
        EXPECT_TRUE(pictures.insert(p["sprite"].get<std::string>()).second)
            << "level " << level << " shares " << p["sprite"];
    }
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

// The objects of a dump under `root`, by path.
std::vector<nlohmann::json> under(const nlohmann::json& dump, const std::string& root) {
    std::vector<nlohmann::json> out;
    for (const auto& o : dump["objects"]) {
        const std::string path = o["path"];
        if (path.find(root + "/") != std::string::npos) out.push_back(o);
    }
    return out;
}

// The grown-up's screens: the gate has one confirm button, the clear-history question makes the
// safe answer the prominent one, and the panel says what it counts in one spelling.
TEST(ParentScreens, OneGateButtonTheSafeAnswerProminentAndThePanelsWords) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    const std::vector<std::string> args{"--data-dir", data.string(), "--clock", "639000000000000000"};
    std::string err;
    ASSERT_EQ(RunnerProcess::runScript("frames 1\n", args, &err), 0) << err;  // the game makes its tables
    {
        // As the game keeps them: a rainbow set of five colour questions today, one missed at the
        // first tap, and the odd one out missed three times besides.
        StoreDatabase db(data);
        const int64_t today = 639000000000000000LL / 864000000000LL;
        for (const char* row :
             {"INSERT INTO progress_answers VALUES(?1, 'colors', 1, 'red', 5, 4, 1, 0)",
              "INSERT INTO progress_answers VALUES(?1, 'different', 1, 'different', 3, 0, 3, 0)",
              "INSERT INTO progress_items VALUES('colors', 'red', 1, 1)",
              "INSERT INTO progress_items VALUES('different', 'different', 3, 1)",
              "INSERT INTO progress_recent VALUES('colors', 'red', 5, 30)",
              "INSERT INTO progress_recent VALUES('different', 'different', 3, 0)",
              "INSERT INTO progress_mixed VALUES(?1, 5, 4, 0)",
              "INSERT INTO progress_sets VALUES(?1, 'mixed', 1)"})
            ASSERT_TRUE(db.execute(row, std::string(row).find("?1") != std::string::npos
                                            ? std::vector<StoreDatabase::Value>{today}
                                            : std::vector<StoreDatabase::Value>{}))
                << row;
    }
    RunnerProcess game(args);
    game.send("frames 2");
    game.send("tap SettingsButton");
    game.send("frames 1");
    game.send("tap ProgressButton");
    game.send("frames 1");
    nlohmann::json d = game.dump();
    int confirms = 0;
    for (const auto& o : under(d, "ParentGatePanel")) {
        const std::string path = o["path"];
        confirms += path.ends_with("/ConfirmButton");
        EXPECT_FALSE(path.ends_with("/GateKeyOk")) << path;
        EXPECT_NE(o.value("text", ""), "Continue") << path;
    }
    EXPECT_EQ(confirms, 1) << "one button confirms the year";
    game.send("type 1980");
    game.send("tap ConfirmButton");
    game.send("frames 2");
    d = game.dump();
    ASSERT_TRUE(objectAt(d, "ParentArea/Progress/ProgressPanel")["activeInHierarchy"]);
    EXPECT_FALSE(objectAt(d, "ParentArea/SettingsButton")["activeInHierarchy"])
        << "the gear does not peek out";

    const std::string p = "ParentArea/Progress/ProgressPanel/";
    EXPECT_EQ(objectAt(d, p + "Games/ColorsRow/Name")["text"], "Colors");
    EXPECT_EQ(objectAt(d, p + "PracticeButton/Caption")["text"], "Practice the tricky ones");
    const std::string mastered = objectAt(d, p + "Mastered/Heading")["text"];
    EXPECT_NE(mastered.find("5 times"), std::string::npos) << mastered;
    EXPECT_EQ(objectAt(d, p + "Games/MixedRow/Sets")["text"], "1");
    EXPECT_EQ(objectAt(d, p + "Games/MixedRow/Questions")["text"], "5") << "more than a count of sets";
    EXPECT_EQ(objectAt(d, p + "Games/MixedRow/FirstTry")["text"], "80%");
    // The odd one out's chip in the same type as the others, and wide enough for its words.
    int odd = -1;
    for (int i = 0; i < 8; ++i) {
        const auto& chip = objectAt(d, p + "Missed/Missed" + std::to_string(i));
        if (!chip["activeInHierarchy"]) continue;
        EXPECT_EQ(chip["fontSize"], 30) << chip["text"];
        if (chip["text"] == "odd one out \u00d73") odd = i;
    }
    ASSERT_GE(odd, 0) << "the odd one out is among the tricky ones";
    const auto& chip = objectAt(d, p + "Missed/Missed" + std::to_string(odd));
    EXPECT_GT(chip["rect"][2].get<float>() - chip["rect"][0].get<float>(), 2.0f);

    game.send("tap ClearHistoryButton");
    game.send("frames 1");
    d = game.dump();
    std::vector<std::string> prominent;
    for (const auto& o : under(d, "ClearConfirm"))
        if (o.value("sprite", "") == "button-primary") prominent.push_back(o["path"]);
    ASSERT_EQ(prominent.size(), 1u);
    EXPECT_EQ(objectAt(d, prominent[0] + "/Caption")["text"], "Keep it");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
}

}  // namespace
}  // namespace tl::test
