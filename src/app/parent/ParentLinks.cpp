/*
 * Builds outbound links from configured base addresses. An empty base has to be caught before
 * joining, since joinPath would turn it into a bare path such as "/store/apps" that no longer
 * looks empty to the caller.
 */
#include "app/parent/ParentLinks.h"

#include "engine/core/Settings.h"

namespace tl {

ParentLinks ParentLinks::fromSettings(const Settings* s) {
    ParentLinks l;
    if (!s) return l;
    l.socialPage = s->get<std::string>("socialPage", "");
    l.webSite = s->get<std::string>("webSite", "");
    l.privacySite = s->get<std::string>("privacySite", "");
    l.supportMail = s->get<std::string>("supportMail", "");
    l.storeAddress = s->get<std::string>("storeAddress", "");
    l.developerName = s->get<std::string>("developerName", "");
    return l;
}

std::string ParentLinks::developerPage() const {
    if (storeAddress.empty()) return {};
    return joinPath(storeAddress, "/store/apps/developer") + "?id=" + escapeQueryValue(developerName) +
           "&hl=en";
}

std::string ParentLinks::privacyPage() const {
    if (privacySite.empty()) return {};
    return joinPath(privacySite, "/privacy-policy-tapalong/");
}

// The bundle id is appended as it stands, without escaping, unlike the developer name.
std::string ParentLinks::detailsPage(const std::string& bundleId) const {
    if (storeAddress.empty()) return {};
    return joinPath(storeAddress, "/store/apps/details?id=") + bundleId;
}

std::string escapeQueryValue(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Char may be signed, and shifting a negative value would give an index outside kHex. As
        // unsigned, the two UTF-8 bytes of "é", C3 and A9, come out as "%C3%A9".
        const auto c = static_cast<unsigned char>(ch);
        const bool alnum = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (alnum || c == '-' || c == '_' || c == '.' || c == '~') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

// Strips all slashes at the seam, then puts one back: "a//" and "/b" give "a/b". An empty path
// leaves "a/".
std::string joinPath(std::string_view base, std::string_view path) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    while (!path.empty() && path.front() == '/') path.remove_prefix(1);
    std::string out(base);
    out += '/';
    out += path;
    return out;
}

}  // namespace tl
