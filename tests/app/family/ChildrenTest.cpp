#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/family/Children.h"
#include "engine/store/PrefStore.h"
#include "support/AppWiring.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// The app's services on a data folder of the test's, as a new run of the game opens them.
struct GameRun {
    explicit GameRun(const fs::path& data) : te{{.dataDir = made(data)}} { wireApp(te, {.scenes = false}); }
    static fs::path made(const fs::path& data) {
        fs::create_directories(data);
        return data;
    }
    Children& family() { return *te->service<Children>(); }
    TestEngine te;
};

// Every path under the data folder, relative to it.
std::set<std::string> filesUnder(const fs::path& data) {
    std::set<std::string> out;
    for (const auto& e : fs::recursive_directory_iterator(data))
        out.insert(fs::relative(e.path(), data).string());
    return out;
}

// A name is kept as it was typed, whatever it holds, up to 200 characters; it never becomes SQL or
// a path: the child's folder is named by its number alone.
TEST(Children, NamesAreKeptAsTypedAndNeverReachAPath) {
    const std::string e200 = [] {
        std::string s;
        for (int i = 0; i < 200; ++i) s += "\u00e9";
        return s;
    }();
    struct Case {
        std::string typed, kept;
    };
    const Case cases[] = {
        {"", ""},
        {"Zo\u00eb", "Zo\u00eb"},
        {"\u041c\u0430\u0440\u0438\u044f", "\u041c\u0430\u0440\u0438\u044f"},
        {"\u674e\u5c0f\u9f8d", "\u674e\u5c0f\u9f8d"},
        {"O'Brien \"Bobby\"", "O'Brien \"Bobby\""},
        {"Robert'); DROP TABLE children;--", "Robert'); DROP TABLE children;--"},
        {"../../outside", "../../outside"},
        {"a/b\\c:d", "a/b\\c:d"},
        {e200, e200},                // 200 characters of two bytes each
        {e200 + "\u00e9xyz", e200},  // cut after the 200th character, never inside one
        {std::string(300, 'x'), std::string(200, 'x')},
    };
    TempDir dir;
    const fs::path data = dir.path() / "data";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.substr(0, 40));
        int64_t id = 0;
        {
            GameRun run(data);
            const auto index = run.family().add("owl", c.typed);
            ASSERT_TRUE(index);
            EXPECT_EQ(*index, 1u);
            id = run.family().list()[1].id;
            ASSERT_NE(run.family().prefs(1), nullptr);
            EXPECT_TRUE(run.family().prefs(1)->setInt("numberOfStickers", 1));
        }
        {
            GameRun again(data);
            ASSERT_EQ(again.family().count(), 2u) << "the list survived its own names";
            EXPECT_EQ(again.family().list()[1].name, c.kept);
            EXPECT_EQ(again.family().list()[1].picture, "owl");
            EXPECT_EQ(again.family().prefs(1)->getInt("numberOfStickers", 0), 1);
            for (const std::string& f : filesUnder(data)) {
                const bool family = f == "tapalong.db" || f.rfind("tapalong.db-", 0) == 0 ||
                                    f == "children" || f.rfind("cache", 0) == 0;
                const std::string own = "children/" + std::to_string(id);
                EXPECT_TRUE(family || f == own || f.rfind(own + "/", 0) == 0) << f;
            }
            ASSERT_TRUE(again.family().remove(1));
            EXPECT_FALSE(fs::exists(data / "children" / std::to_string(id)));
        }
    }
}

// Six children at most; the first stays; a removal mid-list keeps the others' stores and who plays.
TEST(Children, TheFirstStaysAndARemovalTakesOnlyItsOwnChild) {
    TempDir dir;
    const fs::path data = dir.path() / "data";
    {
        GameRun run(data);
        Children& f = run.family();
        EXPECT_FALSE(f.add("unicorn", "x")) << "only the family's pictures";
        for (const char* picture : {"fox", "owl", "rabbit", "cat", "duck"})
            ASSERT_TRUE(f.add(picture, picture));
        EXPECT_EQ(f.count(), Children::kMost);
        EXPECT_FALSE(f.add("bear", "seventh"));
        for (size_t i = 1; i < f.count(); ++i) f.prefs(i)->setInt("numberOfStickers", static_cast<int>(i));
        run.te->service<PrefStore>()->setInt("numberOfStickers", 100);
        ASSERT_TRUE(f.select(4));
        EXPECT_FALSE(f.remove(0)) << "the first child cannot be removed";
        ASSERT_TRUE(f.remove(2));
        EXPECT_EQ(f.current(), 3u) << "the one playing is still the cat";
        EXPECT_EQ(f.list()[f.current()].picture, "cat");
        EXPECT_FALSE(f.select(5));
    }
    GameRun again(data);
    Children& f = again.family();
    std::vector<std::string> pictures;
    std::vector<int> counts;
    for (size_t i = 0; i < f.count(); ++i) {
        pictures.push_back(f.list()[i].picture);
        counts.push_back(f.prefs(i)->getInt("numberOfStickers", 0));
    }
    EXPECT_EQ(pictures, (std::vector<std::string>{"bear", "fox", "rabbit", "cat", "duck"}));
    EXPECT_EQ(counts, (std::vector<int>{100, 1, 3, 4, 5}));
    ASSERT_TRUE(f.add("owl", "new"));
    EXPECT_EQ(f.prefs(5)->getInt("numberOfStickers", 0), 0) << "a new child never finds a removed one's book";
}

}  // namespace
}  // namespace tl::test
