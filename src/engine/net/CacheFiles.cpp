/*
 * Turns outside text into file names and reads and writes whole files. Names are escaped byte by
 * byte and shortened with a hash when long; writes go through a ".part" file renamed into place.
 * Failed writes return false with an optional message, failed reads nullopt.
 */
#include "engine/net/CacheFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/platform/DataSync.h"

namespace tl {

namespace {

constexpr size_t kMaxPart = 80;  // keeps whole names far below the usual 255-byte limit
constexpr size_t kKeptWhenLong = 48;
constexpr char kHex[] = "0123456789ABCDEF";

// Upper-case letters are left out on purpose: 'A' becomes "%41", so it cannot meet 'a' where case
// is ignored.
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
    size_t cut = kKeptWhenLong;
    // Never split an escape.
    if (out[cut - 1] == '%')
        cut -= 1;
    else if (out[cut - 2] == '%')
        cut -= 2;
    // The short form has at most 48 + 1 + 16 = 65 characters. An unshortened name never holds '~',
    // which is escaped to "%7E", so the two forms cannot collide.
    out.resize(cut);
    out += '~';
    const uint64_t h = fnv1a(text);
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 0xF];
    return out;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         bool durable) {
    // Reads errno, so cleanup calls before it must save and restore the value; close() and
    // unlink() may change it.
    auto fail = [error, &file](const std::string& what) {
        if (error) *error = what + " " + file.string() + ": " + std::strerror(errno);
        return false;
    };
    std::filesystem::path temp = file;
    temp += ".part";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return fail("cannot create");
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int saved = errno;
            ::close(fd);
            ::unlink(temp.c_str());
            errno = saved;
            return fail("cannot write");
        }
        // write() may take fewer bytes than asked: if 4 of 10 go out, the next round offers the
        // other 6.
        done += static_cast<size_t>(n);
    }
    const bool synced = !durable || ::fsync(fd) == 0;
    // Closed even when the flush failed, so the descriptor is not leaked. A failed close also
    // keeps the old file in place.
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot flush");
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) {
        const int saved = errno;
        ::unlink(temp.c_str());
        errno = saved;
        return fail("cannot rename onto");
    }
    syncDataDir();
    return true;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    // An empty file sets the fail bit on s, not on in, so it comes back as an empty string instead
    // of nullopt.
    s << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

}  // namespace tl
