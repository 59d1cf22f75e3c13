#include "app/progress/HistoryStore.h"

#include "app/contracts/Games.h"
#include "engine/base/Threads.h"
#include "engine/core/Engine.h"
#include "engine/core/WorkerThread.h"
#include "engine/store/StoreDatabase.h"

namespace tl {

// The mixed level's sets are kept under the number after the games; a new game needs a new one.
static_assert(HistoryStore::kMixed == static_cast<int>(kGames.size()),
              "the mixed level's number is a game's");

namespace {

using Value = StoreDatabase::Value;

// Games are kept as small numbers and days as day numbers, so a row costs a few dozen bytes.
// The recent table holds, per item, the outcome of its last answers as bits (newest lowest,
// 1 = right at the first tap) and how often it was answered in all. The items table holds, per
// item, the questions missed at the first tap and the highest difficulty it was asked at, kept as
// the answers come, so the tricky items never need the whole history read. The mixed table counts
// the mixed level's questions per day (they count under their own games as well).
constexpr const char* kSchema =
    "BEGIN;"
    "CREATE TABLE IF NOT EXISTS progress_answers(day INTEGER NOT NULL, game INTEGER NOT NULL, "
    "difficulty INTEGER NOT NULL, item TEXT NOT NULL, answered INTEGER NOT NULL, first_try INTEGER NOT "
    "NULL, wrong_taps INTEGER NOT NULL, left_unanswered INTEGER NOT NULL, PRIMARY KEY(day, game, "
    "difficulty, item)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS progress_sets(day INTEGER NOT NULL, game INTEGER NOT NULL, sets INTEGER "
    "NOT NULL, PRIMARY KEY(day, game)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS progress_recent(game INTEGER NOT NULL, item TEXT NOT NULL, answered "
    "INTEGER NOT NULL, last_answers INTEGER NOT NULL, PRIMARY KEY(game, item)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS progress_items(game INTEGER NOT NULL, item TEXT NOT NULL, missed INTEGER "
    "NOT NULL, difficulty INTEGER NOT NULL, PRIMARY KEY(game, item)) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS progress_mixed(day INTEGER NOT NULL PRIMARY KEY, answered INTEGER NOT "
    "NULL, first_try INTEGER NOT NULL, left_unanswered INTEGER NOT NULL) WITHOUT ROWID;"
    "COMMIT;";

// What the game writes, row by row. A count is a whole number from 0 up to far more than a day
// (or a lifetime) can hold; a game is one of kGames (sets: or the mixed level); a difficulty one
// the games have; an item a text. SQLite keeps a decimal or a word in an INTEGER column as it is
// given, so the type is checked too.
static_assert(kGames.size() == 6 && kGames[0].sets.size() == 3,
              "the row checks name the games and difficulties");
constexpr const char* kAnswerOk =
    "typeof(day) = 'integer' AND typeof(game) = 'integer' AND game BETWEEN 0 AND 5 AND "
    "typeof(difficulty) = 'integer' AND difficulty BETWEEN 1 AND 3 AND typeof(item) = 'text' "
    "AND item <> '' AND typeof(answered) = 'integer' AND answered BETWEEN 0 AND 100000 AND "
    "typeof(first_try) = 'integer' AND first_try BETWEEN 0 AND answered AND "
    "typeof(wrong_taps) = 'integer' AND wrong_taps BETWEEN 0 AND 10000000 AND "
    "typeof(left_unanswered) = 'integer' AND left_unanswered BETWEEN 0 AND 100000";
constexpr const char* kSetOk =
    "typeof(day) = 'integer' AND typeof(game) = 'integer' AND game BETWEEN 0 AND 6 AND "
    "typeof(sets) = 'integer' AND sets BETWEEN 0 AND 100000";
constexpr const char* kRecentOk =
    "typeof(game) = 'integer' AND game BETWEEN 0 AND 5 AND typeof(item) = 'text' AND item <> "
    "'' AND typeof(answered) = 'integer' AND answered BETWEEN 0 AND 1000000000 AND "
    "typeof(last_answers) = 'integer' AND last_answers BETWEEN 0 AND 31";
constexpr const char* kItemOk =
    "typeof(game) = 'integer' AND game BETWEEN 0 AND 5 AND typeof(item) = 'text' AND item <> "
    "'' AND typeof(missed) = 'integer' AND missed BETWEEN 0 AND 1000000000 AND "
    "typeof(difficulty) = 'integer' AND difficulty BETWEEN 1 AND 3";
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

std::string asText(const Value& v) {
    const auto* s = std::get_if<std::string>(&v);
    return s ? *s : std::string();
}

// A statement put together from fixed pieces of this file (never from values).
template <class... Parts>
std::string sql(const Parts&... parts) {
    std::string out;
    (out += ... += std::string_view(parts));
    return out;
}

// The tricky items, from the running totals: a handful of rows.
std::vector<HistoryStore::Item> readMostMissed(StoreDatabase& db, size_t limit) {
    std::vector<HistoryStore::Item> out;
    static const std::string query = sql(
        "SELECT i.game, i.item, i.missed, i.difficulty FROM (SELECT game, item, missed, difficulty FROM "
        "progress_items WHERE ",
        kItemOk, ") i LEFT JOIN (SELECT game, item, answered, last_answers FROM progress_recent WHERE ",
        kRecentOk,
        ") r ON r.game = i.game AND r.item = i.item WHERE i.missed > 0 AND NOT (COALESCE(r.answered, 0) >= "
        "?1 AND COALESCE(r.last_answers, 0) = ?2) ORDER BY i.missed DESC, i.game, i.item LIMIT ?3");
    db.query(query, {int64_t{HistoryStore::kMasteredAfter}, kRecentMask, static_cast<int64_t>(limit)},
             [&](const std::vector<Value>& row) {
                 out.push_back({asInt(row[0]), asText(row[1]), asInt(row[2]), asInt(row[3])});
             });
    return out;
}

HistoryStore::Summary readSummary(StoreDatabase& db, int64_t today, size_t missedLimit,
                                  size_t masteredLimit) {
    HistoryStore::Summary s;
    const auto gameAt = [&](const Value& v) -> HistoryStore::GameFigures* {
        const int g = asInt(v);
        return g >= 0 && g < static_cast<int>(s.games.size()) ? &s.games[static_cast<size_t>(g)] : nullptr;
    };
    static const std::string games =
        sql("SELECT game, SUM(answered), SUM(first_try), SUM(left_unanswered) FROM progress_answers WHERE ",
            kAnswerOk, " GROUP BY game");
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
        HistoryStore::GameFigures& m = s.games[HistoryStore::kMixed];
        m.answered = asInt(row[0]);
        m.firstTry = asInt(row[1]);
        m.left = asInt(row[2]);
    });
    static const std::string sets =
        sql("SELECT game, SUM(sets) FROM progress_sets WHERE ", kSetOk, " GROUP BY game");
    db.query(sets, {}, [&](const std::vector<Value>& row) {
        if (HistoryStore::GameFigures* g = gameAt(row[0])) g->sets = asInt(row[1]);
    });
    s.missed = readMostMissed(db, missedLimit);
    static const std::string mastered =
        sql("SELECT game, item, answered FROM progress_recent WHERE ", kRecentOk,
            " AND answered >= ?1 AND last_answers = ?2 ORDER BY answered DESC, game, item LIMIT ?3");
    db.query(mastered,
             {int64_t{HistoryStore::kMasteredAfter}, kRecentMask, static_cast<int64_t>(masteredLimit)},
             [&](const std::vector<Value>& row) {
                 s.mastered.push_back({asInt(row[0]), asText(row[1]), asInt(row[2])});
             });
    static const std::string days =
        sql("SELECT day, SUM(answered) FROM progress_answers WHERE day > ?1 AND day <= ?2 AND ", kAnswerOk,
            " GROUP BY day");
    db.query(days, {today - HistoryStore::kDays, today}, [&](const std::vector<Value>& row) {
        const int64_t day = std::get_if<int64_t>(&row[0]) ? std::get<int64_t>(row[0]) : -1;
        const int64_t at = HistoryStore::kDays - 1 - (today - day);
        if (at >= 0 && at < HistoryStore::kDays) s.days[static_cast<size_t>(at)] = asInt(row[1]);
    });
    static const std::string skipped =
        sql("SELECT (SELECT COUNT(*) FROM progress_answers WHERE NOT (", kAnswerOk,
            ")) + (SELECT COUNT(*) FROM progress_sets WHERE NOT (", kSetOk,
            ")) + (SELECT COUNT(*) FROM progress_recent WHERE NOT (", kRecentOk,
            ")) + (SELECT COUNT(*) FROM progress_items WHERE NOT (", kItemOk,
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
    // A file that can only be read still shows what it holds.
    ready_ = db_->createTables(kSchema) ||
             db_->query("SELECT 1 FROM progress_recent LIMIT 1", {}, [](const std::vector<Value>&) {});
    if (ready_) fillItemTotals();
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
            kAnswerOk, " GROUP BY game, item");
    db_->transaction([&] { db_->execute(fill); });
}

