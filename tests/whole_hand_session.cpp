/*
 * Drives a real client through the script, one step at a time. Start sets up the fakes, the
 * client, the world and a probe on the event bus; after that, PlayThrough and PlayToTheEnd move
 * `next_` along the script and hand each step to RunStep. A server step is sent over the loopback
 * socket and waited for until the probe has counted its delivery. A client step runs the action
 * bound to its `player` text, then compares the next unchecked request with the script. The waits
 * step frames as they go, and the first failure is kept in `error_` and stops the play.
 */
#include "tests/whole_hand_session.hpp"

#include <chrono>
#include <set>

#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/dispatcher.hpp"
#include "core/net/socket_controller.hpp"
#include "core/util/utils.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rect_transform.hpp"
#include "platform/platform.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/drag/row_trigger.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "tests/e2e_fixture.hpp"

namespace okeytest::whole_hand {

namespace fs = std::filesystem;
using Network::Commands;

namespace {

// Falls back to the bare number for a command without a name, so an error message can still tell
// which frame it means.
std::string CommandText(int cmd) {
    const auto name = Network::CommandName(static_cast<Commands>(cmd));
    return name ? std::string(*name) : std::to_string(cmd);
}

}  // namespace

// Counts the bus's deliveries per key. It lives on a persistent object, so
// it counts across the scene changes; a count reached means every
// subscriber of that delivery has had it.
class DeliveryProbe final : public engine::Component, public Observer::ISubject {
public:
    // Deliveries per event key since the probe was made. RunStep compares these with its own
    // `posted_` counts, so the two must start together from zero.
    std::map<std::string, int> counts;
    // Empty because the keys are not known here: they come from the script, through Watch.
    void AddObservers() override {}
    // Subscribes once per key. A second subscription could count one delivery twice, and RunStep
    // would then take a later frame as delivered before it was.
    void Watch(std::string_view key) {
        if (watched_.insert(std::string(key)).second) Observer::ObserverCenter::Get().AddObserver(key, *this);
    }
    void Notify(const std::string& key, const Observer::EventData&) override { ++counts[key]; }
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

private:
    std::set<std::string> watched_;
};

// The match is on the whole line: "throw card req" raises the counter, while the same words with
// anything before or after them go to `others`. The order of `others` is that of the log.
ErrorLines SortErrorLines(const std::vector<std::string>& errorLines) {
    ErrorLines out;
    for (const auto& line : errorLines) {
        if (line == "throw card req")
            ++out.throwRequests;
        else
            out.others.push_back(line);
    }
    return out;
}

Session::Session(std::vector<Step> script, fs::path dir) : dir_(std::move(dir)), script_(std::move(script)) {}

// Also runs after a Start that failed early, when `world_` may still be null.
Session::~Session() { ShutDownClient(world_, dir_); }

// Keeps the first message, which is the closest to the cause: when Tap fails with "SitButton_South
// is not there to tap", RunStep's later "could not be done" does not replace it. The constant
// false lets callers write `return Fail(...)`.
bool Session::Fail(std::string what) {
    if (error_.empty()) error_ = std::move(what);
    return false;
}

// The order matters: shared state is reset and the fakes are given their answers before the client
// is initialized, and the world exists before the probe. Call it once, before any of the play
// methods, which use `world_` and `probe_` without a check.
bool Session::Start() {
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::Platform::SetDevice(std::make_shared<okeytest::FakeDevice>());
    platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
    // These are process-wide, so a session run earlier in the same process would otherwise leave
    // its user and settings to this one.
    Utils::Reset();
    Variables::Reset();
    // Both limits are well under the 10 seconds RunUntil waits by default, so a REST call that
    // hangs ends before the wait for its effect does.
    engine::HttpOptions o;
    o.connectTimeoutMs = 2000;
    o.totalTimeoutMs = 3000;
    Utils::SetRestOptions(o);
    Records::Gateway g;
    g.success = true;
    g.token = kSessionToken;
    // The login answer carries the fake game server's address, which is how the client comes to
    // connect to `game_`.
    g.host = game_.host();
    g.port = game_.port();
    rest_.Answer("/api/auth/", RestAnswer{200, Records::WriteRecord(g)});
    rest_.Answer("/api/messages/list", RestAnswer{200, R"({"list":[]})"});
    // A live server answers the keep-alive; everything else comes from the script.
    game_.SetFrameHandler([](FakeGameServer& s, size_t client, const ClientFrame& f) {
        if (f.keepAlive) s.SendKeepAlive(client);
    });

    const fs::path config = dir_ / "client.json";
    WriteClientConfig(config, rest_.BaseUrl());
    Client::StartOptions options;
    options.configPath = config.string();
    // The connection gets the same clock as the world, so its timers move only when Frame advances
    // it and a slow machine does not bring on time-outs.
    options.networkClock = clock_;
    if (!Client::Initialize(options)) return Fail("the client did not start");
    world_ = std::make_unique<engine::World>(clock_);
    world_->EmplaceService<engine::Settings>(*world_, dir_ / "settings.json");
    Client::RegisterScenes(*world_);
    world_->LoadScene(0);
    Frames(2);
    auto& probeObject = world_->CreateObject("DeliveryProbe");
    world_->DontDestroyOnLoad(probeObject);
    probe_ = probeObject.AddComponent<DeliveryProbe>().HandleAs<DeliveryProbe>();
    // Needs `probe_`, and must come before the first server step: a delivery made before its key
    // is watched is not counted, and RunStep would wait for it in vain.
    WatchServerSteps();
    BindActions();
    return true;
}

// May be called again after steps are added, since Watch ignores the keys it has. Commands without
// an event key are passed over here; RunStep reports them when it reaches them.
void Session::WatchServerSteps() {
    for (const auto& step : script_)
        if (step.from == Step::From::Server)
            if (auto key = Network::Dispatcher::EventKey(step.command)) probe_->Watch(*key);
}

// The pointer leads into `script_`, so adding or removing steps can invalidate it. It searches
// from the start of the script, including steps already played.
Step* Session::FirstStep(Commands command, Step::From from) {
    for (auto& step : script_)
        if (step.command == command && step.from == from) return &step;
    return nullptr;
}

// ------------------------------------------------------------------ frames

void Session::Frame() {
    // The world steps before the clock moves, so a frame sees the time left by the previous one.
    // After 60 frames the world has been given 1 second of delta, and SimulatedMs has grown by
    // 960.
    world_->Step(1.f / 60.f);
    clock_->Advance(16);
    simulatedMs_ += 16;
}

void Session::Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
}

