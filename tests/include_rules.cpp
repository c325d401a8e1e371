/*
 * Checks the quoted includes of a source tree against two sets of rules: which folder may include
 * which, and which build target links which. ReadTargetTable and ReadTree supply the input, and
 * Check joins them: it finds the target that owns each file, resolves each include to a file of
 * the tree, then asks LayerRule and the target graph. Every break becomes a line of the form
 * "path:line: reason", and an empty result means none was found. Paths are relative to the root
 * with forward slashes, which the prefix tests rely on.
 */
#include "tests/include_rules.hpp"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>

namespace IncludeRules {
namespace {

namespace fs = std::filesystem;

// The folders of the layout, each with the folders it may include. A
// feature folder may include those before it in kFeatures.
const std::vector<std::string> kFeatures = {"table", "tutorial", "lobby", "social", "store"};
// ReadTree reads only these folders. A header in a folder missing here counts as not in the source
// tree, and a new folder needs its rules in LayerRule too.
const std::vector<std::string> kCheckedFolders = {"engine", "platform", "core",  "rules", "table", "tutorial",
                                                  "lobby",  "social",   "store", "app",   "tests", "bench"};

bool StartsWith(const std::string& s, const std::string& prefix) { return s.compare(0, prefix.size(), prefix) == 0; }
bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}
// The added slash keeps "core" from matching "core2/a.hpp".
bool Under(const std::string& path, const std::string& folder) {
    return !folder.empty() && StartsWith(path, folder + "/");
}

// The layer a file belongs to: its folder, with engine/sdl and
// core/net/records apart from the rest of engine/ and core/.
std::string LayerOf(const std::string& path) {
    // The nested layers are tested before the first folder is cut off: "core/net/records/a.hpp" is
    // its own layer, while "core/net/a.hpp" is just "core".
    if (Under(path, "engine/sdl")) return "engine/sdl";
    if (Under(path, "core/net/records")) return "core/net/records";
    const auto slash = path.find('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

// Why `from` may not include `to`; nothing when it may.
std::optional<std::string> LayerRule(const std::string& from, const std::string& to) {
    // Files of one layer may always include each other. The bans on app/, bench/ and tests/ come
    // next, so the rules per folder below needn't repeat them.
    if (from == to) return std::nullopt;
    // The place in the feature order, or -1 for a folder that is no feature.
    auto feature = [](const std::string& layer) -> int {
        auto it = std::find(kFeatures.begin(), kFeatures.end(), layer);
        return it == kFeatures.end() ? -1 : static_cast<int>(it - kFeatures.begin());
    };
    if (to == "app" && from != "tests") return "nothing includes app/ (only the tests drive the client)";
    if (to == "bench") return "nothing includes bench/";
    // The benchmarks play the tests' scripted sessions on their loopback fakes.
    if (to == "tests" && from != "bench") return "nothing but bench/ includes tests/";
    if (from == "engine") return "engine/ includes nothing of ours";
    if (from == "engine/sdl") {
        if (to == "engine") return std::nullopt;
        return "engine/sdl includes only engine/";
    }
    if (from == "platform") {
        if (to == "engine") return std::nullopt;
        return "platform/ includes only engine/";
    }
    if (from == "core/net/records") return "core/net/records/ is the bottom of the graph: it includes nothing of ours";
    if (from == "rules") {
        if (to == "core/net/records") return std::nullopt;
        return "rules/ includes only core/net/records/";
    }
    if (from == "core") {
        if (to == "engine" || to == "platform" || to == "core/net/records") return std::nullopt;
        if (feature(to) >= 0)
            return "core/ includes no feature folder (" + to + "/): call an interface of core/services/ instead";
        return "core/ includes only engine/, platform/ and the core";
    }
    // A higher place may include a lower one: lobby (2) may include table (0), but table may not
    // include lobby.
    if (const int f = feature(from); f >= 0) {
        const int t = feature(to);
        if (t >= 0 && t > f)
            return from + "/ comes before " + to +
                   "/ in the feature order: call an interface of core/services/ instead";
        if (t >= 0 || to == "engine" || to == "platform" || to == "core" || to == "core/net/records" || to == "rules")
            return std::nullopt;
        return from + "/ may not include " + to + "/";
    }
    if (from == "app" || from == "tests" || from == "bench") {
        if (to == "engine/sdl" || to == "engine" || to == "platform" || to == "core" || to == "core/net/records" ||
            to == "rules" || feature(to) >= 0 || (to == "app" && from == "tests") || (to == "tests" && from == "bench"))
            return std::nullopt;
    }
    // Also catches folders with no rule of their own, such as the empty layer of a file in the
    // root.
    return from + "/ may not include " + to + "/";
}

std::vector<std::string> SplitList(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream in(s);
    for (std::string item; std::getline(in, item, ',');)
        if (!item.empty()) out.push_back(item);
    return out;
}

class Graph {
public:
    explicit Graph(const std::vector<Target>& targets) {
        // Keeps pointers into the caller's vector, which must outlive the graph and not be
        // resized. Of two targets with one name the later wins.
        for (const auto& t : targets) byName_[t.name] = &t;
    }

    // The target whose files include `path`: the one file registered for
    // it, else the registered folder nearest to it (its test target for a
    // *_test.cpp). nullptr when none.
    const Target* OwnerOf(const std::string& path) const {
        const bool isTest = EndsWith(path, "_test.cpp");
        const Target* best = nullptr;
        for (const auto& [name, t] : byName_) {
            // A file registered by name beats every folder, however near.
            if (t->kind == "file") {
                if (t->path == path) return t;
                continue;
            }
            if ((t->kind != "lib" && t->kind != "tests") || !Under(path, t->path)) continue;
            // Both folders contain the path, so the longer one is nearer. This comes before the
            // kind: a library at core/net owns core/net/a_test.cpp even if a test target sits at
            // core.
            if (best && best->path.size() > t->path.size()) continue;
            // Two targets may share a folder. The one held is kept if its kind suits the file;
            // otherwise the other may replace it, so the result doesn't depend on the order of
            // names.
            if (best && best->path.size() == t->path.size() && (best->kind == "tests") == isTest) continue;
            if (t->kind == "tests" && !isTest) continue;
            best = t;
        }
        return best;
    }

    // The targets whose headers `t` sees: itself, what it links, and what
    // those pass on, all the way down.
    const std::set<std::string>& Visible(const Target& t) {
        // Worked out once per target and kept. References handed out stay valid, because a
        // std::map doesn't move its entries when it grows.
        auto [it, fresh] = visible_.try_emplace(t.name);
        if (!fresh) return it->second;
        std::set<std::string> seen{t.name};
        // The target's own links count only for itself; from the others just `interface` is
        // followed. If a links b, and b links c and has d in its interface, a sees a, b and d, but
        // not c.
        std::vector<std::string> todo = t.links;
        todo.insert(todo.end(), t.interface.begin(), t.interface.end());
        while (!todo.empty()) {
            const std::string name = todo.back();
            todo.pop_back();
            // A name seen before is not expanded again, which also ends the walk when libraries
            // link in a cycle. A name absent from the table stays visible but leads nowhere.
            if (!seen.insert(name).second) continue;
            if (auto found = byName_.find(name); found != byName_.end())
                todo.insert(todo.end(), found->second->interface.begin(), found->second->interface.end());
        }
        return it->second = std::move(seen);
    }

private:
    std::map<std::string, const Target*> byName_;
    std::map<std::string, std::set<std::string>> visible_;
};

// One cycle among the targets' links ("a -> b -> a"), or nothing. Static
// libraries may link each other in a cycle; their folders must not.
std::optional<std::string> LinkCycle(const std::vector<Target>& targets) {
    std::map<std::string, std::vector<std::string>> edges;
    for (const auto& t : targets) {
        auto& out = edges[t.name];
        out = t.links;
        out.insert(out.end(), t.interface.begin(), t.interface.end());
    }
    // Open means the target is on the current path, so meeting it again closes a cycle. Done means
    // everything below it was searched without finding one, so it needn't be visited twice.
    enum class Mark { None, Open, Done };
    std::map<std::string, Mark> mark;
    std::vector<std::string> path;
    std::function<std::optional<std::string>(const std::string&)> visit =
        [&](const std::string& name) -> std::optional<std::string> {
        mark[name] = Mark::Open;
        path.push_back(name);
        for (const auto& next : edges[name]) {
            if (mark[next] == Mark::Open) {
                std::string cycle;
                // Starts at the repeated target and leaves out the way to it: with path x, a, b
                // and a link from b to a, the result is "a -> b -> a".
                for (auto it = std::find(path.begin(), path.end(), next); it != path.end(); ++it) cycle += *it + " -> ";
                return cycle + next;
            }
            if (mark[next] == Mark::None)
                if (auto found = visit(next)) return found;
        }
        path.pop_back();
        mark[name] = Mark::Done;
        return std::nullopt;
    };
    // Each target is tried as a start, since one that nothing links can't be reached from the
    // others.
    for (const auto& t : targets)
        if (mark[t.name] == Mark::None)
            if (auto found = visit(t.name)) return found;
    return std::nullopt;
}

std::string FolderOf(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "" : path.substr(0, slash);
}

}  // namespace

std::vector<Target> ReadTargetTable(std::istream& in) {
    std::vector<Target> out;
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> cols;
        std::stringstream row(line);
        // getline gives no item after a final tab, so a row with empty lists at its end comes out
        // short and is filled up to five. Rows with fewer than three columns, more than five or an
        // empty name are skipped.
        for (std::string col; std::getline(row, col, '\t');) cols.push_back(col);
        while (cols.size() < 5 && cols.size() >= 3) cols.emplace_back();
        if (cols.size() != 5 || cols[0].empty()) continue;
        // The last two columns are comma-separated lists; SplitList drops their empty items.
        out.push_back({cols[0], cols[1], cols[2], SplitList(cols[3]), SplitList(cols[4])});
    }
    return out;
}

std::vector<SourceFile> ReadTree(const fs::path& root) {
    std::vector<SourceFile> out;
    for (const auto& folder : kCheckedFolders) {
        const fs::path dir = root / folder;
        if (!fs::is_directory(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file()) continue;
            const auto ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".hpp" && ext != ".h") continue;
            std::ifstream file(entry.path(), std::ios::binary);
            std::stringstream text;
            text << file.rdbuf();
            // generic_string gives forward slashes on every platform.
            out.push_back({fs::relative(entry.path(), root).generic_string(), text.str()});
        }
    }
    // Directory iteration has no fixed order; sorting keeps the report the same from run to run.
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.path < b.path; });
    return out;
}

