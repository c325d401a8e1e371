#pragma once
// Resources by name: text assets from the assets folder, and templates
// (dialogs, overlays, coins, ...) registered as builders in code.
//
// The assets folder, first found of: the folder given to SetAssetsRoot (the
// command line's --assets); the OKEY_ASSETS environment variable; the install
// location; the source tree the build was made from. Only places the client
// owns: never a folder found relative to the executable, which for a build
// outside the tree (under /tmp, say) any local user could have made, and
// whose configuration would then name the server the client signs in to.
//
// LoadText(name) reads <assets>/<name> exactly as named, or when there is no
// such file <assets>/<name>.json, then <assets>/<name>.txt; the text comes back
// as stored (the loader strips nothing: a caller that refers to "language.json"
// drops the ending itself). A name is a relative path inside the assets
// folder: absolute names and ".." parts are refused with a log line.
//
// Templates: RegisterTemplate(name, builder); Instantiate(name, parent) runs
// the builder, which makes a new object tree under `parent` (a root of the
// parent's world, or of World::Current(), when parent is nullptr) and returns
// its top object. An unknown name, or a builder that throws, logs an error and
// gives nullptr. The registry is process-wide (templates are code shipped with
// the build); tests may replace or remove entries.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class SceneObject;
class World;

class Resources {
public:
    using Builder = std::function<SceneObject*(World& world, SceneObject* parent)>;

    static void SetAssetsRoot(std::filesystem::path root);  // empty: search again
    // The folder in use; empty when none was found.
    static std::filesystem::path AssetsRoot();
    // The places searched when no folder is set, in order (existing or not).
    static std::vector<std::filesystem::path> SearchPlaces();

    // The text of the asset, or nothing (with a log line) when absent or unreadable.
    static std::optional<std::string> LoadText(std::string_view name);
    static bool Exists(std::string_view name);

    // Returns true when it replaced an earlier builder of that name.
    static bool RegisterTemplate(std::string name, Builder builder);
    static bool UnregisterTemplate(std::string_view name);
    static bool HasTemplate(std::string_view name);
    // Every registered template name, sorted.
    static std::vector<std::string> TemplateNames();
    static SceneObject* Instantiate(std::string_view name, SceneObject* parent = nullptr);
};

}  // namespace engine