// The condition is tested before each frame, so one that already holds costs no frame, and once
// more after the time limit, so a result from the last frame still counts.
bool Session::RunUntil(const std::function<bool()>& done, double seconds) {
    // Real time, because the awaited socket and REST traffic does not follow the manual clock.
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (done()) return true;
        Frame();
        world_->Service<engine::HttpService>().Client().WaitForActivity(1);
    }
    return done();
}

std::string Session::Scene() const { return world_->activeScene().name; }

// ------------------------------------------------------------------ script

std::vector<ClientFrame> Session::Requests() const {
    std::vector<ClientFrame> out;
    // Before the client has connected there is no client 0 to ask for frames; an empty list keeps
    // WaitForRequest waiting.
    if (game_.ClientCount() == 0) return out;
    for (auto& f : game_.Frames(0))
        if (!f.keepAlive) out.push_back(f);
    return out;
}

std::string Session::RequestList() const {
    std::string out;
    for (const auto& f : Requests()) out += "\n  " + CommandText(f.cmd) + " " + f.body;
    return out;
}

// `next_` moves on before the step runs, so a failed step is not tried again by a later call.
// Running out of script is an error here, while PlayToTheEnd takes it as success.
bool Session::PlayThrough(Commands command, Step::From from) {
    while (next_ < script_.size()) {
        const Step& step = script_[next_++];
        if (!RunStep(step, next_ - 1)) return false;
        if (step.command == command && step.from == from) return true;
    }
    return Fail("the script has no further " + CommandText(static_cast<int>(command)));
}

