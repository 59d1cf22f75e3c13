#include "app/progress/HistoryStore.h"

#include <map>

#include "app/contracts/Games.h"
#include "app/family/Children.h"
#include "engine/base/Threads.h"
#include "engine/core/Engine.h"
#include "engine/core/WorkerThread.h"
#include "engine/store/StoreDatabase.h"

namespace tl {

namespace {

using Value = StoreDatabase::Value;

// Games are kept by name and days as day numbers, so a row costs a few dozen bytes. The recent
// table holds, per item, the outcome of its last answers as bits (newest lowest, 1 = right at the
// first tap) and how often it was answered in all. The items table holds, per item, the questions
// missed at the first tap and the highest difficulty it was asked at, kept as the answers come, so
// the tricky items never need the whole history read. The mixed table counts the mixed level's
// questions per day (they count under their own games as well). A game's column has no type, so
// SQLite keeps what is in it as it was written: a row the game did not write stays what it was.
// One statement each, so the step from an earlier layout can run them in its transaction.
constexpr const char* kTables[] = {
    "CREATE TABLE IF NOT EXISTS progress_answers(day INTEGER NOT NULL, game NOT NULL, difficulty INTEGER "
    "NOT NULL, item TEXT NOT NULL, answered INTEGER NOT NULL, first_try INTEGER NOT NULL, wrong_taps "
    "INTEGER NOT NULL, left_unanswered INTEGER NOT NULL, PRIMARY KEY(day, game, difficulty, item)) WITHOUT "
    "ROWID",
    "CREATE TABLE IF NOT EXISTS progress_sets(day INTEGER NOT NULL, game NOT NULL, sets INTEGER NOT NULL, "
    "PRIMARY KEY(day, game)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS progress_recent(game NOT NULL, item TEXT NOT NULL, answered INTEGER NOT "
    "NULL, last_answers INTEGER NOT NULL, PRIMARY KEY(game, item)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS progress_items(game NOT NULL, item TEXT NOT NULL, missed INTEGER NOT NULL, "
    "difficulty INTEGER NOT NULL, PRIMARY KEY(game, item)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS progress_mixed(day INTEGER NOT NULL PRIMARY KEY, answered INTEGER NOT "
    "NULL, first_try INTEGER NOT NULL, left_unanswered INTEGER NOT NULL) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS progress_version(version INTEGER NOT NULL)"};

// The layout's version, the one row of progress_version. A file with progress tables and no
// version holds layout 1; a later layout is one step from the one before (migrateFirstLayout
// is the first), run in one transaction when the store opens the file.
constexpr int kVersion = 2;
constexpr const char* kSetVersion = "INSERT INTO progress_version(version) VALUES(?1)";

// Layout 1 kept a game as its row in the table of the six games it had, and the mixed
// level's sets as 6. Those numbers stay these names for good, whatever the games are now.
constexpr const char* kFirstLayoutGame =
    "CASE WHEN typeof(game) = 'integer' THEN CASE game WHEN 0 THEN 'colors' WHEN 1 THEN 'letters' WHEN 2 "
    "THEN 'different' WHEN 3 THEN 'shapes' WHEN 4 THEN 'sizes' WHEN 5 THEN 'numbers' ELSE game END WHEN "
    "typeof(game) = 'text' THEN CAST(game AS BLOB) ELSE game END";
constexpr const char* kFirstLayoutSetGame =
    "CASE WHEN typeof(game) = 'integer' THEN CASE game WHEN 0 THEN 'colors' WHEN 1 THEN 'letters' WHEN 2 "
    "THEN 'different' WHEN 3 THEN 'shapes' WHEN 4 THEN 'sizes' WHEN 5 THEN 'numbers' WHEN 6 THEN 'mixed' "
    "ELSE game END WHEN typeof(game) = 'text' THEN CAST(game AS BLOB) ELSE game END";
// Layout 1's tables with a game, their columns after it, and the game as layout 2 keeps it.
struct FirstLayoutTable {
    const char* name;
    const char* before;  // the columns before the game
    const char* after;   // and after it
    const char* game;
};
constexpr FirstLayoutTable kFirstLayout[] = {
    {"progress_answers", "day, ", ", difficulty, item, answered, first_try, wrong_taps, left_unanswered",
     kFirstLayoutGame},
    {"progress_sets", "day, ", ", sets", kFirstLayoutSetGame},
    {"progress_recent", "", ", item, answered, last_answers", kFirstLayoutGame},
    {"progress_items", "", ", item, missed, difficulty", kFirstLayoutGame},
};

constexpr const char* kMixedName = "mixed";

// A statement put together from fixed pieces of this file and the games' names (never from values).
template <class... Parts>
std::string sql(const Parts&... parts) {
    std::string out;
    (out += ... += std::string_view(parts));
    return out;
}

// The games' names as an SQL list ('colors', 'letters', ...), and an expression giving each its
// row in kGames, so lists keep the table's order. The names are the table's own (lower-case words).
std::string nameList(bool withMixed) {
    std::string out;
    for (const GameInfo& g : kGames) out += std::string(out.empty() ? "'" : ", '") + g.name + "'";
    if (withMixed) out += std::string(", '") + kMixedName + "'";
    return out;
}

std::string gameOrder(const char* column) {
    std::string out = sql("CASE ", column);
    for (size_t i = 0; i < kGames.size(); ++i)
        out += sql(" WHEN '", kGames[i].name, "' THEN ", std::to_string(i));
    return out + " END";
}

// What the game writes, row by row. A count is a whole number from 0 up to far more than a day
// (or a lifetime) can hold; a game is the name of one of kGames (sets: or the mixed level); a
// difficulty one the games have; an item a text. SQLite keeps a decimal or a word in an INTEGER
// column as it is given, so the type is checked too.
int mostDifficulties() {
    size_t most = 1;
    for (const GameInfo& g : kGames)
        for (size_t i = 0; i < g.sets.size(); ++i)
            if (g.sets[i].folder) most = std::max(most, i + 1);
    return static_cast<int>(most);
}

const std::string& gameOk() {
    static const std::string s = sql("typeof(game) = 'text' AND game IN (", nameList(false), ")");
    return s;
}

const std::string& answerOk() {
    static const std::string s =
        sql("typeof(day) = 'integer' AND ", gameOk(),
            " AND typeof(difficulty) = 'integer' AND difficulty BETWEEN 1 AND ",
            std::to_string(mostDifficulties()),
            " AND typeof(item) = 'text' AND item <> '' AND typeof(answered) = 'integer' AND answered BETWEEN "
            "0 AND "
            "100000 AND typeof(first_try) = 'integer' AND first_try BETWEEN 0 AND answered AND "
            "typeof(wrong_taps) = 'integer' AND wrong_taps BETWEEN 0 AND 10000000 AND "
            "typeof(left_unanswered) = 'integer' AND left_unanswered BETWEEN 0 AND 100000");
    return s;
}
const std::string& setOk() {
    static const std::string s =
        sql("typeof(day) = 'integer' AND typeof(game) = 'text' AND game IN (", nameList(true),
            ") AND typeof(sets) = 'integer' AND sets BETWEEN 0 AND 100000");
    return s;
}
const std::string& recentOk() {
    static const std::string s = sql(gameOk(),
                                     " AND typeof(item) = 'text' AND item <> '' AND typeof(answered) = "
                                     "'integer' AND answered BETWEEN 0 AND 1000000000 AND "
                                     "typeof(last_answers) = 'integer' AND last_answers BETWEEN 0 AND 31");
    return s;
}
const std::string& itemOk() {
    static const std::string s = sql(
        gameOk(),
        " AND typeof(item) = 'text' AND item <> '' AND typeof(missed) = 'integer' AND missed BETWEEN 0 AND "
        "1000000000 AND typeof(difficulty) = 'integer' AND difficulty BETWEEN 1 AND ",
        std::to_string(mostDifficulties()));
    return s;
}
constexpr const char* kMixedOk =
    "typeof(day) = 'integer' AND typeof(answered) = 'integer' AND answered BETWEEN 0 AND "
    "100000 AND typeof(first_try) = 'integer' AND first_try BETWEEN 0 AND answered AND "
    "typeof(left_unanswered) = 'integer' AND left_unanswered BETWEEN 0 AND 100000";

constexpr const char* kAddAnswer =
    "INSERT INTO progress_answers(day, game, difficulty, item, answered, first_try, wrong_taps, "
    "left_unanswered) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(day, game, difficulty, item) DO "
    "UPDATE SET answered = answered + excluded.answered, first_try = first_try + excluded.first_try, "
    "wrong_taps = wrong_taps + excluded.wrong_taps, left_unanswered = left_unanswered + "
    "excluded.left_unanswered";
constexpr const char* kAddRecent =
    "INSERT INTO progress_recent(game, item, answered, last_answers) VALUES(?1, ?2, 1, ?3) ON "
    "CONFLICT(game, item) DO UPDATE SET answered = answered + 1, last_answers = ((last_answers << 1) | "
    "excluded.last_answers) & ?4";
constexpr const char* kAddItem =
    "INSERT INTO progress_items(game, item, missed, difficulty) VALUES(?1, ?2, ?3, ?4) ON CONFLICT(game, "
    "item) DO UPDATE SET missed = missed + excluded.missed, difficulty = MAX(difficulty, "
    "excluded.difficulty)";
constexpr const char* kAddMixed =
    "INSERT INTO progress_mixed(day, answered, first_try, left_unanswered) VALUES(?1, ?2, ?3, ?4) ON "
    "CONFLICT(day) DO UPDATE SET answered = answered + excluded.answered, first_try = first_try + "
    "excluded.first_try, left_unanswered = left_unanswered + excluded.left_unanswered";
constexpr const char* kAddSet =
    "INSERT INTO progress_sets(day, game, sets) VALUES(?1, ?2, 1) ON CONFLICT(day, game) DO UPDATE SET "
    "sets = sets + 1";

// The bits of the last kMasteredAfter answers.
constexpr int64_t kRecentMask = (int64_t{1} << HistoryStore::kMasteredAfter) - 1;

int asInt(const Value& v) {
    return StoreDatabase::asInt(v, 0);
}

// A value that is not text, NULL included, reads as an empty string.
std::string asText(const Value& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

// A kept game's row in kGames (HistoryStore::mixed() for the mixed level's sets), or -1.
int rowOf(const Value& v) {
    const auto* name = std::get_if<std::string>(&v);
    if (!name) return -1;
    if (*name == kMixedName) return HistoryStore::mixed();
    for (size_t i = 0; i < kGames.size(); ++i)
        if (*name == kGames[i].name) return static_cast<int>(i);
    return -1;
}

// The tricky items, from the running totals: a handful of rows.
std::vector<HistoryStore::Item> readMostMissed(StoreDatabase& db, size_t limit) {
    std::vector<HistoryStore::Item> out;
    static const std::string query = sql(
        "SELECT i.game, i.item, i.missed, i.difficulty FROM (SELECT game, item, missed, difficulty FROM "
        "progress_items WHERE ",
        itemOk(), ") i LEFT JOIN (SELECT game, item, answered, last_answers FROM progress_recent WHERE ",
        recentOk(),
        ") r ON r.game = i.game AND r.item = i.item WHERE i.missed > 0 AND NOT (COALESCE(r.answered, 0) >= "
        "?1 AND COALESCE(r.last_answers, 0) = ?2) ORDER BY i.missed DESC, ",
        gameOrder("i.game"), ", i.item LIMIT ?3");
    db.query(query, {int64_t{HistoryStore::kMasteredAfter}, kRecentMask, static_cast<int64_t>(limit)},
             [&](const std::vector<Value>& row) {
                 out.push_back({rowOf(row[0]), asText(row[1]), asInt(row[2]), asInt(row[3])});
             });
    return out;
}

HistoryStore::Summary readSummary(StoreDatabase& db, int64_t today, size_t missedLimit,
                                  size_t masteredLimit) {
    HistoryStore::Summary s;
    s.games.resize(kGames.size() + 1);
    const auto gameAt = [&](const Value& v) -> HistoryStore::GameFigures* {
        const int g = rowOf(v);
        return g >= 0 && g < static_cast<int>(s.games.size()) ? &s.games[static_cast<size_t>(g)] : nullptr;
    };
    static const std::string games =
        sql("SELECT game, SUM(answered), SUM(first_try), SUM(left_unanswered) FROM progress_answers WHERE ",
            answerOk(), " GROUP BY game");
    db.query(games, {}, [&](const std::vector<Value>& row) {
        if (HistoryStore::GameFigures* g = gameAt(row[0])) {
            g->answered = asInt(row[1]);
            g->firstTry = asInt(row[2]);
            g->left = asInt(row[3]);
        }
    });
    static const std::string mixed =
        sql("SELECT SUM(answered), SUM(first_try), SUM(left_unanswered) FROM "
            "progress_mixed WHERE ",
            kMixedOk);
    db.query(mixed, {}, [&](const std::vector<Value>& row) {
        HistoryStore::GameFigures& m = s.games[static_cast<size_t>(HistoryStore::mixed())];
        m.answered = asInt(row[0]);
        m.firstTry = asInt(row[1]);
        m.left = asInt(row[2]);
    });
    static const std::string sets =
        sql("SELECT game, SUM(sets) FROM progress_sets WHERE ", setOk(), " GROUP BY game");
    db.query(sets, {}, [&](const std::vector<Value>& row) {
        if (HistoryStore::GameFigures* g = gameAt(row[0])) g->sets = asInt(row[1]);
    });
    s.missed = readMostMissed(db, missedLimit);
    static const std::string mastered =
        sql("SELECT game, item, answered FROM progress_recent WHERE ", recentOk(),
            " AND answered >= ?1 AND last_answers = ?2 ORDER BY answered DESC, ", gameOrder("game"),
            ", item LIMIT ?3");
    db.query(mastered,
             {int64_t{HistoryStore::kMasteredAfter}, kRecentMask, static_cast<int64_t>(masteredLimit)},
             [&](const std::vector<Value>& row) {
                 s.mastered.push_back({rowOf(row[0]), asText(row[1]), asInt(row[2])});
             });
    static const std::string days =
        sql("SELECT day, SUM(answered) FROM progress_answers WHERE day > ?1 AND day <= ?2 AND ", answerOk(),
            " GROUP BY day");
    db.query(days, {today - HistoryStore::kDays, today}, [&](const std::vector<Value>& row) {
        const int64_t day = std::get_if<int64_t>(&row[0]) ? std::get<int64_t>(row[0]) : -1;
        const int64_t at = HistoryStore::kDays - 1 - (today - day);
        if (at >= 0 && at < HistoryStore::kDays) s.days[static_cast<size_t>(at)] = asInt(row[1]);
    });
    static const std::string skipped =
        sql("SELECT (SELECT COUNT(*) FROM progress_answers WHERE NOT (", answerOk(),
            ")) + (SELECT COUNT(*) FROM progress_sets WHERE NOT (", setOk(),
            ")) + (SELECT COUNT(*) FROM progress_recent WHERE NOT (", recentOk(),
            ")) + (SELECT COUNT(*) FROM progress_items WHERE NOT (", itemOk(),
            ")) + (SELECT COUNT(*) FROM progress_mixed WHERE NOT (", kMixedOk, "))");
    db.query(skipped, {}, [&](const std::vector<Value>& row) { s.skipped = asInt(row[0]); });
    return s;
}

}  // namespace

bool HistoryStore::Summary::empty() const {
    for (const GameFigures& g : games)
        if (g.sets || g.answered || g.left) return false;
    return true;
}

HistoryStore::HistoryStore(StoreDatabase& db) : db_(&db) {
    const int kept = keptVersion();
    if (kept > 0 && kept < kVersion && db_->readOnly()) {
        // A file that can only be read still shows what it holds: read through views of this
        // layout, in this connection only.
        ready_ = showAsThisLayout();
        viewsOnly_ = ready_;
    } else {
        ready_ = db_->transaction([&] {
            if (kept == 1) migrateFirstLayout();
            for (const char* table : kTables) db_->execute(table);
            if (kept == 0 || kept == 1) db_->execute(kSetVersion, {int64_t{kVersion}});
        });
        ready_ = ready_ || (db_->readOnly() && db_->query("SELECT 1 FROM progress_recent LIMIT 1", {},
                                                          [](const std::vector<Value>&) {}));
    }
    if (ready_) fillItemTotals();
}

int HistoryStore::keptVersion() const {
    bool tables = false, versioned = false;
    db_->query(
        "SELECT name FROM sqlite_master WHERE type = 'table' AND name IN ('progress_answers', "
        "'progress_version')",
        {}, [&](const std::vector<Value>& row) {
            (asText(row[0]) == "progress_version" ? versioned : tables) = true;
        });
    if (!versioned) return tables ? 1 : 0;
    int version = 1;
    db_->query("SELECT MAX(version) FROM progress_version", {},
               [&](const std::vector<Value>& row) { version = std::max(version, asInt(row[0])); });
    return version;
}

bool HistoryStore::tableExists(const char* name) const {
    bool found = false;
    db_->query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = ?1", {std::string(name)},
               [&](const std::vector<Value>&) { found = true; });
    return found;
}

// Layout 1 to 2: each game kept as its name. Every row is copied, the ones the game did not write
// unchanged, so nothing is lost and none is counted under another game.
void HistoryStore::migrateFirstLayout() {
    for (const FirstLayoutTable& t : kFirstLayout) {
        if (!tableExists(t.name)) continue;
        const std::string old = sql(t.name, "_layout1");
        db_->execute(sql("ALTER TABLE ", t.name, " RENAME TO ", old));
    }
    for (const char* table : kTables) db_->execute(table);
    for (const FirstLayoutTable& t : kFirstLayout) {
        const std::string old = sql(t.name, "_layout1");
        if (!tableExists(old.c_str())) continue;
        db_->execute(sql("INSERT INTO ", t.name, "(", t.before, "game", t.after, ") SELECT ", t.before,
                         t.game, t.after, " FROM ", old));
        db_->execute(sql("DROP TABLE ", old));
    }
}

bool HistoryStore::showAsThisLayout() {
    bool ok = true;
    for (const FirstLayoutTable& t : kFirstLayout)
        if (tableExists(t.name))
            ok = db_->execute(sql("CREATE TEMP VIEW ", t.name, " AS SELECT ", t.before, t.game, " AS game",
                                  t.after, " FROM main.", t.name)) &&
                 ok;
    return ok;
}

void HistoryStore::fillItemTotals() {
    // A history kept before there were running totals gets them once, from every day it holds.
    bool haveTotals = false, haveAnswers = false;
    db_->query("SELECT EXISTS(SELECT 1 FROM progress_items), EXISTS(SELECT 1 FROM progress_answers)", {},
               [&](const std::vector<Value>& row) {
                   haveTotals = asInt(row[0]) != 0;
                   haveAnswers = asInt(row[1]) != 0;
               });
    if (haveTotals || !haveAnswers || db_->readOnly()) return;
    static const std::string fill =
        sql("INSERT INTO progress_items(game, item, missed, difficulty) SELECT game, item, SUM(answered - "
            "first_try), MAX(difficulty) FROM progress_answers WHERE ",
            answerOk(), " GROUP BY game, item");
    db_->transaction([&] { db_->execute(fill); });
}

// The store keeps a plain pointer to the database, so the database service must outlive it.
// Returns null when there is no such service.
HistoryStore* HistoryStore::install(Engine& engine) {
    auto* db = engine.service<StoreDatabase>();
    if (!db) return nullptr;
    return &engine.addService(std::make_shared<HistoryStore>(*db));
}

namespace {

// The further children's histories, each on its child's database while that lasts: a child
// removed (and a new one given the same number) gets a store of its own.
struct ChildHistories {
    struct Open {
        std::weak_ptr<StoreDatabase> db;
        std::unique_ptr<HistoryStore> store;
    };
    std::map<int64_t, Open> open;
};

}  // namespace

HistoryStore* HistoryStore::ofChild(Engine& engine, size_t index) {
    if (index == 0) return engine.service<HistoryStore>();
    Children* family = engine.service<Children>();
    const std::shared_ptr<StoreDatabase> db = family ? family->database(index) : nullptr;
    if (!db) return nullptr;
    ChildHistories* kept = engine.service<ChildHistories>();
    if (!kept) kept = &engine.addService(std::make_shared<ChildHistories>());
    ChildHistories::Open& o = kept->open[family->list()[index].id];
    if (!o.store || o.db.lock() != db) {
        o.store = std::make_unique<HistoryStore>(*db);
        o.db = db;
    }
    return o.store.get();
}

HistoryStore* HistoryStore::current(Engine& engine) {
    const Children* family = engine.service<Children>();
    return family ? ofChild(engine, family->current()) : engine.service<HistoryStore>();
}

bool HistoryStore::record(int64_t day, const Answer& a, std::optional<int> finishedSet) {
    const auto nameOf = [](int row) -> const char* {
        if (row == mixed()) return kMixedName;
        return row >= 0 && row < mixed() ? kGames[static_cast<size_t>(row)].name : nullptr;
    };
    const char* set = finishedSet ? nameOf(*finishedSet) : nullptr;
    if (!ready_ || a.item.empty() || a.game == mixed() || !nameOf(a.game) || (finishedSet && !set))
        return false;
    const Value game = std::string(nameOf(a.game));
    const bool firstTry = !a.left && a.wrongTaps == 0;
    const int64_t answered = a.left ? 0 : 1;
    return db_->transaction([&] {
        db_->execute(kAddAnswer, {day, game, int64_t{a.difficulty}, a.item, answered,
                                  int64_t{firstTry ? 1 : 0}, int64_t{a.wrongTaps}, int64_t{a.left ? 1 : 0}});
        db_->execute(kAddItem, {game, a.item, answered - (firstTry ? 1 : 0), int64_t{a.difficulty}});
        if (!a.left) db_->execute(kAddRecent, {game, a.item, int64_t{firstTry ? 1 : 0}, kRecentMask});
        if (a.mixed)
            db_->execute(kAddMixed, {day, answered, int64_t{firstTry ? 1 : 0}, int64_t{a.left ? 1 : 0}});
        if (finishedSet) db_->execute(kAddSet, {day, std::string(set)});
    });
}

std::vector<HistoryStore::Item> HistoryStore::mostMissed(size_t limit) const {
    if (!ready_) return {};
    return readMostMissed(*db_, limit);
}

HistoryStore::Summary HistoryStore::summary(int64_t today, size_t missedLimit, size_t masteredLimit) const {
    if (!ready_) return {};
    return readSummary(*db_, today, missedLimit, masteredLimit);
}

std::shared_ptr<const HistoryStore::Reading> HistoryStore::summaryLater(WorkerThread& worker, int64_t today,
                                                                        size_t missedLimit,
                                                                        size_t masteredLimit) const {
    auto reading = std::make_shared<Reading>();
    // With one thread the worker would run it at once anyway, on this thread.
    if (!ready_ || db_->inMemory() || !backgroundThreads() || viewsOnly_) {
        reading->summary = summary(today, missedLimit, masteredLimit);
        reading->read = true;
        reading->ready = true;
        return reading;
    }
    // Every write is committed as it is made, so the worker's own connection reads what this one has.
    worker.post(
        [reading, file = db_->file(), today, missedLimit, masteredLimit](const std::atomic<bool>& stopping) {
            if (!stopping)
                if (const auto reader = StoreDatabase::openReader(file)) {
                    reading->summary = readSummary(*reader, today, missedLimit, masteredLimit);
                    reading->read = true;
                }
            reading->ready = true;
        });
    return reading;
}

void HistoryStore::noteSkipped(int rows, Engine& engine) {
    if (rows <= 0 || skippedNoted_) return;
    skippedNoted_ = true;
    engine.log("Progress: " + std::to_string(rows) +
               " rows of the history are not what the game writes (edited or damaged outside it); "
               "they are skipped");
}

bool HistoryStore::clear() {
    if (!ready_) return false;
    return db_->transaction([&] {
        db_->execute("DELETE FROM progress_answers");
        db_->execute("DELETE FROM progress_sets");
        db_->execute("DELETE FROM progress_recent");
        db_->execute("DELETE FROM progress_items");
        db_->execute("DELETE FROM progress_mixed");
    });
}

}  // namespace tl