std::vector<std::string> Check(const std::vector<Target>& targets, const std::vector<SourceFile>& files) {
    // Matches only quoted includes, so system headers in angle brackets are not checked. The end
    // of the line is left open, so a comment after the name does no harm.
    static const std::regex kInclude(R"re(^\s*#\s*include\s*"([^"]+)")re");
    Graph graph(targets);
    std::set<std::string> known;
    for (const auto& f : files) known.insert(f.path);

    std::vector<std::string> breaks;
    if (auto cycle = LinkCycle(targets)) breaks.push_back("CMakeLists.txt:1: targets link in a cycle: " + *cycle);
    for (const auto& file : files) {
        const Target* owner = graph.OwnerOf(file.path);
        // Benchmarks are only configured with OKEY_BUILD_BENCH; without
        // their targets only the layout rules apply to them.
        if (!owner && !StartsWith(file.path, "bench/")) {
            breaks.push_back(file.path + ":1: belongs to no CMake target");
            continue;
        }
        std::stringstream in(file.text);
        int lineNo = 0;
        for (std::string line; std::getline(in, line);) {
            ++lineNo;
            std::smatch m;
            if (!std::regex_search(line, m, kInclude)) continue;
            const std::string where = file.path + ":" + std::to_string(lineNo) + ": ";
            std::string header = m[1].str();
            // Tried first as a path from the root, then beside the including file: "b.hpp" in
            // core/net/a.cpp is looked up as core/net/b.hpp. Names are compared as text, so a path
            // with ".." is not resolved.
            if (!known.count(header)) {
                const std::string beside = FolderOf(file.path) + "/" + header;
                if (!known.count(beside)) {
                    breaks.push_back(where + "\"" + header + "\" is not in the source tree");
                    continue;
                }
                header = beside;
            }
            // A layer break ends the work on this include, so it isn't reported a second time as a
            // missing link.
            if (auto why = LayerRule(LayerOf(file.path), LayerOf(header))) {
                breaks.push_back(where + "includes \"" + header + "\": " + *why);
                continue;
            }
            const Target* provider = graph.OwnerOf(header);
            // Without both owners there are no links to compare, and within one target nothing has
            // to be linked.
            if (!owner || !provider || provider == owner) continue;
            // The folder rule alone isn't enough: an include it allows still needs the header's
            // target among those the owner can see.
            if (!graph.Visible(*owner).count(provider->name))
                breaks.push_back(where + "includes \"" + header + "\" of " + provider->name + ", which " + owner->name +
                                 " does not link");
        }
    }
    return breaks;
}

}  // namespace IncludeRules
