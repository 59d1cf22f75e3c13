/*
 * Builds a promo feed as JSON and puts it, with generated pictures, on the test server. The key,
 * name, address and size of an image all follow from its number k. servePromo() works back from
 * the addresses in the feed it is given, so a test can alter the feed before serving it.
 */
#include "support/PromoFeed.h"

#include "engine/base/Files.h"
#include "support/ImageFixtures.h"

namespace tl::test {

namespace {

// The feed's name key of image k, written out here as the feed's makers know it.
std::string imageKey(int k) {
    static const char* const kRoles[] = {"Background",     "Header",    "CloseButton", "app1",
                                         "DownloadButton", "MidBanner", "MidTitle"};
    // The first seven have fixed roles. From 8 on, even numbers are cards and odd ones icons: 9 is
    // app2, 11 is app3 and 31 is app13.
    if (k <= 7) return "image" + std::to_string(k) + kRoles[k - 1];
    if (k % 2 == 0) return "image" + std::to_string(k) + "GameBg";
    return "image" + std::to_string(k) + "app" + std::to_string((k - 9) / 2 + 2);
}

}  // namespace

std::string promoImageName(int k) {
    const std::string key = imageKey(k);
    return key.find("app") != std::string::npos ? "App " + std::to_string(k) : "pic" + std::to_string(k);
}

std::string promoImageFile(int k, const std::string& version) {
    return "tapalong_" + safeFileNamePart(promoImageName(k)) + "_v" + safeFileNamePart(version) + ".png";
}

nlohmann::json promoFeed(const HttpTestServer& server, const std::string& version) {
    nlohmann::json section = nlohmann::json::object();
    for (int k = 1; k <= kPromoImages; ++k) {
        const std::string key = imageKey(k);
        const bool icon = key.find("app") != std::string::npos;
        section[key] = promoImageName(k);
        section["image" + std::to_string(k) + "DownloadURL"] =
            server.url("/" + version + "/img" + std::to_string(k) + ".png");
        if (icon)
            section["image" + std::to_string(k) + "LinkURLGplay"] =
                "https://play.google.com/store/apps/details?id=com.example.app" + std::to_string(k);
    }
    // Only the middle section describes the served images; the other one stands beside it under
    // its own key.
    return {{"lastNetworkUpdate", version}, {"tapalong", section}, {"otherapp", {{"image1Background", "x"}}}};
}

int imageNumber(const std::string& address) {
    const size_t at = address.rfind("/img");
    // Skips the four characters of "/img", and atoi stops at the dot. An address without that part
    // gives 0.
    return at == std::string::npos ? 0 : std::atoi(address.c_str() + at + 4);
}

void servePromo(HttpTestServer& server, const nlohmann::json& feed) {
    server.set("/feed.json", 200, feed.dump());
    const std::string base = server.url("");
    for (const auto& [key, value] : feed["tapalong"].items()) {
        if (key.find("DownloadURL") == std::string::npos || !value.is_string()) continue;
        const std::string address = value.get<std::string>();
        // Addresses outside this server are left in the feed but get no route.
        if (address.rfind(base, 0) != 0) continue;
        const int k = imageNumber(address);
        // The number sets both width and seed, so image 7 is 23 × 16 with seed 7.
        server.set(address.substr(base.size()), 200, pngBytes(16 + k, 16, k));
    }
}

}  // namespace tl::test
