// An SVG cut down to the shapes that reach a band of its rows, for rasterising in bands.

#include "engine/render/SvgBand.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace tl {

namespace {

bool isSpace(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

using Attributes = std::vector<std::pair<std::string_view, std::string_view>>;

// A tag's name and attributes (tag from '<' to '>'); nullopt when it does not read cleanly.
std::optional<std::pair<std::string_view, Attributes>> readTag(std::string_view tag) {
    size_t p = 1;
    const size_t nameStart = p;
    while (p < tag.size() && !isSpace(tag[p]) && tag[p] != '/' && tag[p] != '>') ++p;
    const std::string_view name = tag.substr(nameStart, p - nameStart);
    if (name.empty()) return std::nullopt;
    Attributes attributes;
    for (;;) {
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size()) return std::nullopt;
        if (tag[p] == '/' || tag[p] == '>') break;
        const size_t a = p;
        while (p < tag.size() && !isSpace(tag[p]) && tag[p] != '=' && tag[p] != '/' && tag[p] != '>') ++p;
        const std::string_view key = tag.substr(a, p - a);
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (key.empty() || p >= tag.size() || tag[p] != '=') return std::nullopt;
        ++p;
        while (p < tag.size() && isSpace(tag[p])) ++p;
        if (p >= tag.size() || (tag[p] != '"' && tag[p] != '\'')) return std::nullopt;
        const size_t close = tag.find(tag[p], p + 1);
        if (close == std::string_view::npos) return std::nullopt;
        attributes.emplace_back(key, tag.substr(p + 1, close - p - 1));
        p = close + 1;
    }
    return std::pair{name, std::move(attributes)};
}

std::optional<std::string_view> find(const Attributes& attributes, std::string_view key) {
    for (const auto& [k, v] : attributes)
        if (k == key) return v;
    return std::nullopt;
}

bool has(const Attributes& attributes, std::string_view key) {
    return find(attributes, key).has_value();
}

// A plain number (user units: no unit but "px"); nullopt for anything else (percentages, em).
std::optional<float> plainNumber(std::string_view text) {
    const std::string s(text);
    const char* begin = s.c_str();
    char* end = nullptr;
    const float v = std::strtof(begin, &end);
    if (end == begin || !std::isfinite(v)) return std::nullopt;
    std::string_view rest(end);
    while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
    if (rest.substr(0, 2) == "px") rest.remove_prefix(2);
    while (!rest.empty() && isSpace(rest.front())) rest.remove_prefix(1);
    if (!rest.empty()) return std::nullopt;
    return v;
}

// An attribute read as a plain number, `fallback` when absent; nullopt when present but not plain.
std::optional<float> number(const Attributes& attributes, std::string_view key, float fallback) {
    const auto v = find(attributes, key);
    return v ? plainNumber(*v) : fallback;
}

// Reads the numbers of path data and point lists: signs, decimals, exponents, commas and
// spaces, and numbers written against each other ("1.5.5-2" is 1.5, .5 and -2).
class NumberReader {
  public:
    explicit NumberReader(std::string_view text) : text_(text) {}

    void skipSeparators() {
        while (p_ < text_.size() && (isSpace(text_[p_]) || text_[p_] == ',')) ++p_;
    }
    bool atEnd() {
        skipSeparators();
        return p_ >= text_.size();
    }
    // The next character, separators skipped ('\0' at the end).
    char peek() {
        skipSeparators();
        return p_ < text_.size() ? text_[p_] : '\0';
    }
    char take() { return text_[p_++]; }
    bool startsNumber() {
        const char c = peek();
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.';
    }
    std::optional<float> next() {
        if (!startsNumber()) return std::nullopt;
        const size_t start = p_;
        if (text_[p_] == '-' || text_[p_] == '+') ++p_;
        bool digits = false;
        while (p_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p_]))) ++p_, digits = true;
        if (p_ < text_.size() && text_[p_] == '.') {
            ++p_;
            while (p_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p_])))
                ++p_, digits = true;
        }
        if (!digits) return std::nullopt;
        if (p_ < text_.size() && (text_[p_] == 'e' || text_[p_] == 'E')) {
            size_t q = p_ + 1;
            if (q < text_.size() && (text_[q] == '-' || text_[q] == '+')) ++q;
            if (q < text_.size() && std::isdigit(static_cast<unsigned char>(text_[q]))) {
                p_ = q;
                while (p_ < text_.size() && std::isdigit(static_cast<unsigned char>(text_[p_]))) ++p_;
            }
        }
        const std::string s(text_.substr(start, p_ - start));
        const float v = std::strtof(s.c_str(), nullptr);
        if (!std::isfinite(v)) return std::nullopt;
        return v;
    }
    // An arc's flag: a single 0 or 1, which may stand against the next number.
    std::optional<bool> flag() {
        const char c = peek();
        if (c != '0' && c != '1') return std::nullopt;
        ++p_;
        return c == '1';
    }

  private:
    std::string_view text_;
    size_t p_ = 0;
};

