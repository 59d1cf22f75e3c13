#include "engine/headless/ScriptRunner.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/Drawable.h"
#include "support/TestSupport.h"

// The runner's command table in process: what each line steps, sends and refuses. The binary's
// side (exit status, standard error, signals, real scenes) is the scenario tests'.

namespace tl::test {
namespace {

// Takes the pointer over a rectangle away from its own position (so a tap on the object is seen
// to land on the rectangle's centre) and the text focus; records what reaches it.
class Pad : public ComponentOf<Pad>, public Drawable {
  public:
    WorldRect rect;
    struct Got {
        const char* what;
        Vec3 at;
    };
    std::vector<Got> pointer;
    std::vector<std::string> texts;

    // Both pads give 0, so the draw order favours neither where they overlap; the tests still
    // count on the pad, created after the backdrop, getting the press.
    int drawOrder() const override { return 0; }
    std::optional<WorldRect> worldRect() const override { return rect; }
    void draw(RenderContext&) override {}
    bool wantsPointer() const override { return true; }
    void onPointerDown(const PointerEvent& e) override { pointer.push_back({"down", e.world}); }
    void onPointerDrag(const PointerEvent& e) override { pointer.push_back({"move", e.world}); }
    void onPointerUp(const PointerEvent& e) override { pointer.push_back({"up", e.world}); }
    void onTextInput(const InputEvent& e) override { texts.push_back(e.text); }
};

// A scene "S": "Pad" at (-4, 2) whose rectangle spans (0.5, 0.5)…(2.5, 1.5), over a backdrop pad that
// takes every other press; "Row/Cell" twice under two roots, and "Dup" twice.
class Runner : public ::testing::Test {
  protected:
    Runner() {
        te.build([this](Scene& s) {
            back = &s.create("Back").add<Pad>();
            back->rect = {-100, -100, 100, 100};
            SceneObject& p = s.create("Pad");
            p.setPosition({-4, 2, 0});
            pad = &p.add<Pad>();
            pad->rect = {0.5f, 0.5f, 2.5f, 1.5f};
            for (const char* root : {"Row", "Other"}) s.create("Cell", &s.create(root));
            s.create("Dup");
            s.create("Dup");
        });
        te->input().setTextFocus(pad);
    }
    // Runs one line; the frames it stepped.
    long line(const std::string& text) {
        // Counts by difference, so the result holds after earlier lines too. A ScriptError is not
        // caught here and fails the test.
        const long before = te->frame();
        runner.execute(text);
        return te->frame() - before;
    }
    // The message of the ScriptError a line throws ("" when it throws none).
    std::string refusal(const std::string& text) {
        try {
            runner.execute(text);
        } catch (const ScriptError& e) {
            return e.what();
        }
        return "";
    }

