#include "engine/core/Settings.h"

#include <fstream>

namespace tl {

bool Settings::load(const std::filesystem::path& file, std::string* error) {
    // A folder opens as a stream on some systems and then fails the first read with an exception.
    std::error_code ec;
    if (std::filesystem::is_directory(file, ec)) {
        if (error) *error = file.string() + " is a folder, not a settings file";
        return false;
    }
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return false;
    }
    nlohmann::json parsed;
    try {
        parsed = nlohmann::json::parse(in, nullptr, false);
    } catch (const std::exception& e) {  // the stream failed underneath the parser
        if (error) *error = "cannot read " + file.string() + ": " + e.what();
        return false;
    }
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) *error = file.string() + " is not a JSON object";
        return false;
    }
    values_ = std::move(parsed);
    return true;
}

}  // namespace tl
