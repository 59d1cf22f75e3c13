#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <variant>

namespace tl {

class StoreDatabase;

// The app's preferences: ints, floats and texts by key, kept across runs. A missing key, or one
// that holds another type, reads as the given default.
class PrefStore {
  public:
    explicit PrefStore(std::shared_ptr<StoreDatabase> db) : db_(std::move(db)) {}

    int getInt(const std::string& key, int def = 0) const;
    float getFloat(const std::string& key, float def = 0.0f) const;
    std::string getString(const std::string& key, const std::string& def = "") const;
    bool hasKey(const std::string& key) const;

    // Every preference whose key starts with `prefix`, in key order, in one pass.
    using Visit =
        std::function<void(const std::string& key, const std::variant<int64_t, double, std::string>&)>;
    void scan(const std::string& prefix, const Visit& visit) const;
    // The file the preferences are kept in; empty when they are kept in memory.
    std::filesystem::path file() const;
    // scan() on a connection of its own to `file` (see file()), for another thread; false when it
    // could not be read, or `stop` was set before the end.
    static bool scanFile(const std::filesystem::path& file, const std::string& prefix, const Visit& visit,
                         const std::atomic<bool>* stop = nullptr);

    // Each write is committed at once (or with its transaction); false if it could not be stored.
    bool setInt(const std::string& key, int value);
    bool setFloat(const std::string& key, float value);
    bool setString(const std::string& key, const std::string& value);

    // Several writes as one: all of them are kept, or none (fn threw, or a write failed).
    bool transaction(const std::function<void()>& fn);

  private:
    std::shared_ptr<StoreDatabase> db_;
};

}  // namespace tl
