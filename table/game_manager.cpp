/*
 * Runs the online table's controller through its life: it claims the single controller slot, sets
 * the start values, subscribes to the event bus and replays the session's stored snapshots through
 * handlers that live messages also use. Notify routes a delivery by its key and payload type. A
 * discard glide begins in StartGlide, is moved frame by frame in Update and ends in LandGlide;
 * these share two arrays indexed by seat, a flag and a weak tile handle. Start-up must come before
 * the replay, which needs the tile pool and the widgets in their start state.
 */
#include "table/game_manager.hpp"

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/input/input_system.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

// Filled in Awake and emptied in OnDestroy, so instance() gives nullptr before the first claim and
// after the live controller has gone.
engine::SingletonSlot<GameManager> g_slot;

using Observer::EventData;

// Gives nullptr when the payload is of another type. Notify depends on this to tell a success
// record from a failure record under the same key.
template <class T>
const T* As(const EventData& d) {
    return d.As<T>();
}

}  // namespace

GameManager* GameManager::instance() { return g_slot.Get(); }

// A key must stand here to be delivered at all: a new branch in Notify stays silent until its key
// is added. The views point at string literals, so they remain valid for the whole run.
const std::vector<std::string_view>& GameManager::ObservedKeys() {
    static const std::vector<std::string_view> keys = {
        "QUICK_PLAY",     "SIT_TABLE",       "TABLE_USERS",        "ADD_BOT",
        "COUNT_DOWN",     "COUNT_DOWN_FOR_TURN", "BOARD_CARDS",    "THROW_CARD",
        "PULL_CARD_FROM_DECK", "PULL_CARD_FROM_PLAYER", "START_GAME", "TAKE_BACK",
        "NOTIFY_FOR_OPEN", "GAME_OVER",      "NOTIFY_FOR_PUNISH",  "TABLE_MODE",
        "EXIT_TABLE",     "UPDATE_MONEY",    "USER_OUT_FROM_TABLE", "SIT_INSTEAD_BOT",
        "SIDE_CARDS",     "GAME_LIMITS",     "ADD_CARD",           "GET_SCOREBOARD",
        "ENTER_ROOM",     "USER_EXIT",       "APP_ON_BACKGROUND",  "APP_ON_FOREGROUND",
        "GET_ONLINES",    "INVITE_USER",     "AUTO_ADD_CARDS",     "USABLE_CARDS",
        "FIRST_OPEN_ACTIONS_FOR_OPPONENTS", "JACKPOT_INFO", "VIP_STATUS_UPDATE"};
    return keys;
}

void GameManager::Awake() {
    // One controller per scene: a second one destroys its own object and
    // does nothing more (no subscriptions, no start-up).
    live_ = g_slot.Claim(*this, engine::SingletonMode::Unique);
    if (!live_) spdlog::warn("table: a second table controller was removed");
}

void GameManager::OnDestroy() {
    // Only the controller that won the claim releases the slot; a removed duplicate must leave the
    // live one's claim alone.
    if (live_) g_slot.Release(*this);
}

void GameManager::Start() {
    // A duplicate may still be started before its object is gone, so it is stopped here, ahead of
    // the subscriptions.
    if (!live_ || IsDestroyed()) return;
    StartUp();
    LoadGameState();
}

void GameManager::StartUp() {
    // Makes a second call harmless: the flags would otherwise be reset in mid-game and the keys
    // subscribed again. LoadGameState has no such guard, because it is meant to run again on a
    // live table.
    if (started_) return;
    started_ = true;
    comingFromBackground = false;
    playersTurn = false;
    pickedUpTileFromDeck = false;
    IsFirstOpen = false;
    joinTableTime = now();
    // The layout has built the pool and the deck tiles and claimed the
    // facade; a controller made without it does that now.
    if (tileDictionary.empty()) Initialize();
    if (auto* f = GameController::instance()) f->SetMode(GameMode::Classic);
    if (Utils::IsWideScreen()) SetPaddingForWideScreen();
    // The middle table starts collapsed: the opening buttons come with the
    // user's turn.
    if (!handOutTableExpanded)
        if (auto* o = openPerButtonsParent.Get()) o->SetActive(false);
    if (auto* state = GameState::Instance())
        if (auto* l = roomName.Get()) l->SetText(Utils::getInstance().GetRoomNameById(state->RoomId));
    // Subscribing waits until the pool exists and the flags are reset, so that a handler finds
    // tiles to look up. The pot and the money may have arrived earlier, so they are read from the
    // stored variables below.
    AddObservers();
    auto& vars = Variables::Get();
    if (vars.jackpot) OnJackpotInfo(*vars.jackpot);
    if (auto* l = moneyText.Get()) l->SetText(Utils::FormatMoney(vars.user ? vars.user->money : 0));
}

