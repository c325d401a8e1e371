#pragma once
// The include check: every `#include "..."` of the source tree against the
// dependency rules of the layout (which folder may include which) and
// against what the including file's CMake target links. The targets, their
// folders and links come from the table configure writes
// (okey_write_target_table in cmake/Okey.cmake), so the check follows the
// build instead of a copy of it.

#include <filesystem>
#include <istream>
#include <string>
#include <vector>

namespace IncludeRules {

struct Target {
    std::string name;
    std::string kind;                    // "lib", "tests", "file" or "none"
    std::string path;                    // folder or file, from the top of the source tree
    std::vector<std::string> links;      // targets it links
    std::vector<std::string> interface;  // targets it passes on to those linking it
};

// The rows of the configure-time table (tab separated); malformed rows are
// skipped.
std::vector<Target> ReadTargetTable(std::istream& in);

struct SourceFile {
    std::string path;  // from the top of the source tree, '/' separated
    std::string text;
};

// The C++ sources and headers of the checked folders under `root`.
std::vector<SourceFile> ReadTree(const std::filesystem::path& root);

// Every include that breaks a rule, as "path:line: reason".
std::vector<std::string> Check(const std::vector<Target>& targets, const std::vector<SourceFile>& files);

}  // namespace IncludeRules
