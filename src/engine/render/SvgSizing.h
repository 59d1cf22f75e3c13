// The size an SVG gives itself, read from its root tag without rasterising it.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tl {

// Where an attribute of the root <svg> tag is written: its name's first character, its value's
// first character and the value's closing quote (npos when the quote is never closed).
struct AttributeSpan {
    size_t name, value, close;
};

std::optional<AttributeSpan> findSvgAttribute(const std::string& tag, std::string_view name);
// The value of an attribute of the root <svg> tag, if present.
std::optional<std::string> svgAttribute(const std::string& tag, std::string_view name);
// A length in plain pixels (a number, or one with "px"), when positive.
std::optional<float> svgLength(const std::optional<std::string>& value);
// The size nanosvg gives the picture, for the plain cases (px sizes or a viewBox); nullopt
// otherwise, and the picture is then rasterised at its own size.
std::optional<std::pair<float, float>> svgSize(const std::string& text);
// Whether the root tag is whole and gives the picture a positive size: width and height (in any
// unit), or a viewBox. Anything else nanosvg parses to a picture of no size.
bool svgHasSize(const std::string& text);

// The largest side of a picture's pixels.
inline constexpr int kMaxSurfaceSide = 2048;
// The pixel size an SVG of the given reference size is rasterised at for a scale, within the limit.
std::pair<int, int> rasterSize(int width, int height, float scale);

}  // namespace tl
