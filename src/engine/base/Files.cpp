/*
 * Turns outside text into file name parts, and writes and reads whole files. A write fills a
 * temporary file in the target's directory, syncs it when asked, closes it and only then renames
 * it over the target. Its failures all go through one lambda, which removes the temporary file if
 * it was made and preserves errno.
 */
#include "engine/base/Files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/base/DataSync.h"

namespace tl {

namespace {

constexpr size_t kMaxPart = 80;  // keeps whole names far below the usual 255-byte limit
// A shortened part is at most 48 kept bytes, '~' and 16 hash digits: 65 bytes, within kMaxPart.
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
            // "A b" becomes "%41%20b": 'A' is byte 0x41 and the space is 0x20, while 'b' is kept.
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    if (out.size() <= kMaxPart) return out;
    // A raw '%' is never kept, so each '%' in the output starts a three-byte escape. One at index
    // 46 would run to 48, past the cut, so the cut moves back to 46.
    size_t cut = kKeptWhenLong;
    // Never split an escape.
    if (out[cut - 1] == '%')
        cut -= 1;
    else if (out[cut - 2] == '%')
        cut -= 2;
    out.resize(cut);
    out += '~';
    const uint64_t h = fnv1a(text);
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 0xF];
    return out;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         Durability durability) {
    return writeFileAtomically(file, std::span<const std::string_view>(&bytes, 1), error, durability);
}

bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                         std::string* error, Durability durability) {
    std::string temp = file.string() + ".XXXXXX";
    auto fail = [error, &file, &temp](const std::string& what, bool made) {
        // The unlink and the string work below can change errno, so the cause is taken first.
        const int saved = errno;
        if (made) ::unlink(temp.c_str());
        if (error) *error = what + " " + file.string() + ": " + std::strerror(saved);
        errno = saved;
        return false;
    };
    // mkstemp replaces the X's in place, so from here on temp holds the real name that unlink and
    // rename need.
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail("cannot create", false);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // a link opener started meanwhile does not inherit it
    ::fchmod(fd, 0644);
    for (std::string_view piece : pieces) {
        size_t done = 0;
        // One write may take fewer bytes than asked, so the loop goes on from where it stopped.
        while (done < piece.size()) {
            const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                // A write of zero bytes sets no errno, so one is supplied for the message and the
                // caller.
                if (n == 0) errno = ENOSPC;
                const int saved = errno;
                ::close(fd);
                errno = saved;
                return fail("cannot write", true);
            }
            done += static_cast<size_t>(n);
        }
    }
    const bool synced = durability != Durability::Disk || ::fsync(fd) == 0;
    const int syncError = errno;
    // Closing can report the last bytes failing (a full disk often shows only here).
    const bool closed = ::close(fd) == 0;
    if (!synced || !closed) {
        // The close ran after the failed sync and may have overwritten errno; the sync's cause is
        // the one reported.
        if (!synced) errno = syncError;
        return fail("cannot flush", true);
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot rename onto", true);
    if (durability != Durability::Cache) syncDataDir();
    return true;
}

std::optional<std::string> readWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    // An empty file sets the fail state on s, not on in, so it comes back as an empty string and
    // not as nullopt.
    if (in.bad()) return std::nullopt;
    return std::move(s).str();
}

}  // namespace tl
