/*
 * Indexes the files under a root by their path without extension, and finds them by that key. An
 * overlay folder can stand in for shared folders: setOverlay works out which ones from the index,
 * and find sends paths in those folders to the overlay through resolve. list skips that step and
 * returns the keys as indexed.
 */
#include "engine/assets/AssetCatalog.h"

#include <algorithm>

namespace tl {

void AssetCatalog::open(const std::filesystem::path& root) {
    namespace fs = std::filesystem;
    root_ = root;
    index_.clear();
    replaced_.clear();
    std::error_code ec;
    if (!fs::is_directory(root, ec)) return;
    for (auto it = fs::recursive_directory_iterator(root, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Lexical: the iterator's paths all start with root, and fs::relative would resolve
        // every component of every file on the disk.
        const fs::path rel = it->path().lexically_relative(root);
        if (rel.empty()) continue;
        std::string key = rel.parent_path().empty() ? rel.stem().string()
                                                    : (rel.parent_path() / rel.stem()).generic_string();
        // Files that differ only in extension share a key: "audio/one.ogg" and "audio/one.wav"
        // both go under "audio/one".
        index_[key].push_back(it->path());
    }
    // The replaced folders are derived from the index, so they are worked out again for the new
    // one.
    setOverlay(overlay_);
}

void AssetCatalog::setOverlay(const std::string& folder) {
    overlay_ = folder;
    replaced_.clear();
    if (folder.empty()) return;
    // The slash keeps "lang/ca" from matching "lang/cat/...". The folder must be given without a
    // trailing one.
    const std::string prefix = folder + "/";
    for (const auto& entry : index_) {
        const std::string& key = entry.first;
        if (key.rfind(prefix, 0) != 0) continue;
        const std::string inside = key.substr(prefix.size());
        // With the overlay "lang/ca", the key "lang/ca/audio/one" marks "audio" as replaced. Files
        // directly in the overlay folder mark nothing.
        if (const size_t slash = inside.rfind('/'); slash != std::string::npos)
            replaced_.insert(inside.substr(0, slash));
    }
}

// Replacement goes by whole folder: once "audio" is marked, "audio/two" becomes
// "lang/ca/audio/two" even if only the shared folder has it. Subfolders count separately.
std::string AssetCatalog::resolve(const std::string& path) const {
    if (replaced_.empty()) return path;
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos || replaced_.count(path.substr(0, slash)) == 0) return path;
    return overlay_ + "/" + path;
}

std::optional<std::filesystem::path> AssetCatalog::find(const std::string& path,
                                                        const std::vector<std::string>& extensions) const {
    auto it = index_.find(resolve(path));
    if (it == index_.end() || it->second.empty()) return std::nullopt;
    // The caller's extension order decides between files sharing a key. With no extensions given,
    // the first one indexed is returned.
    for (const std::string& ext : extensions)
        for (const auto& p : it->second)
            if (p.extension() == ext) return p;
    if (!extensions.empty()) return std::nullopt;
    return it->second.front();
}

std::vector<std::string> AssetCatalog::list(const std::string& folder) const {
    std::vector<std::string> out;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    for (const auto& [k, v] : index_)
        if (k.rfind(prefix, 0) == 0) out.push_back(k);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace tl