struct Rows {
    float top = INFINITY, bottom = -INFINITY;
    void add(float y) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
};

// The rows path data reaches: every end and control point (a curve stays within them; the
// control point a smooth curve mirrors counts too), and for an arc the ellipse it lies on, radii
// grown as the renderer grows radii too small to span.
std::optional<Rows> pathRows(std::string_view d) {
    NumberReader in(d);
    Rows rows;
    float x = 0, y = 0, startX = 0, startY = 0;
    // The last curve's second control point (its row), for the next smooth curve to mirror.
    std::optional<float> cubicControl, quadControl;
    char command = '\0';
    while (!in.atEnd()) {
        if (std::isalpha(static_cast<unsigned char>(in.peek()))) {
            command = in.take();
        } else if (command == '\0' || command == 'z' || command == 'Z') {
            return std::nullopt;  // numbers without a command
        }
        const bool rel = std::islower(static_cast<unsigned char>(command)) != 0;
        const float ox = rel ? x : 0, oy = rel ? y : 0;
        const auto pair = [&](float& px, float& py) {
            const auto a = in.next();
            const auto b = a ? in.next() : std::nullopt;
            if (!b) return false;
            px = ox + *a;
            py = oy + *b;
            return true;
        };
        const char kind = static_cast<char>(std::tolower(static_cast<unsigned char>(command)));
        std::optional<float> nextCubic, nextQuad;
        switch (kind) {
            case 'z':
                x = startX;
                y = startY;
                break;
            case 'm':
                if (!pair(x, y)) return std::nullopt;
                startX = x;
                startY = y;
                rows.add(y);
                command = rel ? 'l' : 'L';  // further pairs are lines
                break;
            case 'l':
                if (!pair(x, y)) return std::nullopt;
                rows.add(y);
                break;
            case 'h': {
                const auto a = in.next();
                if (!a) return std::nullopt;
                x = ox + *a;
                break;
            }
            case 'v': {
                const auto a = in.next();
                if (!a) return std::nullopt;
                y = oy + *a;
                rows.add(y);
                break;
            }
            case 'c':
            case 's': {
                if (kind == 's') rows.add(cubicControl ? 2 * y - *cubicControl : y);
                float px = 0, py = 0;
                for (int i = kind == 'c' ? 0 : 1; i < 3; ++i) {
                    if (!pair(px, py)) return std::nullopt;
                    rows.add(py);
                    if (i == 1) nextCubic = py;
                }
                x = px;
                y = py;
                break;
            }
            case 'q': {
                float cx = 0, cy = 0;
                if (!pair(cx, cy) || !pair(x, y)) return std::nullopt;
                rows.add(cy);
                rows.add(y);
                nextQuad = cy;
                break;
            }
            case 't': {
                const float cy = quadControl ? 2 * y - *quadControl : y;
                rows.add(cy);
                if (!pair(x, y)) return std::nullopt;
                rows.add(y);
                nextQuad = cy;
                break;
            }
            case 'a': {
                const auto rx = in.next();
                const auto ry = rx ? in.next() : std::nullopt;
                const auto angle = ry ? in.next() : std::nullopt;
                const auto large = angle ? in.flag() : std::nullopt;
                const auto sweep = large ? in.flag() : std::nullopt;
                if (!sweep) return std::nullopt;
                const float x0 = x, y0 = y;
                if (!pair(x, y)) return std::nullopt;
                rows.add(y0);
                rows.add(y);
                // Radii too small to reach from one end to the other are grown until they do;
                // the arc then stays within the ellipse's size of either end.
                const double a = std::fabs(static_cast<double>(*rx)), b = std::fabs(static_cast<double>(*ry));
                if (a == 0 || b == 0) break;  // a straight line
                const double phi = static_cast<double>(*angle) * M_PI / 180.0;
                const double dx = (x0 - x) / 2.0, dy = (y0 - y) / 2.0;
                const double x1 = std::cos(phi) * dx + std::sin(phi) * dy;
                const double y1 = -std::sin(phi) * dx + std::cos(phi) * dy;
                const double lambda = x1 * x1 / (a * a) + y1 * y1 / (b * b);
                const double grow = lambda > 1 ? std::sqrt(lambda) : 1.0;
                const auto reach = static_cast<float>(2 * std::max(a, b) * grow);
                rows.add(std::min(y0, y) - reach);
                rows.add(std::max(y0, y) + reach);
                break;
            }
            default:
                return std::nullopt;
        }
        cubicControl = nextCubic;
        quadControl = nextQuad;
    }
    if (rows.top > rows.bottom) return std::nullopt;
    return rows;
}

