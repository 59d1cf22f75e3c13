#pragma once

#include <memory>
#include <string>

namespace tl {

class StoreDatabase;

// The app's own save file: ints by key, with an existence test, kept across runs.
class SaveStore {
  public:
    explicit SaveStore(std::shared_ptr<StoreDatabase> db) : db_(std::move(db)) {}

    bool hasKey(const std::string& key) const;
    int getInt(const std::string& key, int def = 0) const;
    // Committed at once; false if it could not be stored.
    bool setInt(const std::string& key, int value);

  private:
    std::shared_ptr<StoreDatabase> db_;
};

}  // namespace tl
