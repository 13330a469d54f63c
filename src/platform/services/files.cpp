/*
 * Replaces files whole and reads them within a size limit, reporting failures as a Result with a
 * reason. A write goes to a temporary file named after the process id, and only a complete,
 * flushed one is renamed over the target. A read opens the file first and then checks the open
 * descriptor, so what was checked is what gets read. The process id in the temporary name is what
 * later lets the clean-up tell an abandoned file from one still being written.
 */
#include "platform/services/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cerrno>
#include <charconv>
#include <cstring>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace fs = std::filesystem;

namespace eng {

namespace {

// Creates the missing parents first, by recursion, then the folder itself.
Result<> makeFolder(const fs::path& dir, unsigned mode) {
    // A bare file name has no parent path; it goes into the current folder, which needs no
    // creating.
    if (dir.empty()) return ok();
    std::error_code ec;
    if (fs::is_directory(dir, ec)) return ok();
    // The root is its own parent, so the comparison ends the recursion there.
    if (dir.has_parent_path() && dir.parent_path() != dir)
        if (auto up = makeFolder(dir.parent_path(), mode); !up) return up;
    // EEXIST is no failure, since another process may have made the folder after the check above.
    // The check below then catches a name taken by something other than a folder.
    if (::mkdir(dir.c_str(), mode) != 0 && errno != EEXIST) return fail(dir.string() + ": " + std::strerror(errno));
    if (!fs::is_directory(dir, ec)) return fail(dir.string() + ": " + std::strerror(ENOTDIR));
    return ok();
}

}  // namespace

Result<> writeFileAtomically(const fs::path& file, std::string_view data, const WriteFaults* faults, unsigned fileMode,
                             unsigned folderMode) {
    if (auto made = makeFolder(file.parent_path(), folderMode); !made) return made;
    // The temporary file sits in the same folder because rename can't replace a file across file
    // systems.
    fs::path tmp = file;
    tmp += ".tmp" + std::to_string(::getpid());
    int fd = -1;
    // Sets errno by hand so that the test fault takes the same failure path as a refused open.
    if (faults && faults->readOnly) errno = EACCES;
    else {
        // A file of its own, never one already there: a link planted under the temporary name would otherwise be
        // followed and its target written. One left by an earlier run of this same process id goes first.
        const int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
        fd = ::open(tmp.c_str(), flags, fileMode);
        if (fd < 0 && errno == EEXIST && ::unlink(tmp.c_str()) == 0) fd = ::open(tmp.c_str(), flags, fileMode);
    }
    if (fd < 0) return fail(tmp.string() + ": " + std::strerror(errno));
    const char* p = data.data();
    std::size_t left = data.size();
    // Without a simulated limit, room is so large that it never shortens a chunk.
    std::uintmax_t room = faults && faults->spaceLeft ? *faults->spaceLeft : UINTMAX_MAX;
    int err = 0;
    // write may take fewer bytes than offered, so the loop goes on from where it stopped. With 25
    // bytes to write and spaceLeft at 10, the first pass writes 10 and the next finds no room and
    // ends with ENOSPC.
    while (left > 0) {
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
        p += n;
        left -= std::size_t(n);
        room -= std::uintmax_t(n);
    }
    // The data must be on the disk before the rename; otherwise a crash could leave the new name
    // on incomplete content. From here on err keeps the first failure, and the descriptor is
    // closed either way.
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    if (::close(fd) != 0 && err == 0) err = errno;
    if (err == 0 && ::rename(tmp.c_str(), file.c_str()) != 0) err = errno;
    if (err != 0) {
        ::unlink(tmp.c_str());
        return fail(file.string() + ": " + std::strerror(err));
    }
    // The rename itself must reach the disk too.
    int dfd = ::open(file.parent_path().empty() ? "." : file.parent_path().c_str(), O_RDONLY | O_DIRECTORY);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    persistFiles();
    return ok();
}

// ---- reading -----------------------------------------------------------------------------------------------------

namespace {

std::string tooLarge(std::size_t maxBytes) {
    return "larger than " + std::to_string(maxBytes / 1024) + " KB, far beyond any real one";
}

// Expects a mode already known not to be a regular file; the caller words folders itself.
const char* kindOf(mode_t m) {
    if (S_ISFIFO(m)) return "not a regular file (a pipe)";
    if (S_ISCHR(m) || S_ISBLK(m)) return "not a regular file (a device)";
    if (S_ISSOCK(m)) return "not a regular file (a socket)";
    return "not a regular file";
}

}  // namespace

Result<ReadableFile> ReadableFile::open(const fs::path& file, std::size_t maxBytes) {
    // O_NONBLOCK: opening a pipe would otherwise wait for a writer, forever; what is opened is checked before it
    // is read, so a device or a pipe is never read at all.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return fail(errno == ENOENT ? std::string("no such file") : std::string("cannot read the file: ") + std::strerror(errno));
    // Asks about the open descriptor, not the path, which could name another file by now.
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // The reason is put together before close, which may change errno.
        std::string why = std::string("cannot read the file: ") + std::strerror(errno);
        ::close(fd);
        return fail(why);
    }
    if (!S_ISREG(st.st_mode)) {
        ::close(fd);
        return fail(S_ISDIR(st.st_mode) ? "a folder, not a file" : kindOf(st.st_mode));
    }
    if (st.st_size < 0 || std::uintmax_t(st.st_size) > maxBytes) {
        ::close(fd);
        return fail(tooLarge(maxBytes));
    }
    // From here the object owns the descriptor and closes it.
    return ReadableFile(fd, std::size_t(st.st_size), maxBytes);
}