std::optional<Rows> pointRows(std::string_view points) {
    NumberReader in(points);
    Rows rows;
    while (!in.atEnd()) {
        const auto px = in.next();
        const auto py = px ? in.next() : std::nullopt;
        if (!py) return std::nullopt;
        rows.add(*py);
    }
    if (rows.top > rows.bottom) return std::nullopt;
    return rows;
}

// Attributes that move, widen or hide a shape in ways its geometry does not tell.
bool unsure(const Attributes& attributes) {
    for (const char* key :
         {"transform", "style", "filter", "mask", "clip-path", "marker-start", "marker-mid", "marker-end"})
        if (has(attributes, key)) return true;
    return false;
}

std::optional<std::pair<float, float>> rowsOf(std::string_view name, const Attributes& a) {
    if (unsure(a)) return std::nullopt;
    if (name == "circle" || name == "ellipse") {
        const auto cy = number(a, "cy", 0);
        const auto r = name == "circle" ? number(a, "r", 0) : number(a, "ry", 0);
        // An ellipse without ry takes rx for it: left as it is.
        if (!cy || !r || (name == "ellipse" && !has(a, "ry"))) return std::nullopt;
        return std::pair{*cy - std::fabs(*r), *cy + std::fabs(*r)};
    }
    if (name == "rect") {
        const auto y = number(a, "y", 0);
        const auto h = number(a, "height", 0);
        if (!y || !h) return std::nullopt;
        return std::pair{std::min(*y, *y + *h), std::max(*y, *y + *h)};
    }
    if (name == "line") {
        const auto y1 = number(a, "y1", 0);
        const auto y2 = number(a, "y2", 0);
        if (!y1 || !y2) return std::nullopt;
        return std::pair{std::min(*y1, *y2), std::max(*y1, *y2)};
    }
    std::optional<Rows> rows;
    if (name == "path") {
        const auto d = find(a, "d");
        if (!d) return std::nullopt;
        rows = pathRows(*d);
    } else if (name == "polyline" || name == "polygon") {
        const auto points = find(a, "points");
        if (!points) return std::nullopt;
        rows = pointRows(*points);
    }
    if (!rows) return std::nullopt;
    return std::pair{rows->top, rows->bottom};
}

// What a group hands down to the shapes in it: whether they may be dropped at all, and the
// stroke they inherit.
struct Context {
    bool droppable = true;
    bool stroked = false;
    float strokeWidth = 1;
    float miterLimit = 4;
};

