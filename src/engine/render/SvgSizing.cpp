// The size an SVG gives itself, read from its root tag without rasterising it.

#include "engine/render/SvgSizing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <sstream>

namespace tl {

// Reads the root tag as plain text, without an XML parser, to learn what size a picture claims.
// Attributes are found by name, cut out of their quotes and accepted as lengths when positive and
// in plain pixels; width and height come before the viewBox. The last function turns a reference
// size and a scale into pixel sides within the limit.
std::optional<AttributeSpan> findSvgAttribute(const std::string& tag, std::string_view name) {
    for (size_t pos = tag.find(name); pos != std::string::npos; pos = tag.find(name, pos + 1)) {
        if (pos == 0 || !std::isspace(static_cast<unsigned char>(tag[pos - 1]))) continue;  // stroke-width
        size_t p = pos + name.size();
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || tag[p] != '=') continue;
        ++p;
        while (p < tag.size() && std::isspace(static_cast<unsigned char>(tag[p]))) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) continue;
        return AttributeSpan{pos, p + 1, tag.find(tag[p], p + 1)};
    }
    return std::nullopt;
}

std::optional<std::string> svgAttribute(const std::string& tag, std::string_view name) {
    const auto a = findSvgAttribute(tag, name);
    // An unclosed quote counts as no attribute.
    if (!a || a->close == std::string::npos) return std::nullopt;
    return tag.substr(a->value, a->close - a->value);
}

std::optional<float> svgLength(const std::optional<std::string>& value) {
    if (!value) return std::nullopt;
    char* end = nullptr;
    const float v = std::strtof(value->c_str(), &end);
    const std::string unit(end);
    // "12" and "12px" pass; "50%", "2em" and "12 px" do not, as the rest after the number must
    // match exactly.
    if (end == value->c_str() || !(unit.empty() || unit == "px") || !(v > 0)) return std::nullopt;
    return v;
}

std::optional<std::pair<float, float>> svgSize(const std::string& text) {
    const size_t start = text.find("<svg");
    if (start == std::string::npos) return std::nullopt;
    // Without a '>' the length is clamped, and the tag is the rest of the text.
    const std::string tag = text.substr(start, text.find('>', start) - start);
    const auto w = svgLength(svgAttribute(tag, "width"));
    const auto h = svgLength(svgAttribute(tag, "height"));
    if (w && h) return std::pair{*w, *h};
    // A size that is written but not plain, or only half given, does not fall back to the viewBox.
    if (svgAttribute(tag, "width") || svgAttribute(tag, "height")) return std::nullopt;
    const auto box = svgAttribute(tag, "viewBox");
    if (!box) return std::nullopt;
    std::string numbers = *box;
    // Lets "0,0,24,24" read the same as "0 0 24 24".
    std::replace(numbers.begin(), numbers.end(), ',', ' ');
    std::istringstream in(numbers);
    float x, y, bw, bh;
    if (!(in >> x >> y >> bw >> bh) || !(bw > 0) || !(bh > 0)) return std::nullopt;
    return std::pair{bw, bh};
}

bool svgHasSize(const std::string& text) {
    const size_t start = text.find("<svg");
    if (start == std::string::npos) return false;
    const size_t end = text.find('>', start);
    if (end == std::string::npos) return false;
    const std::string tag = text.substr(start, end - start);
    if (svgSize(text)) return true;
    const auto positive = [&](std::string_view name) {
        // Only the leading number is looked at, so "10em" counts here though svgLength refuses it.
        const auto v = svgAttribute(tag, name);
        return v && std::strtof(v->c_str(), nullptr) > 0;
    };
    return positive("width") && positive("height");
}

std::pair<int, int> rasterSize(int width, int height, float scale) {
    // One scale serves both sides, keeping the proportions: 1000 × 500 at scale 3 is held to 2.048
    // and gives 2048 × 1024.
    scale = std::min(
        {scale, static_cast<float>(kMaxSurfaceSide) / width, static_cast<float>(kMaxSurfaceSide) / height});
    // A side that rounds to 0 still gets one pixel.
    return {std::max(1, static_cast<int>(std::lround(width * scale))),
            std::max(1, static_cast<int>(std::lround(height * scale)))};
}

}  // namespace tl
