#include "engine/base/Log.h"

#include <cstdio>

#include "engine/base/Trace.h"

namespace tl {

void Log::write(std::string_view text) {
    if (echo_) std::fprintf(stderr, "[tapalong] %.*s\n", static_cast<int>(text.size()), text.data());
    if (lines_.size() == kTailLines) lines_.pop_front();
    lines_.emplace_back(text);
    if (trace_.enabled()) trace_.emit("log", {{"text", std::string(text)}});
}

}  // namespace tl
