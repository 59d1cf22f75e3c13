/*
 * Keeps the list of a family's children and gives each their own preferences and database. The
 * list comes from the family's database, the engine's StoreDatabase service, and a change reaches
 * the list in memory only once its transaction has gone through. Callers name a child by position,
 * while rows, folders and open stores go by id, because positions shift when a child is removed.
 * The first child, position 0, uses the engine's own stores; the others get theirs opened on first
 * use.
 */
#include "app/family/Children.h"

#include <algorithm>
#include <system_error>

#include "engine/base/DataSync.h"
#include "engine/core/Engine.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"

namespace fs = std::filesystem;

namespace tl {

namespace {

using Value = StoreDatabase::Value;

// Never reused: a child added after a removal never finds what was left of another one's folder.
constexpr const char* kCreate =
    "CREATE TABLE IF NOT EXISTS children(id INTEGER PRIMARY KEY AUTOINCREMENT, picture TEXT NOT NULL, "
    "name TEXT NOT NULL)";

// UTF-8 marks every byte after a character's first as 10xxxxxx: in "ñ" (C3 B1), B1 & C0 is 80 and
// C3 & C0 is C0, so only C3 counts as a character.
bool continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// The longest start of `s` with at most n characters (UTF-8 code points).
std::string firstCharacters(const std::string& s, size_t n, bool* cut = nullptr) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        if (continuation(s[i])) continue;
        // The cut falls where character n + 1 begins, so none is split: "añb" with n = 2 stops at
        // b, byte 3, and gives "añ".
        if (count++ == n) {
            if (cut) *cut = true;
            return s.substr(0, i);
        }
    }
    if (cut) *cut = false;
    return s;
}

}  // namespace

struct Children::Stores {
    // Declared so that the preferences go first and the database last.
    std::shared_ptr<StoreDatabase> db;
    std::unique_ptr<PrefStore> prefs;
};

Children::Children(Engine& engine) : engine_(engine) {
    read();
}

// Defaulted here, where Stores is a complete type, as destroying a unique_ptr to it requires.
Children::~Children() = default;

Children& Children::install(Engine& engine) {
    return engine.addService(std::make_shared<Children>(engine));
}

void Children::read() {
    // Position 0 exists even without a database or table; the other methods read list_[0]
    // unchecked.
    list_.assign(1, Child{});
    StoreDatabase* db = engine_.service<StoreDatabase>();
    if (!db) return;
    bool listed = false;
    db->query("SELECT 1 FROM sqlite_master WHERE type = 'table' AND name = 'children'", {},
              [&](const std::vector<Value>&) { listed = true; });
    if (!listed) return;  // one child, as every family starts
    // Ordering by id keeps positions the same from one start to the next. Rows with a bad id are
    // skipped, and an unknown picture leaves the default one.
    db->query("SELECT id, picture, name FROM children ORDER BY id", {}, [&](const std::vector<Value>& row) {
        const auto* id = std::get_if<int64_t>(&row[0]);
        if (!id || *id < 0) return;
        Child c;
        c.id = *id;
        const auto* picture = std::get_if<std::string>(&row[1]);
        if (picture && knownPicture(*picture)) c.picture = *picture;
        if (const auto* name = std::get_if<std::string>(&row[2])) c.name = keptName(*name);
        if (c.id == 0)
            list_[0] = c;
        else if (list_.size() < kMost)
            list_.push_back(c);
    });
}

bool Children::select(size_t index) {
    if (index >= list_.size()) return false;
    current_ = index;
    return true;
}

bool Children::knownPicture(std::string_view picture) {
    return std::find(kPictures.begin(), kPictures.end(), picture) != kPictures.end();
}

std::string Children::keptName(const std::string& name) {
    return firstCharacters(name, kNameLength);
}

// The ellipsis comes on top of the count: "Amelia" at 3 gives "Ame…", while "Amy" stays as it is.
std::string Children::shortName(const std::string& name, size_t characters) {
    bool cut = false;
    std::string shown = firstCharacters(name, characters, &cut);
    return cut ? shown + "\u2026" : shown;
}

fs::path Children::folderOf(const fs::path& dataDir, int64_t id) {
    if (id == 0) return dataDir;
    return dataDir / kFolder / std::to_string(id);
}

