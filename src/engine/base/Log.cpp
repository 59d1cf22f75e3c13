/*
 * Passes each line to stderr if the echo level allows it, to a bounded tail in memory and to the
 * trace if enabled. write() and warn() differ only in the level they need.
 */
#include "engine/base/Log.h"

#include <cstdio>

#include "engine/base/Trace.h"

namespace tl {

void Log::write(std::string_view text) {
    keep(text, echo_ == Echo::All);
}

void Log::warn(std::string_view text) {
    keep(text, echo_ != Echo::None);
}

void Log::keep(std::string_view text, bool echo) {
    if (echo) std::fprintf(stderr, "[tapalong] %.*s\n", static_cast<int>(text.size()), text.data());
    if (lines_.size() == kTailLines) lines_.pop_front();
    lines_.emplace_back(text);
    if (trace_.enabled()) trace_.emit("log", {{"text", std::string(text)}});
}

}  // namespace tl
