#pragma once
// The table controller's handlers for opened melds: a seat's opening
// (BOARD_CARDS), an addition or okey swap (ADD_CARD, confirmed or refused),
// the server's automatic additions, the take-back of the user's turn, the
// replay of an opponent's first opening, the open and punish notices and the
// opening limits. The boards and the rack do the placing; the handlers pick
// which of them acts, with which tile, and when.
//
// A controller owns one MeldHandlers and calls it with the message record;
// the timed handlers run as routines of that controller. What the handlers
// need of the seat panels and the session comes through MeldSeats, so the
// handlers stand apart from any one controller.

#include <optional>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/label.hpp"

namespace Game {

class TableControllerBase;
class HandOutArea;
class PerScript;

// The seat panels and session facts the meld handlers use.
class MeldSeats {
public:
    virtual ~MeldSeats() = default;
    // The session's table mode allows raising.
    virtual bool Raisable() const { return false; }
    virtual void SetPerTotal(int /*side*/, int /*total*/) {}
    virtual void ClearScore(int /*side*/) {}
    // The seat of that user id counts one more penalty.
    virtual void AddPenalty(const std::string& /*id*/) {}
    // The seat player's name for a user id, when a seat holds it.
    virtual std::optional<std::string> SeatName(const std::string& /*id*/) const { return std::nullopt; }
    virtual std::string OwnUserId() const { return {}; }
};

class MeldHandlers {
public:
    // `isFirstOpen`: the controller's own flag, when it keeps one.
    MeldHandlers(TableControllerBase& controller, MeldSeats& seats, bool* isFirstOpen = nullptr)
        : controller_(controller), seats_(seats), isFirstOpen_(isFirstOpen ? isFirstOpen : &ownFlag_) {}

    // The user's first opening is on the board (cleared by its take-back,
    // the user's throw, game over and start-up).
    bool& IsFirstOpen() { return *isFirstOpen_; }

    void OnBoardCards(const Records::BoardCardsResponse& response);
    void OnPrevBoardCards(const Records::BoardCardsResponse& response, bool isAnimated);
    // Either answer: a record without the success flag is a refusal.
    void OnAddCard(const Records::AddCardResponseNew& response);
    void OnAddCardFailed(const Records::AddCardResponseNew& response);
    void OnAutoAddCards(const Records::AutoAddCardResponse& response);
    // Starts the take-back routine on the controller.
    void OnTakeBack(const Records::TakeBackResponse& response);
    engine::Routine TakeBack(Records::TakeBackResponse response);
    void RetrieveFailedPers(std::vector<Per> pers, int side);
    void RetrieveFailedCard(const Records::ActionsResponse& action, int side);
    void ReverseFailedPullAction(const Records::ActionsResponse& action, int side);
    void OnFirstOpenActionsForOpponents(const Records::FirstOpenActionsForOpponentsResponse& response);
    engine::Routine OnFirstOpenActions(Records::FirstOpenActionsForOpponentsResponse response);
    void OnNotifyForOpen(const Records::NotifyForOpenResponse& response);
    void OnNotifyForPunish(const Records::NotifyForPunish& response);
    void OnGameLimits(const Records::GameLimitsResponse& response);

private:
    // Undoes an okey swap on a pairs board, or takes an addition or a swap
    // back from a run-and-set board. A board whose marker is NONE counts as
    // a pairs board when `noneIsPairs` (a take-back may have reset the
    // user's marker before it undoes a swap there), else nothing is undone.
    void UndoAddition(const Tile& card, const UsableCardPosition& position, const Tile& swappedOkey, int side,
                      bool noneIsPairs);

    TableControllerBase& controller_;
    MeldSeats& seats_;
    bool ownFlag_ = false;
    bool* isFirstOpen_;
};

}  // namespace Game
