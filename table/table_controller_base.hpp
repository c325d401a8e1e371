#pragma once
// What every table controller holds: the table's scene references by role,
// the user's seat and turn flags, the 106 tiles of the table, the seat views
// and boards, the lit row and the boards' notification lists. The online
// and tutorial table controllers build on it; so do the test controller and
// the development deal of the table scene.
//
// Initialize builds the tile pool (bucket 0, then 1: the false okey, then
// BLACK, RED, YELLOW, BLUE 1 to 13) in the tile container, makes the four
// faceless deck tiles, and claims the facade in the controller's mode.

#include <array>
#include <vector>

#include "engine/ui/graphic.hpp"
#include "table/boards/board_kind.hpp"
#include "table/game_controller.hpp"

namespace engine {
class Animator;
}

namespace Game {

class TableControllerBase : public engine::Component, public ITableController {
public:
    explicit TableControllerBase(GameMode mode = GameMode::Classic) : mode_(mode) {}

    // State.
    int playerSide = -1;
    bool hasSat = false;
    bool playersTurn = false;
    bool pickedUpTileFromDeck = false;
    bool leftThrownAreaTilePickedUp = false;
    bool throwPerformedByPlayer = false;
    engine::Handle<RowTrigger> triggeredRow;
    TileDictionary tileDictionary;
    TableNotifications notifications;

    // Scene references.
    std::array<engine::Handle<engine::SceneObject>, 13> objects;
    std::array<engine::Handle<engine::Label>, 5> labels;
    std::vector<engine::Handle<Player>> players;
    std::vector<engine::Handle<HandOutArea>> handOutAreas;
    std::vector<engine::Handle<DoublesHandOutArea>> doubleHandOutAreas;
    // The boards' kind markers, by board place.
    std::vector<engine::Handle<HandOutAreaType>> areaTypes;
    engine::Handle<engine::SceneObject> tileDeckArea;
    engine::Handle<engine::SceneObject> numberOfTilesLeftOnDeckDisplayer;
    engine::Handle<engine::SceneObject> deckLight, throwAreaLight;
    // The faceless deck tiles: the user's (_PLAYER), then west, east, north.
    std::array<engine::Handle<TileObject>, 4> dummyTiles;
    // The game's facts and the counters' limit labels (the runs limit is
    // TableLabel::serialLimitText).
    engine::Handle<engine::Label> roomName, doubleLimitText, serialSeperatorText, doubleSeperatorText;
    // What only a seated user has: the arranging buttons, the opening and
    // take-back buttons, the counters and the rack's own picture.
    engine::Handle<engine::SceneObject> sortButtonsParent, handOutButtonsParent, counterParent;
    engine::Handle<engine::Image> rackBackground;
    // The middle table: its animator (boolean "handOutTableExpanded"), the
    // seat pictures around it (south, east, north, west), the opening
    // buttons and the hands' score board shown while it is expanded or
    // collapsed, and the options button it hides.
    engine::Handle<engine::Animator> handOutTableAnimator;
    std::array<engine::Handle<engine::SceneObject>, 4> seatImages;
    engine::Handle<engine::SceneObject> openPerButtonsParent, gameScoresDisplayer, optionsButton;
    // The group of the options button (the wide-window padding moves it).
    engine::Handle<engine::SceneObject> optionsButtonsParent;
    bool handOutTableExpanded = false;
    int numberOfHandsToBePlayed = 0;

    void SetObject(TableObject which, engine::SceneObject* o);
    void SetLabel(TableLabel which, engine::Label* l);