// Takes an element's own stroke attributes over those inherited; false when one does not read
// as a plain number.
bool takeStroke(Context& c, const Attributes& a) {
    if (const auto stroke = find(a, "stroke")) c.stroked = *stroke != "none";
    for (const auto& [key, value] :
         {std::pair{"stroke-width", &c.strokeWidth}, std::pair{"stroke-miterlimit", &c.miterLimit}}) {
        const auto text = find(a, key);
        if (!text) continue;
        const auto v = plainNumber(*text);
        if (!v) return false;
        *value = std::fabs(*v);
    }
    return true;
}

// How far beyond its geometry a stroke may reach: half its width, times the miter limit at a
// sharp corner (a square cap reaches less).
float strokeReach(const Context& c) {
    return c.stroked ? c.strokeWidth * std::max(c.miterLimit, 1.5f) / 2 : 0.0f;
}

bool isShape(std::string_view name) {
    for (const char* shape : {"circle", "ellipse", "rect", "line", "polyline", "polygon", "path"})
        if (name == shape) return true;
    return false;
}

// Where the tag that starts at `lt` ends ('>' outside quotes); npos when it never does.
size_t tagEnd(std::string_view svg, size_t lt) {
    char quote = '\0';
    for (size_t p = lt + 1; p < svg.size(); ++p) {
        const char c = svg[p];
        if (quote) {
            if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return p;
        }
    }
    return std::string_view::npos;
}

}  // namespace

std::optional<std::pair<float, float>> shapeRows(std::string_view tag) {
    const auto read = readTag(tag);
    if (!read || !isShape(read->first)) return std::nullopt;
    return rowsOf(read->first, read->second);
}

std::string dropShapesOutsideRows(std::string_view svg, float top, float bottom, float pad) {
    // Style sheets may place or widen shapes by name or class, and a use may show any shape
    // anywhere: such a picture is left whole.
    if (svg.find("<style") != std::string_view::npos || svg.find("<use") != std::string_view::npos)
        return std::string(svg);
    std::string out;
    out.reserve(svg.size());
    // Open elements, each with what it hands down; before the root, nothing may be dropped.
    std::vector<Context> open;
    size_t copied = 0;  // svg[copied, p) is still to be copied
    size_t p = 0;
    while ((p = svg.find('<', p)) != std::string_view::npos) {
        const std::string_view rest = svg.substr(p);
        if (rest.substr(0, 4) == "<!--" || rest.substr(0, 9) == "<![CDATA[") {
            const bool comment = rest[2] == '-';
            const size_t close = svg.find(comment ? "-->" : "]]>", p + 4);
            if (close == std::string_view::npos) break;
            p = close + 3;
            continue;
        }
        const size_t end = tagEnd(svg, p);
        if (end == std::string_view::npos) break;
        const std::string_view tag = svg.substr(p, end + 1 - p);
        if (rest[1] == '/') {
            if (!open.empty()) open.pop_back();
        } else if (rest[1] != '?' && rest[1] != '!') {
            const auto read = readTag(tag);
            const bool selfClosing = tag.size() >= 2 && tag[tag.size() - 2] == '/';
            if (!read) {
                // Past a tag that does not read, nothing more is dropped.
                out.append(svg.substr(copied));
                return out;
            }
            const auto& [name, attributes] = *read;
            // Inside the root and plain groups only; anything else holds what is kept as it is.
            const Context parent = open.empty() ? Context{.droppable = name == "svg"} : open.back();
            Context here = parent;
            const bool strokeRead = takeStroke(here, attributes);
            if (selfClosing) {
                const auto rows =
                    parent.droppable && strokeRead && isShape(name) ? rowsOf(name, attributes) : std::nullopt;
                const float reach = rows ? strokeReach(here) + pad : 0.0f;
                if (rows && (rows->second + reach < top || rows->first - reach > bottom)) {
                    out.append(svg.substr(copied, p - copied));
                    copied = end + 1;
                }
            } else {
                here.droppable =
                    parent.droppable && strokeRead && (name == "g" || open.empty()) && !unsure(attributes);
                open.push_back(here);
            }
        }
        p = end + 1;
    }
    out.append(svg.substr(copied));
    return out;
}

}  // namespace tl
