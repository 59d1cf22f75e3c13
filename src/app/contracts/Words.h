#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tl {

// Every text a person sees goes through these: the English text is the key. English only for now.
inline std::string tr(std::string_view english) {
    return std::string(english);
}

// The same, then each "{name}" replaced by its value.
inline std::string trf(std::string_view english,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> args) {
    std::string out = tr(english);
    for (const auto& [key, value] : args) {
        const std::string mark = "{" + std::string(key) + "}";
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size()))
            out.replace(at, mark.size(), value);
    }
    return out;
}

}  // namespace tl
