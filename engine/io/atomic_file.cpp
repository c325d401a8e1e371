#include "engine/io/atomic_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace engine {

namespace {
std::string ErrnoText(const char* what, int err) { return std::string(what) + ": " + std::strerror(err); }

void SyncFolder(const std::filesystem::path& folder) {
    // Best effort: the rename is durable once the folder entry is on disk.
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}
}  // namespace

bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error,
                         const WriteFunction& write) {
    auto fail = [&](std::string text) {
        if (error) *error = std::move(text);
        return false;
    };
    const std::filesystem::path folder = path.parent_path();
    if (!folder.empty()) {
        std::error_code ec;
        std::filesystem::create_directories(folder, ec);
        if (ec) return fail("cannot make " + folder.string() + ": " + ec.message());
    }
    std::filesystem::path temp = path;
    temp += ".tmp-" + std::to_string(::getpid());

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(ErrnoText("cannot open the temporary file", errno));
    auto abandon = [&](std::string text) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::move(text));
    };
    size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = write ? write(fd, data.data() + done, data.size() - done)
                                : ::write(fd, data.data() + done, data.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(ErrnoText("cannot write the temporary file", errno));
        }
        if (n == 0) return abandon("cannot write the temporary file: nothing written");
        done += static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0) return abandon(ErrnoText("cannot flush the temporary file", errno));
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(ErrnoText("cannot close the temporary file", err));
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        ::unlink(temp.c_str());
        return fail(ErrnoText("cannot replace the file", err));
    }
    SyncFolder(folder);
    return true;
}

}  // namespace engine