bool Session::PlayToTheEnd() {
    while (next_ < script_.size()) {
        const size_t index = next_++;
        if (!RunStep(script_[index], index)) return false;
    }
    return true;
}

// `index` serves the error text alone; the position in the script is kept by the callers.
bool Session::RunStep(const Step& step, size_t index) {
    const std::string what = "step " + std::to_string(index) + " " + CommandText(static_cast<int>(step.command));
    if (step.from == Step::From::Server) {
        const auto key = Network::Dispatcher::EventKey(step.command);
        if (!key) return Fail(what + ": no event for the command");
        // Counted before the frame is sent, so the wait is for this very delivery: the third
        // COUNT_DOWN of a script makes `expected` 3, and the two earlier ones cannot satisfy it.
        const int expected = ++posted_[std::string(*key)];
        if (game_.ClientCount() == 0 && !game_.WaitForClients(1)) return Fail(what + ": the client is not connected");
        if (!game_.SendFrame(0, FakeGameServer::Message(step.command, step.body)))
            return Fail(what + ": could not be sent");
        if (!RunUntil([&] { return probe_->counts[std::string(*key)] >= expected; }))
            return Fail("not delivered: " + what);
        // 20 frames, or 320 ms on the clock. A step without `settle` leads straight into the next
        // one, while whatever it set off may still be moving.
        if (step.settle) Frames(kSettleFrames);
        return true;
    }
    // The player's move (or nothing: the client sends it by itself).
    const auto action = actions_.find(step.player);
    // A bound action wins even when the text starts with "(by itself)". A text with neither an
    // action nor that prefix fails here instead of running into the request time-out.
    if (action != actions_.end()) {
        if (!action->second()) return Fail(what + " (" + step.player + ") could not be done");
    } else if (!step.player.starts_with("(by itself)")) {
        return Fail("no action for " + step.player);
    }
    if (!WaitForRequest()) return Fail("the client did not send " + what + " (" + step.player + ")");
    // Requests are checked strictly in the order sent. One the script does not expect is therefore
    // not skipped, but fails as a mismatch at the next client step.
    const auto sent = Requests()[checked_++];
    if (sent.cmd != static_cast<int>(step.command))
        return Fail(what + ": the client sent " + CommandText(sent.cmd) + " " + sent.body +
                    "\n the client's requests:" + RequestList());
    // Compared as parsed JSON, so key order and spacing do not matter: {"a":1,"b":2} equals
    // {"b":2,"a":1}. An empty script body demands an empty sent one. The non-throwing parse turns
    // a malformed request into a mismatch with a readable error.
    const bool same = step.body.empty()
                          ? sent.body.empty()
                          : nlohmann::json::parse(sent.body, nullptr, false) == nlohmann::json::parse(step.body);
    if (!same) return Fail(what + "\n sent: " + sent.body + "\n script: " + step.body);
    Frames(kSettleFrames);
    return true;
}

bool Session::WaitForRequest() {
    // A frame the client has written is waited for in real time with the
    // world frozen, so loopback I/O on a loaded machine runs no cool-down or
    // time-out down; frames are stepped only while the client still has to
    // act (a REST answer to take in, a scene to start).
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // `checked_` counts the requests already compared, so a longer list means a new one. A request
    // sent before this wait began counts too.
    const auto arrived = [&] { return Requests().size() > checked_; };
    while (std::chrono::steady_clock::now() < end) {
        if (WaitInRealTime(arrived, 0.003)) return true;
        Frame();
        world_->Service<engine::HttpService>().Client().WaitForActivity(1);
    }
    return arrived();
}

