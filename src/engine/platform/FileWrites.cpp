// The atomic writes of engine/base/Files.h, on the POSIX file calls (the browser's runtime has
// them too, over its in-memory file system).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/base/DataSync.h"
#include "engine/base/Files.h"

namespace tl {

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error,
                         Durability durability) {
    return writeFileAtomically(file, std::span<const std::string_view>(&bytes, 1), error, durability);
}

bool writeFileAtomically(const std::filesystem::path& file, std::span<const std::string_view> pieces,
                         std::string* error, Durability durability) {
    std::string temp = file.string() + ".XXXXXX";
    auto fail = [error, &file, &temp](const std::string& what, bool made) {
        const int saved = errno;
        if (made) ::unlink(temp.c_str());
        if (error) *error = what + " " + file.string() + ": " + std::strerror(saved);
        errno = saved;
        return false;
    };
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) return fail("cannot create", false);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);  // a link opener started meanwhile does not inherit it
    ::fchmod(fd, 0644);
    for (std::string_view piece : pieces) {
        size_t done = 0;
        while (done < piece.size()) {
            const ssize_t n = ::write(fd, piece.data() + done, piece.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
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
        if (!synced) errno = syncError;
        return fail("cannot flush", true);
    }
    if (std::rename(temp.c_str(), file.c_str()) != 0) return fail("cannot rename onto", true);
    if (durability != Durability::Cache) syncDataDir();
    return true;
}

}  // namespace tl