ReadableFile::~ReadableFile() {
    // A moved-from object holds -1 and must not close the descriptor its successor now owns.
    if (fd_ >= 0) ::close(fd_);
}

Result<> ReadableFile::readAt(std::size_t offset, void* out, std::size_t n) const {
    auto* p = static_cast<char*>(out);
    while (n > 0) {
        // pread takes its own offset and leaves the descriptor's position alone, so reads don't
        // depend on their order.
        const ssize_t got = ::pread(fd_, p, n, off_t(offset));
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return fail(std::string("cannot read the file: ") + std::strerror(errno));
        // Zero means the end of the file came before n bytes did; without this check the loop
        // would never finish.
        if (got == 0) return fail("cannot read the file: cut short while it was read");
        p += got;
        offset += std::size_t(got);
        n -= std::size_t(got);
    }
    return ok();
}

Result<std::string> ReadableFile::readAll() const {
    // Up to one byte past the limit: a file that grew since it was opened is not read whole either.
    std::string data;
    // The spare byte lets an unchanged file finish without growing the buffer: 100 bytes get room
    // for 101, and the next read returns 0.
    data.resize(std::min(size_, max_) + 1);
    std::size_t have = 0;
    for (;;) {
        if (have == data.size()) {
            // A full buffer longer than the limit proves the file is too large. Otherwise it
            // doubles, up to one past the limit: with a limit of 1000, a buffer of 601 grows to
            // 1001.
            if (data.size() > max_) return fail(tooLarge(max_));
            data.resize(std::min(max_ + 1, data.size() * 2));
        }
        const ssize_t got = ::pread(fd_, data.data() + have, data.size() - have, off_t(have));
        if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (got < 0) return fail(std::string("cannot read the file: ") + std::strerror(errno));
        if (got == 0) break;
        have += std::size_t(got);
    }
    data.resize(have);
    return data;
}

Result<std::string> readFileSafely(const fs::path& file, std::size_t maxBytes) {
    auto f = ReadableFile::open(file, maxBytes);
    if (!f) return fail(f.error());
    return f->readAll();
}

// ---- the browser ---------------------------------------------------------------------------------------------------

void persistFiles() {
#ifdef __EMSCRIPTEN__
    // A page that doesn't define the hook is left alone.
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
    // A folder that can't be listed sets ec and ends the loop quietly, as does an error on the
    // way.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        std::size_t at = name.rfind(kTmp);
        // The last ".tmp" counts, and it must start after the prefix, not inside it.
        if (!name.starts_with(prefix) || at == std::string::npos || at < prefix.size()) continue;
        long pid = 0;
        const char* first = name.data() + at + kTmp.size();
        const char* last = name.data() + name.size();
        auto r = std::from_chars(first, last, pid);
        // Everything after ".tmp" must be one positive number, so "a.tmp12x" is kept. Zero and
        // negative values would make kill address process groups.
        if (r.ec != std::errc() || r.ptr != last || pid <= 0) continue;
        // Signal 0 sends nothing and only tests for the process. A refusal for lack of permission
        // means it exists, so only ESRCH counts as gone.
        if (pid == long(::getpid()) || ::kill(pid_t(pid), 0) == 0 || errno != ESRCH) continue;
        std::error_code type;
        if (!it->is_regular_file(type)) continue;
        std::error_code rm;
        fs::remove(it->path(), rm);
    }
}

}  // namespace eng
