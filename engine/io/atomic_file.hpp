#pragma once
// Writing a file so that a crash, a full disk or a power cut leaves either
// the old content or the new one, never a mix: the data goes to a temporary
// file beside the target, is flushed to the disk (fsync), and then renamed
// over the target; the folder is flushed too.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

// The write(2) used for the temporary file; tests pass a failing one.
using WriteFunction = std::function<ssize_t(int fd, const void* data, size_t size)>;

// True when `path` now holds `data`. On failure the target is untouched, the
// temporary file is removed, and `error` (when given) says what failed. The
// parent folder is made when missing. The file is readable by its owner only.
bool WriteFileAtomically(const std::filesystem::path& path, std::string_view data, std::string* error = nullptr,
                         const WriteFunction& write = nullptr);

// Removes the temporary files that writes of `path` by processes no longer
// running left behind (a write killed midway): "<name>.tmp-<pid>" beside it.
// Those of running processes, this one included, stay. Returns how many went.
int RemoveStaleTemporaryFiles(const std::filesystem::path& path);

}  // namespace engine
