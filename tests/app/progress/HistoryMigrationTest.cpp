#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <tuple>

#include "app/contracts/Games.h"
#include "app/progress/HistoryStore.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/store/StoreDatabase.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;
using Value = StoreDatabase::Value;

// The fixture's day and the games as the layout without a version numbered them.
constexpr int64_t kDay = 739583;
const std::map<int64_t, std::string> kFirstLayoutGames{{0, "colors"}, {1, "letters"}, {2, "different"},
                                                       {3, "shapes"}, {4, "sizes"},   {5, "numbers"}};

// Every row of a table, each value as SQL writes it (9, 0.5, 'red', X'72'), in one order, so
// two files' tables compare whole, types and all.
std::vector<std::vector<std::string>> rowsOf(StoreDatabase& db, const std::string& table) {
    std::string columns;
    db.query("SELECT name FROM pragma_table_info(?1) ORDER BY cid", {table},
             [&](const std::vector<Value>& row) {
                 columns += (columns.empty() ? "quote(" : ", quote(") + std::get<std::string>(row[0]) + ")";
             });
    std::vector<std::vector<std::string>> out;
    db.query("SELECT " + columns + " FROM " + table, {}, [&](const std::vector<Value>& row) {
        std::vector<std::string> line;
        for (const Value& v : row) line.push_back(std::get<std::string>(v));
        out.push_back(line);
    });
    std::sort(out.begin(), out.end());
    return out;
}