    // Start-up of the table: tile pool, deck tiles, facade claim.
    void Initialize();
    // Toggles the middle table: expanded on the user's turn (seat pictures,
    // score board and options button hidden, opening buttons shown),
    // collapsed again after the throw and at the game's end (the score
    // board comes back 0.2 s later when the game has several hands).
    void ExpandMiddleTable();
    // The seated user's controls shown (seated) or hidden (watching).
    void ShowSeatedControls(bool seated);
    // On a screen wider than 2.16:1 the controls at the table's sides come
    // 200 units in: the west and north piles, the west seat and the
    // arranging buttons to the right; the east seat, the user's and the
    // east pile and the options to the left. (The opening and take-back
    // buttons stay: they stand in the middle, above the rack.)
    void SetPaddingForWideScreen();
    void InitTiles();
    void SetDeckDummyTile();
    // Every tile back in the container, plain, draggable, not dragged.
    void ResetTilesInDictionary();
    // Deck open: the user's deck tile can be dragged; closed: a touch on
    // the deck says it is not the user's turn.
    void SetDeckOpen(bool open);
    // Board place i shows side (i + playerSide) mod 4 (side i while not
    // seated): written into both areas of the place and its marker's
    // boardIndex, which usable positions are compared with. Called whenever
    // the user's side is (re)set.
    void SetBoardSides();
    // Every board back to nothing opened: every tile back in the container,
    // areas emptied and hidden, kinds NONE.
    void ClearBoards();
    TileObject* PlayerDeckTile() const { return dummyTiles[0].Get(); }
    // The rack's side of a new hand (START_GAME): tile list and opened flags
    // cleared, okey marks reset, indicator shown, both okeys marked, the
    // dealt tiles laid from slot 0 on, the deck counter set, and the hand
    // prepared when the user is seated and `prepare` is set (the tutorial's
    // rack is laid out by its script instead).
    void DealHand(const Records::StartGameResponse& start, bool prepare = true);

    // Seats, piles and counters (table_controller_seats.cpp).
    // The side shown at seat i: (i + playerSide) mod 4, or i while not seated.
    int SideOfSeat(int seat) const;
    // The seat showing `side` (0 south .. 3 west), or -1 for a side out of range.
    int SeatOfSide(int side) const;
    Player* PlayerBySide(int side) const;
    // The tiles of a pile (its "Tiles" child), or the pile itself.
    static engine::SceneObject* PileTiles(engine::SceneObject* pile);
    // The pile a side takes from: seat of (side - 1) throws onto it.
    engine::SceneObject* PileOfTaker(int side) const;
    TileObject* PoolTile(const Records::Tile& tile) const;
    // The seat views from TABLE_USERS: side, player (owner marked), penalty
    // and, on an empty seat, the buttons that go with the user's state.
    void UpdatePlayers(const Records::TableUsersResponse& users);
    void ManageButtonsForEmptySeat(Player& panel);
    // SIDE_CARDS: every pile as the server lists it; only the pile the user
    // takes from, on the user's turn before a draw, offers its top tile.
    void OnSideCards(const std::vector<Records::SideCardsResponse>& list);
    void SetSideCards(engine::SceneObject* pile, const Records::SideCardsResponse& r);
    // USABLE_CARDS: where the rack's tiles fit on the opened melds.
    void OnUsableCards(const Records::UsableCardsResponse& r);
    // The counters as a hand starts: runs 0 of "101", pairs 0 of "5".
    void ClearLimitsAndScores();
    // The deck tile of that seat (0 south .. 3 west) shows its draw.
    void PlayDeckPickup(int seat);

    // ITableController.
    int GetPlayerSide() const override { return playerSide; }
    bool PlayerHasSat() const override { return hasSat; }
    bool IsPlayersTurnNow() const override { return playersTurn; }
    std::vector<Player*> GetPlayers() const override;
    void OnTableMode(const Records::TableModeResponse&) override {}
    void OnTableUsers(const Records::TableUsersResponse&) override {}
    void OnAddCard(const Records::AddCardResponseNew&) override {}
    void LeaveTable() override {}
    void ExitTableButton() override {}
    engine::SceneObject* Object(TableObject which) const override;
    engine::Label* Text(TableLabel which) const override;
    TileDictionary& GetTileDictionary() override { return tileDictionary; }
    std::vector<HandOutArea*> GetHandOutAreas() const override;
    std::vector<DoublesHandOutArea*> GetDoubleHandOutAreas() const override;
    bool GetPickedUpTileFromDeck() const override { return pickedUpTileFromDeck; }
    void SetPickedUpTileFromDeck(bool value) override { pickedUpTileFromDeck = value; }
    void SetLeftThrownAreaTilePickedUp(bool value) override { leftThrownAreaTilePickedUp = value; }
    void SetThrowPerformedByPlayer(bool value) override { throwPerformedByPlayer = value; }
    void ReopenDeck() override;
    RowTrigger* GetTriggeredRow() const override;
    void SetTriggeredRow(RowTrigger* row) override;
    TableNotifications& Notifications() override { return notifications; }
    // The scene's game-over dialog (nothing without one).
    void SetupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef) override;
    bool IsPlayerFirstPlace() const override;
    void GameOverPlayCoinAnimation() override;

    GameMode mode() const { return mode_; }

private:
    GameMode mode_;
};

}  // namespace Game