void GameManager::AddObservers() {
    Observer::ObserverCenter::init();
    auto& bus = Observer::ObserverCenter::Get();
    for (auto key : ObservedKeys()) bus.AddObserver(key, *this);
}

void GameManager::Notify(const std::string& key, const EventData& d) {
    using namespace Records;
    // The meld handlers see each key first; true means the key was theirs and the chain below is
    // skipped. Below, a payload of an unexpected type is dropped without a change to the table.
    if (NotifyMelds(key, d)) return;
    if (key == "COUNT_DOWN_FOR_TURN") {
        if (auto* r = As<CountDownForTurnResponse>(d)) OnCountDownForTurn(*r);
    } else if (key == "PULL_CARD_FROM_DECK") {
        if (auto* r = As<PullCardFromDeckResponse>(d)) OnPullCardFromDeck(*r);
        else if (As<FailedResponse>(d)) OnPullCardFromDeckFailed();
    } else if (key == "PULL_CARD_FROM_PLAYER") {
        if (auto* r = As<PullCardFromDeckResponse>(d)) OnPullCardFromPlayer(*r);
        else if (As<FailedResponse>(d)) OnPullCardFromPlayerFailed();
    } else if (key == "THROW_CARD") {
        if (auto* r = As<ThrowCardResponse>(d)) OnThrowCard(*r);
        else if (auto* e = As<ThrowCardErrorResponse>(d)) OnThrowCardFailed(*e);
    } else if (key == "SIDE_CARDS") {
        if (auto* r = As<std::vector<SideCardsResponse>>(d)) OnSideCards(*r);
    } else if (key == "USABLE_CARDS") {
        if (auto* r = As<UsableCardsResponse>(d)) OnUsableCards(*r);
    } else if (key == "TABLE_USERS") {
        if (auto* r = As<TableUsersResponse>(d)) OnTableUsers(*r);
    } else if (key == "SIT_TABLE") {
        if (auto* r = As<SitTableResponse>(d)) OnSitTable(*r);
    } else if (key == "USER_OUT_FROM_TABLE") {
        if (auto* r = As<UserOutFromTableResponse>(d)) OnUserOutFromTable(*r);
    } else if (key == "USER_EXIT") {
        // This key and EXIT_TABLE act on their arrival alone; their payload is not read.
        OnUserExit();
    } else if (key == "EXIT_TABLE") {
        OnExitTable();
    } else if (key == "ENTER_ROOM") {
        if (auto* r = As<EnterRoomRequest>(d)) OnEnterRoom(*r);
    } else if (key == "VIP_STATUS_UPDATE") {
        if (auto* r = As<VipStatusUpdateResponse>(d)) OnVipStatusUpdate(*r);
    } else if (key == "TABLE_MODE") {
        if (auto* r = As<TableModeResponse>(d)) OnTableMode(*r);
    } else if (key == "COUNT_DOWN") {
        if (auto* r = As<CountDownResponse>(d)) OnCountDown(*r);
    } else if (key == "START_GAME") {
        if (auto* r = As<StartGameResponse>(d)) OnStartGame(*r);
    } else if (key == "SIT_INSTEAD_BOT") {
        if (auto* r = As<SitInsteadBotResponse>(d)) OnSitInsteadBot(*r);
    } else if (key == "GAME_OVER") {
        if (auto* r = As<GameOverResponse>(d)) OnGameOver(*r);
    } else if (key == "GET_SCOREBOARD") {
        // A refused request still reaches the handler, as nullptr, while a payload of any other
        // type is ignored.
        if (auto* r = As<GameOverResponse>(d)) OnGetScoreBoard(r);
        else if (As<FailedResponse>(d)) OnGetScoreBoard(nullptr);
    } else if (key == "UPDATE_MONEY") {
        if (auto* r = As<MoneyResponse>(d)) OnMoney(*r);
    } else if (key == "JACKPOT_INFO") {
        if (auto* r = As<JackpotInfoResponse>(d)) OnJackpotInfo(*r);
    } else if (key == "GET_ONLINES") {
        // Passed on even when the cast fails: nullptr tells the handler that the answer was
        // refused or unreadable.
        OnGetOnlines(As<OnlinesResponse>(d));
    }
    // The meld keys went to NotifyMelds above; QUICK_PLAY, INVITE_USER, ADD_BOT and the background notices change
    // nothing on this table.
}