// ------------------------------------------------------------------ player

engine::Vec2 Session::CentreOf(engine::SceneObject& o) {
    return engine::InputInjector(*world_).CenterOf(*engine::RectTransform::Of(o));
}

namespace {
// The button called `name` under `parent` (at any depth), or nullptr.
engine::SceneObject* ButtonUnder(engine::SceneObject& parent, std::string_view name) {
    for (auto* b : parent.GetComponentsInChildren<engine::Button>(true))
        if (b->sceneObject().name() == name) return &b->sceneObject();
    return nullptr;
}
}  // namespace

// Success means the button was ready and the pointer event was given, not that the client reacted;
// that shows in the request RunStep then waits for.
bool Session::Tap(engine::SceneObject* parent, std::string_view name) {
    engine::SceneObject* o = nullptr;
    const bool there = RunUntil([&] {
        // Looked up afresh on every round, so a button that is created late or replaced by a scene
        // change is still found and no old pointer is kept across frames.
        o = parent ? ButtonUnder(*parent, name) : world_->Find(name);
        auto* b = o ? o->GetComponent<engine::Button>() : nullptr;
        return b && b->IsInteractable() && o->activeInHierarchy();
    });
    if (!there) return Fail(std::string(name) + " is not there to tap");
    engine::InputInjector(*world_).Tap(CentreOf(*o));
    Frames(2);
    return true;
}

// Gives true whether or not the drop was accepted, so a refused one shows up as a missing or
// different request.
bool Session::Drag(engine::Vec2 from, engine::Vec2 to) {
    // Press, a few moves, a short hold, release: one pointer event a frame.
    engine::InputInjector input(*world_);
    input.Press(from);
    Frames(1);
    input.Move(from + engine::Vec2{0, 12});
    Frames(1);
    for (int k = 1; k <= 6; ++k) {
        // Six equal parts of the way: for a drag of 60 units the finger is at 10, 20 and so on to
        // 60. The float divisor matters, as whole-number division would give 0 until the last
        // move.
        input.Move(from + (to - from) * (k / 6.f));
        Frames(1);
    }
    Frames(6);
    input.Move(to + engine::Vec2{1, 0});
    Frames(2);
    input.Release(to + engine::Vec2{1, 0});
    Frames(kSettleFrames);
    return true;
}

// Takes the result of Tile() unchecked: a tile that was not found arrives as nullptr and becomes
// an error here.
bool Session::DragTile(Game::TileObject* t, engine::Vec2 to) {
    if (!t) return Fail("no such tile");
    if (SlotOf(t) < 0) return Fail("the tile is not on the rack");
    return Drag(CentreOf(t->sceneObject()), to);
}

bool Session::DragOnto(Game::TileObject* t, Game::PerScript& meld, size_t index) {
    // As a player aims: the board grows under the carried tile and the tile
    // hangs off the finger, so the finger moves until the tile covers the
    // meld's tile where it lies on the grown board; the board's rows are
    // thinner than a tile, so the finger then edges up until the meld's own
    // row is the one lit, and lets go.
    if (!t) return Fail("no such tile");
    if (SlotOf(t) < 0) return Fail("the tile is not on the rack");
    if (index >= meld.tileObjects.size() || !meld.tileObjects[index]) return Fail("no such tile in the meld");
    const engine::Vec2 from = CentreOf(t->sceneObject());
    engine::InputInjector input(*world_);
    input.Press(from);
    Frames(1);
    input.Move(from + engine::Vec2{0, 12});
    Frames(1);
    // A first aim, taken before the board has grown; it is measured again once the tile is over
    // it.
    engine::Vec2 to = CentreOf(meld.tileObjects[index]->sceneObject());
    for (int k = 1; k <= 6; ++k) {
        input.Move(from + (to - from) * (k / 6.f));
        Frames(1);
    }
    Frames(15);
    // With the finger at (400, 300) and the tile's centre at (400, 340), `hang` is (0, 40). If the
    // meld's tile now lies at (410, 320), the finger goes to (410, 280), which puts the carried
    // tile's centre on it.
    const engine::Vec2 hang = CentreOf(t->sceneObject()) - to;
    to = CentreOf(meld.tileObjects[index]->sceneObject()) - hang;
    input.Move(to);
    Frames(2);
    auto lit = [&] {
        auto* f = Game::GameController::instance();
        auto* row = f ? f->GetTriggeredRow() : nullptr;
        return row && row->handOutRow && row->handOutRow == meld.handOutRow;
    };
    // At most 20 nudges of 3 units, so the finger climbs no more than 60 before the aim counts as
    // missed.
    for (int nudge = 0; nudge < 20 && !lit(); ++nudge) {
        to = to + engine::Vec2{0, 3};
        input.Move(to);
        Frames(2);
    }
    // Read while the tile is still held. The release follows even on a miss, so that no press is
    // left down for the next move.
    const bool aimed = lit();
    input.Release(to);
    Frames(kSettleFrames);
    return aimed || Fail("the meld's row is not lit under the tile");
}