HistoryStore* HistoryStore::install(Engine& engine) {
    auto* db = engine.service<StoreDatabase>();
    if (!db) return nullptr;
    return &engine.addService(std::make_shared<HistoryStore>(*db));
}

bool HistoryStore::record(int64_t day, const Answer& a, std::optional<int> finishedSet) {
    if (!ready_ || a.item.empty()) return false;
    const bool firstTry = !a.left && a.wrongTaps == 0;
    const int64_t answered = a.left ? 0 : 1;
    return db_->transaction([&] {
        db_->execute(kAddAnswer, {day, int64_t{a.game}, int64_t{a.difficulty}, a.item, answered,
                                  int64_t{firstTry ? 1 : 0}, int64_t{a.wrongTaps}, int64_t{a.left ? 1 : 0}});
        db_->execute(kAddItem,
                     {int64_t{a.game}, a.item, answered - (firstTry ? 1 : 0), int64_t{a.difficulty}});
        if (!a.left)
            db_->execute(kAddRecent, {int64_t{a.game}, a.item, int64_t{firstTry ? 1 : 0}, kRecentMask});
        if (a.mixed)
            db_->execute(kAddMixed, {day, answered, int64_t{firstTry ? 1 : 0}, int64_t{a.left ? 1 : 0}});
        if (finishedSet) db_->execute(kAddSet, {day, int64_t{*finishedSet}});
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
    if (!ready_ || db_->inMemory() || !backgroundThreads()) {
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
