#include "app/promo/PromoFeed.h"

#include <gtest/gtest.h>

#include <optional>

#include "engine/base/Files.h"
#include "engine/base/Log.h"
#include "engine/base/Trace.h"
#include "engine/store/PrefStore.h"
#include "engine/store/StoreDatabase.h"
#include "support/TempDir.h"

namespace tl::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUrl = "http://127.0.0.1:9/feed.json";

// The feed part on its own: a data folder, the preferences and the debug log; no scene, no
// network (bodies are handed in as a fetch would have them).
class PromoFeedTest : public ::testing::Test {
  protected:
    PromoFeedTest() : log(trace), prefs(std::make_shared<StoreDatabase>(dir.path(), log)) {
        trace.keepInMemory(true);
        log.setEcho(false);
    }
    fs::path file() const { return dir.path() / PromoFeed::kFeedFile; }
    std::vector<std::string> logLines() const { return {log.lines().begin(), log.lines().end()}; }
    static std::string feedText(const std::string& version) {
        return R"({"lastNetworkUpdate": ")" + version + R"(", "tapalong": {"image1Background": "bg"}})";
    }

    TempDir dir;
    Trace trace;
    Log log;
    PrefStore prefs;
    PromoFeed feed{dir.path(), kUrl, log, &prefs};
};

// What a fetch's answer gives: a feed parsed once with its version text, or one log line.
TEST_F(PromoFeedTest, AcceptsOnlyAnAnswerThatIsAFeed) {
    struct Case {
        const char* error;
        const char* body;
        std::optional<std::string> version;
        const char* logLine;  // nullptr: nothing logged
    };
    const Case cases[] = {
        {"HTTP 404", "", std::nullopt, "promo feed: HTTP 404 http://127.0.0.1:9/feed.json"},
        {"", "not json", std::nullopt, "promo feed: not a feed http://127.0.0.1:9/feed.json"},
        {"", "[1, 2]", std::nullopt, "promo feed: not a feed http://127.0.0.1:9/feed.json"},
        {"", R"({"lastNetworkUpdate": null})", std::nullopt,
         "promo feed: not a feed http://127.0.0.1:9/feed.json"},
        {"", R"({"lastNetworkUpdate": "2024-05"})", "2024-05", nullptr},
        {"", R"({"lastNetworkUpdate": 17})", "17", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        log.clear();
        const auto got = feed.accept(c.error, c.body);
        ASSERT_EQ(got != nullptr, c.version.has_value());
        if (got) {
            EXPECT_EQ(got->version, *c.version);
        }
        EXPECT_EQ(logLines(), c.logLine ? std::vector<std::string>{c.logLine} : std::vector<std::string>{});
    }
}

TEST_F(PromoFeedTest, ReadsTheAppsSectionByName) {
    const auto f =
        PromoFeed::parse(R"({"lastNetworkUpdate": "1", "tapalong": {"image1Background": "bg", "n": 3},
                                        "other": {}})");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->getItem("tapalong", "image1Background"), "bg");
    EXPECT_EQ(f->getItem("tapalong", "n"), std::nullopt) << "not a string";
    EXPECT_EQ(f->getItem("tapalong", "missing"), std::nullopt);
    EXPECT_EQ(f->getItem("other", "image1Background"), std::nullopt) << "an empty section";
    EXPECT_EQ(f->getItem("nobody", "image1Background"), std::nullopt);
}

// The version check against what the device holds: it stores the fetched feed (the file, then the
// version) unless the version is the kept one and the kept copy is sound.
TEST_F(PromoFeedTest, TheVersionCheckStoresANewVersionOrReplacesADamagedCopy) {
    struct Case {
        const char* name;
        const char* storedVersion;  // nullptr: none yet
        std::optional<std::string> keptText;
        bool stores;
    };
    const Case cases[] = {
        {"first run", nullptr, std::nullopt, true},
        {"same version, sound copy", "v1", feedText("v1"), false},
        {"same version, damaged copy", "v1", std::string("{\"lastNetwo"), true},
        {"same version, copy gone", "v1", std::nullopt, true},
        {"new version", "v0", feedText("v0"), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(file());
        if (c.keptText) {
            ASSERT_TRUE(writeFileAtomically(file(), *c.keptText));
        }
        if (c.storedVersion) {
            ASSERT_TRUE(prefs.setString(PromoFeed::kVersionKey, c.storedVersion));
        }
        PromoFeed fresh{dir.path(), kUrl, log, &prefs};
        const auto fetched = PromoFeed::parse(feedText("v1"));
        ASSERT_TRUE(fetched);
        EXPECT_EQ(fresh.check(fetched, feedText("v1")), c.stores);
        EXPECT_EQ(prefs.getString(PromoFeed::kVersionKey), "v1");
        EXPECT_EQ(readWholeFile(file()), c.stores ? feedText("v1") : c.keptText);
        ASSERT_TRUE(fresh.readKept());
        EXPECT_EQ(fresh.readKept()->version, "v1") << "the next load reads what was kept";
        prefs.setString(PromoFeed::kVersionKey, "");
    }
}

// A version is never stored beside a file that could not be written: it would hide the new feed.
TEST_F(PromoFeedTest, AFeedThatCannotBeKeptLeavesTheVersionAlone) {
    fs::create_directories(file() / "in-the-way");
    const auto fetched = PromoFeed::parse(feedText("v2"));
    ASSERT_TRUE(fetched);
    EXPECT_FALSE(feed.check(fetched, feedText("v2")));
    EXPECT_EQ(prefs.getString(PromoFeed::kVersionKey), "");
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines().front().rfind("promo: ", 0), 0u) << log.lines().front();
}

// A kept copy that is no feed is there but gives nothing; it stays until a sound one replaces it.
TEST_F(PromoFeedTest, ADamagedKeptCopyIsThereButGivesNothing) {
    EXPECT_FALSE(feed.kept());
    ASSERT_TRUE(writeFileAtomically(file(), "<html>"));
    PromoFeed reading{dir.path(), kUrl, log, &prefs};
    EXPECT_TRUE(reading.kept());
    EXPECT_FALSE(reading.readKept());
    EXPECT_EQ(readWholeFile(file()), "<html>");
    const auto sound = PromoFeed::parse(feedText("v3"));
    ASSERT_TRUE(sound && reading.keep(sound, feedText("v3")));
    ASSERT_TRUE(reading.readKept());
    EXPECT_EQ(reading.readKept()->version, "v3");
}

}  // namespace
}  // namespace tl::test
