#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/contracts/Games.h"

namespace tl {

class Engine;
class StoreDatabase;
class WorkerThread;

// What the child answered, kept on the device in tables of their own in the store's file, as
// counts per day and per asked item, so a year of daily play stays far below a megabyte. Each
// answer is one transaction, written as it is given. Nothing here is ever sent anywhere.
//
// Beside the daily counts it keeps running totals per item, so the tricky items are found from a
// handful of rows however long the child has played. The whole summary reads every day, so the
// panel asks for it on a worker (summaryLater) and fills in when it comes.
//
// A game is kept under its name (GameInfo::name), the mixed level's sets under "mixed", so games
// may be added to the table without a kept row changing its meaning. The tables' layout has a
// version; a file kept by an earlier layout is brought to this one, every row with it, when the
// store opens it.
//
// Rows the game did not write (the file edited or damaged outside it: a count that is a decimal
// or a text, a game it does not know, a negative count) are skipped: never shown, never summed;
// the summary says how many there were.
class HistoryStore {
  public:
    // In this API a game is its row in kGames; the mixed level's figures and sets come after them.
    static int mixed() { return static_cast<int>(kGames.size()); }
    // Right at the first tap this many times in a row: mastered.
    static constexpr int kMasteredAfter = 5;
    static constexpr int kDays = 14;
    static constexpr int64_t kTicksPerDay = 864000000000LL;

    // One question as it ended.
    struct Answer {
        int game = 0;  // its row in kGames
        int difficulty = 1;
        std::string item;    // what was asked: "red", "D", "7", "heart", "different", "smaller"
        int wrongTaps = 0;   // before the right one
        bool left = false;   // never answered: the game was left or the app closed
        bool mixed = false;  // asked on the mixed level: counted under it as well
    };

    struct GameFigures {
        int sets = 0;      // sets of five finished
        int answered = 0;  // questions answered
        int firstTry = 0;  // of them right at the first tap
        int left = 0;      // questions left unanswered
    };

    struct Item {
        int game = 0;
        std::string item;
        int count = 0;       // missed: times missed at the first tap; mastered: times answered
        int difficulty = 1;  // missed: the highest it was asked at
    };

    struct Summary {
        // By row in kGames, then the mixed level (its questions count under their games too).
        std::vector<GameFigures> games = std::vector<GameFigures>(kGames.size() + 1);
        std::vector<Item> missed;       // most often missed first; mastered items are not among them
        std::vector<Item> mastered;     // right at the first tap the last kMasteredAfter times
        std::array<int, kDays> days{};  // questions answered per day, the oldest first, today last
        int skipped = 0;                // rows that are not the game's, left out of all of it
        bool empty() const;
    };

    // A summary being read on a worker: `ready` once `summary` may be taken (on the frame thread);
    // `read` false then when the worker could not open the file (read it on the frame thread).
    struct Reading {
        std::atomic<bool> ready{false};
        bool read = false;
        Summary summary;
    };

    // `db` must outlive the store (both are services of one engine).
    explicit HistoryStore(StoreDatabase& db);

    // Makes the store on the engine's StoreDatabase service and adds it as a service; nullptr
    // (and nothing added) when there is no database.
    static HistoryStore* install(Engine& engine);
    // A child's history (the first child's is the engine's service), opened on their database
    // when first asked for; nullptr when there is no such child or nowhere to keep it.
    static HistoryStore* ofChild(Engine& engine, size_t index);
    // The playing child's, or the engine's own when there is no family (a part tested alone).
    static HistoryStore* current(Engine& engine);
    // The local day number of a clock reading (days since 1 January of year 1).
    static int64_t dayOf(int64_t ticks) { return ticks / kTicksPerDay; }

    // Keeps one answer, and when it finished a set, that set under `finishedSet` (a row in kGames
    // or mixed()), all in one transaction. False when it could not be stored.
    bool record(int64_t day, const Answer& answer, std::optional<int> finishedSet = std::nullopt);

    Summary summary(int64_t today, size_t missedLimit = 8, size_t masteredLimit = 12) const;
    // The same read on `worker` from a connection of its own, so no frame waits for it; a store
    // kept in memory (or the browser's one thread) reads it at once.
    std::shared_ptr<const Reading> summaryLater(WorkerThread& worker, int64_t today, size_t missedLimit = 8,
                                                size_t masteredLimit = 12) const;
    // Writes the log line about skipped rows, the first time there are any.
    void noteSkipped(int rows, Engine& engine);
    // The items most often missed at the first tap and not mastered, the most missed first.
    std::vector<Item> mostMissed(size_t limit) const;
    // Deletes every answer and set kept; false when that failed.
    bool clear();

  private:
    // The layout the file holds: 0 when it has no history yet.
    int keptVersion() const;
    bool tableExists(const char* name) const;
    void migrateFirstLayout();
    bool showAsThisLayout();
    void fillItemTotals();

    StoreDatabase* db_;
    bool ready_ = false;
    bool viewsOnly_ = false;  // an earlier layout that can only be read, seen through views
    bool skippedNoted_ = false;
};

}  // namespace tl
