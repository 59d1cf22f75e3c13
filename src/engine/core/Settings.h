#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

namespace tl {

// The app's settings (outbound addresses, feed address, app id, gate years), read once from
// assets/settings.json or the file given with --settings.
class Settings {
  public:
    Settings() = default;
    explicit Settings(nlohmann::json values) : values_(std::move(values)) {}
    // A missing or unreadable file yields empty settings and a false result.
    bool load(const std::filesystem::path& file, std::string* error = nullptr);

    template <class T>
    T get(const std::string& key, T fallback) const {
        auto it = values_.find(key);
        if (it == values_.end()) return fallback;
        try {
            return it->template get<T>();
        } catch (const nlohmann::json::exception&) {
            return fallback;
        }
    }
    const nlohmann::json& values() const { return values_; }

  private:
    nlohmann::json values_ = nlohmann::json::object();
};

}  // namespace tl
