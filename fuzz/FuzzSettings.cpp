// Settings files of any content: loading never throws or crashes, and a file that does not load
// leaves empty settings whose lookups give the fallbacks.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/Settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("tapalong-fuzz-settings-" + std::to_string(getpid()) + ".json");
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tl::Settings settings;
    std::string error;
    const bool ok = settings.load(file, &error);
    if (!ok && !settings.values().empty()) std::abort();  // a failed load must leave nothing behind
    (void)settings.get<std::string>("appId", "fallback");
    (void)settings.get<int>("gateYearMin", 0);
    (void)settings.get<std::string>("feed", "");
    return 0;
}
