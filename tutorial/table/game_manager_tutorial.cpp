/*
 * Runs the tutorial's table by showing the local server's answers on the rack, the piles, the
 * lights and the dialogs. Start subscribes to the event keys and then connects; from there Notify
 * sends each answer to its handler by key and payload type. The player's own draws, takes and
 * throws must also pass TutorialManager's checkNext before they change the rack, while the robots'
 * moves are just shown. playerSide, hasSat, playersTurn and pickedUpTileFromDeck are shared by the
 * handlers: they settle whose move an answer is and whether the deck or the throw area is lit.
 */
#include "tutorial/table/game_manager_tutorial.hpp"

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/util/utils.hpp"
#include "engine/input/input_system.hpp"
#include "engine/scene/display_settings.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/boards/doubles_hand_out_area.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/score_table_dialog.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/server/tutorial_socket_controller.hpp"
#include "tutorial/table/game_over_dialog_tutorial.hpp"
#include "tutorial/table/tutorial_manager.hpp"

namespace Tutorial {

namespace K = Observer::CustomEvents;
using Game::GameState;
using Game::TableObject;
using Game::TileObject;

namespace {

// May be null, so callers test the result; Rack passes the null on in the same way.
Game::GameController* Facade() { return Game::GameController::instance(); }
Game::Hand* Rack() {
    auto* f = Facade();
    return f ? f->Hand.Get() : nullptr;
}
// Takes the sound as a member function pointer, so that the check for a missing sound manager
// stands in one place; without a manager the call is silent.
void PlaySound(void (Sound::SoundManager::*play)()) {
    if (auto* s = Sound::SoundManager::Instance()) (s->*play)();
}
void SetDraggable(TileObject& t, bool on) {
    if (auto* d = t.GetComponent<Game::SlotDraggable>()) d->SetEnabled(on);
}

}  // namespace

// AddObservers subscribes to exactly this list. A new branch in Notify stays dead until its key is
// added here as well.
const std::vector<std::string_view>& GameManagerTutorial::ObservedKeys() {
    static const std::vector<std::string_view> keys{
        K::SIT_TABLE, K::TABLE_USERS, K::TABLE_MODE, K::START_GAME, K::COUNT_DOWN, K::COUNT_DOWN_FOR_TURN,
        K::PULL_CARD_FROM_DECK, K::PULL_CARD_FROM_PLAYER, K::THROW_CARD, K::BOARD_CARDS, K::TAKE_BACK,
        K::ADD_CARD, K::AUTO_ADD_CARDS, K::USABLE_CARDS, K::SIDE_CARDS, K::GAME_LIMITS, K::FIRST_OPEN_ACTIONS_FOR_OPPONENTS,
        K::NOTIFY_FOR_OPEN, K::NOTIFY_FOR_PUNISH, K::GAME_OVER, K::UPDATE_MONEY, K::USER_OUT_FROM_TABLE,
        K::SIT_INSTEAD_BOT, K::GET_SCOREBOARD, K::ENTER_ROOM, K::USER_EXIT, K::EXIT_TABLE, K::GET_ONLINES,
        K::VIP_STATUS_UPDATE, K::AUTHORIZE, K::QUICK_PLAY, K::INVITE_USER, K::ADD_BOT, K::APP_ON_BACKGROUND,
        K::APP_ON_FOREGROUND};
    return keys;
}

// ------------------------------------------------------------ set-up

void GameManagerTutorial::Awake() {
    // A second controller fails the claim and leaves at once, before it can reset the user or the
    // flags of the running table. Start and OnDestroy make the same distinction by comparing
    // instance() with this.
    if (!slot.Claim(*this, engine::SingletonMode::Unique)) return;
    playersTurn = false;
    pickedUpTileFromDeck = false;
    IsFirstOpen = false;
    // The fixed tutorial user, the one the local server seats at 0.
    Records::UserModel user;
    user.id = LocalGameServer::kPlayerId;
    user.name = "Player";
    user.platform = "mobile";
    user.money = 5000;
    // OnTableUsers looks for this id among the seats to find the player's side, so it must be set
    // before the server seats the table. OnAuthorize later replaces this user with the one from
    // the answer.
    Variables::Get().user = user;
    // The ad-variables request of the online table has no use here and is
    // not sent.
}

void GameManagerTutorial::Start() {
    if (instance() != this) return;
    auto& display = world().Service<engine::DisplaySettings>();
    display.targetFrameRate = 60;
    display.vSyncCount = 0;
    display.screenNeverSleeps = true;
    if (auto* f = Facade()) f->SetMode(Game::GameMode::Tutorial);
    if (auto* r = roomName.Get()) r->SetText("EĞİTİM");
    // The middle table starts collapsed: the opening buttons come with the
    // player's turn.
    if (!handOutTableExpanded)
        if (auto* o = openPerButtonsParent.Get()) o->SetActive(false);
    // Must come before the connection below: the server's first answers arrive at once, and
    // without observers the seating would be lost.
    AddObservers();
    // The local server seats the table at once (SIT_TABLE, TABLE_USERS); the
    // hand starts with the script's first Continue.
    auto connection = TutorialSocketController::getInstance();
    connection->ConnectToServer(&sceneObject());
    // Held weakly, so the table does not keep the server alive. OnDestroy compares it with the
    // current server and resets that one only if it is still this table's own.
    server_ = connection->gameConnection();
}

void GameManagerTutorial::OnDestroy() {
    // A second controller, which removed itself, leaves the hand it did not
    // start alone (its going must not pause the robots).
    if (instance() != this) return;
    slot.Release(*this);
    // The hand's server ends with its table.
    if (auto server = server_.lock(); server && server == LocalGameServer::Current()) LocalGameServer::ResetInstance();
    Network::SocketController::getInstance().SendAppOnBackground();
}

void GameManagerTutorial::AddObservers() {
    Observer::ObserverCenter::init();
    auto& bus = Observer::ObserverCenter::Get();
    for (auto key : ObservedKeys()) bus.AddObserver(key, *this);
}

void GameManagerTutorial::Update() {
    auto& input = world().Service<engine::InputSystem>();
    // The flag swallows further presses of the back key while the leave dialog waits. The dialog's
    // answers clear it, and so do the paths of ExitTableButton that end without a question.
    if (input.BackKeyPressedThisFrame() && !backButtonPressedToLeaveTable) {
        backButtonPressedToLeaveTable = true;
        ExitTableButton();
    }
}

// ------------------------------------------------------------ routing

void GameManagerTutorial::Notify(const std::string& key, const Observer::EventData& response) {
    auto* state = GameState::Instance();
    // As gives null when the payload is of another type, so an answer that does not fit its key is
    // dropped without touching the table. Some keys use this to tell success from refusal, since
    // both arrive under the same key.
    if (key == K::SIT_TABLE) {
        if (auto* r = response.As<Records::SitTableResponse>()) {
            if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->StopLoadingAnimation();
            hasSat = r->isSuccess;
        }
    } else if (key == K::TABLE_USERS) {
        if (auto* r = response.As<Records::TableUsersResponse>()) OnTableUsers(*r);
    } else if (key == K::TABLE_MODE) {
        if (auto* r = response.As<Records::TableModeResponse>()) OnTableMode(*r);
    } else if (key == K::START_GAME) {
        if (auto* r = response.As<Records::StartGameResponse>()) OnStartGame(*r);
    } else if (key == K::COUNT_DOWN) {
        if (auto* r = response.As<Records::CountDownResponse>()) OnCountDown(*r);
    } else if (key == K::COUNT_DOWN_FOR_TURN) {
        if (auto* r = response.As<Records::CountDownForTurnResponse>()) OnCountDownForTurn(*r);
    } else if (key == K::PULL_CARD_FROM_DECK) {
        if (auto* r = response.As<Records::PullCardFromDeckResponse>()) OnPullCardFromDeck(*r);
        else if (response.Is<Records::FailedResponse>()) {
            // The deck tiles back onto the deck.
            if (auto* deck = tileDeckArea.Get())
                if (auto* holder = deck->GetChild(1))
                    for (auto& d : dummyTiles)
                        if (auto* t = d.Get()) {
                            // The world position is not kept, and the local position is zeroed
                            // after the change of parent, so the tile lies exactly at its holder's
                            // origin.
                            t->sceneObject().SetParent(holder, false);
                            t->sceneObject().SetLocalPosition({0, 0, 0});
                        }
            // The refused draw does not count: on the player's turn SetTurnLights will again light
            // the deck and not the throw area.
            pickedUpTileFromDeck = false;
        }
    } else if (key == K::PULL_CARD_FROM_PLAYER) {
        // A take from the neighbour arrives in the same record type as a draw from the deck; the
        // key alone tells them apart.
        if (auto* r = response.As<Records::PullCardFromDeckResponse>()) OnPullCardFromPlayer(*r);
        else if (response.Is<Records::FailedResponse>()) {
            if (auto* hand = Rack()) hand->ReturnRefusedLeftTake();
            // The deck is opened again because, with the take refused, the player still has to
            // draw.
            SetDeckOpen(true);
        }
    } else if (key == K::THROW_CARD) {
        if (auto* r = response.As<Records::ThrowCardResponse>()) OnThrowCard(*r);
        else if (auto* e = response.As<Records::ThrowCardErrorResponse>()) OnThrowCardFailed(*e);
    } else if (key == K::BOARD_CARDS) {
        if (auto* r = response.As<Records::BoardCardsResponse>()) OnBoardCards(*r);
    } else if (key == K::TAKE_BACK) {
        if (auto* r = response.As<Records::TakeBackResponse>()) OnTakeBack(*r);
    } else if (key == K::USABLE_CARDS) {
        if (auto* r = response.As<Records::UsableCardsResponse>()) OnUsableCards(*r);
    } else if (key == K::SIDE_CARDS) {
        if (auto* r = response.As<std::vector<Records::SideCardsResponse>>()) OnSideCards(*r);
    } else if (key == K::AUTO_ADD_CARDS) {
        if (auto* r = response.As<Records::AutoAddCardResponse>()) OnAutoAddCards(*r);
    } else if (key == K::ADD_CARD) {
        if (auto* r = response.As<Records::AddCardResponseNew>()) melds_.OnAddCard(*r);
    } else if (key == K::GAME_LIMITS) {
        if (auto* r = response.As<Records::GameLimitsResponse>()) melds_.OnGameLimits(*r);
    } else if (key == K::FIRST_OPEN_ACTIONS_FOR_OPPONENTS) {
        if (auto* r = response.As<Records::FirstOpenActionsForOpponentsResponse>())
            melds_.OnFirstOpenActionsForOpponents(*r);
    } else if (key == K::NOTIFY_FOR_OPEN) {
        if (auto* r = response.As<Records::NotifyForOpenResponse>()) melds_.OnNotifyForOpen(*r);
    } else if (key == K::NOTIFY_FOR_PUNISH) {
        if (auto* r = response.As<Records::NotifyForPunish>()) melds_.OnNotifyForPunish(*r);
    } else if (key == K::GAME_OVER) {
        if (auto* r = response.As<Records::GameOverResponse>()) OnGameOver(*r);
    } else if (key == K::UPDATE_MONEY) {
        // The record is tested together with the user, as there may be no user to credit.
        if (auto* r = response.As<Records::MoneyResponse>(); r && Variables::Get().user) Variables::Get().user->money = r->money;
    } else if (key == K::USER_EXIT || key == K::EXIT_TABLE) {
        // Both exits give up the seat and clear the table's state before the scene changes, so the
        // room list does not open with a hand still marked as playing.
        hasSat = false;
        if (state) state->ClearTableState(true);
        if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->GoToSelectRoomSCENE();
    } else if (key == K::AUTHORIZE) {
        if (auto* r = response.As<Records::AuthorizeResponse>()) OnAuthorize(*r);
    }
    // The other keys are taken and ignored, as the online table's options,
    // invitations and jackpot have no part in the tutorial.
}

// ------------------------------------------------------------ seats and mode

void GameManagerTutorial::OnTableUsers(const Records::TableUsersResponse& users) {
    // Kept because NameOf and RemoveBots read the seats later, outside this answer.
    tableUsers = users;
    // The side is looked up until it is found and then kept, so later seat lists do not move the
    // player. It stays -1, and the table unseated, while no entry among the first four carries the
    // user's id.
    if (playerSide == -1) {
        // Both arms of the choice yield a string by value, and the reference keeps that temporary
        // alive to the end of the block; without a user it is empty and matches no seat.
        const std::string& me = Variables::Get().user ? Variables::Get().user->id : std::string();
        for (size_t i = 0; i < users.players.size() && i < 4; ++i)
            if (!me.empty() && users.players[i].id == me) {
                playerSide = static_cast<int>(i);
                break;
            }
    }
    hasSat = playerSide != -1;
    ShowSeatedControls(hasSat);
    // The seats as online: penalties, the owner's mark, an empty seat's buttons.
    UpdatePlayers(users);
    SetBoardSides();
}

void GameManagerTutorial::RemoveBots() {
    if (!tableUsers) return;
    // Works on a copy and blanks the robots' entries instead of erasing them, because an entry's
    // index is its side: erasing side 1 would shift sides 2 and 3 down.
    Records::TableUsersResponse users = *tableUsers;
    for (auto& p : users.players)
        if (p.isBot) p = Records::PlayerResponse{};
    // The seat update reads a penalty per side: a list shorter than the
    // seats gives 0 for the rest instead of reading past its end.
    users.punishments.resize(std::max<size_t>(users.punishments.size(), users.players.size()), 0);
    // From here on NameOf no longer knows the removed robots and gives back their bare ids.
    tableUsers = users;
    UpdatePlayers(users);
}

void GameManagerTutorial::OnTableMode(const Records::TableModeResponse& mode) {
    // The game-over dialog gets this fixed wording, while the label below asks the localization
    // first and falls back to the key itself.
    const std::string modeName = mode.paired ? "EŞLİ" : "EŞSİZ";
    if (auto* l = pairedInfo.Get())
        l->SetText(LocalizationManager::Lookup(mode.paired ? "paired" : "single").value_or(mode.paired ? "paired" : "single"));
    // The start-game information (bet, pairing, hand 1 of the hands to
    // play) and both score tables.
    if (auto* d = Game::TableDialogs::instance()) d->OnTableMode(mode);
    if (auto* d = gameOverDialog.Get()) d->gameOverDialogSetup(modeName);
    numberOfHandsToBePlayed = mode.totalGameCount;
    if (auto* state = GameState::Instance()) state->SetTableMode(mode);
}

// One countdown serves three places. With gameNumber 0 it goes to the game-over dialog if that is
// showing, otherwise to the start-game information; with 1 or more it goes to the end-of-round
// table, and is dropped if that is not active.
void GameManagerTutorial::OnCountDown(const Records::CountDownResponse& countDown) {
    const std::string seconds = std::to_string(countDown.count);
    auto* over = gameOverDialog.Get();
    auto* dialogs = Game::TableDialogs::instance();
    if (countDown.gameNumber == 0 && over && over->IsShown()) {
        over->updateRemainingSecondsToStart(seconds);
    } else if (countDown.gameNumber == 0) {
        // The tutorial is not left from the start-game information.
        if (auto* info = dialogs ? dialogs->startGameInfo.Get() : nullptr) info->OnCountDown(seconds, false, false);
    } else if (auto* table = dialogs ? dialogs->endOfRoundScoreTable.Get() : nullptr;
               table && table->sceneObject().activeSelf()) {
        table->updateRemainingSecondsToStart(seconds);
    }
}

// ------------------------------------------------------------ hand start and turns

void GameManagerTutorial::OnStartGame(const Records::StartGameResponse& start) {
    // The old hand is cleared away first: tiles reset, deck closed, lights out and deck tiles back
    // on their holder. DealHand then starts from a bare table.
    ResetTilesInDictionary();
    SetDeckOpen(false);
    for (auto* light : {deckLight.Get(), throwAreaLight.Get()})
        if (light) light->SetActive(false);
    for (auto& d : dummyTiles)
        if (auto* t = d.Get(); t && tileDeckArea && tileDeckArea->GetChild(1)) {
            t->sceneObject().SetParent(tileDeckArea->GetChild(1), false);
            t->sceneObject().SetLocalPosition({0, 0, 0});
        }
    if (auto* state = GameState::Instance()) state->_State = GameState::State::PLAYING;
    if (auto* d = gameOverDialog.Get()) d->Dismiss();
    if (auto* d = Game::TableDialogs::instance()) d->OnStartGame();
    handCurrentlyBeingPlayed = start.gameNumber;
    // The rack as dealt, without an automatic arrangement: the script's
    // first step lays it out.
    DealHand(start, false);
    // When the hand begins with a tile already pulled, the player has no draw to make, and the
    // first own turn lights the throw area straight away.
    pickedUpTileFromDeck = start.isCardPulled;
    if (TutorialManager::instance() && CurrentStep() == 1)
        if (auto* hand = Rack()) hand->PlaceSerial();
}

void GameManagerTutorial::OnCountDownForTurn(const Records::CountDownForTurnResponse& turn) {
    if (auto* state = GameState::Instance()) state->OnCountDownForTurn(turn);
    const bool own = hasSat && turn.side == playerSide;
    // A count of 0 starts no animation and opens nothing, but playersTurn and the lights below are
    // still updated.
    if (Game::Player* seat = PlayerBySide(turn.side); seat && turn.count > 0) {
        seat->StartAnimation(static_cast<float>(turn.count), static_cast<float>(turn.total));
        // The middle table is opened here only while collapsed, and OnThrowCard calls the same
        // method only while it is expanded, so the calls pair up as opening and closing. The test
        // also keeps the turn's message from being queued again at every count.
        if (own && !handOutTableExpanded) {
            ExpandMiddleTable();
            NotifyMessage::AddToQueue(
                LocalizationManager::Lookup("notification_sirasanagecti").value_or("notification_sirasanagecti"), false);
        }
    }
    // OnPullCardFromDeck relies on this: a draw that names the player's side is not taken as the
    // player's own until the turn has been set.
    playersTurn = own;
    SetTurnLights(own);
}

// Exactly one of three states results: throw area lit and deck closed after a draw, deck lit and
// open before it, and both dark on another side's turn. Each branch sets both lights, so nothing
// is left over from the state before.
void GameManagerTutorial::SetTurnLights(bool ownTurn) {
    auto* deck = deckLight.Get();
    auto* throwLight = throwAreaLight.Get();
    if (ownTurn && pickedUpTileFromDeck) {
        SetDeckOpen(false);
        if (throwLight) throwLight->SetActive(true);
        if (deck) deck->SetActive(false);
    } else if (ownTurn) {
        SetDeckOpen(true);
        if (deck) deck->SetActive(true);
        if (throwLight) throwLight->SetActive(false);
    } else {
        SetDeckOpen(false);
        if (deck) deck->SetActive(false);
        if (throwLight) throwLight->SetActive(false);
    }
}

// ------------------------------------------------------------ helpers

engine::SceneObject* GameManagerTutorial::PileOf(int seat) const {
    // Seats are counted as seen from the player: 0 south, 1 east, 2 north, 3 west. They differ
    // from the server's sides unless the player sits at side 0.
    static constexpr TableObject kPiles[] = {TableObject::southPlayerTilePlaceArea, TableObject::eastPlayerTilePlaceArea,
                                             TableObject::northPlayerTilePlaceArea, TableObject::westPlayerTilePlaceArea};
    // The remainder of a negative number is negative in C++, hence the added 4: seat -1 gives -1,
    // then 3, the west pile; seat 5 gives 1, the east pile.
    return PileTiles(Object(kPiles[((seat % 4) + 4) % 4]));
}

engine::SceneObject* GameManagerTutorial::PlacerOf(int seat) const {
    static constexpr TableObject kPlacers[] = {TableObject::SOUTH_PLACER_AREA, TableObject::EAST_PLACER_AREA,
                                               TableObject::NORTH_PLACER_AREA, TableObject::WEST_PLACER_AREA};
    return Object(kPlacers[((seat % 4) + 4) % 4]);
}

// An id that is not at the table, or a table not yet seated, gives the id back, so the caller has
// something to show.
std::string GameManagerTutorial::NameOf(const std::string& id) const {
    if (tableUsers)
        for (const auto& p : tableUsers->players)
            if (p.id == id) return p.name;
    return id;
}

void GameManagerTutorial::FlyToPile(TileObject& tile, int seat) {
    engine::SceneObject* pile = PileOf(seat);
    if (!pile) return;
    engine::SceneObject& o = tile.sceneObject();
    // The tile first jumps to the thrower's place, so the glide seems to start from that seat.
    // Without a placer it glides from where it lies.
    if (auto* placer = PlacerOf(seat)) {
        // The moving-tile canvas carries the tile during its flight; if there is none, the tile
        // goes under the pile from the start.
        o.SetParent(Object(TableObject::movingTileCanvas) ? Object(TableObject::movingTileCanvas) : pile, false);
        o.SetPosition(placer->position());
    }
    o.SetLocalScale({1, 1, 1});
    // The glide ends later, when the tile or the pile may already be destroyed, so the callback
    // keeps handles and looks both up again instead of holding pointers.
    auto handle = o.GetHandle();
    auto pileHandle = pile->GetHandle();
    Game::TileGlide::Follow(o, *pile, seat == 3 ? 18.f : 20.f, [handle, pileHandle] {
        auto* t = handle.Get();
        auto* p = pileHandle.Get();
        if (!t || !p) return;
        t->SetParent(p, false);
        t->SetLocalPosition({0, 0, 0});
    });
}

// ------------------------------------------------------------ draws and takes

void GameManagerTutorial::OnPullCardFromDeck(const Records::PullCardFromDeckResponse& pull) {
    auto* hand = Rack();
    // A draw is the player's own when it is the seated player's turn and the
    // answer names the player's side (a robot's draw never counts as one).
    const bool own = hasSat && playersTurn && pull.side == playerSide;
    if (!own) {
        // Another seat's draw shows on its deck tile (the player's own seat
        // only while not seated).
        if (const int seat = SeatOfSide(pull.side); seat > 0 || (seat == 0 && !hasSat)) PlayDeckPickup(seat);
        // Robots draw from the same deck, so their draws lower the count too; the player's own
        // draw lowers it further down.
        if (hand) hand->DecreaseNumberOfTilesOnDeck();
        return;
    }
    auto* manager = TutorialManager::instance();
    // The script's gate: a draw it does not expect, or one without a manager, returns here before
    // the flag, the lights or the rack change.
    if (!manager || !manager->checkNext(Actions::PULLCARDFROMDECK)) return;
    // Set before the tile is looked up, so the turn moves on to the throw even if no pool tile
    // matches the card.
    pickedUpTileFromDeck = true;
    if (auto* l = deckLight.Get()) l->SetActive(false);
    if (auto* l = throwAreaLight.Get()) l->SetActive(true);
    TileObject* tile = PoolTile(pull.card);
    if (tile && hand) {
        // The origin records where a tile now belongs. It becomes LEFT_PLAYER_TILE on the west
        // pile and SOUTH_THROWN_TILE after the player's throw, so it has to be renewed at each
        // move.
        tile->tile->updateOriginOfTile("RACK_TILE");
        if (auto* f = Facade(); f && f->TileUtils) f->TileUtils->SetValueOfTilePulledFromDeckOrPlayer(*tile->tile);
        // The player drags a blank deck tile, not the real one. If that blank lies in a rack slot,
        // its slot tells where the drawn tile should go; otherwise the zone is null and the first
        // empty slot is used.
        TileObject* dummy = PlayerDeckTile();
        engine::SceneObject* dummySlot = dummy ? dummy->sceneObject().parent() : nullptr;
        auto* zone = dummySlot ? dummySlot->GetComponent<Game::SlotDropZone>() : nullptr;
        if (zone) {
            // The drawn tile takes the deck tile's place on the rack.
            if (auto* holder = tileDeckArea ? tileDeckArea->GetChild(1) : nullptr) {
                // The blank leaves the slot before the real tile is placed there, so the two never
                // share it.
                dummy->sceneObject().SetParent(holder, false);
                dummy->sceneObject().SetLocalPosition({0, 0, 0});
            }
            zone->PlaceTile(tile, 0);
        } else {
            for (int i = 0; i < Game::Hand::NUM_OF_SLOTS; ++i)
                if (auto* slot = hand->Slot(i); slot && slot->IsEmpty()) {
                    slot->PlaceTile(tile, 0.2f);
                    break;
                }
        }
        // The positions are copied into a list that the tile shares, because the answer they come
        // from is just a reference passed in for this call.
        tile->SetUsableCardPositions(std::make_shared<::Tile::PositionList>(pull.usablePositions.begin(),
                                                                            pull.usablePositions.end()));
        hand->AddTileToHand(tile);
        hand->SetPersInHand();
        hand->DecreaseNumberOfTilesOnDeck();
    }
    // One draw ends the drawing for this turn: the deck closes, and the loop below also locks the
    // west pile, the other source of a tile.
    SetDeckOpen(false);
    if (auto* pile = PileOf(3))
        for (auto* t : pile->GetComponentsInChildren<TileObject>()) SetDraggable(*t, false);
}

void GameManagerTutorial::OnPullCardFromPlayer(const Records::PullCardFromDeckResponse& pull) {
    TileObject* tile = PoolTile(pull.card);
    // Unlike a deck draw, this does not ask for playersTurn; the seat and the side decide alone.
    const bool own = hasSat && pull.side == playerSide;
    if (!own) {
        // Another seat takes its left pile's top: it flies to that seat.
        if (!tile) return;
        engine::SceneObject& o = tile->sceneObject();
        // The seat may be negative for a side that cannot be placed, and PlacerOf would wrap -1
        // round to west, so it is tested before the call.
        const int seat = SeatOfSide(pull.side);
        auto* placer = seat < 0 ? nullptr : PlacerOf(seat);
        auto* container = Object(TableObject::tileContainer);
        if (!placer || !container) return;
        // The tile is put away in the container once it reaches the seat, since a robot's rack is
        // not shown. Handles are used again because the move ends 0.3 s later.
        auto handle = o.GetHandle();
        auto home = container->GetHandle();
        Game::TileGlide::Track(world(), engine::tween::Move(o, placer->position(), 0.3f).OnComplete([handle, home] {
            if (auto* t = handle.Get(); t && home) {
                t->SetParent(home.Get(), false);
                t->SetLocalPosition({0, 0, 0});
            }
        }));
        return;
    }
    auto* manager = TutorialManager::instance();
    // The same gate as for the deck: a take the script does not expect leaves the hand and the
    // flags as they are.
    if (!manager || !manager->checkNext(Actions::PULLCARDFROMPLAYER)) return;
    auto* hand = Rack();
    if (tile && hand) {
        if (auto* f = Facade(); f && f->TileUtils) f->TileUtils->SetValueOfTilePulledFromDeckOrPlayer(*tile->tile);
        tile->tile->updateOriginOfTile("RACK_TILE");
        // The tile lies where it was dropped; a take the table did not drag
        // goes into the first empty slot.
        if (!tile->sceneObject().parent() || !tile->sceneObject().parent()->GetComponent<Game::SlotDropZone>())
            for (int i = 0; i < Game::Hand::NUM_OF_SLOTS; ++i)
                if (auto* slot = hand->Slot(i); slot && slot->IsEmpty()) {
                    slot->PlaceTile(tile, 0.2f);
                    break;
                }
        hand->AddTileToHand(tile);
        leftThrownAreaTilePickedUp = true;
        hand->SetPersInHand();
    }
    SetDeckOpen(false);
    // Despite its name, the flag is set for a take from the neighbour as well. It means that this
    // turn's tile is in hand, which makes SetTurnLights show the throw area.
    pickedUpTileFromDeck = true;
}

// ------------------------------------------------------------ throws

void GameManagerTutorial::OnThrowCard(const Records::ThrowCardResponse& thrown) {
    // The thrower's countdown stops whatever the script says below, as the server has already
    // accepted the throw.
    if (Game::Player* thrower = PlayerBySide(thrown.side)) thrower->StopAnimation();
    // While unseated the table is seen from side 0.
    const int own = hasSat ? playerSide : 0;
    TileObject* tile = PoolTile(thrown.card);
    auto* manager = TutorialManager::instance();
    // The branches tell the thrower from who plays next. With own 0, next 0 means west threw, 1
    // the player, 2 east and 3 north; with own 2, next 3 is (2 + 1) % 4, again the player.
    const int next = ((thrown.nextSide % 4) + 4) % 4;
    if (next == own) {
        // The left neighbour threw: onto the west pile, the player's to take.
        if (tile) {
            tile->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
            // Older tiles on the pile are locked first and the new one is unlocked after its
            // flight begins, so just the latest throw can be taken.
            if (auto* pile = PileOf(3))
                for (auto* t : pile->GetComponentsInChildren<TileObject>()) SetDraggable(*t, false);
            FlyToPile(*tile, 3);
            SetDraggable(*tile, true);
        }
        // The turn passes to the player here, without waiting for the next turn countdown, and the
        // draw is open again.
        pickedUpTileFromDeck = false;
        playersTurn = true;
    } else if (next == (own + 1) % 4) {
        if (!manager || !manager->checkNext(Actions::THROW_CARD)) return;
        // A blank deck tile still lying on the rack goes back to the deck, ready for the player's
        // next draw.
        if (auto* dummy = PlayerDeckTile(); dummy && tileDeckArea && tileDeckArea->GetChild(1)) {
            dummy->sceneObject().SetParent(tileDeckArea->GetChild(1), false);
            dummy->sceneObject().SetLocalPosition({0, 0, 0});
        }
        if (hasSat) {
            IsFirstOpen = false;
            if (handOutTableExpanded) ExpandMiddleTable();
        }
        if (tile) {
            if (auto* hand = Rack()) hand->RemoveTileFromHand(tile);
            // A drag still in progress is cancelled before the tile changes its parent; otherwise
            // the drag would go on moving a tile that already belongs to the pile.
            if (auto* d = tile->GetComponent<Game::SlotDraggable>(); d && d->DragInProgress()) d->CancelDrag();
            engine::SceneObject* pile = PileOf(0);
            // A tile the player dropped on the pile is already there and needs neither glide nor
            // sound. One thrown in another way still has to travel.
            if (pile && tile->sceneObject().parent() != pile) {
                // Here the world position is kept, unlike in the other changes of parent, so that
                // the glide starts from where the tile is seen and ends at the pile's origin.
                tile->sceneObject().SetParent(pile, true);
                Game::TileGlide::Track(world(), engine::tween::LocalMove(tile->sceneObject(), {0, 0, 0}, 0.5f));
                PlaySound(&Sound::SoundManager::PlayTileThrowSound);
            }
            SetDraggable(*tile, false);
            tile->tile->updateOriginOfTile("SOUTH_THROWN_TILE");
        }
        throwPerformedByPlayer = false;
        SetDeckOpen(false);
        if (auto* l = throwAreaLight.Get()) l->SetActive(false);
        playersTurn = false;
    } else if (next == (own + 2) % 4) {
        if (tile) {
            SetDraggable(*tile, false);
            FlyToPile(*tile, 1);
        }
        SetDeckOpen(false);
    } else if (next == (own + 3) % 4) {
        // North's throw is also the script's cue for the opponent's double opening. If the script
        // accepts it, the server's timer is switched off, so that the hand does not run on
        // meanwhile; the tile flies to its pile in either case.
        if (manager && manager->checkNext(Actions::OPEN_DOUBLE_OPPONENT))
            if (auto server = LocalGameServer::Current()) server->timer.Disable();
        if (tile) {
            SetDraggable(*tile, false);
            FlyToPile(*tile, 2);
        }
        SetDeckOpen(false);
    }
    // The player's throw is left out, as its branch above plays the sound itself when the tile has
    // to travel.
    if (next != (own + 1) % 4) PlaySound(&Sound::SoundManager::PlayTileThrowSound);
}

void GameManagerTutorial::OnThrowCardFailed(const Records::ThrowCardErrorResponse& failed) {
    // Cleared here as well as after a successful throw, so that a refusal does not leave the throw
    // marked as under way.
    throwPerformedByPlayer = false;
    TileObject* tile = PoolTile(failed.card);
    auto* hand = Rack();
    if (!tile || !hand) return;
    tile->tile->updateOriginOfTile("RACK_TILE");
    // The tile becomes draggable again and goes back both to the rack and to the hand's list; with
    // one of the two missing, what is shown and what is counted would differ.
    SetDraggable(*tile, true);
    hand->PlaceTileOnRack(tile);
    hand->AddTileToHand(tile);
}

// ------------------------------------------------------------ leaving

void GameManagerTutorial::LeaveTableToMainMenu() {
    // Clears the state and the seat but loads no scene, unlike the exit answers in Notify.
    if (auto* state = GameState::Instance()) state->ClearTableState(true);
    hasSat = false;
}

void GameManagerTutorial::ExitTableButton() {
    auto* state = GameState::Instance();
    const bool playing = state && state->_State == GameState::State::PLAYING;
    if (!playing) {
        // Outside a running hand there is nothing to ask: a leave dialog still open from before is
        // closed, and the cleared flag lets the next back press through.
        if (auto* d = leaveDialog_.Get()) {
            PlaySound(&Sound::SoundManager::PlayButtonClickSound);
            d->Dismiss();
        }
        backButtonPressedToLeaveTable = false;
        return;
    }
    // One question at a time: a second call while the dialog exists changes nothing.
    if (leaveDialog_) return;
    auto* dialogs = DialogController::instance();
    YesNoDialog* dialog = dialogs ? dialogs->GetYesNoDialog() : nullptr;
    if (!dialog) {
        spdlog::warn("tutorial: no leave dialog could be made");
        backButtonPressedToLeaveTable = false;
        return;
    }
    // A handle becomes empty once the dialog is destroyed, so the test above opens up again
    // without either button having to reset it.
    leaveDialog_ = dialog->HandleAs<YesNoDialog>();
    dialog->SetType(YesNoDialog::DialogType::YES_NO);
    dialog->SetMessageString("Ayrılmak istediğine emin misin?");
    // "Cancel" stays; "leave" leaves the tutorial by the script's skip road
    // (a button that says leave and kept the player at the table would
    // mislead; the skip road is the tutorial's own way out).
    dialog->SetYesButtonString(LocalizationManager::Lookup("button_cancel").value_or("İptal"));
    dialog->SetNoButtonString(LocalizationManager::Lookup("button_leave").value_or("Ayrıl"));
    // The dialog may outlive this table, so its callbacks hold a handle and look the table up when
    // they run.
    auto self = HandleAs<GameManagerTutorial>();
    dialog->onYes = [self] {
        if (auto* s = self.Get()) s->backButtonPressedToLeaveTable = false;
    };
    dialog->onNo = [self] {
        PlaySound(&Sound::SoundManager::PlayButtonClickSound);
        // The flag is cleared before the skip is started, while the table is still certain to be
        // the one just looked up.
        if (auto* s = self.Get()) s->backButtonPressedToLeaveTable = false;
        if (auto* manager = TutorialManager::instance()) manager->skipTutorial();
    };
    dialog->Show();
}

void GameManagerTutorial::RequestProfile(int /*side*/) {
    // The seats hold the local server's robots: their ids mean nothing to
    // the game server, so no profile request goes out in the tutorial.
}

void GameManagerTutorial::OpenSerialOrDoubleButtonClicked() {
    if (auto* o = handOutButtonsParent.Get()) o->SetActive(false);
}

void GameManagerTutorial::OnAuthorize(const Records::AuthorizeResponse& authorize) {
    GameState::CheckVipStatus(authorize.user);
    Variables::Get().rooms = authorize.rooms;
    // Takes the place of the fixed user set in Awake, so the main menu opens with the account the
    // server sent.
    Variables::Get().user = authorize.user;
    Analytics::AnalyticsDataSender::instance().TutorialComplete();
    if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->GoToMainMenuSCENE();
    PlaySound(&Sound::SoundManager::PlayLoginSuccessSound);
}

// ------------------------------------------------------------ game-over dialog

void GameManagerTutorial::SetupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef) {
    if (auto* d = gameOverDialog.Get()) d->setupSpawnCoinAnimation(startObjRef, endObjRef);
}

// Without a dialog the answer is false, the same as for a lost game.
bool GameManagerTutorial::IsPlayerFirstPlace() const {
    auto* d = gameOverDialog.Get();
    return d && d->isPlayerFirstPlace;
}

void GameManagerTutorial::GameOverPlayCoinAnimation() {
    if (auto* d = gameOverDialog.Get()) d->playCoinAnimation();
}

engine::SpritePtr GameManagerTutorial::BuiltInAvatar(int spriteId) const {
    // Avatar ids count from 1: with ten sprites, id 1 reads index 0 and id 10 reads index 9, while
    // 0, -1 and 11 give an empty sprite. The size is cast to int so that a negative id is not
    // compared as a huge unsigned number.
    if (spriteId < 1 || spriteId > static_cast<int>(profileSprites.size())) return {};
    return profileSprites[static_cast<size_t>(spriteId - 1)];
}

}  // namespace Tutorial
