#include <gtest/gtest.h>

#include <fstream>

#include "engine/assets/AssetCatalog.h"
#include "support/TempDir.h"

// A language's folder over the shared assets: the folders it has replace the shared ones whole.
namespace tl {
namespace {

namespace fs = std::filesystem;

void touch(const fs::path& file) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << "x";
}

TEST(AssetCatalog, AnOverlaysFoldersReplaceTheSharedOnesWholeAndTheOthersStay) {
    test::TempDir dir;
    const fs::path r = dir.path();
    for (const char* f :
         {"audio/colors/red.wav", "audio/colors/blue.wav", "audio/fx/pop.wav", "audio/questions/which.wav",
          "sprites/colors/red.svg", "lang/ca/audio/colors/blue.wav", "lang/ca/audio/questions/which.ogg",
          "lang/ca/words.mo", "lang/it/audio/colors/red.wav"})
        touch(r / f);
    AssetCatalog c(r);
    EXPECT_EQ(c.find("audio/colors/red"), r / "audio/colors/red.wav");  // no overlay: the shared ones

    c.setOverlay("lang/ca");
    EXPECT_EQ(c.find("audio/colors/blue"), r / "lang/ca/audio/colors/blue.wav");
    EXPECT_EQ(c.find("audio/colors/red"), std::nullopt);  // missing in Catalan: nothing, not English
    EXPECT_FALSE(c.contains("audio/colors/red"));
    EXPECT_EQ(c.resolve("audio/colors/red"), "lang/ca/audio/colors/red");
    EXPECT_EQ(c.find("audio/questions/which", {".wav", ".ogg"}), r / "lang/ca/audio/questions/which.ogg");
    EXPECT_EQ(c.find("audio/fx/pop"), r / "audio/fx/pop.wav");  // a folder Catalan lacks
    EXPECT_EQ(c.find("sprites/colors/red"), r / "sprites/colors/red.svg");
    EXPECT_EQ(c.resolve("lang/ca/audio/colors/blue"), "lang/ca/audio/colors/blue");  // once is enough
    EXPECT_EQ(c.find("lang/ca/words"), r / "lang/ca/words.mo");

    c.setOverlay("lang/it");  // another language: only its own folders count
    EXPECT_EQ(c.find("audio/colors/red"), r / "lang/it/audio/colors/red.wav");
    EXPECT_EQ(c.find("audio/colors/blue"), std::nullopt);
    EXPECT_EQ(c.find("audio/questions/which"), r / "audio/questions/which.wav");

    c.setOverlay("");
    EXPECT_EQ(c.find("audio/colors/blue"), r / "audio/colors/blue.wav");
    c.setOverlay("lang/xx");  // a language with no folder at all plays the shared assets
    EXPECT_EQ(c.find("audio/colors/blue"), r / "audio/colors/blue.wav");
}

}  // namespace
}  // namespace tl
