/*
 * Maps typed preferences onto one table of the shared database: number writes widen to the types
 * it stores, and typed reads fall back to the default unless the stored type matches.
 */
#include "engine/store/PrefStore.h"

#include "engine/store/StoreDatabase.h"

namespace tl {

namespace {
constexpr const char* kTable = "prefs";
}

int PrefStore::getInt(const std::string& key, int def) const {
    return StoreDatabase::asInt(db_->get(kTable, key), def);
}

float PrefStore::getFloat(const std::string& key, float def) const {
    const auto v = db_->get(kTable, key);
    // Nothing is converted: after setInt("a", 2), getFloat("a", 0.5f) gives 0.5.
    const auto* d = v ? std::get_if<double>(&*v) : nullptr;
    return d ? static_cast<float>(*d) : def;
}

std::string PrefStore::getString(const std::string& key, const std::string& def) const {
    const auto v = db_->get(kTable, key);
    const auto* s = v ? std::get_if<std::string>(&*v) : nullptr;
    return s ? *s : def;
}

bool PrefStore::hasKey(const std::string& key) const {
    // True whichever of the three types is held, so getInt() may still return its default for this
    // key.
    return db_->get(kTable, key).has_value();
}

void PrefStore::scan(const std::string& prefix, const Visit& visit) const {
    db_->scan(kTable, prefix, visit);
}

std::filesystem::path PrefStore::file() const {
    return db_->file();
}

bool PrefStore::scanFile(const std::filesystem::path& file, const std::string& prefix, const Visit& visit,
                         const std::atomic<bool>* stop) {
    return StoreDatabase::scanFile(file, kTable, prefix, visit, stop);
}

bool PrefStore::setInt(const std::string& key, int value) {
    return db_->put(kTable, key, static_cast<int64_t>(value));
}

bool PrefStore::setFloat(const std::string& key, float value) {
    // Widening is exact, so getFloat() narrows back to the same finite number.
    return db_->put(kTable, key, static_cast<double>(value));
}

bool PrefStore::setString(const std::string& key, const std::string& value) {
    return db_->put(kTable, key, value);
}

bool PrefStore::transaction(const std::function<void()>& fn) {
    // SaveStore writes made inside fn on the same database join this transaction.
    return db_->transaction(fn);
}

}  // namespace tl