    // Declared ahead of the runner, which is built from the engine and both streams; members are
    // destroyed in reverse, so the runner goes first.
    TestEngine te;
    std::istringstream in;
    std::ostringstream out;
    ScriptRunner runner{*te, in, out};
    Pad* back = nullptr;
    Pad* pad = nullptr;
};

struct StepCase {
    const char* line;
    long frames;
};

class RunnerSteps : public Runner, public ::testing::WithParamInterface<StepCase> {};

TEST_P(RunnerSteps, EachLineStepsItsFrames) {
    EXPECT_EQ(line(GetParam().line), GetParam().frames);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RunnerSteps,
    ::testing::Values(StepCase{"", 0}, StepCase{"   # only a comment", 0}, StepCase{"\t\r", 0},
                      StepCase{"frames 0", 0}, StepCase{"frames 3", 3}, StepCase{"  frames\t3 # three\r", 3},
                      StepCase{"frames 1e1", 10}, StepCase{"frames 3.0", 3},
                      // Whole frames of game time, rounded up; an exact multiple is not one more.
                      StepCase{"wait 0", 0}, StepCase{"wait 0.1", 3}, StepCase{"wait 1", 30},
                      StepCase{"wait 0.05", 2}, StepCase{"wait 0.0001", 1},
                      // Input lines run the frame that delivers them.
                      StepCase{"tap 960 540", 1}, StepCase{"tap Pad", 1}, StepCase{"type hi", 1},
                      StepCase{"drag Pad 0 0", 7}, StepCase{"dump", 0}),
    [](const auto& info) { return caseName(info.param.line, info.index); });

struct RefusedCase {
    const char* line;
    const char* message;  // part of the ScriptError's message
};

class RunnerRefuses : public Runner, public ::testing::WithParamInterface<RefusedCase> {};

// A refused line steps nothing and sends nothing, so a script never half-runs a bad line.
TEST_P(RunnerRefuses, ABadLineStepsAndSendsNothing) {
    const std::string why = refusal(GetParam().line);
    EXPECT_NE(why.find(GetParam().message), std::string::npos) << "\"" << GetParam().line << "\": " << why;
    EXPECT_EQ(te->frame(), 0);
    // Input that the line had queued before throwing would be delivered in this frame, so the
    // empty records below show that nothing was sent.
    te.frames(1);
    EXPECT_TRUE(pad->pointer.empty() && back->pointer.empty() && pad->texts.empty());
    EXPECT_FALSE(te->quitting());
}

// Limits are tried just past the edge: 33333333334 seconds at 30 frames each make 1000000000020.
// One argument to tap is an object's name and two are coordinates, so "tap 10 x" fails as a
// number. A comment is cut before type looks for its text. For finger, mouse and window, the
// argument count, the action word and the numbers are checked ahead of the need for a window:
// "window 0 600" is refused for its range.
INSTANTIATE_TEST_SUITE_P(
    Lines, RunnerRefuses,
    ::testing::Values(
        RefusedCase{"Frames 1", "unknown command \"Frames\""}, RefusedCase{"frame 1", "unknown command"},
        RefusedCase{"frames", "wrong number of arguments"},
        RefusedCase{"frames 1 2", "wrong number of arguments"}, RefusedCase{"frames -1", "whole number"},
        RefusedCase{"frames 1.5", "whole number"},
        RefusedCase{"frames 3abc", "cannot read a number from \"3abc\""},
        RefusedCase{"frames nan", "cannot read a number"}, RefusedCase{"frames inf", "cannot read a number"},
        RefusedCase{"frames -inf", "cannot read a number"},
        RefusedCase{"frames 1000000000001", "at most 1e12"}, RefusedCase{"wait", "wrong number of arguments"},
        RefusedCase{"wait -0.5", "seconds >= 0"}, RefusedCase{"wait nan", "cannot read a number"},
        RefusedCase{"wait 33333333334", "at most 1e12 frames"},
        RefusedCase{"tap", "wrong number of arguments"},
        RefusedCase{"tap 1 2 3", "wrong number of arguments"},
        RefusedCase{"tap 10 x", "cannot read a number from \"x\""}, RefusedCase{"tap Nobody", "no object at"},
        RefusedCase{"tap Dup", "names 2 objects; give its path"}, RefusedCase{"tap Cell", "names 2 objects"},
        RefusedCase{"tap Row/Nobody", "no object at \"Row/Nobody\""},
        RefusedCase{"tap Cell/Row", "no object"}, RefusedCase{"drag Pad 1", "wrong number of arguments"},
        RefusedCase{"drag Pad 1 y", "cannot read"}, RefusedCase{"drag Nobody 1 1", "no object at"},
        RefusedCase{"type", "type needs text"}, RefusedCase{"type # only a comment", "type needs text"},
        RefusedCase{"screenshot", "wrong number of arguments"},
        RefusedCase{"screenshot a.png b.png", "wrong number of arguments"},
        RefusedCase{"screenshot a.png", "no renderer"}, RefusedCase{"dump a b", "wrong number of arguments"},
        RefusedCase{"quit now", "wrong number of arguments"},
        // Finger, mouse and window lines act on a window, which a headless run has not.
        RefusedCase{"finger down 10 10", "needs a window"}, RefusedCase{"mouse up 10 10", "needs a window"},
        RefusedCase{"window 800 600", "needs a window"},
        RefusedCase{"finger 10 10", "wrong number of arguments"},
        RefusedCase{"finger press 10 10", "takes down, move or up"},
        RefusedCase{"mouse down 10 y", "cannot read a number"}, RefusedCase{"window 0 600", "1 to 16384"},
        RefusedCase{"window 800.5 600", "1 to 16384"}),
    [](const auto& info) { return caseName(info.param.line, info.index); });

TEST_F(Runner, TheLongestRunAllowedIsAcceptedAndTheBudgetCutsItShort) {
    // The lines share this budget: the first uses up the 5 frames, so wait 1 steps none of its 30.
    // Running out is neither a ScriptError nor a quit.
    runner.setFrameBudget(5);
    EXPECT_EQ(line("frames 1e12"), 5);
    EXPECT_EQ(line("wait 1"), 0) << "the budget is the whole run's";
    EXPECT_FALSE(te->quitting());
}

TEST_F(Runner, PointerLinesLandWhereTheySay) {
    line("tap Pad");      // the centre of its rectangle, not its position
    line("tap 960 540");  // the screen's centre is the world's origin
    line("drag Pad 5 -2");
    // The centre is ((0.5 + 2.5) / 2, (0.5 + 1.5) / 2) = (1.5, 1). The drag covers (3.5, -3) in
    // five equal moves of (0.7, -0.6), and its up repeats the last position. Tap takes screen
    // coordinates, but a drag's target is a world position. The moves and the up lie outside the
    // rectangle, the first already at y = 0.4, yet they still go to the pad that took the down.
    const std::vector<std::pair<std::string, Vec3>> want{
        {"down", {1.5f, 1, 0}},     {"up", {1.5f, 1, 0}},       {"down", {0, 0, 0}},
        {"up", {0, 0, 0}},          {"down", {1.5f, 1, 0}},     {"move", {2.2f, 0.4f, 0}},
        {"move", {2.9f, -0.2f, 0}}, {"move", {3.6f, -0.8f, 0}}, {"move", {4.3f, -1.4f, 0}},
        {"move", {5, -2, 0}},       {"up", {5, -2, 0}}};
    std::vector<Pad::Got> got = pad->pointer;
    // The press on the origin misses the pad's rectangle: the backdrop takes it.
    ASSERT_EQ(back->pointer.size(), 2u);
    // Each pad records only its own events. The backdrop's two belong after the first tap's down
    // and up, hence index 2; 9 and 2 then make the 11 wanted.
    got.insert(got.begin() + 2, back->pointer.begin(), back->pointer.end());
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(got[i].what, want[i].first) << i;
        EXPECT_NEAR(got[i].at.x, want[i].second.x, 1e-4) << i;
        EXPECT_NEAR(got[i].at.y, want[i].second.y, 1e-4) << i;
    }
}

TEST_F(Runner, TypeSendsTheRestOfTheLineAsWritten) {
    // One space ends the command; every other space is typed, before and after the words too.
    for (const char* l : {"type hello world", "type   two  spaces  inside  ", "type\tafter a tab",
                          "type a#b is cut at the comment", "type \xC3\xAB", "type  1985 \r"})
        line(l);
    EXPECT_EQ(pad->texts, (std::vector<std::string>{"hello world", "  two  spaces  inside  ", "after a tab",
                                                    "a", "\xC3\xAB", " 1985 "}));
}

TEST_F(Runner, DumpWritesOneLineOfJsonOrAFile) {
    line("frames 3");
    line("dump");
    const std::string text = out.str();
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.find('\n'), text.size() - 1) << "one line";
    const auto dump = nlohmann::json::parse(text);
    EXPECT_EQ(dump["frame"], 3);
    EXPECT_EQ(dump["scene"], "S");
    EXPECT_DOUBLE_EQ(dump["t"].get<double>(), 0.1);
    int cells = 0;
    for (const auto& o : dump["objects"]) cells += o["path"] == "Row/Cell" || o["path"] == "Other/Cell";
    EXPECT_EQ(cells, 2);

