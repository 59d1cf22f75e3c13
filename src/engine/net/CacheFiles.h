#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tl {

// Files of downloaded data in a cache folder, named from outside text.

// One part of a file name made from outside text. Lower-case letters, digits, '-' and '.' stay;
// every other byte (and a leading '.') becomes %XX (upper-case hex), so the result holds no separator or '_',
// and different texts give different parts even on a case-insensitive file system. A very long text keeps its
// start and gets a hash of the whole text after a '~'.
std::string safeFileNamePart(std::string_view text);

// Writes to a temporary file beside the target and renames it over the target, so a reader
// sees the old file or the whole new one, never a part. `durable` also flushes the data to the
// disk before the rename, so even a power cut cannot leave the new name on empty data; that waits
// on the disk, so files whose damage shows on reading (and are fetched again) can skip it.
bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                         std::string* error = nullptr, bool durable = true);

// The whole file, or nullopt when it cannot be read.
std::optional<std::string> readWholeFile(const std::filesystem::path& file);

}  // namespace tl
