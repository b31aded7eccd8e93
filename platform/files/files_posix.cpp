// Linux stand-in for the file calls, so the portable code can be tested natively.
// Paths are GBK texts; the file system takes UTF-8.
#include "platform/files/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include "platform/core/encoding.h"

namespace pg {

namespace {

std::string OsPath(std::string_view path) { return GbkToUtf8(path); }

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take fewer bytes than asked, so the loop advances by what was taken and
        // retries after EINTR; a partial write is never mistaken for completion.
        ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

std::string FolderOf(const std::string& path) {
    // This gives the folder for the directory fsync: "a/b" gives "a", "/b" gives "/" rather than
    // an empty path, and a bare name gives ".".
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

}  // namespace

bool FileExists(std::string_view path) {
    if (path.empty()) return false;
    struct stat st;
    return ::stat(OsPath(path).c_str(), &st) == 0;
}

ReadStatus ReadWholeFile(std::string_view path, std::string& bytes) {
    bytes.clear();
    if (path.empty()) return ReadStatus::kMissing;
    int fd = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    // ENOENT or ENOTDIR means the file or a folder on its path does not exist, which is kMissing;
    // any other error, such as a permission denial, is kFailed.
    if (fd < 0) return (errno == ENOENT || errno == ENOTDIR) ? ReadStatus::kMissing : ReadStatus::kFailed;
    struct stat st;
    // open succeeds on a folder, so fstat rules that out here; a folder is kFailed, not kMissing.
    if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        ::close(fd);
        return ReadStatus::kFailed;
    }
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            ::close(fd);
            // A failed read leaves bytes empty rather than partial.
            bytes.clear();
            return ReadStatus::kFailed;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return ReadStatus::kOk;
}

bool WriteWholeFile(std::string_view path, std::string_view bytes) {
    if (path.empty()) return false;
    const std::string target = OsPath(path);
    mode_t mode = 0666;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0) {
        // rename() would replace a read-only file (and root may write anything), so
        // the file's own write bits decide, as the read-only attribute does on Windows.
        if (S_ISDIR(st.st_mode) || (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0 ||
            ::access(target.c_str(), W_OK) != 0)
            return false;
        // The new file keeps the old file's permission bits; a target that did not exist gets
        // 0666.
        mode = st.st_mode & 07777;
    }
    static std::atomic<unsigned> counter{0};
    std::string temp;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        // The name is the target plus the process id and a counter shared by all calls, e.g.
        // "notes.txt.4242.7.tmp". O_EXCL makes a taken name fail with EEXIST, and the loop then
        // tries the next number, up to 100 times.
        temp = target + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    // Contents, mode and fsync must all succeed before the rename, so the rename never publishes a
    // file whose data is not yet on disk.
    bool ok = WriteAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    // close runs even when ok is already false, so the descriptor is never leaked; a failing close
    // also fails the write.
    ok = (::close(fd) == 0) && ok;
    if (!ok || ::rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
    }
    // The rename itself must reach the disk too.
    int dir = ::open(FolderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A failure to open or sync the folder is ignored, because the file has already been replaced.
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

SharedFileReader::SharedFileReader(std::string_view path) : fd_(-1) {
    if (!path.empty()) fd_ = ::open(OsPath(path).c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st;
    if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || S_ISDIR(st.st_mode))) {
        ::close(fd_);
        fd_ = -1;
    }
}

SharedFileReader::~SharedFileReader() {
    if (fd_ >= 0) ::close(fd_);
}

bool SharedFileReader::IsOpen() const { return fd_ >= 0; }

size_t SharedFileReader::Read(char* buffer, size_t size) {
    if (fd_ < 0) return 0;
    for (;;) {
        ssize_t n = ::read(fd_, buffer, size);
        // 0 means end of file; an error other than EINTR also gives 0, so callers cannot tell the
        // two apart.
        if (n >= 0) return static_cast<size_t>(n);
        if (errno != EINTR) return 0;
    }
}

// Only the Windows build has a documents folder of the guardian's.
std::string DocumentsFolder() { return {}; }

}  // namespace pg
