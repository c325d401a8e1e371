/*
 * Finds text assets by name under one root folder, and keeps a table of builder functions that
 * make object trees. Both halves share one Registry, guarded by its mutex. A load checks the name,
 * takes the root (searched for once, then cached), picks the first matching file and returns its
 * bytes whole. The mutex covers the table and the root but not asset reads or running builders, so
 * a builder can call back into these methods. A load that fails or a builder that throws ends as a
 * log line and an empty result.
 */
#include "engine/io/resources.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/scene/world.hpp"

namespace engine {

namespace {
// Text assets are small (the texts, the tutorial deal, configuration).
constexpr std::uintmax_t kMaxAssetBytes = 64u << 20;

// A non-empty root wins over found. The searched flag tells a search that found nothing from one
// not yet made, so an empty result is neither searched for nor warned about again on each call.
struct Registry {
    std::mutex mutex;
    std::filesystem::path root;      // set by SetAssetsRoot
    std::filesystem::path found;     // cached search result
    bool searched = false;
    std::map<std::string, Resources::Builder, std::less<>> templates;
};

// Built on first use, so a static initialiser in another source file can already register
// templates.
Registry& Reg() {
    static Registry r;
    return r;
}

// The error_code overload makes a missing or unreachable path read as false instead of throwing.
bool IsDir(const std::filesystem::path& p) {
    std::error_code ec;
    return !p.empty() && std::filesystem::is_directory(p, ec);
}

// A bad OKEY_ASSETS only warns; the remaining places are still tried.
std::filesystem::path Search() {
    if (const char* env = std::getenv("OKEY_ASSETS"); env && *env && !IsDir(env))
        spdlog::warn("OKEY_ASSETS={} is not a folder", env);
    for (const auto& place : Resources::SearchPlaces())
        if (IsDir(place)) return place;
    return {};
}

// The caller holds r.mutex. It is not recursive, so nothing called from here, SearchPlaces
// included, may lock it.
std::filesystem::path RootLocked(Registry& r) {
    // A folder that was set is returned unchecked, even if it does not exist.
    if (!r.root.empty()) return r.root;
    if (!r.searched) {
        r.found = Search();
        r.searched = true;
        if (r.found.empty()) spdlog::warn("no assets folder found (set OKEY_ASSETS)");
    }
    return r.found;
}

// A name must stay inside the assets folder.
bool SafeName(std::string_view name) {
    if (name.empty()) return false;
    const std::filesystem::path p{std::string(name)};
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) return false;
    // Compared part by part: "Tiles/../x" is refused although it would end inside the folder,
    // while "..x" is an ordinary name.
    for (const auto& part : p)
        if (part == "..") return false;
    // The system's file calls stop at a NUL, so "a\0b" would open "a", not the name that was
    // checked.
    return name.find('\0') == std::string_view::npos;
}

std::optional<std::filesystem::path> Locate(std::string_view name) {
    if (!SafeName(name)) {
        spdlog::error("resource name '{}' is not a plain relative name; refused", name);
        return std::nullopt;
    }
    std::filesystem::path root;
    {
        auto& r = Reg();
        std::lock_guard lock(r.mutex);
        root = RootLocked(r);
    }
    // With an empty root, root / base would be just the name and would resolve against the working
    // directory.
    if (root.empty()) return std::nullopt;
    const std::string base(name);
    // "language" tries language, language.json, then language.txt. A folder of that name is passed
    // over, since only regular files count.
    for (const auto& candidate : {root / base, root / (base + ".json"), root / (base + ".txt")}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}
}  // namespace

std::vector<std::filesystem::path> Resources::SearchPlaces() {
    std::vector<std::filesystem::path> places;
    if (const char* env = std::getenv("OKEY_ASSETS"); env && *env) places.emplace_back(env);
#ifdef OKEY_INSTALL_ASSETS_DIR
    places.emplace_back(OKEY_INSTALL_ASSETS_DIR);
#endif
#ifdef OKEY_SOURCE_DIR
    // A binary run from its build tree uses the assets of the sources it was built from.
    places.emplace_back(OKEY_SOURCE_DIR "/assets");
#endif
    return places;
}

void Resources::SetAssetsRoot(std::filesystem::path root) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    r.root = std::move(root);
    // Forgetting the cached result also makes a changed OKEY_ASSETS take effect; until then the
    // first search stands.
    r.searched = false;
    r.found.clear();
}

std::filesystem::path Resources::AssetsRoot() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return RootLocked(r);
}

// Checking the name first keeps a refused name out of the log, because Locate would report it as
// an error.
bool Resources::Exists(std::string_view name) { return SafeName(name) && Locate(name).has_value(); }


std::optional<std::string> Resources::LoadText(std::string_view name) {
    // Locate gives nullopt for a refused name as well, so without this check one failure would log
    // both "refused" and "not found".
    if (!SafeName(name)) {
        spdlog::error("resource name '{}' is not a plain relative name; refused", name);
        return std::nullopt;
    }
    const auto path = Locate(name);
    if (!path) {
        spdlog::error("resource '{}' not found", name);
        return std::nullopt;
    }
    std::error_code ec;
    const auto size = std::filesystem::file_size(*path, ec);
    if (ec || size > kMaxAssetBytes) {
        spdlog::error("resource '{}' cannot be read ({})", name, ec ? ec.message() : "too large");
        return std::nullopt;
    }
    std::ifstream in(*path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        spdlog::error("resource '{}' cannot be read", name);
        return std::nullopt;
    }
    // A zero-byte asset gives an empty string, which callers can tell from nullopt.
    return std::move(text).str();
}

bool Resources::RegisterTemplate(std::string name, Builder builder) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    auto [it, inserted] = r.templates.insert_or_assign(std::move(name), std::move(builder));
    return !inserted;
}

bool Resources::UnregisterTemplate(std::string_view name) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    auto it = r.templates.find(name);
    if (it == r.templates.end()) return false;
    // The builder and its captures are destroyed with the mutex held, so their destructors must
    // not call Resources.
    r.templates.erase(it);
    return true;
}

bool Resources::HasTemplate(std::string_view name) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    return r.templates.find(name) != r.templates.end();
}

std::vector<std::string> Resources::TemplateNames() {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    std::vector<std::string> names;
    names.reserve(r.templates.size());
    for (auto& [name, builder] : r.templates) names.push_back(name);
    std::sort(names.begin(), names.end());
    return names;
}

SceneObject* Resources::Instantiate(std::string_view name, SceneObject* parent) {
    Builder builder;
    {
        auto& r = Reg();
        std::lock_guard lock(r.mutex);
        auto it = r.templates.find(name);
        if (it != r.templates.end()) builder = it->second;  // a copy: the builder may register templates
    }
    // An empty std::function that was registered under the name ends here too, as if the name were
    // unknown.
    if (!builder) {
        spdlog::error("no template named '{}'", name);
        return nullptr;
    }
    // The parent's own world is used even when another one is current, so a tree never spans two
    // worlds.
    World* world = parent ? &parent->world() : World::Current();
    if (!world) {
        spdlog::error("template '{}' needs a world: none is running", name);
        return nullptr;
    }
    if (parent && parent->IsDestroyed()) {
        spdlog::error("template '{}' cannot go under '{}': it is being destroyed", name, parent->name());
        return nullptr;
    }
    try {
        // A nullptr from the builder is passed on without a log line.
        return builder(*world, parent);
    } catch (const std::exception& e) {
        spdlog::error("template '{}' failed to build: {}", name, e.what());
    } catch (...) {
        spdlog::error("template '{}' failed to build", name);
    }
    return nullptr;
}

}  // namespace engine
