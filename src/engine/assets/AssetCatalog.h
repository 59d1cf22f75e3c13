#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace tl {

// Finds the assets shipped with the app by their path without extension ("audio/fx/correct").
// The folder is indexed once; a missing asset yields nothing and is not an error.
//
// An overlay folder (a language's "lang/ca") replaces the shared folders it has, wholesale: with
// "lang/ca/audio/colors/" present, "audio/colors/red" is "lang/ca/audio/colors/red" or nothing,
// never the shared clip; folders the overlay lacks ("audio/fx") come from the shared ones.
class AssetCatalog {
  public:
    AssetCatalog() = default;
    explicit AssetCatalog(const std::filesystem::path& root) { open(root); }

    void open(const std::filesystem::path& root);
    const std::filesystem::path& root() const { return root_; }

    // "" for none. The catalogue stays the same otherwise: the overlay must lie under the root.
    void setOverlay(const std::string& folder);
    const std::string& overlay() const { return overlay_; }
    // The indexed path that stands for `path` under the overlay (the path itself without one).
    std::string resolve(const std::string& path) const;

    // The file for a path without extension, preferring the extensions in the given order.
    std::optional<std::filesystem::path> find(const std::string& path,
                                              const std::vector<std::string>& extensions = {}) const;
    bool contains(const std::string& path) const { return index_.count(resolve(path)) != 0; }
    // Every indexed path (without extension) below a folder, sorted.
    std::vector<std::string> list(const std::string& folder) const;

  private:
    std::filesystem::path root_;
    std::unordered_map<std::string, std::vector<std::filesystem::path>> index_;
    std::string overlay_;
    std::unordered_set<std::string> replaced_;  // the shared folders the overlay has
};

}  // namespace tl
