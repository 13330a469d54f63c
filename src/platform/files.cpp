/*
 * Saves bytes through a temporary named after the running process, and sweeps up temporaries that
 * dead processes left behind. The writer and the sweeper share only the name format, ".tmp"
 * followed by a decimal process id, so a change to one needs the same change in the other. Within
 * the writer the first errno value is kept and decides whether the temporary is renamed or
 * removed.
 */
#include "platform/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;

namespace eng {

namespace {

// Works from the outermost missing folder inwards: for a/b/c with only a present, the recursion
// stops at a, then makes b and c. An empty path, the parent of a bare file name, counts as
// present.
bool makeFolder(const fs::path& dir, unsigned mode, std::string& error) {
    if (dir.empty()) return true;
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return true;
    if (dir.has_parent_path() && dir.parent_path() != dir && !makeFolder(dir.parent_path(), mode, error)) return false;
    // EEXIST is let through because another process may make the folder after the check above; the
    // test below then tells a folder from a plain file of that name.
    if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) {
        error = dir.string() + ": " + std::strerror(errno);
        return false;
    }
    if (!fs::is_directory(dir, ec)) {
        error = dir.string() + ": " + std::strerror(ENOTDIR);
        return false;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const fs::path& file, std::string_view data, std::string& error, const WriteFaults* faults,
                         unsigned fileMode, unsigned folderMode) {
    if (!makeFolder(file.parent_path(), folderMode, error)) return false;
    fs::path tmp = file;
    tmp += ".tmp" + std::to_string(::getpid());
    int fd = -1;
    // With fd still -1, setting errno by hand sends the simulated refusal through the same report
    // as a real one.
    if (faults && faults->readOnly) errno = EACCES;
    else fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, fileMode);
    if (fd < 0) {
        error = tmp.string() + ": " + std::strerror(errno);
        return false;
    }
    const char* p = data.data();
    std::size_t left = data.size();
    std::uintmax_t room = faults && faults->spaceLeft ? *faults->spaceLeft : UINTMAX_MAX;
    int err = 0;
    while (left > 0) {
        // With spaceLeft 10 and 25 bytes of data, the first pass offers 10; once they are written
        // the next chunk is 0 and the loop ends with ENOSPC.
        std::size_t chunk = std::size_t(std::min<std::uintmax_t>(left, room));
        if (chunk == 0) {
            err = ENOSPC;
            break;
        }
        ssize_t n = ::write(fd, p, chunk);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            break;
        }
        // write() may accept fewer bytes than offered, so the loop advances by what it took.
        p += n;
        left -= std::size_t(n);
        room -= std::uintmax_t(n);
    }
    // The flush must come before the rename, or a crash could leave the final name pointing at
    // content that had not reached the disk.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) err = errno;
    if (err != 0) {
        error = file.string() + ": " + std::strerror(err);
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    persistFiles();
    return true;
}

void persistFiles() {
#ifdef __EMSCRIPTEN__
    EM_ASM({
        if (Module.persistFiles) Module.persistFiles();
    });
#endif
}

// ---- stale temporaries ----

void removeStaleTemporaries(const fs::path& folder, std::string_view prefix) {
    std::error_code ec;
    fs::path dir = folder.empty() ? fs::path(".") : folder;
    constexpr std::string_view kTmp = ".tmp";
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::size_t at = name.rfind(kTmp);
        // The last ".tmp" counts and must lie past the prefix: for prefix "prefs" and
        // "prefs.tmp4321" it is found at 5, which is just allowed, and 4321 is parsed.
        if (!name.starts_with(prefix) || at == std::string::npos || at < prefix.size()) continue;
        long pid = 0;
        const char* first = name.data() + at + kTmp.size();
        const char* last = name.data() + name.size();
        auto r = std::from_chars(first, last, pid);
        // The digits must run to the end of the name, and ids of 0 or below are refused because
        // kill() reads them as process groups.
        if (r.ec != std::errc() || r.ptr != last || pid <= 0) continue;
        // Signal 0 only probes. Any error but ESRCH, such as EPERM for another user's process,
        // leaves the file in place.
        if (pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code type;
        if (!it->is_regular_file(type)) continue;
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}

}  // namespace eng
