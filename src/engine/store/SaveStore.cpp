/*
 * Keeps ints in a table of the shared database apart from the preferences, so equal keys in both
 * do not collide.
 */
#include "engine/store/SaveStore.h"

#include "engine/store/StoreDatabase.h"

namespace tl {

namespace {
constexpr const char* kTable = "saves";
}

bool SaveStore::hasKey(const std::string& key) const {
    return db_->get(kTable, key).has_value();
}

int SaveStore::getInt(const std::string& key, int def) const {
    // A stored value outside int's range also reads as def.
    return StoreDatabase::asInt(db_->get(kTable, key), def);
}

bool SaveStore::setInt(const std::string& key, int value) {
    return db_->put(kTable, key, static_cast<int64_t>(value));
}

}  // namespace tl
