/*
 * Translates between protocol codes and their names, using tables expanded from the header's lists
 * so that both stay in step. Command codes are resolved through an array indexed by code, while
 * the other lookups scan their table from the start. Unknown input gives nullopt in both
 * directions.
 */
#include "core/net/records/protocol.hpp"

#include <array>
#include <utility>

namespace Network {
namespace {

struct Entry {
    int code;
    std::string_view name;
};

constexpr Entry kCommands[] = {
#define OKEY_X(name, code) {code, #name},
    OKEY_PROTOCOL_COMMANDS(OKEY_X)
#undef OKEY_X
};
constexpr Entry kRequestTypes[] = {
#define OKEY_X(name, code) {code, #name},
    OKEY_PROTOCOL_REQUEST_TYPES(OKEY_X)
#undef OKEY_X
};
constexpr Entry kGameErrors[] = {
#define OKEY_X(name, code) {code, #name},
    OKEY_PROTOCOL_GAME_ERRORS(OKEY_X)
#undef OKEY_X
};

// Commands are looked up once per delivered message: a direct index over the
// 16-bit code space keeps that a single load.
constexpr int kMaxCommandCode = 136;
constexpr auto kCommandByCode = [] {
    std::array<std::string_view, kMaxCommandCode + 1> table{};
    // Codes without an entry keep an empty view, which is how gaps such as 43 are recognised. A
    // code above kMaxCommandCode would index past the array; constant evaluation rejects that, so
    // the build fails until the bound is raised.
    for (const auto& e : kCommands) table[static_cast<size_t>(e.code)] = e.name;
    return table;
}();

template <size_t N>
std::optional<std::string_view> NameOf(const Entry (&table)[N], int code) {
    for (const auto& e : table)
        if (e.code == code) return e.name;
    return std::nullopt;
}

template <size_t N>
std::optional<int> CodeOf(const Entry (&table)[N], std::string_view name) {
    // The match is exact, case included: PING finds 49, ping finds nothing.
    for (const auto& e : table)
        if (e.name == name) return e.code;
    return std::nullopt;
}

}  // namespace

std::optional<std::string_view> CommandName(int code) {
    // The range test comes first because it guards the index: -1 and 137 stop there, while 43
    // stops at the empty view.
    if (code < 0 || code > kMaxCommandCode || kCommandByCode[static_cast<size_t>(code)].empty()) return std::nullopt;
    return kCommandByCode[static_cast<size_t>(code)];
}

std::optional<std::string_view> RequestTypeName(int code) { return NameOf(kRequestTypes, code); }
std::optional<std::string_view> GameErrorName(int code) { return NameOf(kGameErrors, code); }

std::optional<Commands> CommandFromName(std::string_view name) {
    if (auto c = CodeOf(kCommands, name)) return static_cast<Commands>(*c);
    return std::nullopt;
}
std::optional<RequestType> RequestTypeFromName(std::string_view name) {
    if (auto c = CodeOf(kRequestTypes, name)) return static_cast<RequestType>(*c);
    return std::nullopt;
}
std::optional<GameError> GameErrorFromName(std::string_view name) {
    if (auto c = CodeOf(kGameErrors, name)) return static_cast<GameError>(*c);
    return std::nullopt;
}

}  // namespace Network
