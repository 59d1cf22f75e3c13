/*
 * Escapes outside text byte by byte into one file name part, and separately reads whole files into
 * memory. Only an escaped result over the length limit is cut and hashed. The functions keep no
 * state between calls.
 */
#include "engine/base/Files.h"

#include <cstdint>
#include <fstream>
#include <sstream>

namespace tl {

namespace {

constexpr size_t kMaxPart = 80;  // keeps whole names far below the usual 255-byte limit
constexpr size_t kKeptWhenLong = 48;
constexpr char kHex[] = "0123456789ABCDEF";

bool keeps(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

uint64_t fnv1a(std::string_view text) {
    uint64_t h = 14695981039346656037ULL;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ULL;
    }
    return h;
}

}  // namespace

std::string safeFileNamePart(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        // A leading dot is escaped too: no hidden files, never "." or "..".
        if (keeps(c) && !(c == '.' && out.empty())) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    if (out.size() <= kMaxPart) return out;
    // A '%' at index 46 would need index 48 for its last digit, so the cut moves back to 46; an
    // escape starting at 45 fits whole.
    size_t cut = kKeptWhenLong;
    // Never split an escape.
    if (out[cut - 1] == '%')
        cut -= 1;
    else if (out[cut - 2] == '%')
        cut -= 2;
    out.resize(cut);
    // A '~' in the text itself becomes %7E, so an unshortened name can never equal a shortened
    // one.
    out += '~';
    const uint64_t h = fnv1a(text);
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 0xF];
    return out;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // An empty file sets failbit on s, not on in, so it gives an empty string rather than nullopt.
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

}  // namespace tl