// The same rows with the game column (at `gameAt`) as the step must leave it: the old numbers as
// names, a text (never the game's) as the same bytes in a blob, anything else as it was.
std::vector<std::vector<std::string>> renamed(std::vector<std::vector<std::string>> rows, size_t gameAt,
                                              bool sets) {
    for (auto& line : rows) {
        std::string& cell = line[gameAt];
        if (cell.front() == '\'') {
            std::string hex = "X'";
            for (size_t i = 1; i + 1 < cell.size(); ++i) {
                char byte[3];
                std::snprintf(byte, sizeof byte, "%02X", static_cast<unsigned char>(cell[i]));
                hex += byte;
            }
            cell = hex + "'";
        } else if (cell.find_first_not_of("0123456789") == std::string::npos) {
            const int64_t n = std::stoll(cell);
            if (kFirstLayoutGames.count(n)) cell = "'" + kFirstLayoutGames.at(n) + "'";
            if (sets && n == 6) cell = "'mixed'";
        }
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

class HistoryLayout : public ::testing::Test {
  protected:
    TempDir dir;
    Trace trace;
    Log log{trace};
    fs::path file = dir.path() / "tapalong.db";

    void SetUp() override {
        log.setEcho(false);
        fs::copy_file(fs::path(TAPALONG_SOURCE_DIR) / "tests/fixtures/history-layout1/tapalong.db", file);
    }
    // The kept history as the layout without a version has it, read straight from the file.
    std::map<std::string, std::vector<std::vector<std::string>>> firstLayout() {
        auto db = StoreDatabase::openReader(file);
        std::map<std::string, std::vector<std::vector<std::string>>> out;
        for (const char* t :
             {"progress_answers", "progress_sets", "progress_recent", "progress_items", "progress_mixed"})
            out[t] = rowsOf(*db, t);
        return out;
    }
    int version() {
        auto db = StoreDatabase::openReader(file);
        int v = -1;
        db->query("SELECT version FROM progress_version", {}, [&](const std::vector<Value>& row) {
            v = static_cast<int>(StoreDatabase::asInt(row[0], -1));
        });
        return v;
    }
};

int rowNamed(const std::string& name) {
    for (size_t i = 0; i < kGames.size(); ++i)
        if (name == kGames[i].name) return static_cast<int>(i);
    return -1;
}

// A history this game kept before: opened now, every row is there under its game's name, the
// mixed level's sets under "mixed", the figures the same game by game; the layout is recorded and
// a second opening changes nothing.
TEST_F(HistoryLayout, AKeptHistoryIsBroughtOverWholeEachRowUnderItsGame) {
    const auto before = firstLayout();
    ASSERT_FALSE(before.at("progress_answers").empty());
    ASSERT_FALSE(before.at("progress_sets").empty());
    {
        StoreDatabase db(dir.path(), log);
        HistoryStore store(db);
        EXPECT_EQ(rowsOf(db, "progress_answers"), renamed(before.at("progress_answers"), 1, false));
        EXPECT_EQ(rowsOf(db, "progress_sets"), renamed(before.at("progress_sets"), 1, true));
        EXPECT_EQ(rowsOf(db, "progress_recent"), renamed(before.at("progress_recent"), 0, false));
        EXPECT_EQ(rowsOf(db, "progress_items"), renamed(before.at("progress_items"), 0, false));
        EXPECT_EQ(rowsOf(db, "progress_mixed"), before.at("progress_mixed"));

        // What was played: a colour set at difficulty 2, the odd one out, the sizes and the
        // rainbow mix, and a letters question left after two wrong taps.
        const HistoryStore::Summary s = store.summary(kDay);
        const auto& of = [&](const char* name) { return s.games[static_cast<size_t>(rowNamed(name))]; };
        EXPECT_EQ(of("colors").sets, 2);
        EXPECT_EQ(of("different").sets, 1);
        EXPECT_EQ(of("sizes").sets, 1);
        EXPECT_EQ(of("letters").sets, 0);
        EXPECT_EQ(of("letters").left, 1);
        EXPECT_EQ(of("different").answered, 6);
        EXPECT_EQ(s.games[static_cast<size_t>(HistoryStore::mixed())].sets, 1);
        EXPECT_EQ(s.games[static_cast<size_t>(HistoryStore::mixed())].answered, 5);
        EXPECT_EQ(s.skipped, 0);
        int answered = 0;
        for (const auto& g : s.games) answered += g.answered;
        EXPECT_EQ(answered, 25 + 5) << "five sets of five, the mixed level's counted under it too";

        // New answers go on under the same names.
        ASSERT_TRUE(store.record(kDay, {.game = rowNamed("different"), .item = "different"}));
        EXPECT_EQ(store.summary(kDay).games[static_cast<size_t>(rowNamed("different"))].answered, 7);
    }
    EXPECT_EQ(version(), 2);
    const auto migrated = firstLayout();
    {
        StoreDatabase db(dir.path(), log);
        HistoryStore again(db);
    }
    EXPECT_EQ(firstLayout(), migrated) << "the second opening changes nothing";
}

// Rows the game did not write stay in the file as they were and are still skipped; none of them
// becomes a game's.
TEST_F(HistoryLayout, RowsTheGameDidNotWriteStayAsTheyWereAndSkipped) {
    {
        auto db = std::make_unique<StoreDatabase>(dir.path(), log);
        for (const char* row :
             {"INSERT INTO progress_answers VALUES(?1, 9, 1, 'x', 4, 0, 4, 0)",
              "INSERT INTO progress_answers VALUES(?1, 0.5, 1, 'red', 4, 4, 0, 0)",
              "INSERT INTO progress_answers VALUES(?1, 'colors', 1, 'red', 3, 3, 0, 0)",
              "INSERT INTO progress_sets VALUES(?1, 7, 1)", "INSERT INTO progress_sets VALUES(?1, 6.5, 1)",
              "INSERT INTO progress_items VALUES(6, 'red', 1, 1)"})
            ASSERT_TRUE(db->execute(row, std::string(row).find("?1") != std::string::npos
                                             ? std::vector<Value>{kDay}
                                             : std::vector<Value>{}))
                << row;
    }
    const auto before = firstLayout();
    StoreDatabase db(dir.path(), log);
    HistoryStore store(db);
    EXPECT_EQ(rowsOf(db, "progress_answers"), renamed(before.at("progress_answers"), 1, false));
    EXPECT_EQ(rowsOf(db, "progress_sets"), renamed(before.at("progress_sets"), 1, true));
    EXPECT_EQ(rowsOf(db, "progress_items"), renamed(before.at("progress_items"), 0, false));
    const HistoryStore::Summary s = store.summary(kDay);
    EXPECT_EQ(s.skipped, 6);
    EXPECT_EQ(s.games[static_cast<size_t>(rowNamed("colors"))].sets, 2);
    EXPECT_EQ(s.games[static_cast<size_t>(HistoryStore::mixed())].sets, 1);
}

// A kept history that can only be read shows what it holds, the same as once brought over, and
// the file is left as it is.
TEST_F(HistoryLayout, AnOlderHistoryThatCanOnlyBeReadShowsItsFigures) {
    const auto before = firstLayout();
    HistoryStore::Summary shown;
    {
        auto reader = StoreDatabase::openReader(file);
        ASSERT_TRUE(reader && reader->readOnly());
        HistoryStore store(*reader);
        shown = store.summary(kDay);
        EXPECT_FALSE(store.mostMissed(8).empty());
    }
    EXPECT_EQ(firstLayout(), before);
    EXPECT_EQ(version(), -1) << "nothing written";
    StoreDatabase db(dir.path(), log);
    HistoryStore store(db);
    const HistoryStore::Summary migrated = store.summary(kDay);
    ASSERT_EQ(shown.games.size(), migrated.games.size());
    for (size_t g = 0; g < shown.games.size(); ++g) {
        EXPECT_EQ(shown.games[g].sets, migrated.games[g].sets) << g;
        EXPECT_EQ(shown.games[g].answered, migrated.games[g].answered) << g;
        EXPECT_EQ(shown.games[g].firstTry, migrated.games[g].firstTry) << g;
        EXPECT_EQ(shown.games[g].left, migrated.games[g].left) << g;
    }
    EXPECT_EQ(shown.missed.size(), migrated.missed.size());
    EXPECT_EQ(shown.skipped, migrated.skipped);
}

}  // namespace
}  // namespace tl::test
