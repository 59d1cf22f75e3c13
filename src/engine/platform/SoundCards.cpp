// Whether the system has a sound card that plays (engine/audio/AudioDevice.h): on Linux ALSA's
// device nodes tell; elsewhere it cannot be told, and the device is tried.
#include <filesystem>
#include <string>

#include "engine/audio/AudioDevice.h"

namespace tl {

bool AudioDevice::hasSoundCard(const std::filesystem::path& soundCards) {
#ifdef __linux__
    // ALSA's device nodes: pcmC<card>D<device>p plays, ...c records.
    std::error_code ec;
    auto it = std::filesystem::directory_iterator(soundCards, ec);
    if (ec) return ec != std::errc::no_such_file_or_directory;
    for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
        if (ec) return true;
        const std::string name = it->path().filename().string();
        if (name.rfind("pcmC", 0) == 0 && name.back() == 'p') return true;
    }
    return false;
#else
    (void)soundCards;
    return true;
#endif
}

}  // namespace tl
