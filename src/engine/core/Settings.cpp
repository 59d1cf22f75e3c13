#include "engine/core/Settings.h"

#include <fstream>

namespace tl {

bool Settings::load(const std::filesystem::path& file, std::string* error) {
    std::ifstream in(file);
    if (!in) {
        if (error) *error = "cannot open " + file.string();
        return false;
    }
    nlohmann::json parsed = nlohmann::json::parse(in, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) {
        if (error) *error = file.string() + " is not a JSON object";
        return false;
    }
    values_ = std::move(parsed);
    return true;
}

}  // namespace tl
