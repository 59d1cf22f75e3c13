#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tl {

class Engine;
class PrefStore;
class StoreDatabase;

// The children who play on this device, each with a sticker book, a progress history, a practice
// switch and a rate prompt count of their own. The first child is the data folder's store exactly
// as a one-child family has it; each further child has a store of its own, with the same tables,
// in a folder named by its number ("children/3"), never by its name. The list itself, like every
// other family thing (music, promo cache, the gate), lives in the first store, and only once a
// grown-up has added or changed a child: a one-child family's store stays as it always was.
class Children {
  public:
    static constexpr size_t kMost = 6;
    static constexpr size_t kNameLength = 200;  // characters
    // The pictures a grown-up picks from ("sprites/children/<name>"); the first is a new family's.
    static constexpr std::array<const char*, 6> kPictures = {"bear", "fox", "owl", "rabbit", "cat", "duck"};
    static constexpr const char* kFolder = "children";

    struct Child {
        int64_t id = 0;  // 0: the first child, the data folder's own store
        std::string picture = kPictures[0];
        std::string name;  // as typed; may be empty
    };

    // Reads the list from the family's store (the engine's StoreDatabase service).
    explicit Children(Engine& engine);
    ~Children();
    Children(const Children&) = delete;
    Children& operator=(const Children&) = delete;

    static Children& install(Engine& engine);

    const std::vector<Child>& list() const { return list_; }
    size_t count() const { return list_.size(); }
    size_t current() const { return current_; }
    // Who plays from now on; false for a child that does not exist.
    bool select(size_t index);

    // A child's stores, opened when first asked for; nullptr when there is no such child.
    PrefStore* prefs(size_t index);
    // The database of a child after the first (the first child's is the engine's StoreDatabase),
    // where other stores of theirs keep their tables (the progress history); nullptr for the
    // first child or one that does not exist. It ends when the child is removed.
    std::shared_ptr<StoreDatabase> database(size_t index);

    // A new child at the end of the list, with its store; the index, or nothing when the family is
    // full, the picture unknown or the list could not be kept.
    std::optional<size_t> add(const std::string& picture, const std::string& name);
    bool change(size_t index, const std::string& picture, const std::string& name);
    // Deletes a child other than the first, with its book and history. The one playing becomes
    // the first child when it was this one.
    bool remove(size_t index);

    // Where a child's store is kept, for a data folder (empty for the first child: the folder itself).
    static std::filesystem::path folderOf(const std::filesystem::path& dataDir, int64_t id);
    static bool knownPicture(std::string_view picture);
    static std::string picturePath(const std::string& picture) { return "sprites/children/" + picture; }
    // A name short enough to sit under a picture: its first characters and "…".
    static std::string shortName(const std::string& name, size_t characters = 12);
    // At most kNameLength characters of a typed name, cut between characters.
    static std::string keptName(const std::string& name);

    // The playing child's preferences, or the engine's own when there is no family (a part tested alone).
    static PrefStore* currentPrefs(const Engine& engine);

  private:
    struct Stores;
    Stores* storesOf(size_t index);
    void read();

    Engine& engine_;
    std::vector<Child> list_;
    size_t current_ = 0;
    std::map<int64_t, std::unique_ptr<Stores>> open_;  // the further children's stores
};

}  // namespace tl
