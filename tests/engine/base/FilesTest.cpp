/*
 * Checks the helpers that turn arbitrary text into file names and that read and write whole files.
 * Names are tested against a list of awkward texts, for the form of each result and for clashes
 * between them. Writes are tested in a fresh temporary folder, whose entries are counted
 * afterwards to show that nothing extra stays behind.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/base/Files.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

// Texts a feed may carry as names, hostile or not; each must give a distinct, harmless part.
const std::vector<std::string> kNames = {"",
                                         ".",
                                         "..",
                                         "../",
                                         "../../etc/passwd",
                                         "/",
                                         "/abs",
                                         "a/b",
                                         "a\\b",
                                         "a%2Fb",
                                         "a%b",
                                         "a_b",
                                         "a b",
                                         "A",
                                         "a",
                                         "Icon",
                                         "icon",
                                         "ICON",
                                         "con",
                                         "CON",
                                         "nul",
                                         "x.png",
                                         ".hidden",
                                         std::string("nul\0l", 5),
                                         "\xC3\xA9",
                                         "e\xCC\x81",
                                         "~",
                                         "%7E",
                                         "tab\there",
                                         "new\nline",
                                         "image1",
                                         "image1 ",
                                         std::string(300, 'a'),
                                         std::string(300, 'a') + "b",
                                         std::string(299, 'a') + "/"};

TEST(Files, NamePartsAreHarmlessAndDistinct) {
    std::set<std::string> folded;  // as a case-insensitive file system would see them
    for (const auto& name : kNames) {
        const std::string part = safeFileNamePart(name);
        EXPECT_EQ(part, safeFileNamePart(name)) << "equal names share a file";
        // The explicit length of 14 keeps the zero byte and what follows it in the set; a plain
        // literal would end there. The underscore is barred along with the separators.
        EXPECT_EQ(part.find_first_of(std::string("/\\_\0:*?\"<>| \t\n", 14)), std::string::npos) << part;
        EXPECT_NE(part.rfind('.', 0), 0u) << "no leading dot: " << part;
        // The 300-character names must be shortened and yet stay distinct, although some differ
        // only in their last character.
        EXPECT_LE(part.size(), 80u);
        std::string lower;
        for (char c : part) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // Insertion fails if the lower-case form is already there, so Icon, icon and ICON need
        // parts that differ in more than case.
        EXPECT_TRUE(folded.insert(lower).second) << "two names share " << part;
    }
    EXPECT_EQ(safeFileNamePart("image-1.v2"), "image-1.v2") << "plain names stay readable";
}

TEST(Files, WritesWholeFilesAndReplacesThem) {
    TempDir dir;
    const fs::path file = dir.path() / "feed.json";
    ASSERT_TRUE(writeFileAtomically(file, "first"));
    EXPECT_EQ(readWholeFile(file), "first");
    // The length is given so that the zero byte inside is part of the data; reading must return
    // all 7 bytes.
    ASSERT_TRUE(writeFileAtomically(file, std::string("bin\0ary", 7)));
    EXPECT_EQ(readWholeFile(file), std::string("bin\0ary", 7));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1)
        << "no temporary file is left";
    // A missing file gives an empty result, which is different from a file with no contents.
    EXPECT_FALSE(readWholeFile(dir.path() / "missing"));
}

TEST(Files, AFailedWriteLeavesTheOldStateAndNoPart) {
    TempDir dir;
    // The target is a folder with something in it: the rename fails.
    fs::create_directories(dir.path() / "busy" / "inside");
    std::string error;
    EXPECT_FALSE(writeFileAtomically(dir.path() / "busy", "data", &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(fs::is_directory(dir.path() / "busy" / "inside"));
    // A folder that does not exist.
    EXPECT_FALSE(writeFileAtomically(dir.path() / "nowhere" / "f", "data", &error));
    // Only busy may remain: no temporary file from the first attempt, and no nowhere folder
    // created by the second.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator{}), 1);
}

}  // namespace
}  // namespace tl::test
