#pragma once

#include <string>
#include <string_view>

namespace tl {

class Settings;

// The maker's outbound addresses, from the settings, and the links built from them.
struct ParentLinks {
    std::string socialPage;
    std::string webSite;
    std::string privacySite;
    std::string supportMail;
    std::string storeAddress;
    std::string developerName;

    // Missing settings (or none at all) leave an address empty, which opens nothing.
    static ParentLinks fromSettings(const Settings* settings);

    // The store's page of all the maker's apps.
    std::string developerPage() const;
    std::string privacyPage() const;
    // The store's page of one app.
    std::string detailsPage(const std::string& bundleId) const;
};

// Percent-encodes UTF-8 text as a URL query value: letters, digits and "-_.~" stay, a space
// becomes "+", every other byte "%XX".
std::string escapeQueryValue(std::string_view text);

// `base` + `path` with exactly one "/" between them.
std::string joinPath(std::string_view base, std::string_view path);

}  // namespace tl
