// An SVG cut down to the shapes that reach a band of its rows, for rasterising in bands.

#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace tl {

// The rasteriser goes over every shape of a picture for every row it makes, whether the shape
// reaches that row or not. A picture made in bands of rows therefore sends each band only the
// shapes that can reach it.
//
// The SVG text without the shapes that lie wholly outside the rows [top, bottom) of its user
// space (less `pad` above and beyond it, for the soft edge the rasteriser draws). Only what can be
// told for sure is dropped: a self-closing circle, ellipse, rect, line, polyline, polygon or path
// without transform, style, filter, mask, clip or marker, whose numbers all read plainly, directly
// in the root or in groups without any of those; a stroke (its own or a group's) widens it by the
// farthest a mitred corner reaches. Anything else is kept as written, and a picture with a style
// sheet or a use is left whole.
std::string dropShapesOutsideRows(std::string_view svg, float top, float bottom, float pad);

// How far down a shape tag reaches in user space, strokes left out: nullopt where that cannot be
// told from its attributes (the shape is then always kept). `tag` runs from '<' to '>'.
std::optional<std::pair<float, float>> shapeRows(std::string_view tag);

}  // namespace tl
