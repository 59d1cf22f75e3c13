/*
 * Stamps each event with the frame and time last given to setClock(), then passes it to the file,
 * the listeners and the memory list, in that order.
 */
#include "engine/base/Trace.h"

#include <cmath>

namespace tl {

Trace::Trace() = default;

Trace::~Trace() {
    if (file_) std::fclose(file_);
}

bool Trace::openFile(const std::string& path) {
    if (file_) std::fclose(file_);
    file_ = std::fopen(path.c_str(), "w");
    failed_ = false;
    return file_ != nullptr;
}

void Trace::emit(std::string_view event, nlohmann::json fields) {
    if (!enabled()) return;
    nlohmann::json e = nlohmann::json::object();
    e["event"] = event;
    e["frame"] = frame_;
    // Rounds to four decimals: 1.23456 is recorded as 1.2346.
    e["t"] = std::round(time_ * 10000.0) / 10000.0;
    // Caller fields go in last, so one named "event", "frame" or "t" replaces the stamp.
    for (auto& [k, v] : fields.items()) e[k] = std::move(v);
    if (file_) {
        // Invalid UTF-8 is replaced here; the default handler would throw.
        const std::string line = e.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
        const bool written = std::fwrite(line.data(), 1, line.size(), file_) == line.size() &&
                             std::fputc('\n', file_) != EOF && std::fflush(file_) == 0;
        if (!written) failed_ = true;
    }
    for (auto& l : listeners_) l(e);
    if (keep_) events_.push_back(std::move(e));
}

}  // namespace tl
