/*
 * Exercises HistoryStore on a real database file in a temporary directory, checking what it
 * reports after a known run of answers. Tests feed answers through record() and read them back
 * through summary() and mostMissed(), passing the day in as a number so that no result depends on
 * the clock. Some tests go under the store and run SQL on the same database, to plant rows that
 * record() would not write or to empty a table. Reopening the store on the same directory shows
 * what lasts in the file as opposed to in memory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "app/contracts/Games.h"
#include "app/progress/HistoryStore.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using Answer = HistoryStore::Answer;
// An arbitrary fixed day number; the tests place other days relative to it, as in kToday - 13.
constexpr int64_t kToday = 739000;

class History : public ::testing::Test {
  protected:
    // Declaration order matters: members are destroyed in reverse, so the store goes before its
    // database, the database before the log it was given, and the directory last, once the file in
    // it is closed.
    TempDir dir;
    Trace trace;
    Log log{trace};
    std::unique_ptr<StoreDatabase> db;
    std::unique_ptr<HistoryStore> store;

    void SetUp() override {
        log.setEcho(false);
        open();
    }
    // Also serves as a restart in the middle of a test. The store is dropped first because it
    // works on the database it was built with, and the old database is closed before a new one
    // opens on the same directory. References or pointers taken from either one are stale after
    // this call.
    void open() {
        store.reset();
        db.reset();
        db = std::make_unique<StoreDatabase>(dir.path(), log);
        store = std::make_unique<HistoryStore>(*db);
    }
    // Records one question that finishes no set, since record() gets no third argument here. A
    // failed ASSERT_TRUE returns from this helper only, so the calling test is marked failed but
    // carries on.
    void answer(int game, const std::string& item, int wrong, int64_t day = kToday, int difficulty = 1) {
        ASSERT_TRUE(
            store->record(day, {.game = game, .difficulty = difficulty, .item = item, .wrongTaps = wrong}));
    }
};

// Keeps the order of the list and drops the other fields, so one comparison checks the items,
// their counts and their ranking together.
std::vector<std::pair<std::string, int>> names(const std::vector<HistoryStore::Item>& items) {
    std::vector<std::pair<std::string, int>> out;
    for (const auto& i : items) out.emplace_back(i.item, i.count);
    return out;
}

TEST_F(History, FiguresPerGameCountAnswersFirstTriesSetsAndLeftQuestions) {
    answer(kLettersBoard, "D", 2);
    answer(kLettersBoard, "D", 0);
    answer(kLettersBoard, "A", 0);
    answer(kNumberBoard, "7", 1);
    // Has a wrong tap as well as being left, so it would show up in the answered figure if the two
    // were mixed up.
    ASSERT_TRUE(store->record(kToday, {.game = kLettersBoard, .item = "B", .wrongTaps = 1, .left = true}));
    // The third argument names the game under which a finished set is counted. It can differ from
    // the question's own game, as the mixed set below shows.
    ASSERT_TRUE(store->record(kToday, {.game = kLettersBoard, .item = "C"}, kLettersBoard));
    ASSERT_TRUE(store->record(kToday, {.game = kShapesBoard, .item = "star"}, HistoryStore::mixed()));

    const auto s = store->summary(kToday);
    const auto& letters = s.games[kLettersBoard];
    // Counted are D twice, A and C; of these only the first D had wrong taps, which leaves three
    // first tries.
    EXPECT_EQ(letters.answered, 4);
    EXPECT_EQ(letters.firstTry, 3);
    EXPECT_EQ(letters.left, 1) << "a left question is neither answered nor right";
    EXPECT_EQ(letters.sets, 1);
    EXPECT_EQ(s.games[kNumberBoard].answered, 1);
    EXPECT_EQ(s.games[kNumberBoard].firstTry, 0);
    EXPECT_EQ(s.games[HistoryStore::mixed()].sets, 1) << "a mixed set counts under the mixed level";
    EXPECT_EQ(s.games[kShapesBoard].sets, 0);
    EXPECT_EQ(s.games[kShapesBoard].answered, 1) << "its question counts under its own game";
    // The last entry is today: four letters, one number and one shape make 6, with the left
    // question not counted.
    EXPECT_EQ(s.days.back(), 6);
}

TEST_F(History, MissedItemsComeMostMissedFirstAndMasteredOnesLeaveTheList) {
    struct Step {
        int game;
        const char* item;
        int wrong;
    };
    // G missed three times, D twice, heart once; "red" right five times running after a miss;
    // "7" right five times but missed at the sixth.
    const Step steps[] = {{kLettersBoard, "G", 1},    {kLettersBoard, "D", 3}, {kLettersBoard, "G", 2},
                          {kShapesBoard, "heart", 1}, {kLettersBoard, "D", 1}, {kLettersBoard, "G", 1},
                          {kColorBoard, "red", 1}};
    for (const Step& s : steps) answer(s.game, s.item, s.wrong);
    for (int i = 0; i < 5; ++i) answer(kColorBoard, "red", 0);
    for (int i = 0; i < 5; ++i) answer(kNumberBoard, "7", 0);
    answer(kNumberBoard, "7", 1);

    const auto s = store->summary(kToday);
    // D had 3 and then 1 wrong taps, yet counts 2, one for each question missed. heart and 7 tie
    // at 1, and the expected order fixes that tie as well.
    EXPECT_EQ(names(s.missed),
              (std::vector<std::pair<std::string, int>>{{"G", 3}, {"D", 2}, {"heart", 1}, {"7", 1}}))
        << "counts are questions missed at the first tap, not wrong taps";
    // The count here is how often the item was asked, not how often it was missed: red has one
    // miss and five right answers, so 6.
    EXPECT_EQ(names(s.mastered), (std::vector<std::pair<std::string, int>>{{"red", 6}}));
    EXPECT_EQ(names(store->mostMissed(2)), (std::vector<std::pair<std::string, int>>{{"G", 3}, {"D", 2}}));

    // Four more right first time are not yet five in a row for "7".
    for (int i = 0; i < 4; ++i) answer(kNumberBoard, "7", 0);
    EXPECT_EQ(names(store->summary(kToday).mastered).size(), 1u);
    answer(kNumberBoard, "7", 0);
    EXPECT_EQ(names(store->summary(kToday).mastered).size(), 2u);
}

TEST_F(History, TheLastFourteenDaysEndToday) {
    answer(kColorBoard, "red", 0, kToday);
    answer(kColorBoard, "red", 0, kToday);
    answer(kColorBoard, "blue", 0, kToday - 1);
    answer(kColorBoard, "blue", 0, kToday - 13);
    answer(kColorBoard, "blue", 0, kToday - 14);  // fifteen days ago: not shown
    answer(kColorBoard, "blue", 0, kToday + 1);   // a clock set back: not shown either
    const auto s = store->summary(kToday);
    // The index is 13 minus the days gone by: today lands at 13, yesterday at 12 and kToday - 13
    // at 0. Days without answers stay 0 rather than being left out.
    std::array<int, HistoryStore::kDays> want{};
    want[0] = 1;
    want[12] = 1;
    want[13] = 2;
    EXPECT_EQ(s.days, want);
    EXPECT_EQ(s.games[kColorBoard].answered, 6) << "the totals keep every day";
}

TEST_F(History, KeptAcrossReopeningAndClearedAsAWholeLeavingOtherKeys) {
    // The empty deleter leaves ownership with the fixture, whose unique_ptr closes the database.
    // This PrefStore must not be used once open() has replaced that database, so a second one is
    // built for the check at the end.
    PrefStore prefs(std::shared_ptr<StoreDatabase>(db.get(), [](StoreDatabase*) {}));
    ASSERT_TRUE(prefs.setInt("numberOfStickers", 3));
    answer(kLettersBoard, "D", 2);
    ASSERT_TRUE(store->record(kToday, {.game = kLettersBoard, .item = "E"}, kLettersBoard));
    open();
    auto s = store->summary(kToday);
    EXPECT_EQ(s.games[kLettersBoard].answered, 2);
    EXPECT_EQ(names(s.missed), (std::vector<std::pair<std::string, int>>{{"D", 1}}));
    ASSERT_TRUE(store->clear());
    // Reopening before the checks proves that the rows are gone from the file, not just from the
    // store's memory.
    open();
    s = store->summary(kToday);
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(s.missed.empty());
    EXPECT_EQ(s.days, (std::array<int, HistoryStore::kDays>{}));
    PrefStore after(std::shared_ptr<StoreDatabase>(db.get(), [](StoreDatabase*) {}));
    EXPECT_EQ(after.getInt("numberOfStickers"), 3) << "clearing the history touches no other key";
}

// A year of a child who plays every day, ten sets on the rainbow level and every item of every
// game asked each day besides, stays under a megabyte.
TEST_F(History, AYearOfDailyPlayStaysUnderAMegabyte) {
    const std::vector<std::pair<int, std::vector<std::string>>> items = {
        {kColorBoard,
         {"red", "blue", "yellow", "green", "orange", "purple", "pink", "brown", "black", "white", "gray"}},
        {kLettersBoard, {"A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M",
                         "N", "O", "P", "Q", "R", "S", "T", "U", "V", "W", "X", "Y", "Z"}},
        {kNumberBoard, {"1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9",  "10",
                        "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}},
        {kShapesBoard, {"circle", "square", "triangle", "star", "heart"}},
        {kDifferentBoard, {"different"}},
        {kSizeBoard, {"smaller", "bigger"}}};
    // The fixed seed gives the same sequence on each run, so the size measured below does not vary
    // by chance.
    std::mt19937 rng(7);
    // One outer transaction only to keep the test quick; the file is the same as with one per answer.
    ASSERT_TRUE(db->transaction([&] {
        // Both ends are included, which makes 365 days. Each day asks the 65 items listed above
        // once, with difficulty 1 to 3 and 0 to 2 wrong taps.
        for (int64_t day = kToday - 364; day <= kToday; ++day) {
            for (const auto& [game, names] : items)
                for (const auto& item : names) {
                    const int difficulty = 1 + static_cast<int>(rng() % 3);
                    store->record(day, {.game = game,
                                        .difficulty = difficulty,
                                        .item = item,
                                        .wrongTaps = static_cast<int>(rng() % 3)});
                }
            // Ten finished sets a day over 365 days give the 3650 checked below.
            for (int set = 0; set < 10; ++set)
                store->record(day, {.game = kShapesBoard, .item = "star"}, HistoryStore::mixed());
        }
    }));
    const auto s = store->summary(kToday);
    EXPECT_EQ(s.games[HistoryStore::mixed()].sets, 3650);
    store.reset();
    db.reset();  // closing folds the write-ahead log into the file
    // Measured only after the close; before it, part of the data could still sit in the log beside
    // the file and the size would come out too small.
    const auto size = fs::file_size(dir.path() / StoreDatabase::kFileName);
    EXPECT_LT(size, 1u << 20) << size << " bytes";
}

}  // namespace
}  // namespace tl::test

namespace tl::test {
namespace {

// Rows the game never writes, put in the file from outside: each is left out of every figure and
// list, and the summary counts it among the skipped rows (logged once by the panel).
TEST_F(History, RowsTheGameDoesNotWriteAreSkippedNeverShownOrSummed) {
    struct Bad {
        const char* name;
        const char* sql;  // ?1 is today
    };
    // Each row breaks one rule, such as a value's type, its sign, its range or the relation
    // between two counts: white was asked once but is right five times. Together they cover all
    // five progress tables.
    const Bad bad[] = {
        {"a decimal count", "INSERT INTO progress_answers VALUES(?1, 'colors', 1, 'blue', 2.5, 1, 0, 0)"},
        {"a text count", "INSERT INTO progress_answers VALUES(?1, 'colors', 1, 'green', 'lots', 1, 0, 0)"},
        {"a text game", "INSERT INTO progress_answers VALUES(?1, 'colours', 1, 'pink', 9, 9, 0, 0)"},
        {"a negative count",
         "INSERT INTO progress_answers VALUES(?1, 'colors', 1, 'gray', -999731, 0, 0, 0)"},
        {"more right than asked",
         "INSERT INTO progress_answers VALUES(?1, 'colors', 1, 'white', 1, 5, 0, 0)"},
        {"a game out of range", "INSERT INTO progress_answers VALUES(?1, 9, 1, 'x', 4, 0, 4, 0)"},
        {"a game as a number", "INSERT INTO progress_answers VALUES(?1, 0, 1, 'blue', 1, 1, 0, 0)"},
        {"a text day", "INSERT INTO progress_answers VALUES('today', 'colors', 1, 'black', 4, 0, 4, 0)"},
        {"negative sets", "INSERT INTO progress_sets VALUES(?1, 'different', -5)"},
        {"decimal sets", "INSERT INTO progress_sets VALUES(?1, 'shapes', 0.5)"},
        {"a text game's sets", "INSERT INTO progress_sets VALUES(?1, 'x', 3)"},
        {"a negative miss total", "INSERT INTO progress_items VALUES('colors', 'orange', -40, 1)"},
        {"a text miss total", "INSERT INTO progress_items VALUES('colors', 'purple', 'many', 1)"},
        {"a recent row out of range", "INSERT INTO progress_recent VALUES('colors', 'brown', 7, 999)"},
        {"a decimal mixed count", "INSERT INTO progress_mixed VALUES(?1, 1.5, 0, 0)"},
    };
    answer(kColorBoard, "red", 1);
    answer(kColorBoard, "red", 0);
    ASSERT_TRUE(store->record(kToday, {.game = kColorBoard, .item = "red"}, kColorBoard));
    // The baseline from valid answers alone; each later summary must match it, whatever has been
    // planted by then.
    const HistoryStore::Summary clean = store->summary(kToday);
    ASSERT_EQ(clean.skipped, 0);
    int rows = 0;
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // A value is bound only when the statement has a ?1 to take it; some rows carry no day,
        // and one has a text in its place.
        const bool usesDay = std::string_view(b.sql).find("?1") != std::string_view::npos;
        ASSERT_TRUE(db->execute(b.sql, usesDay ? std::vector<StoreDatabase::Value>{kToday}
                                               : std::vector<StoreDatabase::Value>{}));
        ++rows;
        const HistoryStore::Summary s = store->summary(kToday);
        // Bad rows pile up in the file, so the skipped figure must grow by exactly one each time.
        // A row that was missed, or counted twice, fails at its own name in the trace.
        EXPECT_EQ(s.skipped, rows);
        for (size_t g = 0; g < s.games.size(); ++g) {
            EXPECT_EQ(s.games[g].answered, clean.games[g].answered) << g;
            EXPECT_EQ(s.games[g].firstTry, clean.games[g].firstTry) << g;
            EXPECT_EQ(s.games[g].left, clean.games[g].left) << g;
            EXPECT_EQ(s.games[g].sets, clean.games[g].sets) << g;
        }
        EXPECT_EQ(s.days, clean.days);
        EXPECT_EQ(names(s.missed), names(clean.missed));
        EXPECT_EQ(names(s.mastered), names(clean.mastered));
        // The limit of 8 is above the single missed item, red, so a planted item that slipped in
        // would lengthen the list and be seen.
        EXPECT_EQ(names(store->mostMissed(8)), names(clean.missed)) << "nor asked as tricky";
    }
    // The panel's log line comes once, however often it is opened.
    HistoryStore::Summary s = store->summary(kToday);
    TestEngine te;
    store->noteSkipped(s.skipped, *te);
    store->noteSkipped(s.skipped, *te);
    EXPECT_EQ(te.logLines("rows of the history are not what the game writes"), 1);
}

// A history kept before the per-item totals existed gets them from its days when first opened,
// without the rows the game did not write.
TEST_F(History, TotalsAreMadeOnceFromAnOlderHistory) {
    answer(kLettersBoard, "D", 2, kToday - 3, 2);
    answer(kLettersBoard, "D", 1, kToday - 1);
    answer(kLettersBoard, "G", 1);
    // The count is the text 'x', so when the totals are rebuilt from the daily rows, Q must not
    // appear among them.
    ASSERT_TRUE(
        db->execute("INSERT INTO progress_answers VALUES(?1, 'letters', 1, 'Q', 'x', 0, 0, 0)", {kToday}));
    const auto before = names(store->mostMissed(8));
    // Emptying the totals while keeping the daily rows imitates the older history; the store built
    // by open() then has to fill them again.
    ASSERT_TRUE(db->execute("DELETE FROM progress_items"));
    open();
    EXPECT_EQ(names(store->mostMissed(8)), before);
    EXPECT_EQ(before, (std::vector<std::pair<std::string, int>>{{"D", 2}, {"G", 1}}));
    // D was asked at difficulty 2 first and at 1 two days later, so taking the latest value
    // instead of the highest would give 1.
    EXPECT_EQ(store->mostMissed(8)[0].difficulty, 2) << "the highest it was asked at";
}

}  // namespace
}  // namespace tl::test
