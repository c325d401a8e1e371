#pragma once
// Plays a scripted session (tests/whole_hand_script.hpp) against the client,
// headless, on the loopback fakes: the REST fake answers the guest login,
// the scripted game server sends the script's server frames, and the
// player's part is carried out with pointer input only (taps on buttons,
// drags of tiles through the engine's input injector). Every frame the
// client sends is checked against the script's next client step (command
// and fields); a step that fails stops the play with a readable error.
//
// The world and the connection share one manual clock moved 16 ms a frame;
// waits are bounded by real time. Used by the end-to-end test and the
// whole-hand benchmark.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/vec.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/clock.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"
#include "tests/whole_hand_script.hpp"

namespace Game {
class GameManager;
class Hand;
class HandOutArea;
class PerScript;
class TableDialogs;
class TileObject;
}  // namespace Game

namespace okeytest::whole_hand {

class DeliveryProbe;

class Session {
public:
    // `dir` is made fresh for the client's settings and configuration and
    // removed again at the end.
    Session(std::vector<Step> script, std::filesystem::path dir);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // Starts the client in its login scene; false (with error()) when it
    // cannot start.
    bool Start();

    // Plays on from the next step through the first one that comes from
    // `from` with `command`; false (with error()) when a step fails or the
    // script has no such step.
    bool PlayThrough(Network::Commands command, Step::From from = Step::From::Server);
    bool PlayToTheEnd();
    const std::string& error() const { return error_; }

    // Replaces what the player does for a Client step's `player` text; the
    // action gives false (and sets the error with Fail) when it cannot be
    // carried out.
    void SetAction(const std::string& player, std::function<bool()> action) { actions_[player] = std::move(action); }
    bool Fail(std::string what);

    // The script (change steps before they are played; the probe watches
    // the keys of server steps added later only through WatchServerSteps).
    std::vector<Step>& script() { return script_; }
    void WatchServerSteps();
    Step* FirstStep(Network::Commands command, Step::From from = Step::From::Server);

    // Frames and time.
    void Frame();
    void Frames(int n);
    bool RunUntil(const std::function<bool()>& done, double seconds = 10);
    std::string Scene() const;
    // The simulated time moved so far, in milliseconds.
    int64_t SimulatedMs() const { return simulatedMs_; }

    engine::World& world() { return *world_; }
    FakeRestApi& rest() { return rest_; }
    FakeGameServer& game() { return game_; }
    // The client's frames so far, keep-alives left out, and how many of
    // them the script has checked.
    std::vector<ClientFrame> Requests() const;
    size_t checked() const { return checked_; }
    std::string RequestList() const;

    // The player's means.
    engine::Vec2 CentreOf(engine::SceneObject& o);
    bool Tap(engine::SceneObject* parent, std::string_view name);
    bool Tap(std::string_view name) { return Tap(nullptr, name); }
    bool Drag(engine::Vec2 from, engine::Vec2 to);
    bool DragTile(Game::TileObject* t, engine::Vec2 to);
    bool DragOnto(Game::TileObject* t, Game::PerScript& meld, size_t index);
    bool Throw(TileType type, int number);

    // The table scene's parts (nullptr outside it).
    Game::GameManager* Table() const;
    Game::Hand* Rack() const;
    Game::TileObject* Tile(TileType type, int number, int bucket = 0) const;
    Game::HandOutArea* Board(int side) const;
    Game::TableDialogs* Dialogs() const;
    int SlotOf(const Game::TileObject* t) const;
    int FreeSlot(int from = 0) const;

    static constexpr int kSettleFrames = 20;

private:
    bool RunStep(const Step& step, size_t index);
    bool WaitForRequest();
    void BindActions();

    std::filesystem::path dir_;
    std::vector<Step> script_;
    FakeRestApi rest_;
    FakeGameServer game_;
    std::shared_ptr<engine::ManualClock> clock_ = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::World> world_;
    engine::Handle<DeliveryProbe> probe_;
    size_t next_ = 0;
    size_t checked_ = 0;
    int64_t simulatedMs_ = 0;
    std::map<std::string, int> posted_;
    std::map<std::string, std::function<bool()>> actions_;
    std::string error_;
};

// The error-level log lines of a run that are not the protocol layer's own
// line for a throw request, and the number of those.
struct ErrorLines {
    std::vector<std::string> others;
    int throwRequests = 0;
};
ErrorLines SortErrorLines(const std::vector<std::string>& errorLines);

}  // namespace okeytest::whole_hand
