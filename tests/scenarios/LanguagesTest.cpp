#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "scenarios/RunnerProcess.h"
#include "support/BuildPaths.h"

// The game in each family's language: the caption written in it, the voice from its own folder,
// the choice made behind the gate and kept, and never another language's voice mid-sentence.
namespace tl::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kClock = "639000000000000000";

// The build's assets with a folder of clips for Catalan and Italian instead of any it ships: the
// English clips under the language's own paths (what matters here is which folder a clip is played from).
// `leaveOut` names clips ("audio/colors/red") the languages lack.
fs::path assetsWithLanguageClips(const fs::path& dir, const std::vector<std::string>& leaveOut = {}) {
    const fs::path root = dir / "assets";
    const fs::path from = builtAssets();
    fs::create_directories(root);
    for (auto it = fs::recursive_directory_iterator(from); it != fs::recursive_directory_iterator(); ++it) {
        const fs::directory_entry& e = *it;
        const fs::path rel = e.path().lexically_relative(from);
        // The languages' own clips are the fixture's below, whatever the build ships.
        if (rel.begin() != rel.end() && *rel.begin() == "lang" && e.is_directory() &&
            rel.filename() == "audio") {
            it.disable_recursion_pending();
            continue;
        }
        const fs::path to = root / rel;
        if (e.is_directory())
            fs::create_directories(to);
        else
            fs::create_symlink(e.path(), to);
    }
    for (const char* code : {"ca", "it"})
        for (const char* folder :
             {"questions", "colors", "alphabet", "numbers", "shapes", "positive", "negative"}) {
            const fs::path to = root / "lang" / code / "audio" / folder;
            fs::create_directories(to);
            for (const auto& clip : fs::directory_iterator(root / "audio" / folder)) {
                const std::string asset = std::string("audio/") + folder + "/" + clip.path().stem().string();
                if (std::find(leaveOut.begin(), leaveOut.end(), asset) != leaveOut.end()) continue;
                fs::create_symlink(fs::read_symlink(clip.path()), to / clip.path().filename());
            }
        }
    return root;
}

struct Question {
    std::string caption;
    std::vector<std::string> clips;  // the question voice's clips, in order
};

// The first question of the level's game, in `language`.
Question firstQuestion(const fs::path& assets, const std::string& language, int level) {
    TempDir dir;
    const fs::path trace = dir.path() / "trace.jsonl";
    RunnerProcess game{
        {"--trace", trace.string(), "--clock", kClock, "--assets", assets.string(), "--lang", language}};
    game.send("frames 2");
    game.send("tap LevelButton" + std::to_string(level));
    game.send("wait 4");
    Question q;
    q.caption = objectAt(game.dump(), "QuestionText")["text"];
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    for (const auto& e : readTrace(trace, "audio"))
        if (e["source"] == "QuestionAudio" && e["action"] == "play")
            q.clips.push_back(e["clip"].is_null() ? "(none)" : e["clip"].get<std::string>());
    return q;
}

TEST(Languages, TheFirstQuestionOfEachGameIsWrittenAndSpokenInTheChosenLanguage) {
    TempDir dir;
    const fs::path assets = assetsWithLanguageClips(dir.path());
    struct Row {
        int level;
        const char* language;
        const char* captionStart;  // the caption up to the item's word
        const char* folder;        // where its clips come from
    };
    const Row rows[] = {
        {0, "en", "Which color is ", "audio/"},
        {0, "ca", "Quin és el color ", "lang/ca/audio/"},
        {0, "it", "Qual è il colore ", "lang/it/audio/"},
        {1, "en", "Which letter is ...?", "audio/"},
        {1, "ca", "Quina és la lletra...?", "lang/ca/audio/"},
        {1, "it", "Qual è la lettera...?", "lang/it/audio/"},
        {2, "en", "Which one is different?", "audio/"},
        {2, "ca", "Quin és diferent?", "lang/ca/audio/"},
        {2, "it", "Qual è diverso?", "lang/it/audio/"},
        {3, "en", "Which shape is a ", "audio/"},
        {3, "ca", "Quina forma és un", "lang/ca/audio/"},
        {3, "it", "Quale forma è un", "lang/it/audio/"},
        {4, "en", "Which is ", "audio/"},
        {4, "ca", "Quin és més ", "lang/ca/audio/"},
        {4, "it", "Qual è più ", "lang/it/audio/"},
        {5, "en", "Which number is ...?", "audio/"},
        {5, "ca", "Quin és el número...?", "lang/ca/audio/"},
        {5, "it", "Qual è il numero...?", "lang/it/audio/"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.language) + " level " + std::to_string(r.level));
        const Question q = firstQuestion(assets, r.language, r.level);
        EXPECT_EQ(q.caption.rfind(r.captionStart, 0), 0u) << q.caption;
        ASSERT_FALSE(q.clips.empty());
        for (const std::string& clip : q.clips) EXPECT_EQ(clip.rfind(r.folder, 0), 0u) << clip;
    }
}

