// The online table's meld messages: each goes to the meld handlers with its
// record; the stored boards and limits are replayed when the table loads.

#include "core/app/variables.hpp"
#include "core/session/game_state.hpp"
#include "table/game_manager.hpp"
#include "table/seats/player.hpp"

namespace Game {

using Observer::EventData;

// The key alone decides the answer: a known key gives true even when its record is of another
// type, in which case As gives null and the message is dropped. Only a key outside this list gives
// false, so a caller can tell a message that is not about melds from one that was ignored.
bool GameManager::NotifyMelds(const std::string& key, const EventData& d) {
    using namespace Records;
    if (key == "BOARD_CARDS") {
        if (auto* r = d.As<BoardCardsResponse>()) melds.OnBoardCards(*r);
    } else if (key == "ADD_CARD") {
        if (auto* r = d.As<AddCardResponseNew>()) melds.OnAddCard(*r);
    } else if (key == "AUTO_ADD_CARDS") {
        if (auto* r = d.As<AutoAddCardResponse>()) melds.OnAutoAddCards(*r);
    } else if (key == "TAKE_BACK") {
        if (auto* r = d.As<TakeBackResponse>()) melds.OnTakeBack(*r);
    } else if (key == "FIRST_OPEN_ACTIONS_FOR_OPPONENTS") {
        if (auto* r = d.As<FirstOpenActionsForOpponentsResponse>()) melds.OnFirstOpenActionsForOpponents(*r);
    } else if (key == "NOTIFY_FOR_OPEN") {
        if (auto* r = d.As<NotifyForOpenResponse>()) melds.OnNotifyForOpen(*r);
    } else if (key == "NOTIFY_FOR_PUNISH") {
        if (auto* r = d.As<NotifyForPunish>()) melds.OnNotifyForPunish(*r);
    } else if (key == "GAME_LIMITS") {
        if (auto* r = d.As<GameLimitsResponse>()) melds.OnGameLimits(*r);
    } else {
        return false;
    }
    return true;
}

// Joins the stored boards into one response, board after board, because OnPrevBoardCards takes a
// single record. Without stored table data it returns before the limits as well.
void GameManager::SetBoardCards() {
    auto* state = GameState::Instance();
    if (!state || !state->TableCurrentData) return;
    Records::BoardCardsResponse boards;
    for (const auto& board : state->TableCurrentData->boards)
        boards.pers.insert(boards.pers.end(), board.pers.begin(), board.pers.end());
    melds.OnPrevBoardCards(boards, false);
    // The limits come with the deal; a deal without both leaves the defaults.
    if (state->StartGameData && state->StartGameData->limits.size() >= 2)
        melds.OnGameLimits({state->StartGameData->limits[0], state->StartGameData->limits[1]});
}

// False until a table mode has been stored, as well as for a table that is not raisable.
bool GameManager::MeldSeatsOfTable::Raisable() const {
    auto* state = GameState::Instance();
    return state && state->TableMode && state->TableMode->raisable;
}

void GameManager::MeldSeatsOfTable::SetPerTotal(int side, int total) {
    if (Player* p = table_.PlayerBySide(side)) p->SetPerTotal(total);
}

void GameManager::MeldSeatsOfTable::ClearScore(int side) {
    if (Player* p = table_.PlayerBySide(side)) p->ClearScore();
}

namespace {

// Emptied seats hold no playerData and are passed over, so a panel returned from here has its data
// and the callers read it unchecked.
Player* PlayerOfId(const GameManager& table, const std::string& id) {
    for (Player* p : table.GetPlayers())
        if (p && p->playerData && p->playerData->id == id) return p;
    return nullptr;
}

}  // namespace

void GameManager::MeldSeatsOfTable::AddPenalty(const std::string& id) {
    if (Player* p = PlayerOfId(table_, id)) p->AddPenalty();
}

// No value means that nobody at the table has this id, which differs from a seated player whose
// name is empty.
std::optional<std::string> GameManager::MeldSeatsOfTable::SeatName(const std::string& id) const {
    if (Player* p = PlayerOfId(table_, id)) return p->playerData->name;
    return std::nullopt;
}

// Empty when no user is stored, so rule that out before comparing it with a seat's id.
std::string GameManager::MeldSeatsOfTable::OwnUserId() const {
    const auto& user = Variables::Get().user;
    return user ? user->id : std::string();
}

}  // namespace Game