bool Session::Throw(TileType type, int number) {
    auto* area = world_->Find("southPlayerTilePlaceArea");
    if (!area) return Fail("no discard area");
    return DragTile(Tile(type, number), CentreOf(*area));
}

Game::GameManager* Session::Table() const { return Game::GameManager::instance(); }

Game::Hand* Session::Rack() const {
    auto* f = Game::GameController::instance();
    return f ? f->Hand.Get() : nullptr;
}

// Mind the order: the record takes number, bucket, type, while this method takes type, number,
// bucket. Gives nullptr outside the table scene.
Game::TileObject* Session::Tile(TileType type, int number, int bucket) const {
    auto* f = Game::GameController::instance();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    return utils ? utils->GetTileFromDictionary(Records::Tile(number, bucket, type)) : nullptr;
}

Game::HandOutArea* Session::Board(int side) const {
    auto* f = Game::GameController::instance();
    auto* utils = f ? f->HandUtils.Get() : nullptr;
    return utils ? utils->GetHandOutAreaBySide(side) : nullptr;
}

Game::TableDialogs* Session::Dialogs() const { return Game::TableDialogs::instance(); }

// The test of `t` keeps a null tile from matching an empty slot; it gives -1, as does a missing
// rack.
int Session::SlotOf(const Game::TileObject* t) const {
    auto* rack = Rack();
    for (int i = 0; rack && t && i < Game::Hand::NUM_OF_SLOTS; ++i)
        if (rack->Slot(i)->TileInSlot() == t) return i;
    return -1;
}

int Session::FreeSlot(int from) const {
    auto* rack = Rack();
    for (int i = from; rack && i < Game::Hand::NUM_OF_SLOTS; ++i)
        if (rack->Slot(i)->IsEmpty()) return i;
    return -1;
}

