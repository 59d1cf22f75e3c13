#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/WorkerPool.h"

struct sqlite3;
struct sqlite3_stmt;

namespace tl {

class Engine;
class Log;

// The one SQLite file behind the preferences and the save file. Both stores are views of it, so a
// transaction can span keys of either. Values are written at once (autocommit) unless a
// transaction is open; an unreadable file is moved aside and a fresh one started.
class StoreDatabase {
  public:
    using Value = std::variant<int64_t, double, std::string>;
    static constexpr const char* kFileName = "tapalong.db";

    // An empty directory keeps everything in memory (tests). A file that cannot be written is
    // read only; a data directory that cannot be used at all keeps this run's values in memory,
    // and writes then report that nothing was kept.
    StoreDatabase(const std::filesystem::path& dataDir, Log& log);
    // The same with no log yet: what it has to say waits for attach().
    explicit StoreDatabase(const std::filesystem::path& dataDir);
    ~StoreDatabase();
    StoreDatabase(const StoreDatabase&) = delete;
    StoreDatabase& operator=(const StoreDatabase&) = delete;

    // A database being opened on a worker.
    using Opening = Task<std::shared_ptr<StoreDatabase>>;
    // Creates the database on the engine's data directory and installs it with its PrefStore and
    // SaveStore as engine services. `ahead`, when given, is that database being opened already
    // (openAhead), taken instead.
    static void install(Engine& engine, const std::shared_ptr<Opening>& ahead = {});
    // Opens the data directory's database on a worker: a first run creates the file, several
    // syncs to the disk, while the window opens.
    static std::shared_ptr<Opening> openAhead(WorkerPool& workers, const std::filesystem::path& dataDir);
    // Warnings go to `log` from now on, those held first.
    void attach(Log& log);

    // The value as an int, or def when it is missing, not an int, or out of an int's range.
    static int asInt(const std::optional<Value>& value, int def);

    std::optional<Value> get(const char* table, const std::string& key);
    using Visit = std::function<void(const std::string& key, const Value& value)>;
    // Every entry of the table whose key starts with `prefix`, in key order, in one pass.
    void scan(const char* table, const std::string& prefix, const Visit& visit);
    // The same from a read-only connection of its own to `file`, so another thread may run it
    // while this one goes on; logs nothing. False when the file could not be read, or `stop` was
    // set before the end.
    static bool scanFile(const std::filesystem::path& file, const char* table, const std::string& prefix,
                         const Visit& visit, const std::atomic<bool>* stop = nullptr);
    // A read-only connection of its own to `file` (no check, no schema, nothing logged), for
    // queries on another thread while this one goes on; nullptr when the file cannot be opened.
    static std::unique_ptr<StoreDatabase> openReader(const std::filesystem::path& file);
    // False when the write failed or is not kept; inside a transaction that dooms the transaction.
    bool put(const char* table, const std::string& key, const Value& value);
    // Runs fn; its writes are committed together, or not at all if fn throws (the exception is
    // passed on) or a write fails (false is returned). Transactions nest.
    bool transaction(const std::function<void()>& fn);

    // For stores with tables of their own in the same file. `sql` is fixed text of the caller's;
    // every value from outside goes in `binds` (?1, ?2, ...), never into the text.
    // Creates the caller's tables (a script of statements without values); false on failure.
    bool createTables(const char* script);
    // One statement that returns no rows; false on failure, which also dooms an open transaction.
    bool execute(const std::string& sql, const std::vector<Value>& binds = {});
    // One query; `row` sees each row's columns in order (a NULL reads as an empty text).
    bool query(const std::string& sql, const std::vector<Value>& binds,
               const std::function<void(const std::vector<Value>&)>& row);

    const std::filesystem::path& file() const { return file_; }
    bool inMemory() const { return file_.empty(); }
    // The file could be opened only for reading: every write fails.
    bool readOnly() const { return readOnly_; }

  private:
    struct ReaderTag {};
    explicit StoreDatabase(ReaderTag);
    bool open(const std::filesystem::path& file);
    bool openReadOnly(const std::filesystem::path& file);
    int quickCheck(std::string& why);     // an SQLite result code
    int prepareSchema(std::string& why);  // an SQLite result code
    void close();
    void moveAside(const std::string& why);
    bool exec(const char* sql);
    sqlite3_stmt* statement(const std::string& sql);
    void bind(sqlite3_stmt* s, int index, const Value& value);
    void report(const std::string& what);

    void warn(const std::string& text);
    Log* log_ = nullptr;
    std::vector<std::string> held_;  // warnings before there was a log
    std::filesystem::path file_;
    sqlite3* db_ = nullptr;
    int depth_ = 0;
    bool doomed_ = false;
    bool readOnly_ = false;
    // The data directory could not be used at all: values live in memory for this run, and every
    // write reports that it was not kept.
    bool unkept_ = false;
    struct Statements;
    std::unique_ptr<Statements> statements_;
};

}  // namespace tl
