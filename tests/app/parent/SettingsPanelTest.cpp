/*
 * Runs the real level screen and follows a tap from the settings buttons through the gate to a
 * recorded link. In each test on the ParentArea fixture, `open()` comes first: it wires the
 * services and settings, may save a music value, and loads the screen. A link button publishes
 * PARENTGATE, the gate answers with PARENTGATERETURN, and the approved destination becomes an
 * address in the trace. Other tests cover the saved music switch, the rating prompt and its offers
 * across scene loads, and the paging of the credits.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/BoardScene.h"
#include "app/parent/CreditPages.h"
#include "app/parent/RateOffer.h"
#include "app/parent/RatePopup.h"
#include "app/parent/SettingController.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Drawable.h"
#include "engine/render/SpriteCache.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/store/PrefStore.h"
#include "engine/store/SaveStore.h"
#include "engine/ui/Button.h"
#include "engine/ui/TextLabel.h"
#include "support/AppWiring.h"
#include "support/BuildPaths.h"

namespace tl::test {
namespace {

// The real level screen with its parent area, stores in memory and links only recorded.
class ParentArea : public ::testing::Test {
  protected:
    // `ask` switches the gate's question on or off. A `savedMusic` of 0 stands for a first run and
    // writes nothing.
    void open(bool ask = true, int savedMusic = 0) {
        // The addresses expected further down are built from these values, so a change here has to
        // be carried over to them. The "&" in the developer's name is there to be escaped.
        wireApp(te, {.settings = {{"titleApp", "Tap Along"},
                                  {"GplayBundleId", "com.example.tapalong"},
                                  {"AndroidParentGate", ask},
                                  {"socialPage", "https://social.example.com/tl"},
                                  {"webSite", "https://www.example.com/"},
                                  {"privacySite", "https://www.example.com/"},
                                  {"supportMail", "help@example.com"},
                                  {"storeAddress", "https://play.google.com/"},
                                  {"developerName", "Example Studio & Co"}},
                     .coarsePictures = true});
        // Must come after wireApp(), which provides the store, and before the scene loads, because
        // the music state is settled at the start.
        if (savedMusic) te->service<SaveStore>()->setInt("musicCheck", savedMusic);
        te->scenes().loadNow("LevelScreen");
        te.frames(1);
    }
    size_t mark() const { return te.mark(); }
    // Searches the loaded objects, hidden ones included, by name. The name must exist, and where
    // several objects share it the last one visited is returned.
    SceneObject& object(const std::string& name) {
        SceneObject* found = nullptr;
        te->scenes().forEachObject([&](SceneObject& o) {
            if (o.name() == name) found = &o;
        });
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
    // True only if the object and its parents are all active, so a panel inside a hidden parent
    // counts as hidden.
    bool shown(const std::string& name) { return object(name).activeInHierarchy(); }
    // Calls the button's click directly instead of tapping a place on the screen. The object must
    // have a Button.
    void press(const std::string& name) { object(name).get<Button>()->click(); }
    SettingController& settings() { return *object("SettingsPanel").get<SettingController>(); }
    std::string label(const std::string& name) { return object(name).get<TextLabel>()->text(); }
    AudioSource& music() { return *te->scenes().find("MusicManager")->get<AudioSource>(); }
    // Returns the opened addresses in order, so a comparison with a list of one also catches a
    // link that opens twice.
    std::vector<std::string> urlsSince(size_t from) {
        std::vector<std::string> out;
        for (const auto& e : te.eventsSince(from, "url")) out.push_back(e["url"]);
        return out;
    }

    TestEngine te;
};

// `before` brings the panels into the state the button needs: closeCredits, for example, only
// makes sense once "credits" has been tapped.
struct ButtonCase {
    const char* name;
    const char* gateKey;  // "" when no gate request follows the pop
    bool settingsShown;
    bool creditsShown;
    const char* before = "";  // a button tapped first
};

class SettingsButtons : public ParentArea, public ::testing::WithParamInterface<ButtonCase> {};

// Every name plays the pop first; link buttons then ask the gate, the others move the panels.
TEST_P(SettingsButtons, PopThenTheirAction) {
    const ButtonCase& c = GetParam();
    open();
    settings().BtnTapped("settingOpen");
    if (*c.before) settings().BtnTapped(c.before);
    // Taken after the preparing taps, whose pops must not count towards the single pop expected
    // here.
    const size_t from = mark();
    settings().BtnTapped(c.name);
    te.frames(1);

    std::vector<std::string> expected{"PopButton"};
    if (*c.gateKey) expected.push_back("PARENTGATE");
    EXPECT_EQ(te.publishedSince(from), expected);
    EXPECT_EQ(te.playsSince(from, "AudioManager").size(), 1u);
    if (*c.gateKey) {
        EXPECT_EQ(te.eventsSince(from, "publish", "PARENTGATE")[0]["data"], c.gateKey);
        EXPECT_TRUE(shown("ParentGatePanel"));
    }
    // A link button leaves the settings panel up beneath the gate; "credits" swaps it for the
    // credits panel, and "closeCredits" swaps back.
    EXPECT_EQ(shown("SettingsPanel"), c.settingsShown);
    EXPECT_EQ(shown("CreditsPanel"), c.creditsShown);
}

// "Music", "nothing" and the empty name match no action, so they only make the pop sound. The
// empty name is listed as "Empty", because a test name needs at least one character.
INSTANTIATE_TEST_SUITE_P(
    Names, SettingsButtons,
    ::testing::Values(
        ButtonCase{"likeus", "LIKEUS", true, false}, ButtonCase{"moregames", "MOREGAMES", true, false},
        ButtonCase{"privacy", "PRIVACY", true, false}, ButtonCase{"contactus", "CONTACTUS", true, false},
        ButtonCase{"moreApps", "TBSITE", true, false}, ButtonCase{"rateme", "RATING", true, false},
        ButtonCase{"music", "", true, false}, ButtonCase{"closeSettings", "", false, false},
        ButtonCase{"credits", "", false, true}, ButtonCase{"closeCredits", "", true, false, "credits"},
        ButtonCase{"settingOpen", "", true, false, "closeSettings"}, ButtonCase{"Music", "", true, false},
        ButtonCase{"nothing", "", true, false}, ButtonCase{"", "", true, false}),
    [](const auto& info) { return *info.param.name ? std::string(info.param.name) : std::string("Empty"); });

TEST_F(ParentArea, PanelsStartHiddenAndTheGearOpensSettings) {
    open();
    for (const char* panel : {"SettingsPanel", "CreditsPanel", "RateUsPanel", "ParentGatePanel"})
        EXPECT_FALSE(shown(panel)) << panel;
    te.tap(object("SettingsButton"));
    EXPECT_TRUE(shown("SettingsPanel"));
    EXPECT_EQ(label("VersionText"), "0.1.0");
}

// With every panel up at once, everything of the gate is drawn above everything else on screen.
TEST_F(ParentArea, GateIsDrawnAboveEveryOtherPanel) {
    open();
    settings().BtnTapped("settingOpen");
    te->bus().publish(nullptr, "RATEUSPOPUP", 0);
    te->bus().publish(nullptr, "PARENTGATE", std::string("PRIVACY"));
    const SceneObject& gate = object("ParentGatePanel");
    // Walks up from the object through its parents, beginning with the object itself, so the gate
    // panel counts as part of the gate.
    auto underGate = [&](const SceneObject* o) {
        for (; o; o = o->parent())
            if (o == &gate) return true;
        return false;
    };
    // The limits start at the opposite extremes, so the first drawable of each group replaces
    // them.
    int lowestGate = INT32_MAX, highestOther = INT32_MIN, gateParts = 0;
    for (const auto& [drawable, component] : te->scenes().drawables()) {
        if (underGate(&component->object())) {
            lowestGate = std::min(lowestGate, drawable->drawOrder());
            ++gateParts;
        } else {
            highestOther = std::max(highestOther, drawable->drawOrder());
        }
    }
    // Needed for the next check to mean anything: with no gate part found, `lowestGate` would
    // still be INT32_MAX and would pass.
    EXPECT_GT(gateParts, 5);
    EXPECT_GT(lowestGate, highestOther);
}

struct LinkCase {
    const char* button;
    const char* url;
};

class ApprovedLinks : public ParentArea, public ::testing::WithParamInterface<LinkCase> {};

// With the question switched off the gate approves within the tap, so the address opens at once,
// exactly once.
TEST_P(ApprovedLinks, OpenTheirAddress) {
    open(false);
    settings().BtnTapped("settingOpen");
    // The credits link lies in the credits panel, so that panel is opened first, before the mark
    // is taken.
    if (std::string(GetParam().button) == "CreditLink") settings().BtnTapped("credits");
    const size_t from = mark();
    press(GetParam().button);
    EXPECT_EQ(urlsSince(from), std::vector<std::string>{GetParam().url});
    EXPECT_FALSE(shown("ParentGatePanel"));
}

// The two kinds of address escape spaces differently: the store query uses "+", giving
// "Example+Studio+%26+Co", while the mail subject uses "%20".
INSTANTIATE_TEST_SUITE_P(
    Buttons, ApprovedLinks,
    ::testing::Values(
        LinkCase{"likeus", "https://social.example.com/tl"},
        LinkCase{"moregames", "https://play.google.com/store/apps/developer?id=Example+Studio+%26+Co&hl=en"},
        LinkCase{"privacy", "https://www.example.com/privacy-policy-tapalong/"},
        LinkCase{
            "contactus",
            "mailto:help@example.com?subject=Feedback%20for%20Tap%20Along%20Gplay&body=Your%20Message%3A"},
        LinkCase{"rateme", "https://play.google.com/store/apps/details?id=com.example.tapalong"},
        LinkCase{"moreApps", "https://www.example.com/"}, LinkCase{"CreditLink", "https://www.example.com/"}),
    [](const auto& info) { return std::string(info.param.button); });

TEST_F(ParentArea, UnknownApprovalOpensNothing) {
    open(false);
    settings().BtnTapped("settingOpen");
    const size_t from = mark();
    te->bus().publish(nullptr, "PARENTGATERETURN", std::string("elsewhere"));
    EXPECT_TRUE(urlsSince(from).empty());
    // The log line proves that the message reached its handler, so the missing address is a
    // decision and not a lost subscription.
    EXPECT_EQ(te.eventsSince(from, "log").at(0)["text"], "fired PGreturn");
}

struct EscapeCase {
    const char* in;
    const char* out;
};

// Unlike the other suites here, this one needs no scene, as MyEscapeURL is static.
class Escaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(Escaping, SpacesBecomePercentTwenty) {
    EXPECT_EQ(SettingController::MyEscapeURL(GetParam().in), GetParam().out);
}

// Escaping works on UTF-8 bytes, so "ê" turns into the two codes %C3%AA. Letters, digits and
// "-_.~" pass unchanged, and a real "+" becomes %2B, so it cannot be mistaken for a space.
INSTANTIATE_TEST_SUITE_P(
    Texts, Escaping,
    ::testing::Values(EscapeCase{"Feedback for Tapalong Gplay", "Feedback%20for%20Tapalong%20Gplay"},
                      EscapeCase{"Your Message:", "Your%20Message%3A"}, EscapeCase{"a+b", "a%2Bb"},
                      EscapeCase{"  ", "%20%20"}, EscapeCase{"Fête & co", "F%C3%AAte%20%26%20co"},
                      EscapeCase{"AZaz09-_.~", "AZaz09-_.~"}, EscapeCase{"", ""}),
    [](const auto& info) { return caseName(info.param.in, info.index); });

TEST_F(ParentArea, MailSubjectEndsWithTheTitleAndGplay) {
    open();
    // Changed after the screen has loaded, which shows that feedbackMail() reads the title when it
    // is called.
    settings().titleApp = "Tapalong Kids";
    const std::string mail = settings().feedbackMail();
    EXPECT_EQ(mail.rfind("mailto:help@example.com?subject=", 0), 0u);
    EXPECT_NE(mail.find("Feedback%20for%20Tapalong%20Kids%20Gplay&body="), std::string::npos);
    EXPECT_EQ(mail.find(' '), std::string::npos);
    // A mail address does not treat "+" as a space, so it would show up as a plus sign in the
    // subject.
    EXPECT_EQ(mail.find('+'), std::string::npos);
}

TEST_F(ParentArea, FirstRunSavesMusicOnAndTheButtonToggles) {
    open();
    SaveStore& save = *te->service<SaveStore>();
    // Nothing was saved before, so the start itself wrote the 1. In this value 1 means on and 2
    // means off; 0 is only the default for a missing entry.
    EXPECT_EQ(save.getInt("musicCheck", 0), 1);
    EXPECT_TRUE(music().isPlaying());
    EXPECT_EQ(label("MusicText"), "On");

    struct Step {
        int saved;
        bool playing;
        const char* text;
    };
    // The saved value, the sound and the label must change together on each tap: from 1 to 2, back
    // to 1, then to 2 again.
    for (const Step& s : {Step{2, false, "Off"}, Step{1, true, "On"}, Step{2, false, "Off"}}) {
        settings().BtnTapped("music");
        EXPECT_EQ(save.getInt("musicCheck", 0), s.saved);
        EXPECT_EQ(music().isPlaying(), s.playing);
        EXPECT_EQ(label("MusicText"), s.text);
    }
}

struct StartCase {
    int saved;
    bool playing;
    const char* text;
};

class MusicAtStart : public ParentArea, public ::testing::WithParamInterface<StartCase> {};

TEST_P(MusicAtStart, FollowsTheSavedSwitch) {
    // Starts at 0 so that the lines logged while the screen loads inside open() are included.
    const size_t from = 0;
    open(true, GetParam().saved);
    EXPECT_EQ(music().isPlaying(), GetParam().playing);
    EXPECT_EQ(label("MusicText"), GetParam().text);
    EXPECT_EQ(te->service<SaveStore>()->getInt("musicCheck", 0), GetParam().saved);  // nothing rewritten
    bool reset = false;
    for (const auto& e : te.eventsSince(from, "log")) reset = reset || e["text"] == "reset";
    EXPECT_TRUE(reset);
}

// 7 is neither on nor off: the music stays silent, the label stays empty, and the stored 7 is left
// as it is.
INSTANTIATE_TEST_SUITE_P(Saved, MusicAtStart,
                         ::testing::Values(StartCase{1, true, "On"}, StartCase{2, false, "Off"},
                                           StartCase{7, false, ""}),
                         [](const auto& info) { return std::to_string(info.param.saved); });

class RatePrompt : public ParentArea {
  protected:
    RatePopup& popup() { return *object("ParentArea").get<RatePopup>(); }
    // Counts the stars that carry the filled sprite. Each comparison gives 0 or 1, so the sum is
    // the number of filled stars from 0 to 5.
    int filled() {
        int n = 0;
        for (int i = 0; i < 5; ++i)
            n += object("star" + std::to_string(i)).get<SpriteRenderer>()->sprite == popup().fillStar;
        return n;
    }
    // Presses the rate button and returns the key it sends to the gate, or an empty string if no
    // request was made.
    std::string asked() {
        const size_t from = mark();
        press("RateButton");
        const auto gate = te.eventsSince(from, "publish", "PARENTGATE");
        return gate.empty() ? "" : gate[0]["data"].get<std::string>();
    }
};

TEST_F(RatePrompt, ShowingClosesAnOpenGate) {
    open();
    te->bus().publish(nullptr, "PARENTGATE", std::string("PRIVACY"));
    ASSERT_TRUE(shown("ParentGatePanel"));
    const size_t from = mark();
    te->bus().publish(nullptr, "RATEUSPOPUP", 0);
    EXPECT_TRUE(shown("RateUsPanel"));
    EXPECT_FALSE(shown("ParentGatePanel"));
    // The order matters: the prompt's own message comes first, and the message that closes the
    // gate is published in answer to it.
    EXPECT_EQ(te.publishedSince(from), (std::vector<std::string>{"RATEUSPOPUP", "PARENTGATEHIDE"}));
}

TEST_F(RatePrompt, StarsChooseTheStoreOrTheMail) {
    open();
    te->bus().publish(nullptr, "RATEUSPOPUP", 0);
    EXPECT_EQ(asked(), "CONTACTUS");  // never tapped: one star

    struct Step {
        int star;
        int filled;
        const char* asks;
    };
    // Stars count from 0, so star 3 is the fourth and fills four. Stars 3 and 4 lead to the store,
    // 0 and 2 to the mail. The last two steps are outside the row and lead nowhere.
    for (const Step& s : {Step{3, 4, "RATING"}, Step{2, 3, "CONTACTUS"}, Step{4, 5, "RATING"},
                          Step{0, 1, "CONTACTUS"}, Step{7, 1, ""}, Step{-1, 1, ""}}) {
        // There is no button for 7 or -1, so star 0 is pressed first, which leaves one star
        // filled. The direct call that follows stores the odd number in `rateNum` but must not
        // change the stars, hence the expected 1.
        press("star" + std::to_string(s.star < 0 || s.star > 4 ? 0 : s.star));
        if (s.star < 0 || s.star > 4) popup().goRateStar(s.star);
        EXPECT_EQ(popup().rateNum, s.star);
        EXPECT_EQ(filled(), s.filled) << s.star;
        EXPECT_EQ(asked(), s.asks) << s.star;
        EXPECT_TRUE(shown("RateUsPanel"));  // only the close button hides it
    }
    press("CloseRateButton");
    EXPECT_FALSE(shown("RateUsPanel"));
}

TEST_F(RatePrompt, ApprovedRatingOpensTheStorePageOnce) {
    open(false);
    te->bus().publish(nullptr, "RATEUSPOPUP", 0);
    // The fifth star leads to RATING, and with the question off the gate approves it at once, so
    // the store page opens within the press of the rate button.
    press("star4");
    const size_t from = mark();
    press("RateButton");
    EXPECT_EQ(urlsSince(from),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.example.tapalong"});
}

// Offered on the level screen after the third and the tenth completed set, never once rated.
TEST_F(RatePrompt, OfferedAfterTheThirdAndTenthSetUntilRated) {
    open();
    std::vector<int> offeredAfter;
    // Going to the sticker scene and back to the level screen counts as one completed set, so
    // twelve rounds run past both offers.
    for (int set = 1; set <= 12; ++set) {
        te->scenes().loadNow("StickerScene");
        te.frames(1);
        // Taken after the sticker scene has loaded, so only an offer made by the level screen is
        // found.
        const size_t from = mark();
        te->scenes().loadNow("LevelScreen");
        te.frames(1);
        if (!te.eventsSince(from, "publish", "RATEUSPOPUP").empty()) {
            offeredAfter.push_back(set);
            EXPECT_TRUE(shown("RateUsPanel"));
        }
    }
    EXPECT_EQ(offeredAfter, (std::vector<int>{3, 10}));
    // The count goes on after the second offer and reaches all twelve sets.
    EXPECT_EQ(te->service<PrefStore>()->getInt(RateOffer::kSetsKey, 0), 12);

    // Once the rate button was used, never again.
    PrefStore& prefs = *te->service<PrefStore>();
    // Two offers have been made by now. With the stored value put back to 1, a used-up number of
    // offers should not be what makes due() false; the mark left by the rate button has to do it.
    prefs.setInt(RateOffer::kOffersKey, 1);
    te->bus().publish(nullptr, "RATEUSPOPUP", 0);
    press("RateButton");
    EXPECT_EQ(prefs.getInt(RateOffer::kUsedKey, 0), 1);
    EXPECT_FALSE(RateOffer::Instance()->due());
}

// The credits panel shows every part of the credits table with its licence, and each notice a
// licence asks for, in pages that the texts, as set in the font, fit: nothing runs past the page
// or over the next block.
TEST_F(ParentArea, CreditsShowEveryPartWithItsLicenceOnPagesTheTextsFit) {
    open();
    settings().BtnTapped("settingOpen");
    settings().BtnTapped("credits");
    te.frames(1);
    // Read from the same credits file that was built for the app, so the expected texts follow the
    // table and need no upkeep here. The test stops if the table is missing or has 20 parts or
    // fewer.
    const auto table = CreditsTable::read((builtAssets() / "credits.json").string());
    ASSERT_TRUE(table && table->parts.size() > 20);
    CreditPages& pages = *object("CreditsText").parent()->get<CreditPages>();
    ASSERT_GT(pages.pages(), 1) << "the table does not fit one page";
    // `top` and `bottom` are offsets from the panel's position. Adding it gives limits that can be
    // compared with the world rectangles of the labels. Heights grow upwards, so `top` is the
    // larger value.
    const float top = object("CreditsPanel").position().y + pages.top;
    const float bottom = object("CreditsPanel").position().y + pages.bottom;

    // Kept strictly in pairs: even places hold headings, odd places bodies. A block without a
    // heading adds an empty text to keep the pairing, and `has` below depends on it.
    std::vector<std::string> shownTexts;  // heading, then body, of every block on every page
    std::string lastHeading;
    std::vector<std::string> firstHeading;  // of each page
    size_t lastHeadingPage = 0;
    for (int page = 0; page < pages.pages(); ++page) {
        EXPECT_EQ(label("CreditsPage"), std::to_string(page + 1) + "/" + std::to_string(pages.pages()));
        EXPECT_EQ(shown("CreditsPrevious"), page > 0);
        EXPECT_EQ(shown("CreditsNext"), page + 1 < pages.pages());
        // The lower edge of the last text seen. It starts at the top of the page and moves down,
        // and each text must begin at or below it.
        float above = top;
        size_t onThisPage = 0;
        // A page starts with a heading, unless it goes on with a notice longer than a page: one
        // that began at the top of the page before.
        for (const auto& block : object("CreditsText").children())
            if (block->activeInHierarchy()) {
                // This runs before the loop that collects the page's texts, so `lastHeading` still
                // belongs to an earlier page. If page 3 starts without a heading and the last one
                // was on page 2, that heading must also be the first of page 2. For a notice over
                // several pages, `lastHeadingPage` stays at the page where it began.
                const SceneObject* heading = block->child("Heading");
                firstHeading.push_back(heading ? heading->get<TextLabel>()->text() : "");
                if (!heading) {
                    ASSERT_GT(page, 0);
                    EXPECT_EQ(firstHeading[lastHeadingPage], lastHeading) << "page " << page + 1;
                }
                // Only the first visible block decides how the page starts.
                break;
            }
        for (const auto& block : object("CreditsText").children())
            if (block->activeInHierarchy()) {
                ++onThisPage;
                for (const char* part : {"Heading", "Body"}) {
                    if (!block->child(part)) {
                        shownTexts.emplace_back();  // a notice's later paragraph has no heading
                        continue;
                    }
                    const TextLabel& l = *block->child(part)->get<TextLabel>();
                    if (std::string(part) == "Heading") {
                        lastHeading = l.text();
                        lastHeadingPage = static_cast<size_t>(page);
                    }
                    const auto rect = l.worldRect();
                    ASSERT_TRUE(rect) << l.text();
                    // The 0.001 allows for rounding, so texts that touch exactly still pass.
                    EXPECT_LE(rect->top, above + 1e-3f) << l.text();
                    EXPECT_GE(rect->bottom, bottom - 1e-3f) << l.text();
                    above = rect->bottom;
                    shownTexts.push_back(l.text());
                }
            }
        EXPECT_GT(onThisPage, 0u) << "page " << page + 1;
        // Not pressed on the last page, where the button is hidden, so the loop ends there with
        // all texts collected.
        if (page + 1 < pages.pages()) press("CreditsNext");
    }
    // `body` under a block headed `heading`: the body may run on through the blocks that follow
    // without a heading of their own (a notice's paragraphs).
    const auto has = [&](const std::string& heading, const std::string& body) {
        // Steps from heading to heading. The texts "A", "one", "", "two", "B", "three" give "one",
        // a blank line and "two" as the body under A; the run stops at B because its heading is
        // not empty. If a matching heading does not hold the body, the search goes on to the next
        // match.
        for (size_t i = 0; i + 1 < shownTexts.size(); i += 2) {
            if (shownTexts[i].find(heading) == std::string::npos) continue;
            std::string text = shownTexts[i + 1];
            for (size_t j = i + 2; j + 1 < shownTexts.size() && shownTexts[j].empty(); j += 2)
                text += "\n\n" + shownTexts[j + 1];
            if (text.find(body) != std::string::npos) return true;
        }
        return false;
    };
    for (const CreditsTable::Part& part : table->parts) {
        EXPECT_TRUE(has(part.name, part.license)) << part.name;
        // Not every part names a notice. For one that does, at() throws if the table has no text
        // for it, so a broken reference cannot pass unnoticed.
        if (!part.notice.empty()) {
            EXPECT_TRUE(has(part.name, table->notices.at(part.notice))) << part.notice;
        }
    }
    press("CreditsPrevious");
    // Pages count from 0 here and from 1 in the label, so one step back from the last page is the
    // number of pages minus 2.
    EXPECT_EQ(pages.page(), pages.pages() - 2);
    // Closed and opened again, they start at the first page.
    settings().BtnTapped("closeCredits");
    settings().BtnTapped("credits");
    te.frames(1);
    EXPECT_EQ(label("CreditsPage"), "1/" + std::to_string(pages.pages()));
    EXPECT_FALSE(shown("CreditsPrevious"));
}

}  // namespace
}  // namespace tl::test
