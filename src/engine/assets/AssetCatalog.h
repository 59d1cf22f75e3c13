#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace tl {

// Finds the assets shipped with the app by their path without extension ("audio/fx/correct").
// The folder is indexed once; a missing asset yields nothing and is not an error.
class AssetCatalog {
  public:
    AssetCatalog() = default;
    explicit AssetCatalog(const std::filesystem::path& root) { open(root); }

    void open(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return root_; }

    // The file for a path without extension, preferring the extensions in the given order.
    std::optional<std::filesystem::path> find(const std::string& path,
                                              const std::vector<std::string>& extensions = {}) const;
    bool contains(const std::string& path) const { return index_.count(path) != 0; }
    // Every indexed path (without extension) below a folder, sorted.
    std::vector<std::string> list(const std::string& folder) const;

  private:
    std::filesystem::path root_;
    std::unordered_map<std::string, std::vector<std::filesystem::path>> index_;
};

}  // namespace tl
