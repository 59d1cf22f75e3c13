/*
 * Gives addresses to a LinkOpener that only records, and checks what it leaves behind: an accepted
 * address becomes a "url" event in the trace, a refused one a log line. A table covers the
 * addresses; a last test covers openLink, which needs the opener added to the engine as a service.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/platform/LinkOpener.h"
#include "support/TestSupport.h"

namespace tl::test {
namespace {

struct LinkCase {
    const char* url;
    bool opens;
};

class LinkOpenerCases : public ::testing::TestWithParam<LinkCase> {};

// Record-only mode goes through the same checks as a real opening, so this covers both.
TEST_P(LinkOpenerCases, OpensOnlyWebMailAndStoreAddresses) {
    TestEngine te;
    LinkOpener opener(*te, LinkOpener::Mode::RecordOnly);
    const LinkCase& c = GetParam();
    EXPECT_EQ(opener.open(c.url), c.opens);
    const auto& events = te->trace().events();
    const auto url =
        std::find_if(events.begin(), events.end(), [](const auto& e) { return e["event"] == "url"; });
    if (c.opens) {
        // Stops the case when there is no event, as the next line reads through the iterator.
        ASSERT_NE(url, events.end());
        EXPECT_EQ((*url)["url"], c.url);  // the full address, unchanged
    } else {
        EXPECT_EQ(url, events.end());
        ASSERT_FALSE(te->log().lines().empty());
        EXPECT_EQ(te->log().lines().back().rfind("link refused: ", 0), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Addresses, LinkOpenerCases,
    ::testing::Values(LinkCase{"https://example.com/privacy-policy-tapalong/", true},
                      LinkCase{"http://example.org/", true}, LinkCase{"HTTPS://EXAMPLE.COM/", true},
                      LinkCase{"mailto:support@example.com?subject=Feedback%20for%20Tapalong%20Gplay", true},
                      LinkCase{"market://details?id=com.example.tapalong", true},
                      LinkCase{"file:///etc/passwd", false}, LinkCase{"javascript:alert(1)", false},
                      LinkCase{"https://", false}, LinkCase{"", false}, LinkCase{"example.com", false},
                      LinkCase{"https://example.com/\n--flag", false},
                      LinkCase{" https://example.com/", false}),
    [](const auto& info) { return caseName(info.param.url, info.index); });

TEST(LinkOpener, OpenLinkWithoutAServiceLogsAndOpensNothing) {
    TestEngine te;
    EXPECT_FALSE(openLink(*te, "https://example.com/"));
    EXPECT_EQ(te.count("url"), 0);
    // From here the engine has an opener, so the same call succeeds and leaves its one event.
    te->addService(std::make_shared<LinkOpener>(*te, LinkOpener::Mode::RecordOnly));
    EXPECT_TRUE(openLink(*te, "https://example.com/"));
    EXPECT_EQ(te.count("url"), 1);
}

}  // namespace
}  // namespace tl::test
