// The desktop's languages (SystemLanguages.h): the locale's environment.
#include "engine/platform/SystemLanguages.h"

#include <cstdlib>

namespace tl {

std::vector<std::string> systemLanguages() {
    std::vector<std::string> out;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value =
            std::getenv(name);  // NOLINT(concurrency-mt-unsafe): read at start, before threads write
        if (value && *value) {
            out.emplace_back(value);
            break;
        }
    }
    return out;
}

}  // namespace tl
