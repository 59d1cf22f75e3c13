#include "engine/store/StoreDatabase.h"

#include <sqlite3.h>

#include <ctime>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "engine/base/DataSync.h"
#include "engine/base/Log.h"
#include "engine/base/Threads.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/store/SaveStore.h"

namespace fs = std::filesystem;

namespace tl {

namespace {

// Table names are fixed here, never taken from outside; keys and values are always bound.
// One transaction, so a new file's tables cost one commit.
constexpr const char* kSchema =
    "BEGIN;"
    "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "CREATE TABLE IF NOT EXISTS saves(key TEXT PRIMARY KEY NOT NULL, value) WITHOUT ROWID;"
    "COMMIT;";

bool unreadable(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string stamp() {
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

}  // namespace

struct StoreDatabase::Statements {
    std::unordered_map<std::string, sqlite3_stmt*> bySql;
    ~Statements() {
        for (auto& [sql, s] : bySql) sqlite3_finalize(s);
    }
};

StoreDatabase::StoreDatabase(const fs::path& dataDir, Log& log) : StoreDatabase(dataDir) {
    attach(log);
}

StoreDatabase::StoreDatabase(const fs::path& dataDir) {
    if (!dataDir.empty()) {
        const fs::path file = dataDir / kFileName;
        if (open(file)) return;
        // A folder that cannot be written (a read-only medium, say) still shows what is kept there.
        if (openReadOnly(file)) {
            warn("Store: " + file.string() + " can only be read; nothing new is kept");
            return;
        }
        warn("Store: " + file.string() + " cannot be used; keeping this run's values in memory");
        unkept_ = true;
    }
    file_.clear();
    open({});
}

StoreDatabase::~StoreDatabase() {
    close();
}

void StoreDatabase::install(Engine& engine, std::shared_future<std::shared_ptr<StoreDatabase>> ahead) {
    std::shared_ptr<StoreDatabase> db = ahead.valid() ? ahead.get() : nullptr;
    if (db)
        db->attach(engine.log());
    else
        db = std::make_shared<StoreDatabase>(engine.options().dataDir, engine.log());
    engine.addService(db);
    engine.addService(std::make_shared<PrefStore>(db));
    engine.addService(std::make_shared<SaveStore>(db));
}

std::shared_future<std::shared_ptr<StoreDatabase>> StoreDatabase::openAhead(const fs::path& dataDir) {
    // With one thread it is opened when it is taken.
    const auto how = backgroundThreads() ? std::launch::async : std::launch::deferred;
    return std::async(how, [dataDir] { return std::make_shared<StoreDatabase>(dataDir); }).share();
}

void StoreDatabase::attach(Log& log) {
    log_ = &log;
    for (const std::string& text : held_) log.warn(text);
    held_.clear();
}

void StoreDatabase::warn(const std::string& text) {
    if (log_)
        log_->warn(text);
    else
        held_.push_back(text);
}

bool StoreDatabase::open(const fs::path& file) {
    // A write-ahead log left beside the file is taken into it as the file opens: after a crash
    // that is this store's own last writes, but a log copied in from elsewhere would be taken in
    // just the same, and nothing in it says whose it is. So it never goes in unremarked.
    if (!file.empty()) {
        std::error_code ec;
        const fs::path wal = file.string() + "-wal";
        const auto bytes = fs::file_size(wal, ec);
        if (!ec && bytes > 0)
            warn("Store: found " + wal.filename().string() + " (" + std::to_string(bytes) +
                 " bytes) beside the store, left by a run that did not close it or put there from "
                 "elsewhere; what it holds is taken into " +
                 file.filename().string());
    }
    for (int attempt = 0; attempt < 2; ++attempt) {
        file_ = file;
        const std::string name = file.empty() ? ":memory:" : file.string();
        int rc = sqlite3_open_v2(name.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        std::string why = sqlite3_errstr(rc);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            sqlite3_busy_timeout(db_, 2000);
            statements_ = std::make_unique<Statements>();
            rc = prepareSchema(why);
            if (rc == SQLITE_OK) return true;
        }
        close();
        if (file.empty() || attempt > 0 || !unreadable(rc)) {
            if (!file.empty()) warn("Store: cannot open " + name + ": " + why);
            return false;
        }
        moveAside(why);
    }
    return false;
}

bool StoreDatabase::openReadOnly(const fs::path& file) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return false;
    // A file in write-ahead-log mode needs its shared-memory file to be read; where that cannot be
    // made beside it and is not there, the file is read as it stands (the log is empty once the
    // last writer closed cleanly).
    const std::string plain = file.string();
    const std::string immutable = "file:" + plain + "?immutable=1";
    for (const std::string* name : {&plain, &immutable}) {
        file_ = file;
        const int rc = sqlite3_open_v2(name->c_str(), &db_, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_extended_result_codes(db_, 1);
            statements_ = std::make_unique<Statements>();
            std::string why;
            if (quickCheck(why) == SQLITE_OK) {
                readOnly_ = true;
                return true;
            }
        }
        close();
    }
    file_.clear();
    return false;
}

int StoreDatabase::quickCheck(std::string& why) {
    // A file that is not a database, or a damaged one, fails here rather than on a later read.
    sqlite3_stmt* check = nullptr;
    int rc = sqlite3_prepare_v2(db_, "PRAGMA quick_check", -1, &check, nullptr);
    if (rc == SQLITE_OK) rc = sqlite3_step(check);
    if (rc == SQLITE_ROW) {
        const auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check, 0));
        const bool healthy = verdict && std::string(verdict) == "ok";
        rc = healthy ? SQLITE_OK : SQLITE_CORRUPT;
        if (!healthy) why = verdict ? verdict : "damaged";
    } else {
        why = sqlite3_errmsg(db_);
    }
    sqlite3_finalize(check);
    return rc;
}