Children::Stores* Children::storesOf(size_t index) {
    if (index == 0 || index >= list_.size()) return nullptr;
    const int64_t id = list_[index].id;
    // Keyed by id, so an open store stays with its child when an earlier one is removed and the
    // positions move down.
    auto& open = open_[id];
    if (!open) {
        const StoreDatabase* family = engine_.service<StoreDatabase>();
        fs::path folder;  // a family kept in memory keeps its children there too
        if (family && !family->inMemory()) {
            folder = folderOf(family->file().parent_path(), id);
            std::error_code ec;
            fs::create_directories(folder, ec);
        }
        open = std::make_unique<Stores>();
        open->db = std::make_shared<StoreDatabase>(folder, engine_.log());
        open->prefs = std::make_unique<PrefStore>(open->db);
    }
    return open.get();
}

PrefStore* Children::prefs(size_t index) {
    if (index == 0) return engine_.service<PrefStore>();
    Stores* s = storesOf(index);
    return s ? s->prefs.get() : nullptr;
}

// Null for position 0 too, unlike prefs(): the first child's database is the engine's service.
std::shared_ptr<StoreDatabase> Children::database(size_t index) {
    Stores* s = storesOf(index);
    return s ? s->db : nullptr;
}

std::optional<size_t> Children::add(const std::string& picture, const std::string& name) {
    StoreDatabase* db = engine_.service<StoreDatabase>();
    if (!db || list_.size() >= kMost || !knownPicture(picture)) return std::nullopt;
    Child c{0, picture, keptName(name)};
    const Child& first = list_[0];
    const bool kept = db->transaction([&] {
        db->execute(kCreate);
        // The first child gets its row with the second, so the list reads the same from then on.
        db->execute("INSERT OR IGNORE INTO children(id, picture, name) VALUES(0, ?1, ?2)",
                    {first.picture, first.name});
        db->execute("INSERT INTO children(picture, name) VALUES(?1, ?2)", {c.picture, c.name});
        // Asked inside the transaction, right after the insert, before another insert can change
        // the answer.
        db->query("SELECT last_insert_rowid()", {}, [&](const std::vector<Value>& row) {
            if (const auto* id = std::get_if<int64_t>(&row[0])) c.id = *id;
        });
    });
    // Both checks count: a transaction that fails late may already have set the id, and an id that
    // could not be read is still 0.
    if (!kept || c.id <= 0) {
        engine_.warn("Children: the new child was not kept");
        return std::nullopt;
    }
    list_.push_back(c);
    return list_.size() - 1;
}

bool Children::change(size_t index, const std::string& picture, const std::string& name) {
    StoreDatabase* db = engine_.service<StoreDatabase>();
    if (!db || index >= list_.size() || !knownPicture(picture)) return false;
    Child c{list_[index].id, picture, keptName(name)};
    const bool kept = db->transaction([&] {
        db->execute(kCreate);
        // An upsert, because an only child may have no row yet, nor even a table.
        db->execute(
            "INSERT INTO children(id, picture, name) VALUES(?1, ?2, ?3) ON CONFLICT(id) DO UPDATE SET "
            "picture = excluded.picture, name = excluded.name",
            {c.id, c.picture, c.name});
    });
    if (!kept) {
        engine_.warn("Children: the change was not kept");
        return false;
    }
    list_[index] = c;
    return true;
}

bool Children::remove(size_t index) {
    StoreDatabase* db = engine_.service<StoreDatabase>();
    // The first child can't be removed: folderOf() gives the whole data directory for id 0, and
    // remove_all would empty it.
    if (!db || index == 0 || index >= list_.size()) return false;
    const int64_t id = list_[index].id;
    if (!db->transaction([&] { db->execute("DELETE FROM children WHERE id = ?1", {id}); })) {
        engine_.warn("Children: the child was not removed");
        return false;
    }
    // Gone from the list first: a folder that cannot be removed is never opened again.
    open_.erase(id);
    list_.erase(list_.begin() + static_cast<std::ptrdiff_t>(index));
    // Keeps the same child selected: with current_ at 3, removing 1 makes it 2, removing 4 leaves
    // it, and removing 3 itself falls back to the first child.
    if (current_ == index)
        current_ = 0;
    else if (current_ > index)
        --current_;
    if (!db->inMemory()) {
        const fs::path folder = folderOf(db->file().parent_path(), id);
        std::error_code ec;
        fs::remove_all(folder, ec);
        // Only a warning, since the row and the list entry are already gone.
        if (ec) engine_.warn("Children: " + folder.string() + " could not be removed: " + ec.message());
        syncDataDir();
    }
    return true;
}

// Looks up the selected child at each call, so ask again after select() or remove() rather than
// keep the pointer.
PrefStore* Children::currentPrefs(const Engine& engine) {
    Children* c = engine.service<Children>();
    return c ? c->prefs(c->current()) : engine.service<PrefStore>();
}

}  // namespace tl