void GameManager::LoadGameState() {
    auto* state = GameState::Instance();
    if (!state) return;
    // Old limits and scores go first, since a replay can run over a table that already shows some.
    // Then come mode, seats, hand, piles and boards, each skipped when the session has not stored
    // it.
    ClearLimitsAndScores();
    if (state->TableMode) OnTableMode(*state->TableMode);
    if (state->TableUsers) OnTableUsers(*state->TableUsers);
    // A table entered between games carries a start record of no hand
    // (hand number 0): dealing it would start a hand nobody plays, and keep
    // a watcher from the free seats.
    if (state->StartGameData && state->StartGameData->gameNumber >= 1) OnStartGame(*state->StartGameData);
    // The turn comes back a moment later, once the rack has settled.
    if (turnRestoreCall_) CancelInvoke(turnRestoreCall_);
    // At most one restore is pending, because a newer replay cancels the older call. The session
    // is read again when the call runs, since the turn may have changed or the table been left in
    // those 0.3 seconds.
    turnRestoreCall_ = InvokeAfter(0.3f, [this] {
        turnRestoreCall_ = 0;
        auto* s = GameState::Instance();
        if (!s || !s->TableCurrentData || !s->CountDownForTurn) return;
        const auto turn = *s->CountDownForTurn;
        if (turn.count != 0) StartAnimationCycle(turn);
        // A watcher has playerSide -1 and must not get the turn, whatever side the record names.
        // With playerSide 2 and turn side 2 the flag becomes true; with turn side 3 it becomes
        // false and the deck is closed. A count of 0 skips only the animation.
        playersTurn = playerSide != -1 && turn.side == playerSide;
        if (!playersTurn) SetDeckOpen(false);
    });
    if (state->SideCards) OnSideCards(*state->SideCards);
    if (state->TableCurrentData) {
        const auto& current = *state->TableCurrentData;
        // The boards and their limits; the opened totals show on the seats
        // of a raisable table.
        if (!current.boards.empty()) SetBoardCards();
        if (!current.boards.empty() && state->TableMode && state->TableMode->raisable)
            for (size_t i = 0; i < current.userOpenedTotals.size(); ++i)
                if (Player* p = PlayerBySide(static_cast<int>(i))) p->SetPerTotal(current.userOpenedTotals[i]);
        OnUsableCards(current.usableCards);
    }
    if (auto* l = coinAmountInfo.Get()) l->SetText(Utils::FormatMoney(state->Bet));
    SetJackpot();
}

void GameManager::ResetGlobalVariables() {
    SetDeckOpen(false);
    SetLights(false, false);
    // Without a handle, Update no longer moves the tile. The tile itself is neither destroyed nor
    // put on its pile here.
    for (auto& ref : lerpingTileRef) ref.Reset();
    isLerpingThrowCardTile.fill(false);
}

void GameManager::SetLights(bool deck, bool throwArea) {
    if (auto* o = deckLight.Get()) o->SetActive(deck);
    if (auto* o = throwAreaLight.Get()) o->SetActive(throwArea);
}

void GameManager::DisableWestTopTile() {
    engine::SceneObject* tiles = PileTiles(Object(TableObject::westPlayerTilePlaceArea));
    if (!tiles || tiles->ChildCount() == 0) return;
    // The last child is the top of the pile: with three tiles it is index 2. The empty pile has
    // returned above, so the index cannot become -1.
    if (auto* top = tiles->GetChild(tiles->ChildCount() - 1))
        if (auto* d = top->GetComponent<SlotDraggable>()) d->SetEnabled(false);
}

