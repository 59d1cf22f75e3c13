#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

namespace tl {

// The current language's text for an English text (the English text is the key, byte for byte).
// Until there are catalogues, English is every language.
inline std::string tr(std::string_view english) {
    return std::string(english);
}

// tr(), then every "{key}" of the text replaced by its value.
inline std::string trf(std::string_view english,
                       std::initializer_list<std::pair<std::string_view, std::string_view>> args) {
    std::string text = tr(english);
    for (const auto& [key, value] : args) {
        const std::string marker = "{" + std::string(key) + "}";
        for (size_t at = text.find(marker); at != std::string::npos;
             at = text.find(marker, at + value.size()))
            text.replace(at, marker.size(), value);
    }
    return text;
}

}  // namespace tl