TEST(Languages, AClipMissingInALanguageIsSilenceNotTheEnglishVoice) {
    TempDir dir;
    std::vector<std::string> missing;
    for (const char* c : {"red", "blue", "yellow", "green", "orange"})
        missing.push_back(std::string("audio/colors/") + c);
    const fs::path assets = assetsWithLanguageClips(dir.path(), missing);
    const Question q = firstQuestion(assets, "ca", 0);
    // The question's opening is said; the colour's word is not, in no other voice either.
    ASSERT_EQ(q.clips.size(), 1u);
    EXPECT_EQ(q.clips[0], "lang/ca/audio/questions/which-color-is");
}

TEST(Languages, AChildPlaysAWholeColourSetAndTakesTheStickerInCatalan) {
    TempDir dir;
    const fs::path assets = assetsWithLanguageClips(dir.path());
    const fs::path trace = dir.path() / "trace.jsonl";
    RunnerProcess game{
        {"--trace", trace.string(), "--clock", kClock, "--assets", assets.string(), "--lang", "ca"}};
    // The first level's colours as a Catalan family says them.
    const std::map<std::string, std::string> colour = {
        {"vermell", "red"}, {"blau", "blue"}, {"groc", "yellow"}, {"verd", "green"}, {"taronja", "orange"}};
    game.send("frames 2");
    game.send("tap LevelButton0");
    game.send("frames 3");
    for (int question = 1; question <= 5; ++question) {
        nlohmann::json d = game.dump();
        ASSERT_EQ(d["scene"], "GameScene");
        const std::string caption = objectAt(d, "QuestionText")["text"];
        const std::string prefix = "Quin és el color ";
        ASSERT_EQ(caption.rfind(prefix, 0), 0u) << caption;
        const auto asked = colour.find(caption.substr(prefix.size(), caption.size() - prefix.size() - 1));
        ASSERT_NE(asked, colour.end()) << caption;
        std::string right, wrong;
        for (int k = 0; k < 4; ++k) {
            const std::string path = "GameBoards/ColorBoard/btn" + std::to_string(k);
            (objectAt(d, path)["sprite"] == asked->second ? right : wrong) = path;
        }
        ASSERT_FALSE(right.empty()) << asked->second << " is not on the board";
        if (question == 2) game.send("tap " + wrong);
        game.send("tap " + right);
        game.send(question < 5 ? "wait 3.1" : "wait 2.1");
    }
    ASSERT_EQ(game.dump()["scene"], "StickerScene");
    game.send("frames 1");
    game.send("drag sticker2 -4.5 2.25");
    game.send("wait 3.2");
    EXPECT_EQ(game.dump()["scene"], "LevelScreen");
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);

    int questions = 0, words = 0, praise = 0, encouragement = 0;
    for (const auto& e : readTrace(trace, "audio")) {
        if (e["action"] != "play" || !e["clip"].is_string()) continue;
        const std::string clip = e["clip"];
        if (clip.rfind("audio/fx/", 0) == 0 || clip.rfind("audio/music/", 0) == 0) continue;
        EXPECT_EQ(clip.rfind("lang/ca/audio/", 0), 0u) << "not Catalan: " << clip;
        questions += clip == "lang/ca/audio/questions/which-color-is";
        words += clip.rfind("lang/ca/audio/colors/", 0) == 0;
        praise += clip.rfind("lang/ca/audio/positive/positive-", 0) == 0;
        encouragement += clip.rfind("lang/ca/audio/negative/negative-", 0) == 0;
    }
    EXPECT_EQ(questions, 5);
    EXPECT_GE(words, 1);  // a quick answer may cut a question short before its colour is said
    // Every right answer is praised and the one wrong tap encouraged, in the frame of the tap.
    EXPECT_EQ(praise, 5);
    EXPECT_EQ(encouragement, 1);
}

// The language the game starts in with this system language and no choice made.
std::string startingCaption(const std::string& systemLanguage, const std::vector<std::string>& args = {}) {
    ::setenv("LC_ALL", systemLanguage.c_str(), 1);  // NOLINT(concurrency-mt-unsafe): before the child starts
    std::vector<std::string> all{"--clock", kClock};
    all.insert(all.end(), args.begin(), args.end());
    RunnerProcess game{all};
    ::unsetenv("LC_ALL");  // NOLINT(concurrency-mt-unsafe)
    game.send("frames 2");
    game.send("tap LevelButton2");
    game.send("wait 1");
    const std::string caption = objectAt(game.dump(), "QuestionText")["text"];
    game.send("quit");
    EXPECT_EQ(game.finish(), 0);
    return caption;
}

