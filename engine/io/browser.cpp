#include "engine/io/browser.hpp"

#include <mutex>

namespace engine::browser {
namespace {

std::mutex g_mutex;
Opener g_opener;

}  // namespace

void SetOpener(Opener opener) {
    std::lock_guard lock(g_mutex);
    g_opener = std::move(opener);
}

bool Open(std::string_view url) {
    Opener opener;
    {
        std::lock_guard lock(g_mutex);
        opener = g_opener;
    }
    // Called outside the lock: an opener may take its time (it starts a process).
    return opener && opener(url);
}

}  // namespace engine::browser
