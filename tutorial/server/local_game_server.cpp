/*
 * Runs a tutorial hand in memory, from the deal to the final scores. Create publishes the server
 * and runs Setup, which deals and seats the four agents; RestartState then starts the hand and its
 * clock. From there Send routes requests to their handlers, and OnTimedEvent lets the robots move
 * or counts down to the scores. Messages leave through SendData and the emit hook. The mutex
 * covers the shared instance and the default hooks, not the game state, which relies on a single
 * thread.
 */
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/server/request_body.hpp"

#include <algorithm>
#include <mutex>

#include <spdlog/spdlog.h>

#include "core/net/socket_controller.hpp"
#include "engine/util/random.hpp"
#include "tutorial/server/local_server_clock.hpp"

namespace Tutorial {

using Network::Commands;
using Network::RequestType;
using Records::ActionsResponse;
using Records::TakeBackActionType;
using Records::WriteRecord;

const std::array<LocalGameServer::AgentProfile, 7> LocalGameServer::kProfiles = {{
    {"Elif", 1}, {"Ahmet", 2}, {"Ebru", 3}, {"Metin", 4}, {"Can", 5}, {"Hikmet", 6}, {"Meryem", 7},
}};

namespace {

// Guards g_instance and g_defaultHooks. It is not recursive, so no hook may be called while it is
// held.
std::mutex g_mutex;
std::shared_ptr<LocalGameServer> g_instance;
LocalGameServer::Hooks g_defaultHooks;

// Fills in the empty hooks so that later calls need no check. tutorialStep is the exception: it
// may stay empty, and TutorialStep() tests it before calling.
LocalGameServer::Hooks WithDefaults(LocalGameServer::Hooks h) {
    if (!h.emit)
        h.emit = [](const Network::SocketMessage& m) { Network::SocketController::getInstance().OnLocalData(m); };
    if (!h.toast) h.toast = [](const std::string& text, bool) { spdlog::info("tutorial toast: {}", text); };
    if (!h.goToGameScene) h.goToGameScene = [] { spdlog::info("tutorial: the table scene was asked for"); };
    if (!h.analyticsEvent) h.analyticsEvent = [](const std::string&) {};
    if (!h.shuffleProfiles)
        h.shuffleProfiles = [](std::vector<int>& order) {
            auto& random = engine::Random::Shared();
            // A Fisher-Yates shuffle from the back: with i = 7, order[6] is swapped with an index
            // from 0 to 6. This relies on Range leaving out its upper bound.
            for (std::size_t i = order.size(); i > 1; --i)
                std::swap(order[i - 1], order[static_cast<std::size_t>(random.Range(0, static_cast<int>(i)))]);
        };
    if (!h.deal) h.deal = [] { return TestData::Load(); };
    return h;
}

Network::Request Make(Commands cmd, std::optional<std::string> body = std::nullopt,
                      RequestType type = RequestType::GAME_MESSAGE) {
    return Network::Request(cmd, std::move(body), type);
}

}  // namespace

// ------------------------------------------------------------------ requests

namespace Requests {
Network::Request TakeCardFromDeck() { return Make(Commands::PULL_CARD_FROM_DECK); }
Network::Request PullLeftCardFromPlayer() { return Make(Commands::PULL_CARD_FROM_PLAYER); }
Network::Request ThrowCard(const Tile& card) {
    Records::ThrowCardSender r;
    r.card = card;
    return Make(Commands::THROW_CARD, WriteRecord(r));
}
Network::Request TakeBack() { return Make(Commands::TAKE_BACK); }
Network::Request AddPer(const Records::AddPerRequest& addPer) { return Make(Commands::ADD_PER, WriteRecord(addPer)); }
Network::Request AddCard(const Records::AddCardRequestNew& addCard) {
    return Make(Commands::ADD_CARD, WriteRecord(addCard));
}
Network::Request AutoPlaceAdditionals() { return Make(Commands::AUTO_ADD_CARDS, std::string()); }
Network::Request SwapOkey(const Records::SwapOkeyRequest& swapOkey) {
    return Make(Commands::SWAP_OKEY, WriteRecord(swapOkey));
}
// Without a mode the request has no body, and the server then keeps the mode it already has.
Network::Request StartGame(const std::optional<Records::TableModeResponse>& mode) {
    return Make(Commands::START_GAME, mode ? std::optional<std::string>(WriteRecord(*mode)) : std::nullopt,
                RequestType::SOCIAL_MESSAGE);
}
Network::Request AppOnBackground() { return Make(Commands::APP_ON_BACKGROUND); }
Network::Request AppOnForeground() { return Make(Commands::APP_ON_FOREGROUND); }
}  // namespace Requests

// ------------------------------------------------------------------ instance

void LocalGameServer::SetDefaultHooks(Hooks hooks) {
    std::lock_guard lock(g_mutex);
    g_defaultHooks = std::move(hooks);
}

LocalGameServer::Hooks LocalGameServer::DefaultHooks() {
    std::lock_guard lock(g_mutex);
    return g_defaultHooks;
}

std::shared_ptr<LocalGameServer> LocalGameServer::Create(Hooks hooks) {
    // The constructor is private, which rules out std::make_shared.
    std::shared_ptr<LocalGameServer> server(new LocalGameServer(WithDefaults(std::move(hooks))));
    {
        std::lock_guard lock(g_mutex);
        // Published before Setup, so that whoever receives the first messages can already find
        // this server through Current(). The lock ends before Setup because those messages run
        // hooks that may take it again.
        g_instance = server;
    }
    server->Setup();
    return server;
}

std::shared_ptr<LocalGameServer> LocalGameServer::getInstance() {
    if (auto s = Current()) return s;
    auto made = Create();
    // Create alone attaches no clock; code that calls it directly has to attach one, or the robots
    // do not move.
    made->AttachClockToCurrentScene();
    return made;
}

std::shared_ptr<LocalGameServer> LocalGameServer::Current() {
    std::lock_guard lock(g_mutex);
    return g_instance;
}

void LocalGameServer::ResetInstance() {
    // Declared before the lock so that it is destroyed after it: if this was the last reference,
    // the server is torn down with the mutex already released.
    std::shared_ptr<LocalGameServer> old;
    std::lock_guard lock(g_mutex);
    old = std::move(g_instance);
}

LocalGameServer::LocalGameServer(Hooks hooks) : hooks_(std::move(hooks)) {}
LocalGameServer::~LocalGameServer() = default;

void LocalGameServer::AttachClock(engine::SceneObject& host) {
    auto* clock = host.GetComponent<LocalServerClock>();
    if (!clock) clock = &host.AddComponent<LocalServerClock>();
    std::shared_ptr<LocalGameServer> self;
    {
        std::lock_guard lock(g_mutex);
        // The clock needs a shared pointer, and the one in g_instance is the source for it here. A
        // server that has been replaced therefore cannot be bound.
        if (g_instance.get() == this) self = g_instance;
    }
    if (!self) {
        spdlog::warn("tutorial server: a clock for a server that is no longer the latest");
        return;
    }
    clock->Bind(self);
}

bool LocalGameServer::AttachClockToCurrentScene() {
    auto* world = engine::World::Current();
    if (!world) {
        spdlog::warn("tutorial server: no world for the turn clock");
        return false;
    }
    auto* host = world->Find(LocalServerClock::kObjectName);
    // An existing clock object is used again and bound to this server, so a restart in the same
    // scene does not add a second one.
    AttachClock(host ? *host : world->CreateObject(std::string(LocalServerClock::kObjectName)));
    return true;
}

int LocalGameServer::TutorialStep() const { return hooks_.tutorialStep ? hooks_.tutorialStep() : 0; }

void LocalGameServer::Toast(const std::string& text) const {
    if (!text.empty()) hooks_.toast(text, false);
}

// ------------------------------------------------------------------ set-up

void LocalGameServer::Setup() {
    for (int seat = 0; seat < 4; ++seat) {
        sideTilesDictionary[seat] = {};
        Records::Board board;
        board.side = seat;
        board.perType = PerSortType::NONE;
        boards[seat] = board;
    }
    Records::SitTableResponse sit;
    sit.isSuccess = true;
    sit.color = Records::Theme::BLACK;
    SendData(Commands::SIT_TABLE, WriteRecord(sit), true);

    // Defaults that a START_GAME request may replace; RestartState sends whichever mode is in
    // place by then.
    TableMode.paired = false;
    TableMode.raisable = true;
    TableMode.withHelp = true;
    TableMode.totalGameCount = 1;
    TableMode.bet = 1000;
    TableMode.pot = 0;

    // The deal has to come before the seating, because CreatePlayer copies each hand out of
    // sDictionary.
    GenereateTiles();
    SendTableUsers();
}

void LocalGameServer::GenereateTiles() {
    auto deal = hooks_.deal();
    if (!deal) {
        // Without the asset the table still deals a whole hand, so that
        // nothing downstream meets empty hands; the script will not fit it.
        spdlog::error("tutorial server: no deal, dealing a fixed shuffle instead");
        deal = TestData::Shuffled(101);
    }
    // The tile is kept twice and both must change together: messages and the robots read OkeyTile,
    // while IsOkey asks rules_.
    OkeyTile = deal->okey;
    rules_.SetOkey(OkeyTile);
    for (int seat = 0; seat < 4; ++seat) sDictionary[seat] = deal->Hand(seat);
    deck = deal->remTiles;
}

void LocalGameServer::CreatePlayer(const std::string& id, const std::string& name, int64_t money, bool vip,
                                   bool isBot, const std::string& picUrl, int badgeId, int side) {
    Agent& a = agents[side];
    a.Data = {};
    a.Data.id = id;
    a.Data.name = name;
    a.Data.picURL = picUrl;
    a.Data.badgeID = badgeId;
    a.Data.money = money;
    a.Data.vip = vip;
    a.Data.isBot = isBot;
    a.Side = side;
    // The agent gets its own copy to play from; sDictionary keeps the hand as dealt.
    a.Tiles = sDictionary[side];
    a.localServer = this;
}

void LocalGameServer::SendTableUsers() {
    CreatePlayer(kPlayerId, "Ben", 52680972, false, false, kPlayerPicture, 8, 0);
    std::vector<int> order(kProfiles.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
    hooks_.shuffleProfiles(order);
    for (int seat = 1; seat <= 3; ++seat) {
        // Seats 1 to 3 take the first three entries of the shuffled order, so a custom hook must
        // leave at least three. The modulo keeps a larger index inside the table: 9 becomes 2.
        const auto& profile = kProfiles[static_cast<std::size_t>(order[static_cast<std::size_t>(seat - 1)]) % kProfiles.size()];
        CreatePlayer("AGENT" + std::to_string(seat), profile.name, 32865, false, false, kAgentPicture,
                     profile.profilSpriteId, seat);
    }
    Records::TableUsersResponse users;
    users.tableId = 1;
    users.roomId = 1;
    for (int seat = 0; seat < 4; ++seat) users.players.push_back(agents[seat].Data);
    users.punishments = {0, 0, 0, 0};
    users.tableOwnerId = kPlayerId;
    SendData(Commands::TABLE_USERS, WriteRecord(users), true);
}

// ------------------------------------------------------------------ hand start and clock

void LocalGameServer::RestartState() {
    // currentPlayer is -1 until SendStartGame sets it, so it also marks whether the hand has
    // begun.
    if (currentPlayer >= 0) {
        spdlog::warn("tutorial server: the hand has already started");
        return;
    }
    SendData(Commands::TABLE_MODE, WriteRecord(TableMode), true);
    // This sets currentPlayer, which the countdown message reads, so it comes first. The clock is
    // started last, after the table has been told about the hand.
    SendStartGame();
    SendCountDownForTurn();
    StartTimer();
}

void LocalGameServer::SendStartGame() {
    const int dealer = 2;
    // Dealer 2 makes seat 3 the starter, so a robot makes the first throw and the player's turn
    // follows.
    currentPlayer = (dealer + 1) % 4;
    Agent& starter = agents[currentPlayer];
    if (!deck.empty()) {
        // Drawn before the message is built, so that remainingCardCount no longer includes the
        // starter's extra tile.
        starter.AddCard(deck.front());
        deck.erase(deck.begin());
    }
    // With the flag off, the robot's first Play goes straight to its throw; FindNextSide sets it
    // for the turns after that.
    starter.ShouldTakeCard = false;
    starter.FirstThrowWithoutDraw = true;

    Records::StartGameResponse start;
    start.dealer = dealer;
    start.hand = agents[0].Tiles;
    start.okey = OkeyTile;
    start.limits = {Limits[0], Limits[1]};
    start.isCardPulled = currentPlayer == 0;
    start.gameNumber = gameNumber;
    start.remainingCardCount = static_cast<int32_t>(deck.size());
    start.pot = 0;
    SendData(Commands::START_GAME, WriteRecord(start), true);
    hooks_.analyticsEvent("start_game");
}

void LocalGameServer::SendCountDownForTurn() {
    Records::CountDownForTurnResponse r;
    r.count = 40;
    r.side = currentPlayer;
    r.gameNumber = gameNumber;
    r.total = 40;
    r.canLeave = false;
    SendData(Commands::COUNT_DOWN_FOR_TURN, WriteRecord(r), true);
}

void LocalGameServer::StartTimer() {
    // Enable does not reset the count, so it is done here, to the same 40 that the countdown
    // message announces.
    currentTime = 40;
    timer.Enable();
}

// Moves the turn on, with seat 3 followed by seat 0, and marks the new seat as due to draw. It
// sends nothing and leaves the clock alone, so the caller has to do both.
int LocalGameServer::FindNextSide() {
    currentPlayer = (currentPlayer + 1) % 4;
    agents[currentPlayer].ShouldTakeCard = true;
    return currentPlayer;
}

void LocalGameServer::OnTimedEvent() {
    // While the app is paused a tick counts for nothing, in the turn or in the wait before the
    // scores.
    if (appPaused) return;
    if (gameFinishedCount > 0) {
        // The wait after the last throw, in ticks: a count of 3 sends the scores on the third. The
        // clock is switched off first, so no tick follows them.
        if (--gameFinishedCount == 0) {
            timer.Disable();
            SendGameOver();
        }
        return;
    }
    const int t = --currentTime;
    bool move = false;
    // At this step seat 2 plays more slowly, with its moves at 35 and 33 instead of 39 and 37.
    if (TutorialStep() == 8 && currentPlayer == 2) {
        if (t == 35) move = true;
        if (t <= 33) {
            timer.Disable();
            move = true;
        }
    } else {
        // From 40, the first tick gives 39 and the robot draws; the second does nothing; the third
        // gives 37 and it throws. A seat with no draw due, such as the starter, throws at 39
        // already.
        if (t == 39) move = true;
        if (t <= 37) {
            // Switched off before Play runs, so that a clock started again during the throw stays
            // on.
            timer.Disable();
            move = true;
        }
    }
    // On the player's turn the clock also stops at 37, but no move is made, so the player has no
    // time limit here.
    if (move && currentPlayer >= 1 && currentPlayer <= 3) agents[currentPlayer].Play();
}

// ------------------------------------------------------------------ dispatch and emission

void LocalGameServer::Send(const Network::Request& data, int side) {
    if (side < 0 || side > 3) {
        spdlog::warn("tutorial server: request for seat {} ignored", side);
        return;
    }
    switch (static_cast<Commands>(data.cmd)) {
        case Commands::START_GAME:
            // This request does not start the hand: it stores the mode, if a readable one came
            // along, and asks for the table scene. RestartState does the rest.
            if (data.data) {
                if (auto mode = ReadBody<Records::TableModeResponse>(data.data)) TableMode = *mode;
            }
            hooks_.goToGameScene();
            break;
        case Commands::THROW_CARD: HandleThrowCardRequest(data.data, side); break;
        case Commands::PULL_CARD_FROM_DECK:
            HandlePullCardRequest(side);
            // Runs whether the draw was accepted or refused, since the handler reports nothing
            // back.
            SendUsableCards();
            break;
        case Commands::PULL_CARD_FROM_PLAYER:
            HandlePullCardFromPlayer(side);
            SendUsableCards();
            break;
        case Commands::TAKE_BACK: HandleTakeBackRequest(side); break;
        case Commands::ADD_PER:
            HandleAddPerRequest(data.data, side);
            SendUsableCards();
            break;
        case Commands::ADD_CARD: HandleAddCardRequest(data.data, side); break;
        // Only the clock's ticks look at this flag; requests are still handled while it is set.
        case Commands::APP_ON_BACKGROUND: appPaused = true; break;
        case Commands::APP_ON_FOREGROUND: appPaused = false; break;
        case Commands::AUTO_ADD_CARDS: HandleAutoAddCards(side); break;
        default: break;
    }
}

void LocalGameServer::SendData(Commands cmd, const std::string& data, bool isSuccess) {
    Network::SocketMessage m;
    m.command = static_cast<int>(cmd);
    m.data = data;
    m.isSuccess = isSuccess;
    // The hook runs before this returns and may call back into the server, so state should be up
    // to date before a message is sent.
    hooks_.emit(m);
}

// ------------------------------------------------------------------ rules on the table

bool LocalGameServer::HasDoubleOpenedBoard() const { return GetDoubleOpenedBoardSide() >= 0; }

// Gives -1 when no board is open with pairs. With several, the highest seat wins, because the map
// is walked in seat order: boards 1 and 3 give 3.
int LocalGameServer::GetDoubleOpenedBoardSide() const {
    int side = -1;
    for (const auto& [seat, board] : boards)
        if (board.perType == PerSortType::DOUBLE) side = seat;
    return side;
}

// Returns copies, joined in seat order, so changing them does not change the boards.
std::vector<Per> LocalGameServer::GetBoardPers(PerSortType type) const {
    std::vector<Per> out;
    for (const auto& [seat, board] : boards)
        if (board.perType == type) out.insert(out.end(), board.pers.begin(), board.pers.end());
    return out;
}

// Measures the melds still in the undo log against the opening limit; a seat that is already open
// passes at once. CacheType decides what counts: points for runs, number of melds for pairs. With
// limits of 101 and 5, runs of 60 and 41 points are enough, while four pairs are not. A seat with
// neither kind cached is refused.
GameError LocalGameServer::GetLimitStatus(const Agent& agent) const {
    if (agent.HasPlayerOpenBefore()) return GameError::VALID;
    int count = 0;
    int points = 0;
    for (const auto& a : agent.ReverseActions) {
        if (a.actionType != TakeBackActionType::ADD_PER) continue;
        ++count;
        points += rules_.CalculatePerTotal(a.boardPer.cards);
    }
    if (agent.CacheType == PerSortType::SERIAL && points >= Limits[0]) return GameError::VALID;
    if (agent.CacheType == PerSortType::DOUBLE && count >= Limits[1]) return GameError::VALID;
    return GameError::NOT_ENOUGH_PER;
}

void LocalGameServer::UpdateLimits(const Agent& agent) {
    // The next opening has to beat this one: a run opening of 110 points sets the limit to 111,
    // and five pairs set it to 6. The value is overwritten without a comparison, so this belongs
    // right after an opening that met the old limit.
    if (agent.PerType == PerSortType::DOUBLE) Limits[1] = agent.OpeningTotal + 1;
    if (agent.PerType == PerSortType::SERIAL) Limits[0] = agent.OpeningTotal + 1;
    Records::GameLimitsResponse r;
    r.consecutiveLimit = Limits[0];
    r.doubleLimit = Limits[1];
    SendData(Commands::GAME_LIMITS, WriteRecord(r), true);
}

Records::UsableCard LocalGameServer::GetUsableCard(const Tile& tile) const {
    Records::UsableCard u;
    u.card = tile;
    // Places on run boards are listed before those on pair boards. An empty list means that the
    // tile fits nowhere.
    for (PerSortType kind : {PerSortType::SERIAL, PerSortType::DOUBLE})
        for (const Per& per : GetBoardPers(kind)) {
            auto found = rules_.FindUsableCardPosition(per, tile);
            u.positions.insert(u.positions.end(), found.begin(), found.end());
        }
    return u;
}

void LocalGameServer::PunishUser(Agent& agent, PunishType type) {
    // Each penalty adds 101 to the total of an opened or finished seat; the type matters only to
    // the message.
    ++agent.punishCount;
    Records::NotifyForPunish r;
    r.id = agent.Data.id;
    r.punishType = static_cast<int32_t>(type);
    SendData(Commands::NOTIFY_FOR_PUNISH, WriteRecord(r), true);
}

PunishType LocalGameServer::IsPunisableCard(const Tile& card) const {
    auto it = agents.find(currentPlayer);
    // A seat with no tiles left is exempt. For a finishing throw to benefit, the tile must have
    // left the hand before this is asked.
    if (it == agents.end() || it->second.Tiles.empty()) return PunishType::NONE;
    // Tested before the boards, so an okey that also fits a meld is reported as OKEY.
    if (IsOkey(card)) return PunishType::OKEY;
    for (PerSortType kind : {PerSortType::SERIAL, PerSortType::DOUBLE})
        for (const Per& per : GetBoardPers(kind))
            if (!rules_.FindUsableCardPosition(per, card).empty()) return PunishType::AVAILABLE_CARD;
    return PunishType::NONE;
}

void LocalGameServer::SendGameOver() {
    // Set before anything is sent: the countdown has just reached 0, and HandEnded() would
    // otherwise turn false while the scores go out.
    gameOverSent = true;
    std::vector<Records::GamePointResponse> scores;
    for (int seat = 0; seat < 4; ++seat) {
        const Agent& a = agents[seat];
        Records::GamePointResponse p;
        p.id = a.Data.id;
        p.total = a.GetFinalTotal(rules_);
        p.points = {p.total};
        p.money = 0;
        // Partners sit opposite each other: seats 0 and 2 are team a, seats 1 and 3 team b.
        p.team = (seat % 2 == 0) ? "a" : "b";
        p.teamTotal = 0;
        scores.push_back(p);
    }
    if (!TableMode.paired) {
        // The lowest total comes first, and the stable sort leaves ties in seat order. teamTotal
        // stays 0 in this mode.
        std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.total < b.total; });
    } else {
        int teamA = 0, teamB = 0;
        for (const auto& s : scores) (s.team == "a" ? teamA : teamB) += s.total;
        // Filled in before sorting, because it is the first key. Seat totals of 20, 202, -101 and
        // 50 give team a -81 and team b 252, so the order is seats 2, 0, 3, 1.
        for (auto& s : scores) s.teamTotal = s.team == "a" ? teamA : teamB;
        // Equal team totals: grouped by team; otherwise by the two totals,
        // equal keys in seat order (the list is still in seat order here).
        if (teamA == teamB)
            std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) { return a.team < b.team; });
        else
            std::stable_sort(scores.begin(), scores.end(), [](const auto& a, const auto& b) {
                if (a.teamTotal != b.teamTotal) return a.teamTotal < b.teamTotal;
                return a.total < b.total;
            });
    }
    Records::GameOverResponse over;
    over.isGameEnded = true;
    over.scores = std::move(scores);
    over.justReset = false;
    SendData(Commands::GAME_OVER, WriteRecord(over), true);
}

}  // namespace Tutorial
