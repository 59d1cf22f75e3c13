/*
 * Writes values through the preference and save stores and reads them back, mostly over a fresh
 * connection, so that the file is tested and not just memory. Both stores sit on one shared
 * StoreDatabase, which is why a transaction begun through one also covers writes made through the
 * other. Further tests damage the file, lay a foreign log beside it or give a path that cannot be
 * used, then check the log lines and what can still be read. Each test works in temporary folders
 * of its own.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/store/PrefStore.h"
#include "engine/store/SaveStore.h"
#include "engine/store/StoreDatabase.h"
#include "support/OpenedStore.h"
#include "support/TempDir.h"
#include "support/TestSupport.h"

namespace fs = std::filesystem;
using namespace tl;
using tl::test::OpenedStore;
using tl::test::TempDir;

namespace {

// A database on a folder with its log, reopened at will to read what really reached the file.
struct Stores {
    // The order of the members matters: the log is built on the trace and the database on the log,
    // and destruction runs backwards, so the stores and the database go while the log still
    // exists.
    Trace trace;
    Log log{trace};
    fs::path dir;
    std::shared_ptr<StoreDatabase> db;
    std::unique_ptr<PrefStore> prefs;
    std::unique_ptr<SaveStore> saves;

    explicit Stores(fs::path d) : dir(std::move(d)) {
        // Done before opening, since opening may itself write to the log.
        log.setEcho(false);
        reopen();
    }
    // The stores were handed the shared database, so they are let go before it: a share left in
    // one would keep the old connection open beside the new. The log is not cleared, so lines from
    // earlier openings remain.
    void reopen() {
        prefs.reset();
        saves.reset();
        db.reset();
        db = std::make_shared<StoreDatabase>(dir, log);
        prefs = std::make_unique<PrefStore>(db);
        saves = std::make_unique<SaveStore>(db);
    }
    // Searches every line since this object was made, including those from before a reopen.
    bool logged(const std::string& part) const {
        for (const auto& l : log.lines())
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
};

// Finds files by the mark in their name; a directory is listed in no set order, so callers should
// not rely on which comes first.
std::vector<fs::path> asideFiles(const fs::path& dir) {
    std::vector<fs::path> out;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().filename().string().find(".unreadable-") != std::string::npos) out.push_back(e.path());
    return out;
}

// Binary mode keeps the bytes exact for comparison. A file that cannot be opened gives an empty
// string.
std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// What a case writes (nothing, or a value of one type) and what it reads back.
using Written = std::variant<std::monostate, int, float, std::string>;
// Picks the getter as well as the store: SaveInt asks the saves, the other three the preferences.
enum class Read { Int, Float, String, SaveInt };
// The one key is used for both stores. The expected value must hold the type that the read
// returns, or std::get throws; prefHas and saveHas are checked apart from the value, since a
// default can come back for a key that exists.
struct Case {
    const char* name;
    std::string key;
    Written pref;  // written to the preferences
    std::optional<int> save;
    Read read;
    Written def;  // the default passed to the read (monostate: the read's own default)
    Written expected;
    bool prefHas, saveHas;
};

}  // namespace

TEST(StoreTest, ValuesAndDefaultsByTypeAndStore) {
    const std::string hostile = "x'); DROP TABLE prefs; --";
    // A value is not converted between types: 1.0f read as an int gives the default 4, though the
    // key exists. The text with a NUL is built with its length, 7, because a string made from the
    // literal alone would stop at the NUL, after five characters.
    const std::vector<Case> cases = {
        {"missing int reads 0", "numberOfStickers", {}, {}, Read::Int, {}, 0, false, false},
        {"missing int reads the given default", "n", {}, {}, Read::Int, 7, 7, false, false},
        {"missing float reads 0.0", "savedSticker1x", {}, {}, Read::Float, {}, 0.0f, false, false},
        {"missing text reads empty", "jsonversion", {}, {}, Read::String, {}, std::string(), false, false},
        {"missing text reads the given default",
         "t",
         {},
         {},
         Read::String,
         std::string("d"),
         std::string("d"),
         false,
         false},
        {"int", "numberOfStickers", 12, {}, Read::Int, {}, 12, true, false},
        {"negative int", "k", -3, {}, Read::Int, 9, -3, true, false},
        {"largest int", "k", INT_MAX, {}, Read::Int, {}, INT_MAX, true, false},
        {"smallest int", "k", INT_MIN, {}, Read::Int, {}, INT_MIN, true, false},
        {"float keeps its bits", "savedSticker3y", -2.71828f, {}, Read::Float, {}, -2.71828f, true, false},
        {"float read as int gives the default", "f", 1.0f, {}, Read::Int, 4, 4, true, false},
        {"int read as float gives the default", "i", 1, {}, Read::Float, 0.5f, 0.5f, true, false},
        {"text", "jsonversion", std::string("v12"), {}, Read::String, {}, std::string("v12"), true, false},
        {"text with quotes and NUL",
         "s",
         std::string("a'b\"c\0d", 7),
         {},
         Read::String,
         {},
         std::string("a'b\"c\0d", 7),
         true,
         false},
        {"hostile key and value are plain data",
         hostile,
         hostile,
         {},
         Read::String,
         {},
         hostile,
         true,
         false},
        {"empty key", "", 5, {}, Read::Int, {}, 5, true, false},
        {"save int", "musicCheck", {}, 1, Read::SaveInt, {}, 1, false, true},
        {"save int zero exists", "musicCheck", {}, 0, Read::SaveInt, 5, 0, false, true},
        {"missing save int reads the default", "musicCheck", {}, {}, Read::SaveInt, 3, 3, false, false},
        {"a pref is not a save", "musicCheck", 1, {}, Read::SaveInt, {}, 0, true, false},
        {"a save is not a pref", "musicCheck", {}, 1, Read::Int, {}, 0, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case, as keys such as "k" and "musicCheck" come up in several and
        // must not carry over.
        TempDir dir;
        Stores s(dir.path());
        // A monostate matches none of these branches, so nothing is written to the preferences.
        if (auto* i = std::get_if<int>(&c.pref)) {
            ASSERT_TRUE(s.prefs->setInt(c.key, *i));
        } else if (auto* f = std::get_if<float>(&c.pref)) {
            ASSERT_TRUE(s.prefs->setFloat(c.key, *f));
        } else if (auto* t = std::get_if<std::string>(&c.pref)) {
            ASSERT_TRUE(s.prefs->setString(c.key, *t));
        }
        if (c.save) {
            ASSERT_TRUE(s.saves->setInt(c.key, *c.save));
        }
        // Read from a fresh connection: the value must be in the file, not only in memory.
        s.reopen();
        switch (c.read) {
            case Read::Int: {
                // Without a default in the case, the call leaves the argument out, which tests the
                // getter's own default.
                const int got = std::holds_alternative<int>(c.def)
                                    ? s.prefs->getInt(c.key, std::get<int>(c.def))
                                    : s.prefs->getInt(c.key);
                EXPECT_EQ(got, std::get<int>(c.expected));
                break;
            }
            case Read::Float: {
                const float got = std::holds_alternative<float>(c.def)
                                      ? s.prefs->getFloat(c.key, std::get<float>(c.def))
                                      : s.prefs->getFloat(c.key);
                EXPECT_EQ(got, std::get<float>(c.expected));
                break;
            }
            case Read::String: {
                const std::string got = std::holds_alternative<std::string>(c.def)
                                            ? s.prefs->getString(c.key, std::get<std::string>(c.def))
                                            : s.prefs->getString(c.key);
                EXPECT_EQ(got, std::get<std::string>(c.expected));
                break;
            }
            case Read::SaveInt: {
                const int got = std::holds_alternative<int>(c.def)
                                    ? s.saves->getInt(c.key, std::get<int>(c.def))
                                    : s.saves->getInt(c.key);
                EXPECT_EQ(got, std::get<int>(c.expected));
                break;
            }
        }
        // Both stores are asked whichever was written, so a value leaking from one into the other
        // would show.
        EXPECT_EQ(s.prefs->hasKey(c.key), c.prefHas);
        EXPECT_EQ(s.saves->hasKey(c.key), c.saveHas);
        EXPECT_EQ(s.prefs->getString(hostile + "missing", "ok"), "ok");  // the tables are still there
    }
}

TEST(StoreTest, OverwriteChangesValueAndType) {
    TempDir dir;
    Stores s(dir.path());
    s.prefs->setInt("k", 1);
    s.prefs->setInt("k", 2);
    EXPECT_EQ(s.prefs->getInt("k"), 2);
    s.prefs->setFloat("k", 2.0f);  // same number, other type: now a float
    s.reopen();
    // The default of -1 shows that no int was found; the 2 written earlier must not come back.
    EXPECT_EQ(s.prefs->getInt("k", -1), -1);
    EXPECT_EQ(s.prefs->getFloat("k"), 2.0f);
    s.saves->setInt("musicCheck", 1);
    s.saves->setInt("musicCheck", 0);
    s.reopen();
    // With 9 as the default, a result of 0 can only be the stored zero, not a missing key.
    EXPECT_EQ(s.saves->getInt("musicCheck", 9), 0);
}

TEST(StoreTest, TransactionKeepsAllWritesOrNone) {
    TempDir dir;
    Stores s(dir.path());
    // Committed before the transaction starts, so the undo has an old value to return to: 1
    // becomes 2 inside and must read 1 afterwards.
    s.prefs->setInt("numberOfStickers", 1);
    s.prefs->setInt("savedStickerListNumber1", 3);

    // A throw in the middle undoes the writes before it, changed and new keys alike.
    EXPECT_THROW(s.prefs->transaction([&] {
        s.prefs->setInt("numberOfStickers", 2);
        s.prefs->setInt("savedStickerListNumber2", 5);
        // Goes through the other store, yet belongs to the same transaction because the database
        // is shared.
        s.saves->setInt("musicCheck", 1);
        // The exception must also come out of transaction() after the undo; it is not turned into
        // a false result.
        throw std::runtime_error("power cut");
    }),
                 std::runtime_error);
    s.reopen();
    EXPECT_EQ(s.prefs->getInt("numberOfStickers"), 1);
    EXPECT_FALSE(s.prefs->hasKey("savedStickerListNumber2"));
    EXPECT_FALSE(s.saves->hasKey("musicCheck"));

    // A finished transaction keeps everything, across stores.
    EXPECT_TRUE(s.prefs->transaction([&] {
        s.prefs->setInt("numberOfStickers", 2);
        s.prefs->setInt("savedStickerListNumber2", 5);
        s.prefs->setFloat("savedSticker2x", 0.5f);
        s.saves->setInt("musicCheck", 1);
    }));
    s.reopen();
    EXPECT_EQ(s.prefs->getInt("numberOfStickers"), 2);
    EXPECT_EQ(s.prefs->getInt("savedStickerListNumber2"), 5);
    EXPECT_EQ(s.prefs->getFloat("savedSticker2x"), 0.5f);
    EXPECT_EQ(s.saves->getInt("musicCheck"), 1);

    // An inner transaction that fails is undone; the outer one that caught it keeps its own writes.
    EXPECT_TRUE(s.prefs->transaction([&] {
        s.prefs->setString("outer", "kept");
        try {
            // The inner exception is caught within the outer function, which therefore ends
            // normally and commits "outer" while "inner" is gone.
            s.prefs->transaction([&] {
                s.prefs->setString("inner", "lost");
                throw std::runtime_error("inner");
            });
        } catch (const std::runtime_error&) {
        }
    }));
    s.reopen();
    EXPECT_EQ(s.prefs->getString("outer"), "kept");
    EXPECT_FALSE(s.prefs->hasKey("inner"));
    // After all that, plain writes commit on their own again.
    s.prefs->setInt("after", 1);
    s.reopen();
    EXPECT_EQ(s.prefs->getInt("after"), 1);
}

TEST(StoreTest, WritesInsideAnOpenTransactionAreNotYetInTheFile) {
    TempDir dir;
    Stores s(dir.path());
    s.prefs->transaction([&] {
        s.prefs->setInt("numberOfStickers", 1);
        // A second connection to the same file, opened while the first is in the middle of its
        // transaction; it sees committed data alone, so the key is absent. The same check after
        // the transaction ends finds 1.
        Stores other(dir.path());
        EXPECT_FALSE(other.prefs->hasKey("numberOfStickers"));
    });
    Stores other(dir.path());
    EXPECT_EQ(other.prefs->getInt("numberOfStickers"), 1);
}

TEST(StoreTest, UnreadableFileIsMovedAsideAndStartedAfresh) {
    // Two kinds of damage: a file that was never a database, and a database whose pages were
    // overwritten.
    struct Damage {
        const char* name;
        // A plain function pointer is enough, since the lambdas below capture nothing.
        void (*make)(const fs::path& file);
    };
    const Damage damages[] = {
        {"not a database",
         [](const fs::path& file) { std::ofstream(file, std::ios::binary) << "this is not a database\n"; }},
        {"damaged pages",
         [](const fs::path& file) {
             {
                 // 400 values of 200 characters come to 80,000 bytes, so the file reaches well
                 // past the junk written below. The inner block closes the store before the raw
                 // bytes are changed.
                 OpenedStore store(file.parent_path());
                 PrefStore& prefs = store.prefs;
                 prefs.transaction([&] {
                     for (int i = 0; i < 400; ++i)
                         prefs.setString("key" + std::to_string(i), std::string(200, 'v'));
                 });
             }
             // Opened for both reading and writing, as opening for output alone would empty the
             // file first.
             std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
             // Starts at byte 4196, clear of the SQLite header in the first 100 bytes, so the file
             // still looks like a database at its start. The junk runs on to byte 24,196.
             f.seekp(4096 + 100);
             const std::string junk(20000, '\x5a');
             f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
         }},
    };
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        TempDir dir;
        const fs::path file = dir.path() / StoreDatabase::kFileName;
        d.make(file);
        // Read before the store opens, because opening moves the file away.
        const std::string before = readFile(file);

        Stores s(dir.path());
        // The damage must lead to a new file on disk, not to the in-memory fallback.
        EXPECT_FALSE(s.db->inMemory());
        // On failure the last log line is shown; the check for empty is needed because back() on
        // an empty vector is undefined.
        EXPECT_TRUE(s.logged("moved aside")) << (s.log.lines().empty() ? "" : s.log.lines().back());
        const auto aside = asideFiles(dir.path());
        // An ASSERT, so the test stops here before aside[0] could be read from an empty list.
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(readFile(aside[0]), before);  // kept untouched for whoever wants to look
        EXPECT_EQ(s.prefs->getInt("numberOfStickers"), 0);
        EXPECT_TRUE(s.prefs->setInt("numberOfStickers", 1));
        s.reopen();
        EXPECT_EQ(s.prefs->getInt("numberOfStickers"), 1);
        EXPECT_EQ(asideFiles(dir.path()).size(), 1u);  // the fresh file is healthy: nothing more moved
    }
}

// A write-ahead log copied in beside the file from another store is taken in by SQLite as if it
// were the file's own; nothing in it says whose it is, so opening over one says so in the log.
TEST(StoreTest, AWriteAheadLogFoundBesideTheFileIsLogged) {
    TempDir elsewhere, here;
    { Stores fresh(here.path()); }  // this folder's own store, closed cleanly: no log beside it
    {
        Stores quiet(here.path());
        EXPECT_FALSE(quiet.logged("-wal")) << "a clean file opens without a word";
    }
    // SQLite names its write-ahead log after the database file with "-wal" added, so the copy must
    // have this exact name to be taken as belonging to it.
    const fs::path foreign = here.path() / (std::string(StoreDatabase::kFileName) + "-wal");
    {
        Stores other(elsewhere.path());
        // This write gives the log something to hold; without one there might be no content to
        // copy.
        ASSERT_TRUE(other.prefs->setInt("numberOfStickers", 99));
        // Taken while the other store is open, before it folds its log into its file.
        fs::copy_file(elsewhere.path() / (std::string(StoreDatabase::kFileName) + "-wal"), foreign);
    }
    Stores s(here.path());
    EXPECT_TRUE(s.logged(std::string(StoreDatabase::kFileName) + "-wal"))
        << (s.log.lines().empty() ? "" : s.log.lines().back());
}

TEST(StoreTest, UnusableDataDirectoryKeepsValuesInMemory) {
    TempDir dir;
    // An ordinary file stands where the folder should be, so no database can be created beneath
    // it.
    const fs::path notADir = dir.path() / "plain-file";
    std::ofstream(notADir) << "x";
    Stores s(notADir);
    EXPECT_TRUE(s.db->inMemory());
    EXPECT_TRUE(s.logged("in memory"));
    // Held for the run, and reported as not kept.
    EXPECT_FALSE(s.prefs->setInt("numberOfStickers", 4));
    EXPECT_EQ(s.prefs->getInt("numberOfStickers"), 4);
    // The same holds for a transaction: it returns false, yet its write stands and 5 is read back.
    // With a database on disk, false goes with an undo instead.
    EXPECT_FALSE(s.prefs->transaction([&] { s.prefs->setInt("numberOfStickers", 5); }));
    EXPECT_EQ(s.prefs->getInt("numberOfStickers"), 4);
}

TEST(StoreTest, InstalledAsEngineServicesOnTheDataDirectory) {
    TempDir dir;
    {
        // The engine lives in a block of its own, so it is gone before the file is opened again
        // below.
        tl::test::TestEngine engine({.dataDir = dir.path()});
        StoreDatabase::install(*engine);
        ASSERT_NE(engine->service<PrefStore>(), nullptr);
        ASSERT_NE(engine->service<SaveStore>(), nullptr);
        engine->service<PrefStore>()->setString("jsonversion", "3");
        engine->service<SaveStore>()->setInt("musicCheck", 0);
    }
    EXPECT_TRUE(fs::exists(dir.path() / StoreDatabase::kFileName));
    Stores s(dir.path());
    EXPECT_EQ(s.prefs->getString("jsonversion"), "3");
    // Asks for the key and not the value, since getInt would give 0 for a missing key too.
    EXPECT_TRUE(s.saves->hasKey("musicCheck"));
}

// A store with a table of its own in the same file: values are bound, never read as SQL, and a
// statement that fails undoes the whole transaction it was part of.
TEST(StoreTest, OwnTablesTakeBoundValuesAndAFailedStatementUndoesItsTransaction) {
    TempDir dir;
    Stores s(dir.path());
    // IF NOT EXISTS lets the same statement run again on a file that already has the table.
    ASSERT_TRUE(
        s.db->createTables("CREATE TABLE IF NOT EXISTS notes(id INTEGER PRIMARY KEY, text TEXT NOT NULL);"));
    const std::string hostile = "x'); DROP TABLE notes; --";
    ASSERT_TRUE(s.db->execute("INSERT INTO notes(id, text) VALUES(?1, ?2)", {int64_t{1}, hostile}));
    s.prefs->setInt("numberOfStickers", 4);
    // The third insert repeats id 1 and breaks the primary key. The function ignores that result
    // and returns normally, yet the transaction reports false and undoes everything: note 2 goes,
    // and the count returns from 5 to 4.
    EXPECT_FALSE(s.db->transaction([&] {
        s.db->execute("INSERT INTO notes(id, text) VALUES(?1, ?2)", {int64_t{2}, std::string("two")});
        s.prefs->setInt("numberOfStickers", 5);
        s.db->execute("INSERT INTO notes(id, text) VALUES(?1, ?2)", {int64_t{1}, std::string("taken id")});
    }));
    s.reopen();
    std::vector<std::pair<int, std::string>> rows;
    ASSERT_TRUE(s.db->query("SELECT id, text FROM notes ORDER BY id", {}, [&](const auto& r) {
        // std::get throws if the column holds no text; the NOT NULL on the column rules out a null
        // here.
        rows.emplace_back(StoreDatabase::asInt(r[0], -1), std::get<std::string>(r[1]));
    }));
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_EQ(rows, (std::vector<std::pair<int, std::string>>{{1, hostile}}));
    EXPECT_EQ(s.prefs->getInt("numberOfStickers"), 4);
    // A statement that cannot be prepared gives false and does not throw.
    EXPECT_FALSE(s.db->query("SELECT nothing FROM nowhere", {}, [](const auto&) {}));
}