void GameManager::StartGlide(GlideSeat seat, TileObject& tile) {
    // The order must match GlideSeat (east 0, north 1, west 2), because the seat is used directly
    // as the index. The same holds for the tables in LandGlide and Update.
    constexpr TableObject kPiles[] = {TableObject::eastPlayerTilePlaceArea, TableObject::northPlayerTilePlaceArea,
                                      TableObject::westPlayerTilePlaceArea};
    engine::SceneObject* pile = PileTiles(Object(kPiles[seat]));
    if (!pile) return;
    isLerpingThrowCardTile[seat] = true;
    lerpingTileRef[seat] = tile.sceneObject().GetHandle();
}

void GameManager::LandGlide(GlideSeat seat) {
    constexpr TableObject kPiles[] = {TableObject::eastPlayerTilePlaceArea, TableObject::northPlayerTilePlaceArea,
                                      TableObject::westPlayerTilePlaceArea};
    engine::SceneObject* tile = lerpingTileRef[seat].Get();
    engine::SceneObject* pileObject = Object(kPiles[seat]);
    engine::SceneObject* pile = PileTiles(pileObject);
    // The slot is cleared before the check below, so a glide whose tile or pile has gone also
    // ends. The tile pointer was read first, as the reset empties the handle.
    isLerpingThrowCardTile[seat] = false;
    lerpingTileRef[seat].Reset();
    if (!tile || !pile) return;
    tile->SetParent(pile, true);
    tile->SetLocalPosition({0, 0, 0});
    if (auto* rt = engine::RectTransform::Of(*tile)) {
        rt->SetAnchoredPosition({0, 0});
        rt->SetPivot({0.5f, 0.5f});
    }
    // The pile the user takes from sounds when a tile lands on it.
    if (seat == WEST && pileObject)
        if (auto* sound = pileObject->GetComponent<engine::AudioSource>()) sound->Play();
}

void GameManager::Update() {
    // The back key (Escape on the desktop) asks to leave, once until the
    // question is answered.
    if (world().Service<engine::InputSystem>().BackKeyPressedThisFrame() && !backButtonPressedToLeaveTable) {
        backButtonPressedToLeaveTable = true;
        ExitTableButton();
    }
    if (backgroundTimer > 0) {
        // Glides stand still while this timer runs down; the back key above is still answered.
        backgroundTimer -= world().time().deltaTime;
        return;
    }
    auto* state = GameState::Instance();
    if (!state || state->_State != GameState::State::PLAYING) return;
    constexpr TableObject kPiles[] = {TableObject::eastPlayerTilePlaceArea, TableObject::northPlayerTilePlaceArea,
                                      TableObject::westPlayerTilePlaceArea};
    const float dt = world().time().deltaTime;
    for (int seat = EAST; seat <= WEST; ++seat) {
        engine::SceneObject* tile = lerpingTileRef[static_cast<size_t>(seat)].Get();
        engine::SceneObject* pile = PileTiles(Object(kPiles[seat]));
        if (!tile || !pile) continue;
        const engine::Vec3 at = tile->position(), to = pile->position();
        // Each frame covers only a share of the remaining way, so the tile nears the pile without
        // quite reaching it. With a share of 0.25, a gap of 100 shrinks to 75, then 56.25. Below
        // 0.5 the glide is therefore ended by LandGlide, which sets the exact place.
        if (engine::Distance(at, to) < 0.5f && isLerpingThrowCardTile[static_cast<size_t>(seat)]) {
            LandGlide(static_cast<GlideSeat>(seat));
            continue;
        }
        const float rate = seat == WEST ? 18.f : 20.f;
        tile->SetPosition(engine::Lerp(at, to, TileGlide::FollowFactor(dt, rate)));
    }
}

void GameManager::OnApplicationPause(bool paused) {
    comingFromBackground = paused;
    // Back from the background: a tile still flying to its pile lands there
    // now, as every other tile move does, so that the west tile is the
    // pile's top (draggable only while the user may take it).
    if (!paused)
        for (int seat = EAST; seat <= WEST; ++seat)
            if (lerpingTileRef[static_cast<size_t>(seat)].Get()) LandGlide(static_cast<GlideSeat>(seat));
}

}  // namespace Game
