#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "support/HttpTestServer.h"

namespace tl::test {

inline constexpr int kPromoImages = 31;

// A promo feed for the section "tapalong" whose 31 images the server holds under
// /<version>/img<k>.png. Image k is (16 + k) × 16 pixels, so a slot's picture tells which image
// it is; names are "pic<k>", and icons are named "App <k>". Links exist for 4 and the icons.
nlohmann::json promoFeed(const HttpTestServer& server, const std::string& version);
// The name promoFeed gives image k, and the cache file it ends up in.
std::string promoImageName(int k);
std::string promoImageFile(int k, const std::string& version);
// Puts the feed at /feed.json and every image it names at its address.
void servePromo(HttpTestServer& server, const nlohmann::json& feed);
// The image number of a feed image address (/v1/img7.png → 7).
int imageNumber(const std::string& address);

}  // namespace tl::test
