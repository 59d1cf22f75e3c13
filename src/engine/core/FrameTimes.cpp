/*
 * Writes the recorded frames as text, one line each, with "-" for an empty scene name so the field
 * is never blank.
 */
#include "engine/core/FrameTimes.h"

#include <cstdio>
#include <fstream>

namespace tl {

bool FrameTimes::write(const std::filesystem::path& file) const {
    std::ofstream out(file);
    char line[96];
    for (const Frame& f : frames_) {
        std::snprintf(line, sizeof line, "%ld %.3f %.3f %.3f ", f.number, f.totalMs, f.changeMs, f.presentMs);
        out << line << (f.scene.empty() ? "-" : f.scene);
        std::snprintf(line, sizeof line, " %.6f\n", f.endSeconds);
        out << line;
    }
    // Closed before the check, so a failed final flush is reported too.
    out.close();
    return static_cast<bool>(out);
}

}  // namespace tl