int StoreDatabase::prepareSchema(std::string& why) {
    int rc = quickCheck(why);
    if (rc != SQLITE_OK) return rc;
    // A write-ahead log costs one sync per commit; with a full sync a commit survives a power cut.
    // Where there is no shared memory for the log (in memory, some file systems) the default
    // journal stays, which is as safe.
    if (!file_.empty()) sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    char* error = nullptr;
    rc = sqlite3_exec(db_, (std::string("PRAGMA synchronous=FULL;") + kSchema).c_str(), nullptr, nullptr,
                      &error);
    if (rc != SQLITE_OK) why = error ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    return rc;
}

void StoreDatabase::close() {
    statements_.reset();
    if (db_) sqlite3_close(db_);
    db_ = nullptr;
    depth_ = 0;
    doomed_ = false;
}

void StoreDatabase::moveAside(const std::string& why) {
    const fs::path aside = file_.string() + ".unreadable-" + stamp();
    std::error_code ec;
    fs::rename(file_, aside, ec);
    // A leftover journal belongs to the old file and must not be replayed into the new one.
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        const fs::path side = file_.string() + suffix;
        std::error_code sideEc;
        if (fs::exists(side, sideEc)) fs::rename(side, aside.string() + suffix, sideEc);
    }
    if (ec)
        warn("Store: " + file_.string() + " is unreadable (" + why +
             ") and could not be moved aside: " + ec.message());
    else
        warn("Store: " + file_.string() + " is unreadable (" + why + "); moved aside to " +
             aside.filename().string() + " and started afresh");
}

bool StoreDatabase::exec(const char* sql) {
    char* error = nullptr;
    const int rc = sqlite3_exec(db_, sql, nullptr, nullptr, &error);
    if (rc != SQLITE_OK) {
        const std::string message = error ? error : sqlite3_errstr(rc);
        sqlite3_free(error);
        report(std::string(sql) + ": " + message);
        return false;
    }
    return true;
}

sqlite3_stmt* StoreDatabase::statement(const std::string& sql) {
    if (!db_) return nullptr;
    auto it = statements_->bySql.find(sql);
    if (it != statements_->bySql.end()) {
        sqlite3_reset(it->second);
        sqlite3_clear_bindings(it->second);
        return it->second;
    }
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &s, nullptr) != SQLITE_OK) {
        report(sqlite3_errmsg(db_));
        return nullptr;
    }
    statements_->bySql.emplace(sql, s);
    return s;
}

void StoreDatabase::report(const std::string& what) {
    warn("Store: " + what);
}

namespace {

std::optional<StoreDatabase::Value> columnValue(sqlite3_stmt* s, int column) {
    switch (sqlite3_column_type(s, column)) {
        case SQLITE_INTEGER:
            return static_cast<int64_t>(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(s, column);
        case SQLITE_TEXT: {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, column));
            return std::string(text, static_cast<size_t>(sqlite3_column_bytes(s, column)));
        }
        default:
            return std::nullopt;
    }
}

