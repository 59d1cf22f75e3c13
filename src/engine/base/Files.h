#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace tl {

// Files as the whole engine writes and reads them: named safely from outside text, written whole or
// not at all, read whole. The writes go through the platform's file calls
// (engine/platform/FileWrites.cpp).

// One part of a file name made from outside text. Lower-case letters, digits, '-' and '.' stay;
// every other byte (and a leading '.') becomes %XX (upper-case hex), so the result holds no separator or '_',
// and different texts give different parts even on a case-insensitive file system. A very long text keeps its
// start and gets a hash of the whole text after a '~'.
std::string safeFileNamePart(std::string_view text);

// How hard a written file is made to last.
enum class Durability {
    // Something made again when missing (drawn pixels, a screenshot): only renamed into place.
    Cache,
    // A file of the data directory whose damage shows on reading and is fetched again (a downloaded
    // picture): also copied to the browser page's storage, but not waited onto the disk.
    DataDir,
    // A file of the data directory that must survive a power cut: its bytes reach the disk before
    // the rename, so the new name never stands on empty data.
    Disk,
};

// Writes to a fresh temporary file beside the target (created anew, so nothing already there is
// followed or truncated) and renames it over the target, so a reader sees the old file or the whole
// new one, never a part. On failure nothing is left behind, `error` says what failed on which file
// and errno holds the cause.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error = nullptr, Durability durability = Durability::Disk);
// The same with the bytes in pieces, written one after another (a header and rows of pixels, say),
// so they need not be joined in memory first.
bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                         std::string* error = nullptr, Durability durability = Durability::Disk);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace tl
