#include "engine/render/SvgBand.h"

#include <SDL2/SDL_image.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "engine/render/Sprite.h"

namespace tl {
namespace {

TEST(SvgBandTest, AShapesRowsComeFromItsOwnAttributes) {
    struct Case {
        const char* tag;
        std::optional<std::pair<float, float>> rows;
    };
    using R = std::pair<float, float>;
    const Case cases[] = {
        {"<circle cx=\"5\" cy=\"40\" r=\"10\"/>", R{30, 50}},
        {"<circle cx=\"5\" cy=\"40px\" r=\"10\"/>", R{30, 50}},
        {"<ellipse cx=\"5\" cy=\"40\" rx=\"99\" ry=\"3\"/>", R{37, 43}},
        {"<rect x=\"1\" y=\"7\" width=\"5\" height=\"20\" rx=\"3\"/>", R{7, 27}},
        {"<rect width=\"5\" height=\"20\"/>", R{0, 20}},
        {"<line x1=\"0\" y1=\"90\" x2=\"9\" y2=\"-4\"/>", R{-4, 90}},
        {"<polygon points=\"0,10 5,-2 9,30\"/>", R{-2, 30}},
        {"<path d=\"M-60,900 L10 880 H 400 V 950 Z\"/>", R{880, 950}},
        // Relative moves follow the pen; numbers written against each other are several.
        {"<path d=\"m10 10 l0 5-3-20 v-1.5.5 z\"/>", R{-6.5f, 15}},
        // A curve's control points count; a smooth curve's mirrored one too (2*20 - 0 = 40).
        {"<path d=\"M0 10 C 0 -30, 5 0, 10 20 S 20 30, 30 20\"/>", R{-30, 40}},
        {"<path d=\"M0 10 Q 5 -8 10 10 T 20 10\"/>", R{-8, 28}},
        // An arc stays within its ellipse's size of its ends: 2 * 50.
        {"<path d=\"M0 100 A50 50 0 0,1 100 100\"/>", R{0, 200}},
        // Radii too small to span are grown (5 -> 50 here).
        {"<path d=\"M0 100 a5 5 0 1 0 100 0\"/>", R{0, 200}},
        // Arc flags may stand against the next number.
        {"<path d=\"M0 0a10 10 0 0110 10\"/>", R{-20, 30}},
        // What cannot be told for sure.
        {"<circle cx=\"5\" cy=\"50%\" r=\"10\"/>", std::nullopt},
        {"<circle cy=\"40\" r=\"10\" transform=\"translate(0 500)\"/>", std::nullopt},
        {"<circle cy=\"40\" r=\"10\" style=\"stroke-width:90\"/>", std::nullopt},
        {"<ellipse cx=\"5\" cy=\"40\" rx=\"9\"/>", std::nullopt},
        {"<path d=\"M0 0 X 4 4\"/>", std::nullopt},
        {"<path d=\"M0 0 L 4\"/>", std::nullopt},
        {"<path d=\"10 10\"/>", std::nullopt},
        {"<circle cy=\"40\" r=\"10", std::nullopt},
        {"<text y=\"4\"/>", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const auto rows = shapeRows(c.tag);
        ASSERT_EQ(rows.has_value(), c.rows.has_value());
        if (!rows) continue;
        EXPECT_NEAR(rows->first, c.rows->first, 1e-3);
        EXPECT_NEAR(rows->second, c.rows->second, 1e-3);
    }
}

// Each shape below has a fill of its own, so the text tells which were kept.
TEST(SvgBandTest, OnlyShapesSureToMissTheRowsAreDropped) {
    const std::string svg =
        "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"100\" height=\"400\">"
        "<defs><linearGradient id=\"g\"><stop offset=\"0\" stop-color=\"#000001\"/></linearGradient>"
        "<circle cx=\"0\" cy=\"0\" r=\"1\" fill=\"#000002\"/></defs>"
        "<!-- <circle cy=\"0\" r=\"1\" fill=\"#000003\"/> -->"
        "<rect width=\"100\" height=\"400\" fill=\"url(#g)\"/>"
        "<circle cx=\"50\" cy=\"20\" r=\"10\" fill=\"#100000\"/>"   // above
        "<circle cx=\"50\" cy=\"380\" r=\"10\" fill=\"#200000\"/>"  // below
        "<circle cx=\"50\" cy=\"95\" r=\"4\" fill=\"#300000\"/>"    // within the pad
        "<circle cx=\"50\" cy=\"150\" r=\"30\" fill=\"#400000\"/>"  // inside
        "<line x1=\"0\" y1=\"80\" x2=\"90\" y2=\"80\" stroke=\"#500000\" stroke-width=\"50\"/>"  // stroke
                                                                                                 // reaches in
        "<g stroke=\"#000\" stroke-width=\"60\"><circle cx=\"50\" cy=\"60\" r=\"5\" fill=\"#600000\"/>"
        "<circle cx=\"50\" cy=\"-200\" r=\"5\" fill=\"#700000\"/></g>"  // inherited stroke
        "<g transform=\"translate(0 100)\"><circle cx=\"50\" cy=\"20\" r=\"5\" fill=\"#800000\"/></g>"
        "<g fill-opacity=\"0.5\"><g><rect y=\"300\" width=\"9\" height=\"9\" fill=\"#900000\"/></g></g>"
        "<circle cx=\"50\" cy=\"390\" r=\"5\" fill=\"#A00000\"></circle>"  // not self-closing
        "<path d=\"M0 20 A300 300 0 0 1 100 20\" fill=\"#B00000\"/>"       // its bulge reaches in
        "<path d=\"m0 300 l100 10 v-5z\" fill=\"#C00000\"/>"
        "<circle cx=\"50\" cy=\"20\" r=\"5\" stroke-width=\"1em\" fill=\"#D00000\"/>"
        "</svg>";
    const std::string out = dropShapesOutsideRows(svg, 100, 200, 2);
    const struct {
        const char* fill;
        bool kept;
    } expected[] = {
        {"#000001", true},  {"#000002", true},  {"#000003", true},  {"#100000", false},
        {"#200000", false}, {"#300000", true},  {"#400000", true},  {"#500000", true},
        {"#600000", true},  {"#700000", false}, {"#800000", true},  {"#900000", false},
        {"#A00000", true},  {"#B00000", true},  {"#C00000", false}, {"#D00000", true},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.fill);
        EXPECT_EQ(out.find(e.fill) != std::string::npos, e.kept);
    }
    EXPECT_NE(out.find("</g></g><circle"), std::string::npos) << "groups stay whole even when emptied";
    EXPECT_EQ(out.substr(out.size() - 6), "</svg>");

    // A style sheet or a use may move any shape: the picture is left as it is.
    for (const char* extra :
         {"<style>circle{transform:translateY(90px)}</style>", "<use href=\"#c\" y=\"90\"/>"}) {
        SCOPED_TRACE(extra);
        const std::string styled = svg.substr(0, svg.size() - 6) + extra + "</svg>";
        EXPECT_EQ(dropShapesOutsideRows(styled, 100, 200, 2), styled);
    }
}

SurfacePtr rasterise(const std::string& svg, int w, int h) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SurfacePtr out = adoptSurface(rw ? IMG_LoadSizedSVG_RW(rw, w, h) : nullptr);
    if (rw) SDL_RWclose(rw);
    return out;
}

// The shapes dropped from a band drew nothing in it: its pixels are those of the band made with
// every shape, to the byte, with shapes just beyond its edges, soft edges and strokes reaching in.
TEST(SvgBandTest, ABandWithoutTheShapesThatMissItIsTheSamePicture) {
    std::string body =
        "<defs><linearGradient id=\"sky\" x1=\"0%\" y1=\"0%\" x2=\"0%\" y2=\"100%\"><stop offset=\"0\" "
        "stop-color=\"#6EC3FF\"/><stop offset=\"1\" stop-color=\"#E6F7FF\"/></linearGradient></defs>"
        "<rect width=\"1200\" height=\"800\" fill=\"url(#sky)\"/>"
        "<path d=\"M-60,700 A620,620 0 0,1 1180,700\" fill=\"none\" stroke=\"#FFB3B3\" stroke-width=\"27\"/>"
        "<g fill=\"#FFFFFF\" fill-opacity=\"0.8\" stroke=\"#9CC9EE\" stroke-width=\"9\">";
    // Circles and rounded rects every few rows, so that some end just above or start just below
    // each band's edge.
    for (int i = 0; i < 60; ++i) {
        const float y = 13.3f * static_cast<float>(i) + 0.37f;
        body += "<circle cx=\"" + std::to_string(20 * i) + "\" cy=\"" + std::to_string(y) + "\" r=\"" +
                std::to_string(3 + i % 7) + "\"/>";
        body += "<rect x=\"" + std::to_string(1190 - 19 * i) + "\" y=\"" + std::to_string(y + 2.5f) +
                "\" width=\"17\" height=\"" + std::to_string(1 + i % 5) + "\" rx=\"2\"/>";
    }
    body += "</g><path d=\"M0 800 C 300 600 600 760 1200 640 L1200 800 Z\" fill=\"#9EDC84\"/>";
    const int w = 900, h = 600;  // 0.75 pixels per unit
    const float unitsPerRow = 800.0f / h;
    for (const int bands : {4, 8, 7}) {
        for (int b = 0; b < bands; ++b) {
            SCOPED_TRACE(std::to_string(b) + " of " + std::to_string(bands));
            const int y0 = h * b / bands, rows = h * (b + 1) / bands - y0;
            const float top = y0 * unitsPerRow, bottom = (y0 + rows) * unitsPerRow;
            const std::string band = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" +
                                     std::to_string(w) + "\" height=\"" + std::to_string(rows) +
                                     "\" viewBox=\"0 " + std::to_string(top) + " 1200 " +
                                     std::to_string(bottom - top) + "\">" + body + "</svg>";
            const std::string lean = dropShapesOutsideRows(band, top, bottom, 2 * unitsPerRow);
            ASSERT_LT(lean.size(), band.size()) << "some shapes miss every band";
            const SurfacePtr all = rasterise(band, w, rows), some = rasterise(lean, w, rows);
            ASSERT_TRUE(all && some);
            ASSERT_EQ(all->pitch, some->pitch);
            EXPECT_EQ(std::memcmp(all->pixels, some->pixels, static_cast<size_t>(all->pitch) * rows), 0);
        }
    }
}

}  // namespace
}  // namespace tl
