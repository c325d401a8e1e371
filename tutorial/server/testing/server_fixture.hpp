#pragma once
// Test and benchmark aid: tiles written as text, a local game server whose
// messages and toasts are recorded, and the tile count of the whole table.
//
// "R5" is the red 5 of the first copy, "R5'" of the second; K, Y, B are
// BLACK, YELLOW, BLUE; "F" / "F'" are the false okeys (they carry the okey's
// number, given to Tiles()).

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/json_fields.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/clock.hpp"
#include "tutorial/server/local_game_server.hpp"

namespace server_testing {

inline Tile T(std::string_view text, int okeyNumber = 0) {
    const int bucket = !text.empty() && text.back() == '\'' ? 1 : 0;
    if (bucket) text.remove_suffix(1);
    if (text == "F") return Tile(okeyNumber, bucket, TileType::FALSE_OKEY);
    TileType type = TileType::RED;
    switch (text.at(0)) {
        case 'R': type = TileType::RED; break;
        case 'K': type = TileType::BLACK; break;
        case 'Y': type = TileType::YELLOW; break;
        case 'B': type = TileType::BLUE; break;
        default: throw std::invalid_argument("no colour in " + std::string(text));
    }
    return Tile(std::stoi(std::string(text.substr(1))), bucket, type);
}

inline std::vector<Tile> Tiles(std::string_view text, int okeyNumber = 0) {
    std::istringstream in{std::string(text)};
    std::vector<Tile> out;
    for (std::string t; in >> t;) out.push_back(T(t, okeyNumber));
    return out;
}

inline std::vector<Tile::Ptr> Ptrs(std::string_view text, int okeyNumber = 0) {
    std::vector<Tile::Ptr> out;
    for (const Tile& t : Tiles(text, okeyNumber)) out.push_back(std::make_shared<Tile>(t));
    return out;
}

inline std::string Name(const Tile& t) {
    std::string s;
    switch (t.type) {
        case TileType::RED: s = "R"; break;
        case TileType::BLACK: s = "K"; break;
        case TileType::YELLOW: s = "Y"; break;
        case TileType::BLUE: s = "B"; break;
        case TileType::FALSE_OKEY: s = "F"; break;
        default: s = "?"; break;
    }
    if (t.type != TileType::FALSE_OKEY) s += std::to_string(t.number);
    if (t.bucket == 1) s += "'";
    return s;
}

inline std::string Names(const std::vector<Tile>& tiles) {
    std::string s;
    for (const Tile& t : tiles) s += (s.empty() ? "" : " ") + Name(t);
    return s;
}

inline Per Meld(std::string_view text, PerSortType kind, int okeyNumber = 0) {
    Per p;
    p.cards = Ptrs(text, okeyNumber);
    p.perType = kind;
    return p;
}

struct Emitted {
    Network::Commands cmd;
    bool ok;
    std::string body;
};

// A server on a given deal with every message and toast recorded.
struct RecordingServer {
    std::vector<Emitted> out;
    std::vector<std::string> toasts;
    int step = 0;
    std::shared_ptr<Tutorial::LocalGameServer> server;

    explicit RecordingServer(Tutorial::TestData deal, bool withStep = false) {
        Tutorial::LocalGameServer::Hooks hooks;
        hooks.emit = [this](const Network::SocketMessage& m) {
            out.push_back({static_cast<Network::Commands>(m.command), m.isSuccess, m.data.value_or("")});
        };
        hooks.toast = [this](const std::string& text, bool) { toasts.push_back(text); };
        if (withStep) hooks.tutorialStep = [this] { return step; };
        hooks.shuffleProfiles = [](std::vector<int>&) {};
        hooks.deal = [deal] { return std::optional<Tutorial::TestData>(deal); };
        server = Tutorial::LocalGameServer::Create(std::move(hooks));
    }
    ~RecordingServer() { Tutorial::LocalGameServer::ResetInstance(); }

    Tutorial::LocalGameServer& operator*() { return *server; }
    Tutorial::LocalGameServer* operator->() { return server.get(); }

    // The commands emitted since the last Take(), a refusal marked with "!".
    std::vector<std::string> Take() {
        std::vector<std::string> names;
        for (const auto& e : out) {
            const auto name = Network::CommandName(e.cmd);
            names.push_back(std::string(name ? *name : "?") + (e.ok ? "" : "!"));
        }
        last = std::move(out);
        out.clear();
        return names;
    }
    std::vector<std::string> TakeToasts() {
        auto t = std::move(toasts);
        toasts.clear();
        return t;
    }
    // The body of the last taken message of that command, as a record
    // (defaults when there is none).
    template <class R>
    R Body(Network::Commands cmd) const {
        for (auto it = last.rbegin(); it != last.rend(); ++it)
            if (it->cmd == cmd) return Records::ReadRecord<R>(it->body).value_or(R{});
        return R{};
    }
    std::vector<Emitted> last;
};

// Every tile on the table: hands, deck, piles, boards (and the indicator
// when `indicator`), which the whole set must account for.
inline int TableTileCount(const Tutorial::LocalGameServer& s) {
    std::size_t n = s.deck.size();
    for (const auto& [seat, a] : s.agents) n += a.Tiles.size();
    for (const auto& [seat, pile] : s.sideTilesDictionary) n += pile.size();
    for (const auto& [seat, board] : s.boards)
        for (const auto& p : board.pers) n += p.cards.size();
    return static_cast<int>(n);
}

// Four robots play one whole hand on the manual clock, a second a frame:
// seat 0 is played by its seat record from here, the other seats by the
// turn clock. `afterTick` runs after every second; gives the ticks played.
template <class AfterTick>
int PlayRobotHand(RecordingServer& s, AfterTick afterTick, int maxTicks = 2000) {
    engine::World world(std::make_shared<engine::ManualClock>());
    s->AttachClock(world.CreateObject("LocalServerClock"));
    s->RestartState();
    int ticks = 0;
    for (; ticks < maxTicks && !s->gameOverSent; ++ticks) {
        if (s->currentPlayer == 0 && !s->HandEnded()) {
            s->agents[0].Play();  // the draw
            s->agents[0].Play();  // the turn
        }
        world.Step(1.0f);
        afterTick();
    }
    return ticks;
}

}  // namespace server_testing