// Runs at the end of Start, so an action set with SetAction before Start is overwritten if its
// text is bound here. The texts must equal the `player` texts of the script's steps.
void Session::BindActions() {
    namespace A = Action;
    actions_[A::kGuestLogin] = [this] { return Tap(Client::kGuestButton); };
    actions_[A::kRooms] = [this] { return Tap("SelectRoomButton"); };
    actions_[A::kWatch] = [this] { return Tap("Card0Watch"); };
    actions_[A::kSit] = [this] { return Tap("SitButton_South"); };
    actions_[A::kBack] = [this] { return Tap("BackButton"); };
    actions_[A::kThrowYellow13] = [this] { return Throw(TileType::YELLOW, 13); };
    actions_[A::kPause] = [this] {
        // As soon as west's tile is on its way (the table may take the throw
        // a frame after others heard it); no frame runs in the background.
        const bool flying = RunUntil([&] {
            auto* table = Table();
            return table && table->lerpingTileRef[Game::GameManager::WEST].Get() != nullptr;
        });
        if (!flying) return Fail("no tile flies to the west pile");
        world_->SetApplicationPaused(true);
        world_->SetApplicationPaused(false);
        return true;
    };
    actions_[A::kTakeWest] = [this] {
        auto* pile = Game::GameManager::PileTiles(world_->Find("westPlayerTilePlaceArea"));
        const int slot = FreeSlot();
        if (!pile || pile->ChildCount() == 0 || slot < 0) return Fail("no tile on the west pile or no free slot");
        // The last child of the pile is taken as its top tile. Rack() can be used unchecked below,
        // because a slot of 0 or more means FreeSlot found a rack.
        engine::SceneObject& top = *pile->GetChild(pile->ChildCount() - 1);
        return Drag(CentreOf(top), CentreOf(Rack()->Slot(slot)->sceneObject()));
    };
    actions_[A::kTakeBack] = [this] { return Tap("TakeBackButton"); };
    actions_[A::kDraw] = [this] {
        auto* table = Table();
        auto* deck = table ? table->PlayerDeckTile() : nullptr;
        const int slot = FreeSlot();
        if (!deck || slot < 0) return Fail("no deck tile or no free slot");
        return Drag(CentreOf(deck->sceneObject()), CentreOf(Rack()->Slot(slot)->sceneObject()));
    };
    actions_[A::kOpen] = [this] {
        // The BLUE 9 leaves a gap in the full first row; the BLACK 10
        // dropped on the BLACK 11 pushes the tiles after it into it.
        auto* rack = Rack();
        const int black11 = SlotOf(Tile(TileType::BLACK, 11));
        if (!rack || black11 < 0) return Fail("the BLACK 11 is not on the rack");
        // Runs left to right and stops at the first failure. The BLUE 9 has to leave first, since
        // its gap is what the push needs; `black11` stays valid because that gap is not closed up.
        return DragTile(Tile(TileType::BLUE, 9), CentreOf(rack->Slot(30)->sceneObject())) &&
               DragTile(Tile(TileType::BLACK, 10), CentreOf(rack->Slot(black11)->sceneObject())) &&
               Tap("SendSerialPersButton");
    };
    actions_[A::kAddBlue9] = [this] {
        auto* board = Board(0);
        auto* run = board ? board->GetPerById(2) : nullptr;
        // The index picks the tile to aim at, here the run's first; DragOnto then asks only that
        // the meld's row is lit.
        return run ? DragOnto(Tile(TileType::BLUE, 9), *run, 0) : Fail("no BLUE run on the user's board");
    };
    actions_[A::kSwapOkey] = [this] {
        auto* board = Board(1);
        auto* run = board ? board->GetPerById(0) : nullptr;
        return run ? DragOnto(Tile(TileType::RED, 7), *run, 1) : Fail("no run on east's board");
    };
    actions_[A::kThrowBlack8] = [this] { return Throw(TileType::BLACK, 8); };
    actions_[A::kScoreBoard] = [this] { return Tap("ScoreBoardButton"); };
    actions_[A::kThrowRed13] = [this] {
        auto* d = Dialogs();
        auto* board = d ? d->scoreBoard.Get() : nullptr;
        if (!board) return Fail("no score board");
        // Expects the score board to be open from an earlier step and closes it before the throw.
        // The variant below is for a script that throws without having opened it.
        return Tap(&board->sceneObject(), "Close") && Throw(TileType::RED, 13);
    };
    actions_[A::kThrowRed13Only] = [this] { return Throw(TileType::RED, 13); };
    actions_[A::kLeave] = [this] {
        auto* d = Dialogs();
        auto* over = d ? d->gameOver.Get() : nullptr;
        // Searched under the game-over dialog, so a button of the same name elsewhere in the scene
        // is not tapped by mistake.
        return over ? Tap(&over->sceneObject(), "LeaveButton") : Fail("no game-over dialog");
    };
}

}  // namespace okeytest::whole_hand