    const auto file = te.scratch() / "dump.json";
    // A dump steps no frame, so the file must match the text above. It is read straight away, so
    // it has to be fully written by the time the line returns.
    line("dump " + file.string());
    std::ifstream in(file);
    EXPECT_EQ(nlohmann::json::parse(in), dump);
}

TEST_F(Runner, RunStopsAtQuitAndReportsTheLineOfARefusal) {
    std::istringstream script("frames 2\nquit\nframes 5\n");
    ScriptRunner quits(*te, script, out);
    EXPECT_EQ(quits.run(), 0);
    EXPECT_TRUE(quits.finished());
    EXPECT_TRUE(te->quitting());
    EXPECT_EQ(te->frame(), 2) << "nothing after quit runs";

    TestEngine other;
    std::istringstream bad("frames 1\n# a comment\n\nbogus\nframes 5\n");
    ScriptRunner stops(*other, bad, out);
    std::ostringstream err;
    // The refusal is printed to standard error, so cerr writes into err while run() works. Its own
    // buffer is put back before err is destroyed, or cerr would be left with a dead one.
    auto* old = std::cerr.rdbuf(err.rdbuf());
    const int status = stops.run();
    std::cerr.rdbuf(old);
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.str().find("script line 4: unknown command \"bogus\""), std::string::npos) << err.str();
    EXPECT_EQ(other->frame(), 1);
    EXPECT_FALSE(other->quitting()) << "a refused run does not quit the engine";
}