TEST(Languages, TheSystemLanguageIsTakenWhenTheGameHasItElseEnglish) {
    EXPECT_EQ(startingCaption("ca_ES.UTF-8"), "Quin és diferent?");
    EXPECT_EQ(startingCaption("it_IT.UTF-8"), "Qual è diverso?");
    EXPECT_EQ(startingCaption("fr_FR.UTF-8"), "Which one is different?");
    EXPECT_EQ(startingCaption("C"), "Which one is different?");
    // --lang wins over the system's; an unknown one is told and falls back.
    EXPECT_EQ(startingCaption("ca_ES.UTF-8", {"--lang", "it"}), "Qual è diverso?");
    EXPECT_EQ(startingCaption("fr_FR.UTF-8", {"--lang", "xx"}), "Which one is different?");
}

TEST(Languages, AGrownUpSwitchesThroughTheGateAtOnceAndTheChoiceIsKept) {
    TempDir data;
    const fs::path assets = assetsWithLanguageClips(data.path());
    const fs::path trace = data.path() / "trace.jsonl";
    {
        ::setenv("LC_ALL", "C", 1);  // NOLINT(concurrency-mt-unsafe): before the child starts
        RunnerProcess game{{"--clock", kClock, "--data-dir", (data.path() / "data").string(), "--assets",
                            assets.string(), "--trace", trace.string()}};
        ::unsetenv("LC_ALL");  // NOLINT(concurrency-mt-unsafe)
        game.send("frames 2");
        game.send("tap SettingsButton");
        game.send("frames 2");
        game.send("tap LanguageButton");
        game.send("frames 2");
        nlohmann::json d = game.dump();
        EXPECT_EQ(objectAt(d, "ParentArea/SettingsPanel/Title")["text"], "Settings");
        EXPECT_EQ(objectAt(d, "ParentArea/Language/LanguagePanel")["activeInHierarchy"],
                  false);  // the gate first
        for (const char* key : {"GateKey1", "GateKey9", "GateKey8", "GateKey0", "ConfirmButton"})
            game.send(std::string("tap ") + key);
        game.send("frames 3");
        d = game.dump();
        EXPECT_EQ(objectAt(d, "ParentArea/Language/LanguagePanel")["activeInHierarchy"], true);
        EXPECT_EQ(objectAt(d, "ParentArea/Language/LanguagePanel/Language_ca/Caption")["text"], "Català");
        EXPECT_EQ(objectAt(d, "ParentArea/Language/LanguagePanel/Language_it/Caption")["text"], "Italiano");
        game.send("tap Language_ca");
        game.send("frames 3");
        d = game.dump();
        // At once: the settings panel is back, in Catalan.
        EXPECT_EQ(objectAt(d, "ParentArea/SettingsPanel")["activeInHierarchy"], true);
        EXPECT_EQ(objectAt(d, "ParentArea/SettingsPanel/Title")["text"], "Ajustos");
        EXPECT_EQ(objectAt(d, "ParentArea/SettingsPanel/LanguageButton/Caption")["text"], "Llengua");
        // And the voice: the next question is spoken from the Catalan folder.
        game.send("tap closeSettings");
        game.send("tap LevelButton0");
        game.send("wait 3");
        game.send("quit");
        EXPECT_EQ(game.finish(), 0);
        std::vector<std::string> spoken;
        for (const auto& e : readTrace(trace, "audio"))
            if (e["source"] == "QuestionAudio" && e["action"] == "play" && e["clip"].is_string())
                spoken.push_back(e["clip"]);
        ASSERT_FALSE(spoken.empty());
        for (const std::string& clip : spoken) EXPECT_EQ(clip.rfind("lang/ca/audio/", 0), 0u) << clip;
    }
    ::setenv("LC_ALL", "it_IT.UTF-8", 1);  // NOLINT(concurrency-mt-unsafe): the choice beats the system's
    RunnerProcess again{{"--clock", kClock, "--data-dir", (data.path() / "data").string()}};
    ::unsetenv("LC_ALL");  // NOLINT(concurrency-mt-unsafe)
    again.send("frames 2");
    again.send("tap SettingsButton");
    again.send("frames 2");
    EXPECT_EQ(objectAt(again.dump(), "ParentArea/SettingsPanel/Title")["text"], "Ajustos");
    again.send("quit");
    EXPECT_EQ(again.finish(), 0);
}

}  // namespace
}  // namespace tl::test
