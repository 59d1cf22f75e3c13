/*
 * Keeps the learning history in three tables and reads it back as figures for the progress panel.
 * Each answer goes through record, which adds to a daily total and shifts one bit into the item's
 * recent answers; a finished set adds to its own count. Those recent bits decide whether an item
 * is listed as missed or mastered. The constructor settles whether the tables are usable, and the
 * public reads and writes depend on that result.
 */
#include "app/progress/HistoryStore.h"

#include "app/contracts/Games.h"
#include "engine/core/Engine.h"
#include "engine/store/StoreDatabase.h"

namespace tl {

// The mixed level's sets are kept under the number after the games; a new game needs a new one.
static_assert(HistoryStore::kMixed == static_cast<int>(kGames.size()),
              "the mixed level's number is a game's");

namespace {

using Value = StoreDatabase::Value;

// Games are kept as small numbers and days as day numbers, so a row costs a few dozen bytes.
// The recent table holds, per item, the outcome of its last answers as bits (newest lowest,
// 1 = right at the first tap) and how often it was answered in all.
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
    "COMMIT;";

// One row per day, game, difficulty and item. The first answer inserts it and later ones add to
// it: a row with 3 answered and 2 first tries becomes 4 and 3 after another right first tap.
constexpr const char* kAddAnswer =
    "INSERT INTO progress_answers(day, game, difficulty, item, answered, first_try, wrong_taps, "
    "left_unanswered) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8) ON CONFLICT(day, game, difficulty, item) DO "
    "UPDATE SET answered = answered + excluded.answered, first_try = first_try + excluded.first_try, "
    "wrong_taps = wrong_taps + excluded.wrong_taps, left_unanswered = left_unanswered + "
    "excluded.left_unanswered";
// Shifts the older outcomes up, puts the new one in the lowest bit and lets the mask drop the
// oldest. With a mask of 7, stored bits 101 and a right answer give 1011, cut to 011. The first
// answer is stored as its single bit.
constexpr const char* kAddRecent =
    "INSERT INTO progress_recent(game, item, answered, last_answers) VALUES(?1, ?2, 1, ?3) ON "
    "CONFLICT(game, item) DO UPDATE SET answered = answered + 1, last_answers = ((last_answers << 1) | "
    "excluded.last_answers) & ?4";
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

}  // namespace

bool HistoryStore::Summary::empty() const {
    for (const GameFigures& g : games)
        if (g.sets || g.answered || g.left) return false;
    return true;
}

// When ready_ ends up false, record and clear return false, and the queries return empty results
// without touching the database.
HistoryStore::HistoryStore(StoreDatabase& db) : db_(&db) {
    // A file that can only be read still shows what it holds.
    ready_ = db_->createTables(kSchema) ||
             db_->query("SELECT 1 FROM progress_recent LIMIT 1", {}, [](const std::vector<Value>&) {});
}

// The store keeps a plain pointer to the database, so the database service must outlive it.
// Returns null when there is no such service.
HistoryStore* HistoryStore::install(Engine& engine) {
    auto* db = engine.service<StoreDatabase>();
    if (!db) return nullptr;
    return &engine.addService(std::make_shared<HistoryStore>(*db));
}

bool HistoryStore::record(int64_t day, const Answer& a, std::optional<int> finishedSet) {
    if (!ready_ || a.item.empty()) return false;
    // A question left unanswered is never a first try, even with no wrong taps.
    const bool firstTry = !a.left && a.wrongTaps == 0;
    // The daily total, the recent bits and the set count belong to one answer, so they are written
    // in one transaction.
    return db_->transaction([&] {
        db_->execute(kAddAnswer,
                     {day, int64_t{a.game}, int64_t{a.difficulty}, a.item, int64_t{a.left ? 0 : 1},
                      int64_t{firstTry ? 1 : 0}, int64_t{a.wrongTaps}, int64_t{a.left ? 1 : 0}});
        // Questions left unanswered do not enter the recent bits, so leaving one neither breaks
        // nor extends a run of right answers.
        if (!a.left)
            db_->execute(kAddRecent, {int64_t{a.game}, a.item, int64_t{firstTry ? 1 : 0}, kRecentMask});
        // The set has its own game number, which may differ from the answer's: a mixed set is
        // counted under kMixed while its answers stay with their games.
        if (finishedSet) db_->execute(kAddSet, {day, int64_t{*finishedSet}});
    });
}

// Ranks items by answers that were not right at the first tap, over all days and difficulties. An
// item with 5 answered and 3 first tries has 2 missed. Unanswered questions add nothing, as they
// raise neither figure.
std::vector<HistoryStore::Item> HistoryStore::mostMissed(size_t limit) const {
    std::vector<Item> out;
    if (!ready_) return out;
    // Mastered items are left out, however many misses they once had. The left join keeps items
    // without a recent row, and COALESCE makes their figures 0; a NULL would make the NOT
    // condition NULL and could drop them. The order by game and item settles ties, so the list is
    // stable.
    db_->query(
        "SELECT a.game, a.item, SUM(a.answered - a.first_try) AS missed, MAX(a.difficulty) FROM "
        "progress_answers a "
        "LEFT JOIN "
        "progress_recent r ON r.game = a.game AND r.item = a.item WHERE NOT (COALESCE(r.answered, 0) >= ?1 "
        "AND COALESCE(r.last_answers, 0) = ?2) GROUP BY a.game, a.item HAVING missed > 0 ORDER BY missed "
        "DESC, a.game, a.item LIMIT ?3",
        {int64_t{kMasteredAfter}, kRecentMask, static_cast<int64_t>(limit)},
        [&](const std::vector<Value>& row) {
            out.push_back({asInt(row[0]), asText(row[1]), asInt(row[2]), asInt(row[3])});
        });
    return out;
}

HistoryStore::Summary HistoryStore::summary(int64_t today, size_t missedLimit, size_t masteredLimit) const {
    Summary s;
    if (!ready_) return s;
    const auto gameAt = [&](const Value& v) -> GameFigures* {
        const int g = asInt(v);
        // Rows with a game number outside the array give null and are skipped, so stored data
        // cannot index past its end.
        return g >= 0 && g < static_cast<int>(s.games.size()) ? &s.games[static_cast<size_t>(g)] : nullptr;
    };
    db_->query(
        "SELECT game, SUM(answered), SUM(first_try), SUM(left_unanswered) FROM progress_answers GROUP BY "
        "game",
        {}, [&](const std::vector<Value>& row) {
            if (GameFigures* g = gameAt(row[0])) {
                g->answered = asInt(row[1]);
                g->firstTry = asInt(row[2]);
                g->left = asInt(row[3]);
            }
        });
    db_->query("SELECT game, SUM(sets) FROM progress_sets GROUP BY game", {},
               [&](const std::vector<Value>& row) {
                   if (GameFigures* g = gameAt(row[0])) g->sets = asInt(row[1]);
               });
    s.missed = mostMissed(missedLimit);
    // Mastered means that every bit of the mask is set. One wrong first tap puts a 0 in the lowest
    // bit and takes the item off this list until enough right answers push it out: with a mask of
    // 7, three of them. The missed list excludes by the same test, so no item is in both.
    db_->query(
        "SELECT game, item, answered FROM progress_recent WHERE answered >= ?1 AND last_answers = ?2 ORDER "
        "BY answered DESC, game, item LIMIT ?3",
        {int64_t{kMasteredAfter}, kRecentMask, static_cast<int64_t>(masteredLimit)},
        [&](const std::vector<Value>& row) {
            s.mastered.push_back({asInt(row[0]), asText(row[1]), asInt(row[2])});
        });
    db_->query("SELECT day, SUM(answered) FROM progress_answers WHERE day > ?1 AND day <= ?2 GROUP BY day",
               {today - kDays, today}, [&](const std::vector<Value>& row) {
                   const int64_t day = std::get_if<int64_t>(&row[0]) ? std::get<int64_t>(row[0]) : -1;
                   // The newest day goes last: with a span of 7 days, today lands at 6 and six
                   // days ago at 0. Days without a row keep their initial value.
                   const int64_t at = kDays - 1 - (today - day);
                   if (at >= 0 && at < kDays) s.days[static_cast<size_t>(at)] = asInt(row[1]);
               });
    return s;
}

bool HistoryStore::clear() {
    if (!ready_) return false;
    // Empties the tables together, so totals and recent bits do not disagree, and keeps the tables
    // themselves for the next record.
    return db_->transaction([&] {
        db_->execute("DELETE FROM progress_answers");
        db_->execute("DELETE FROM progress_sets");
        db_->execute("DELETE FROM progress_recent");
    });
}

}  // namespace tl
