/*
 * Replaces a file by filling a temporary one beside it, flushing it, renaming it over the target
 * and flushing the folder. The order matters: a rename before the data is on disk could leave the
 * target's name on incomplete content after a power cut. The temporary name ends in the writer's
 * process id, which the cleanup reads back to tell leftovers of dead processes from files still
 * being written.
 */
#include "engine/io/atomic_file.hpp"

#include <fcntl.h>
#include <signal.h>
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
constexpr std::string_view kTempMark = ".tmp-";

std::filesystem::path TemporaryName(const std::filesystem::path& path, pid_t pid) {
    std::filesystem::path temp = path;
    // Appended to the file name itself, so both names share one folder and the rename does not
    // cross file systems.
    temp += std::string(kTempMark) + std::to_string(pid);
    return temp;
}

// The writer's process id in a temporary name of `target`, or 0.
pid_t WriterOf(const std::string& name, const std::string& target) {
    const std::string prefix = target + std::string(kTempMark);
    if (name.size() <= prefix.size() || name.compare(0, prefix.size(), prefix) != 0) return 0;
    const std::string digits = name.substr(prefix.size());
    // For the target "a.txt", "a.txt.tmp-4321" gives 4321, while "a.txt.tmp-12x" gives 0. Nine
    // digits at most keep the number within a 32-bit pid_t, so stol cannot throw.
    if (digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return static_cast<pid_t>(std::stol(digits));
}
}  // namespace

int RemoveStaleTemporaryFiles(const std::filesystem::path& path) {
    const std::filesystem::path folder = path.parent_path().empty() ? std::filesystem::path(".") : path.parent_path();
    const std::string target = path.filename().string();
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return 0;
    int removed = 0;
    for (const auto& entry : it) {
        const pid_t pid = WriterOf(entry.path().filename().string(), target);
        // 0 must not reach kill below, where it would mean the caller's own process group.
        if (pid <= 0 || pid == ::getpid()) continue;
        // Only a process that is gone for certain: one of another user
        // (EPERM) is still running.
        if (::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        if (entry.is_regular_file(removeError) && std::filesystem::remove(entry.path(), removeError)) ++removed;
    }
    return removed;
}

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
    const std::filesystem::path temp = TemporaryName(path, ::getpid());

    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return fail(ErrnoText("cannot open the temporary file", errno));
    // The caller builds the text first, so close and unlink cannot change the errno it reports.
    auto abandon = [&](std::string text) {
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(std::move(text));
    };
    size_t done = 0;
    // A write may take only part: if 4 of 10 bytes went, the next round offers the 6 from offset
    // 4. Empty data skips the loop and gives an empty file.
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
    // From here failures do not go through abandon: it would close the descriptor a second time,
    // when its number may already belong to another file.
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
