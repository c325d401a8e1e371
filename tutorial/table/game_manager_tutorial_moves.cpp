// The tutorial table's boards, openings, additions, take-back and first-open
// replays, the end of the hand, and the rack's opening and take-back
// controls in tutorial mode.
#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/sound_manager.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/table/game_manager_tutorial.hpp"
#include "tutorial/table/game_over_dialog_tutorial.hpp"
#include "tutorial/table/tutorial_manager.hpp"

namespace Tutorial {

using Game::TileObject;
using Records::TakeBackActionType;

namespace {

Game::Hand* Rack() {
    auto* f = Game::GameController::instance();
    return f ? f->Hand.Get() : nullptr;
}
Game::TileUtils* Utils() {
    auto* f = Game::GameController::instance();
    return f ? f->TileUtils.Get() : nullptr;
}
void SetLabelText(engine::Label* l, const std::string& text) {
    if (l) l->SetText(text);
}
// A meld's view on a board: "Per_<index>" with the meld's tiles in a row.
constexpr float kBoardScale = 0.4f;
constexpr float kTileStep = TileObject::TILE_WIDTH * kBoardScale + 2;
constexpr float kRowStep = TileObject::TILE_HEIGHT * kBoardScale + 4;
constexpr float kRowOffset = 28;

std::vector<Per> Plain(const std::vector<Per>& pers) {
    std::vector<Per> out;
    auto* utils = Utils();
    for (const auto& p : pers) {
        Per copy = p;
        copy.cards.clear();
        for (const auto& c : p.cards) {
            if (!c) continue;
            auto t = std::make_shared<::Tile>(c->number, c->bucket, c->type);
            t->isOkey = c->isOkey;
            t->isFalseJoker = c->isFalseJoker;
            if (utils) utils->RestoreDataOfOkeyTile(*t);
            copy.cards.push_back(std::move(t));
        }
        out.push_back(std::move(copy));
    }
    return out;
}

}  // namespace

// ------------------------------------------------------------ boards

engine::SceneObject* GameManagerTutorial::BoardOf(int side, PerSortType type) const {
    if (type == PerSortType::DOUBLE) {
        for (const auto& h : doubleHandOutAreas)
            if (auto* a = h.Get(); a && a->Side == side) return &a->sceneObject();
    } else {
        for (const auto& h : handOutAreas)
            if (auto* a = h.Get(); a && a->side == side) return &a->sceneObject();
    }
    return nullptr;
}

Game::PerScript* GameManagerTutorial::MeldView(int side, PerSortType type, int index, bool create) {
    engine::SceneObject* board = BoardOf(side, type);
    if (!board) return nullptr;
    const std::string name = "Per_" + std::to_string(index);
    if (auto* o = board->Find(name))
        if (auto* p = o->GetComponent<Game::PerScript>()) return p;
    if (!create) return nullptr;
    if (type == PerSortType::DOUBLE) board->SetActive(true);
    auto& o = engine::ui::CreateRect(*board, name, {kTileStep * 5, kRowStep});
    return &o.AddComponent<Game::PerScript>();
}

void GameManagerTutorial::LayOutMeld(Game::PerScript& view, int side) {
    engine::SceneObject* board = view.sceneObject().parent();
    auto* rt = board ? engine::RectTransform::Of(*board) : nullptr;
    const engine::Vec2 size = rt ? rt->sizeDelta() : engine::Vec2{760, 100};
    // Melds flow left to right and wrap, each a tile's gap from the next.
    int index = 0, column = 0, row = 0;
    const int perRow = std::max(1, static_cast<int>(size.x / (kTileStep * 4)));
    (void)side;
    if (board)
        for (const auto& child : board->children()) {
            if (child.get() == &view.sceneObject()) break;
            if (child->GetComponent<Game::PerScript>()) ++index;
        }
    column = index % perRow;
    row = index / perRow;
    // The first row sits a little below the board's top edge, clear of the
    // step screens' bubble above the north board.
    // On a wide board the melds keep to both ends: the middle of the table
    // (the deck) lies over the centre of the south board.
    const float meldWidth = kTileStep * 4;
    float x = -size.x / 2 + kTileStep / 2 + column * meldWidth;
    if (perRow == 4 && column >= 2) x = size.x / 2 - kTileStep / 2 - (4 - column) * meldWidth + kTileStep / 2 + 8;
    view.sceneObject().SetLocalPosition({x, size.y / 2 - kRowStep / 2 - kRowOffset - row * kRowStep, 0});
    int k = 0;
    for (const auto& card : view.per.cards) {
        TileObject* t = card ? TileOf(*card) : nullptr;
        if (!t) continue;
        engine::SceneObject& o = t->sceneObject();
        o.SetParent(&view.sceneObject(), false);
        o.SetLocalScale({kBoardScale, kBoardScale, 1});
        o.SetLocalPosition({k * kTileStep, 0, 0});
        if (auto* d = o.GetComponent<Game::SlotDraggable>()) d->SetEnabled(false);
        ++k;
    }
}

void GameManagerTutorial::ShowOnBoard(const Records::BoardCardsResponse& board) {
    auto* hand = Rack();
    const bool own = hasSat && board.side == playerSide;
    for (const auto& per : board.pers) {
        const int side = per.boardSide >= 0 ? per.boardSide : board.side;
        Game::PerScript* view = MeldView(side, per.perType, per.index, true);
        if (!view) continue;
        view->per = per;
        if (own && hand)
            for (const auto& card : per.cards)
                if (TileObject* t = card ? TileOf(*card) : nullptr) hand->RemoveTileFromHand(t);
        LayOutMeld(*view, side);
    }
    if (own && hand) {
        if (!board.pers.empty()) {
            if (board.pers.front().perType == PerSortType::DOUBLE) hand->handedOutDoubly = true;
            else hand->handedOutSerial = true;
        }
        hand->SetPersInHand();
        hand->SetRemainingCardsTotal();
    }
}

void GameManagerTutorial::OnBoardCards(const Records::BoardCardsResponse& board) {
    const bool own = hasSat && board.side == playerSide;
    if (own) {
        auto* manager = TutorialManager::instance();
        if (!manager || (!manager->checkNext(Actions::OPEN_SERIAL) && !manager->checkNext(Actions::OPEN_DOUBLE)))
            return;
    }
    ShowOnBoard(board);
    if (board.isFirstOpen && own) IsFirstOpen = true;
}

void GameManagerTutorial::OnAddCard(const Records::AddCardResponseNew& addCard) {
    if (!addCard.isSuccess) return;
    const auto& pos = addCard.position;
    // The meld may lie on a runs or on a pairs board.
    Game::PerScript* view = MeldView(pos.boardIndex, PerSortType::SERIAL, pos.perIndex, false);
    if (!view) view = MeldView(pos.boardIndex, PerSortType::DOUBLE, pos.perIndex, false);
    TileObject* tile = TileOf(addCard.card);
    if (!view || !tile) return;
    auto* hand = Rack();
    const bool own = hasSat && addCard.side == playerSide;
    if (own && hand) hand->RemoveTileFromHand(tile);
    auto card = std::make_shared<::Tile>(addCard.card);
    auto& cards = view->per.cards;
    if (pos.type == UsableCardPositionType::SWAP_OKEY) {
        const size_t at = static_cast<size_t>(std::max(0, pos.cardIndex));
        if (at < cards.size()) {
            // The okey leaves the meld: to the rack of the player who swapped
            // it, to the tile container for a robot.
            TileObject* okey = cards[at] ? TileOf(*cards[at]) : nullptr;
            cards[at] = card;
            if (okey) {
                okey->sceneObject().SetLocalScale({1, 1, 1});
                if (own && hand) {
                    if (auto* d = okey->GetComponent<Game::SlotDraggable>()) d->SetEnabled(true);
                    okey->tile->updateOriginOfTile("RACK_TILE");
                    hand->PlaceTileOnRack(okey);
                    hand->AddTileToHand(okey);
                } else if (auto* container = Object(Game::TableObject::tileContainer)) {
                    okey->sceneObject().SetParent(container, false);
                }
            }
        }
    } else if (pos.type == UsableCardPositionType::LEFT) {
        cards.insert(cards.begin(), card);
    } else {
        cards.push_back(card);
    }
    LayOutMeld(*view, pos.boardIndex);
    if (own && hand) {
        hand->SetPersInHand();
        hand->SetRemainingCardsTotal();
    }
}

void GameManagerTutorial::OnAutoAddCards(const Records::AutoAddCardResponse& added) {
    auto* manager = TutorialManager::instance();
    if (!manager || !manager->checkNext(Actions::HAND_OUT_ADDITIONALS_BUTTON)) return;
    StartRoutine(AutoPlaceAdditionals(added));
}

engine::Routine GameManagerTutorial::AutoPlaceAdditionals(Records::AutoAddCardResponse added) {
    for (auto card : added.cards) {
        auto* state = Game::GameState::Instance();
        if (!state || state->_State != Game::GameState::State::PLAYING) co_return;
        card.isSuccess = true;
        if (card.side == 0 && added.side != 0) card.side = added.side;
        OnAddCard(card);
        co_await engine::WaitForSeconds(0.2);
    }
}

void GameManagerTutorial::ClearBoards() {
    for (const auto& h : handOutAreas)
        if (auto* a = h.Get()) {
            for (const auto& c : a->sceneObject().children())
                if (c->GetComponent<Game::PerScript>()) world().Destroy(*c);
            a->area = Game::AreaType::NONE;
        }
    for (const auto& h : doubleHandOutAreas)
        if (auto* a = h.Get()) {
            for (const auto& c : a->sceneObject().children())
                if (c->GetComponent<Game::PerScript>()) world().Destroy(*c);
            a->sceneObject().SetActive(false);
        }
}

// ------------------------------------------------------------ replays

void GameManagerTutorial::OnTakeBack(const Records::TakeBackResponse& takeBack) {
    StartRoutine(TakeBackReplay(takeBack));
}

void GameManagerTutorial::GiveBackMelds(std::vector<Per>& melds, int side) {
    auto* hand = Rack();
    for (const auto& per : melds) {
        const int boardSide = per.boardSide >= 0 ? per.boardSide : side;
        Game::PerScript* view = MeldView(boardSide, per.perType, per.index, false);
        for (const auto& card : per.cards) {
            TileObject* t = card ? TileOf(*card) : nullptr;
            if (!t || !hand) continue;
            t->sceneObject().SetLocalScale({1, 1, 1});
            if (auto* d = t->GetComponent<Game::SlotDraggable>()) d->SetEnabled(true);
            hand->PlaceTileOnRack(t);
            hand->AddTileToHand(t);
        }
        if (view) world().Destroy(view->sceneObject());
    }
    melds.clear();
    if (hand) {
        if (IsFirstOpen) {
            hand->handedOutSerial = false;
            hand->handedOutDoubly = false;
            IsFirstOpen = false;
        }
        hand->SetPersInHand();
    }
}

void GameManagerTutorial::PerformReturnOfLeftTile(const Tile& card) {
    TileObject* tile = TileOf(card);
    auto* hand = Rack();
    engine::SceneObject* pile = PileOf(3);
    if (!tile || !hand || !pile) return;
    hand->RemoveTileFromHand(tile);
    engine::SceneObject& o = tile->sceneObject();
    o.SetParent(pile, true);
    if (auto* rt = engine::RectTransform::Of(o)) rt->SetPivot({0.5f, 0.5f});
    Game::TileGlide::Track(world(), engine::tween::LocalMove(o, {0, 0, 0}, 0.3f));
    tile->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
    if (auto* d = o.GetComponent<Game::SlotDraggable>()) d->SetEnabled(true);
    leftThrownAreaTilePickedUp = false;
    pickedUpTileFromDeck = false;
    hand->SetPersInHand();
    SetTurnLights(playersTurn);
}

engine::Routine GameManagerTutorial::TakeBackReplay(Records::TakeBackResponse takeBack) {
    std::vector<Per> collected;
    for (size_t i = 0; i < takeBack.actions.size(); ++i) {
        if (i > 0) co_await engine::WaitForSeconds(0.2);
        const auto& action = takeBack.actions[i];
        if (action.actionType == TakeBackActionType::ADD_PER) {
            collected.push_back(action.boardPer);
            continue;
        }
        if (!collected.empty()) GiveBackMelds(collected, takeBack.side);
        switch (action.actionType) {
            case TakeBackActionType::PULL_CARD: {
                auto* manager = TutorialManager::instance();
                if (manager && manager->checkNext(Actions::RETURN_PULLFROMPLAYER)) PerformReturnOfLeftTile(action.card);
                break;
            }
            case TakeBackActionType::ADD_CARD: {
                // The addition undone: the tile back to the rack.
                TileObject* t = TileOf(action.card);
                if (auto* hand = Rack(); t && hand) {
                    t->sceneObject().SetLocalScale({1, 1, 1});
                    if (auto* d = t->GetComponent<Game::SlotDraggable>()) d->SetEnabled(true);
                    hand->PlaceTileOnRack(t);
                    hand->AddTileToHand(t);
                    hand->SetPersInHand();
                }
                break;
            }
            default: break;
        }
    }
    if (!collected.empty()) GiveBackMelds(collected, takeBack.side);
}

engine::Routine GameManagerTutorial::FirstOpenReplay(Records::FirstOpenActionsForOpponentsResponse replay) {
    std::optional<TakeBackActionType> last;
    for (const auto& action : replay.actions) {
        co_await engine::WaitForSeconds(!last || *last == action.actionType ? 0.25 : 0.8);
        last = action.actionType;
        if (action.actionType == TakeBackActionType::ADD_PER) {
            Records::BoardCardsResponse board;
            board.side = replay.side;
            board.pers = {action.boardPer};
            board.perTotal = replay.total;
            board.isFirstOpen = true;
            ShowOnBoard(board);
        } else if (action.actionType == TakeBackActionType::ADD_CARD) {
            Records::AddCardResponseNew add;
            add.card = action.card;
            add.position = action.position;
            add.swappedOkey = action.swappedOkey;
            add.side = replay.side;
            add.isSuccess = true;
            OnAddCard(add);
        }
    }
}

// ------------------------------------------------------------ end of the hand

void GameManagerTutorial::ResetLimitLabels() {
    SetLabelText(Text(Game::TableLabel::serialLimitText), "101");
    SetLabelText(Text(Game::TableLabel::serialScore), "0");
    SetLabelText(Text(Game::TableLabel::remainingTotalText), "0");
}

void GameManagerTutorial::OnGameOver(const Records::GameOverResponse& gameOver) {
    if (auto* state = Game::GameState::Instance()) state->ClearTableState(false);
    ResetLimitLabels();
    if (gameOver.justReset) {
        StartRoutine(ClearBoardsLater(3.f));
        return;
    }
    if (auto* hand = Rack()) hand->OnGameOver();
    playersTurn = false;
    IsFirstOpen = false;
    std::vector<Records::PlayerResponse> players = tableUsers ? tableUsers->players : std::vector<Records::PlayerResponse>{};
    if (!gameOver.isGameEnded) {
        ++handCurrentlyBeingPlayed;
        if (handCurrentlyBeingPlayed <= numberOfsToBePlayed) {
            if (auto* s = Sound::SoundManager::Instance()) s->PlayRoundLostSound();
        } else {
            RemoveBots();
            if (auto* d = gameOverDialog.Get()) d->updateGameOverDialogData(gameOver, players);
        }
    } else if (auto* d = gameOverDialog.Get()) {
        d->updateGameOverDialogData(gameOver, players);
    }
    StartRoutine(ClearBoardsLater(3.f));
}

engine::Routine GameManagerTutorial::ClearBoardsLater(float seconds) {
    co_await engine::WaitForSeconds(seconds);
    ClearBoards();
    ResetTilesInDictionary();
}

// ------------------------------------------------------------ rack controls

void GameManagerTutorial::SendTakeBackRequest() {
    ++takeBackPresses_;
    spdlog::info("tutorial: take-back pressed {} times", takeBackPresses_);
    if (CurrentStep() != 4) return;
    PlayButtonSound();
    Network::SocketController::getInstance().SendTakeBackRequest();
}

void GameManagerTutorial::SendSerialPers() {
    const int step = CurrentStep();
    if (step != 6 && step != 11 && step != 15) return;
    auto* hand = Rack();
    if (!hand) return;
    PlayButtonSound();
    if (!CoolDown(serialCooling_)) return;
    hand->SetPersInHand();
    Records::AddPerRequest request;
    request.type = 1;
    request.pers = Plain(hand->perListSerial);
    for (auto& p : request.pers) {
        p.perType = PerSortType::SERIAL;
        // A run that descends on the rack goes out ascending.
        if (p.increaseType == IncreaseType::NEGATIVE) std::reverse(p.cards.begin(), p.cards.end());
    }
    if (request.pers.empty()) return;
    Network::SocketController::getInstance().SendAddPerRequest(request);
}

void GameManagerTutorial::SendDoublePers() {
    if (CurrentStep() != 12) return;
    auto* hand = Rack();
    if (!hand) return;
    PlayButtonSound();
    if (!CoolDown(doubleCooling_)) return;
    hand->SetPersInHand();
    Records::AddPerRequest request;
    request.type = 0;
    request.pers = Plain(hand->perListDouble);
    for (auto& p : request.pers) p.perType = PerSortType::DOUBLE;
    if (request.pers.empty()) return;
    Network::SocketController::getInstance().SendAddPerRequest(request);
}

void GameManagerTutorial::AutoPlaceAdditionalsButton() {
    if (CurrentStep() != 13 || !CoolDown(autoAddCooling_)) return;
    PlayButtonSound();
    if (!pickedUpTileFromDeck) {
        NotifyMessage::AddToQueue(LocalizationManager::Lookup("notification_pickedUpTileFromDeck").value_or(""), false);
        return;
    }
    Network::SocketController::getInstance().SendAutoPlaceAdditionalsRequest();
}

bool GameManagerTutorial::CoolDown(bool& cooling) {
    if (cooling) return false;
    cooling = true;
    auto self = HandleAs<GameManagerTutorial>();
    bool* flag = &cooling;
    InvokeAfter(2.f, [self, flag] {
        if (self.Get()) *flag = false;
    });
    return true;
}

void GameManagerTutorial::PlayButtonSound() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
}

}  // namespace Tutorial