// The keys from `prefix` up to, not including, the first text after all of them: a range the
// key's index serves. Table names are fixed in the code.
std::string scanSql(const char* table) {
    return std::string("SELECT key, value FROM ") + table + " WHERE key >= ?1 AND (?2 IS NULL OR key < ?2)";
}

// Binds the range of `prefix` and steps through it; the SQLite result code of the last step.
int runScan(sqlite3_stmt* s, const std::string& prefix, const StoreDatabase::Visit& visit,
            const std::atomic<bool>* stop = nullptr) {
    std::string end = prefix;
    while (!end.empty() && static_cast<unsigned char>(end.back()) == 0xff) end.pop_back();
    if (!end.empty()) end.back() = static_cast<char>(static_cast<unsigned char>(end.back()) + 1);
    sqlite3_bind_text(s, 1, prefix.data(), static_cast<int>(prefix.size()), SQLITE_TRANSIENT);
    if (end.empty())
        sqlite3_bind_null(s, 2);
    else
        sqlite3_bind_text(s, 2, end.data(), static_cast<int>(end.size()), SQLITE_TRANSIENT);
    int rc = SQLITE_ROW;
    std::string key;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        if (stop && *stop) return SQLITE_INTERRUPT;
        const auto* k = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
        key.assign(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(s, 0)));
        if (const auto v = columnValue(s, 1)) visit(key, *v);
    }
    return rc;
}

}  // namespace

void StoreDatabase::scan(const char* table, const std::string& prefix, const Visit& visit) {
    sqlite3_stmt* s = statement(scanSql(table));
    if (!s) return;
    const int rc = runScan(s, prefix, visit);
    if (rc != SQLITE_DONE) report("reading " + prefix + "...: " + sqlite3_errmsg(db_));
    sqlite3_reset(s);
}

bool StoreDatabase::scanFile(const fs::path& file, const char* table, const std::string& prefix,
                             const Visit& visit, const std::atomic<bool>* stop) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK;
    sqlite3_stmt* s = nullptr;
    if (ok) {
        sqlite3_busy_timeout(db, 2000);
        const std::string sql = scanSql(table);
        ok = sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr) == SQLITE_OK;
    }
    if (ok) ok = runScan(s, prefix, visit, stop) == SQLITE_DONE;
    sqlite3_finalize(s);
    sqlite3_close(db);
    return ok;
}

StoreDatabase::StoreDatabase(ReaderTag) {}

std::unique_ptr<StoreDatabase> StoreDatabase::openReader(const fs::path& file) {
    std::error_code ec;
    if (file.empty() || !fs::is_regular_file(file, ec)) return nullptr;
    std::unique_ptr<StoreDatabase> r(new StoreDatabase(ReaderTag{}));
    if (sqlite3_open_v2(file.c_str(), &r->db_, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) return nullptr;
    sqlite3_extended_result_codes(r->db_, 1);
    sqlite3_busy_timeout(r->db_, 2000);
    r->file_ = file;
    r->readOnly_ = true;
    r->statements_ = std::make_unique<Statements>();
    return r;
}

int StoreDatabase::asInt(const std::optional<Value>& value, int def) {
    const auto* i = value ? std::get_if<int64_t>(&*value) : nullptr;
    if (!i || *i < std::numeric_limits<int>::min() || *i > std::numeric_limits<int>::max()) return def;
    return static_cast<int>(*i);
}

std::optional<StoreDatabase::Value> StoreDatabase::get(const char* table, const std::string& key) {
    sqlite3_stmt* s = statement(std::string("SELECT value FROM ") + table + " WHERE key = ?1");
    if (!s) return std::nullopt;
    sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
    std::optional<Value> result;
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW) {
        result = columnValue(s, 0);
    } else if (rc != SQLITE_DONE) {
        report("reading " + key + ": " + sqlite3_errmsg(db_));
    }
    sqlite3_reset(s);
    return result;
}