TEST_F(Runner, AnEndedScriptQuitsTheEngine) {
    // There is no quit line: running out of input ends the run with status 0 and quits the engine,
    // unlike a refusal.
    std::istringstream script("frames 2\n");
    ScriptRunner ends(*te, script, out);
    EXPECT_EQ(ends.run(), 0);
    EXPECT_TRUE(te->quitting());
}

TEST_F(Runner, ObjectsResolveByPathOrByAUniqueName) {
    EXPECT_EQ(&ScriptRunner::resolve(*te, "Pad"), &pad->object());
    EXPECT_EQ(ScriptRunner::resolve(*te, "Row/Cell").path(), "Row/Cell");
    EXPECT_EQ(ScriptRunner::resolve(*te, "Other/Cell").path(), "Other/Cell");
    SceneObject& kept = te->scenes().create("Kept");
    te->scenes().makePersistent(kept);
    te->scenes().create("Inner", &kept);
    te.frames(1);
    EXPECT_EQ(ScriptRunner::resolve(*te, "Kept/Inner").path(), "Kept/Inner") << "paths reach the kept scene";
    // An empty path, a lone slash, an empty step between slashes and a path in the wrong order are
    // refused, not matched loosely.
    for (const char* bad : {"", "/", "Row//Cell", "Cell/Row"})
        EXPECT_THROW(ScriptRunner::resolve(*te, bad), ScriptError) << "\"" << bad << "\"";
}

// Where a screenshot may go: a new file or a regular one it replaces; never a folder, a link or
// into a folder that is not there. The reason is the refusal's.
TEST_F(Runner, ScreenshotTargets) {
    namespace fs = std::filesystem;
    // Called for its effect: without a renderer a screenshot is refused with "no renderer", as in
    // the table of refused lines.
    te.renderer();
    const fs::path dir = te.scratch();
    std::ofstream(dir / "old.png") << "an old screenshot";
    fs::create_directory(dir / "folder.png");
    // The link leads to a regular file, so its refusal can only be about the link itself.
    fs::create_symlink(dir / "old.png", dir / "link.png");
    struct Case {
        fs::path target;
        const char* refusal;  // "" when written
    };
    for (const Case& c : {Case{dir / "new.png", ""}, Case{dir / "old.png", ""},
                          Case{dir / "folder.png", "it is not a regular file"},
                          Case{dir / "link.png", "it is a symbolic link"},
                          Case{dir / "missing" / "shot.png", "No such file or directory"}}) {
        const std::string why = refusal("screenshot " + c.target.string());
        if (*c.refusal) {
            EXPECT_NE(why.find("could not write the screenshot " + c.target.string() + ": " + c.refusal),
                      std::string::npos)
                << why;
        } else {
            EXPECT_EQ(why, "") << c.target;
            // The old file held 17 bytes, so this size also shows that it was replaced.
            EXPECT_GT(fs::file_size(c.target), 1000u) << c.target;
        }
    }
    EXPECT_TRUE(fs::is_symlink(dir / "link.png"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.png"));
    EXPECT_EQ(te->frame(), 0) << "a screenshot steps no frame";
}

}  // namespace
}  // namespace tl::test