void StoreDatabase::bind(sqlite3_stmt* s, int index, const Value& value) {
    if (const auto* i = std::get_if<int64_t>(&value)) {
        sqlite3_bind_int64(s, index, *i);
    } else if (const auto* d = std::get_if<double>(&value)) {
        sqlite3_bind_double(s, index, *d);
    } else {
        const auto& text = std::get<std::string>(value);
        sqlite3_bind_text(s, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
    }
}

bool StoreDatabase::createTables(const char* script) {
    if (!db_) return false;
    if (exec(script)) return true;
    // A script that stopped half-way must not leave its transaction open.
    if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
    return false;
}

bool StoreDatabase::execute(const std::string& sql, const std::vector<Value>& binds) {
    if (depth_ > 0 && doomed_) return false;
    sqlite3_stmt* s = statement(sql);
    bool ok = false;
    if (s) {
        for (size_t i = 0; i < binds.size(); ++i) bind(s, static_cast<int>(i) + 1, binds[i]);
        ok = sqlite3_step(s) == SQLITE_DONE;
        if (!ok) report(sqlite3_errmsg(db_));
        sqlite3_reset(s);
        if (ok && depth_ == 0 && sqlite3_changes(db_) > 0) syncDataDir();
    }
    if (unkept_) ok = false;  // held for this run only
    if (!ok && depth_ > 0) doomed_ = true;
    return ok;
}

bool StoreDatabase::query(const std::string& sql, const std::vector<Value>& binds,
                          const std::function<void(const std::vector<Value>&)>& row) {
    sqlite3_stmt* s = statement(sql);
    if (!s) return false;
    for (size_t i = 0; i < binds.size(); ++i) bind(s, static_cast<int>(i) + 1, binds[i]);
    std::vector<Value> columns(static_cast<size_t>(sqlite3_column_count(s)));
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
        for (size_t c = 0; c < columns.size(); ++c) {
            const int col = static_cast<int>(c);
            switch (sqlite3_column_type(s, col)) {
                case SQLITE_INTEGER:
                    columns[c] = static_cast<int64_t>(sqlite3_column_int64(s, col));
                    break;
                case SQLITE_FLOAT:
                    columns[c] = sqlite3_column_double(s, col);
                    break;
                case SQLITE_TEXT:
                    columns[c] = std::string(reinterpret_cast<const char*>(sqlite3_column_text(s, col)),
                                             static_cast<size_t>(sqlite3_column_bytes(s, col)));
                    break;
                default:
                    columns[c] = std::string();
                    break;
            }
        }
        row(columns);
    }
    const bool ok = rc == SQLITE_DONE;
    if (!ok) report(sqlite3_errmsg(db_));
    sqlite3_reset(s);
    return ok;
}

bool StoreDatabase::put(const char* table, const std::string& key, const Value& value) {
    if (depth_ > 0 && doomed_) return false;
    // Unchanged values are not rewritten; a change of type counts as a change.
    sqlite3_stmt* s = statement(std::string("INSERT INTO ") + table +
                                "(key, value) VALUES(?1, ?2) ON CONFLICT(key) DO UPDATE SET value = "
                                "excluded.value WHERE value IS NOT excluded.value OR "
                                "typeof(value) <> typeof(excluded.value)");
    bool ok = false;
    if (s) {
        sqlite3_bind_text(s, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        bind(s, 2, value);
        ok = sqlite3_step(s) == SQLITE_DONE;
        if (!ok) report("writing " + key + ": " + sqlite3_errmsg(db_));
        sqlite3_reset(s);
        if (ok && depth_ == 0 && sqlite3_changes(db_) > 0) syncDataDir();  // committed on its own
    }
    // Held for this run only: the caller is told it was not kept.
    if (unkept_) ok = false;
    if (!ok && depth_ > 0) doomed_ = true;
    return ok;
}

bool StoreDatabase::transaction(const std::function<void()>& fn) {
    if (!db_) return false;
    // The outermost transaction takes the write lock at its start (waiting out another process's
    // writer up to the busy timeout), so what it reads is what it writes over: a count read inside
    // cannot be moved by another copy of the game before this one commits. Inner ones are savepoints.
    const bool outer = depth_ == 0;
    const std::string name = "t" + std::to_string(depth_);
    if (!exec(outer ? "BEGIN IMMEDIATE" : ("SAVEPOINT " + name).c_str())) return false;
    ++depth_;
    auto undo = [&] {
        if (outer) {
            // A failed statement may have ended the transaction already.
            if (!sqlite3_get_autocommit(db_)) exec("ROLLBACK");
        } else {
            exec(("ROLLBACK TO " + name).c_str());
            exec(("RELEASE " + name).c_str());
        }
        if (--depth_ == 0) doomed_ = false;
    };
    try {
        fn();
    } catch (...) {
        undo();
        throw;
    }
    if (doomed_) {
        undo();
        return false;
    }
    if (!exec(outer ? "COMMIT" : ("RELEASE " + name).c_str())) {
        // The commit itself failed (disk full, I/O error): nothing of it is kept.
        undo();
        return false;
    }
    if (--depth_ == 0) syncDataDir();
    return true;
}

}  // namespace tl
