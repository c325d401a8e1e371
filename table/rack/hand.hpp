#pragma once
// The user's rack: 32 slots in two rows of 16 (row 1 is slots 0 to 15 left
// to right, row 2 slots 16 to 31), the user's tiles, the rack's okey, the
// melds found on the rack with the two counters beside it (run-and-set
// points and pair count), the points still held after opening, and the deck
// counter. After every change of the rack it finds the melds again
// (SetPersInHand). It also arranges itself: by series (the best-arrangement
// search) and by pairs, both laid out by one layout rule.
//
// A meld is never looked for across the two rows. Every layout keeps tiles
// inside the rack: a tile whose computed place lies past slot 31 takes the
// highest slot that the layout leaves empty.

#include <optional>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "rules/card_model.hpp"
#include "rules/per_manager.hpp"

namespace Game {

class SlotDropZone;
class SlotDraggable;
class TileObject;
class HandOutArea;
class DoublesHandOutArea;

class Hand : public engine::Component {
public:
    static constexpr int NUM_OF_SLOTS_PER_ROW = 16;
    static constexpr int NUM_OF_SLOTS = 2 * NUM_OF_SLOTS_PER_ROW;

    std::vector<engine::Handle<TileObject>> tilezInHand;
    std::vector<engine::Handle<SlotDropZone>> slots;
    engine::Handle<HandOutArea> handOutArea;
    engine::Handle<DoublesHandOutArea> handOutAreaDoubles;
    bool handedOutSerial = false;
    bool handedOutDoubly = false;
    ::Tile::Ptr okey;
    int serialScore = 0;
    int doublyScore = 0;
    int numberOfTilesLeftOnDeck = 14;
    int okeyValue = 0;
    TileType okeyType = TileType::RED;
    ::PerManager perManager;
    engine::Handle<SlotDraggable> CurrentTileBeingDragged;
    engine::Handle<engine::Component> CurrentPerBeingDragged;
    std::vector<Per> perListSerial;
    std::vector<Per> perListDouble;
    // Tutorial: an arrangement by series is cooling down.
    bool sendPlaceSerial = false;
    // The opening and automatic-addition buttons are cooling down.
    bool sendSerialButtonCooldown = false;
    bool sendDoublesButtonCooldown = false;
    bool additionalButtonCooldown = false;

    const std::vector<engine::Handle<SlotDropZone>>& GetSlots();
    SlotDropZone* Slot(int index);
    const ::Tile::Ptr& GetOkey() const { return okey; }
    void SetOkey(::Tile::Ptr tile) { okey = std::move(tile); }

    void setNumberOfTilesOnDeck(int count);
    void DecreaseNumberOfTilesOnDeck();
    void AddTileToHand(TileObject* tile);
    void RemoveTileFromHand(TileObject* tile);
    void SetTilesInHand();
    void OnGameOver();
    void SetRemainingCardsTotal();
    void prepareHand();
    void SetValuesInHand();
    void SetPersInHand();
    void PlaceTileOnRack(TileObject* tile, float duration = 0.4f);
    void PlaceTileTo(const ::Tile& tile, int index, bool fromHandOut = false);
    // The tiles of the rack's slots, in slot order (nullptr for an empty slot).
    std::vector<::Tile::Ptr> RowTiles(int row) const;
    // The live tiles of the tile list.
    std::vector<TileObject*> TilesInHand() const;

    // Arrangements.
    void PlaceSerial();
    void PlaceDoubly();
    void PlaceDoubly2();
    // The layout: melds from slot 0 (row 1) or 16 (row 2) with one empty
    // slot after each, loose tiles after them; every move 0.2 s.
    void PlacePersOnRack(std::vector<Per> pers, const std::vector<::Tile::Ptr>& looseTiles, bool fromHandOut = false);
    void PlacePerTo(const Per& per, int firstSlot, bool fromHandOut = false);
    static ::Tile::Ptr GetRefTile(const ::Tile& tile);

    // The rack's requests (buttons).
    void SendSerialPers();
    void SendDoublePers();
    void SendTakeBackRequest();
    void AutoPlaceAdditionalsButton();
    void ResetSendSerialsButtonCooldown() { sendSerialButtonCooldown = false; }
    void ResetCooldown() { additionalButtonCooldown = false; }
    // The runs and sets of the rack as the opening request carries them.
    std::vector<Per> SerialOpeningRequest();

    // Board messages (laid on every side's board; moves taken back).
    engine::Routine ProcessBoardCards(Records::BoardCardsResponse response, bool isAnimated);
    void HandOutPers(std::vector<Per> pers, HandOutArea& board, bool mine, engine::SceneObject* animStart,
                     bool isAnimated);
    engine::Routine HandOutDoubles(std::vector<Per> pairs, engine::Handle<DoublesHandOutArea> board, bool mine,
                                   int side, bool isAnimated);
    void AutoPlaceAdditionals(const Records::AutoAddCardResponse& response);
    engine::Routine PlaceAdditionals(Records::AutoAddCardResponse response);
    engine::Routine PlaceAdditionalsTutorial(Records::AutoAddCardResponse response);
    engine::Routine SetUsableCards(Records::UsableCardsResponse response);
    void RetrievePersFromTable(std::vector<Per> pers);
    void AddTilesToHandBack(const std::vector<Per>& pers);
    engine::Routine ReverseSwapAction(::Tile tile, Per per, int okeyIndex, ::Tile okey,
                                      engine::Handle<HandOutArea> board);
    void PerformReturnOfLeftTile(const ::Tile& tile, int side);
    void SendTileToContainerFromSide(TileObject& tile, int side);
    // Okey flags, incoming values, okey values in the melds and kinds of
    // melds that arrive for the boards.
    void PrepareBoardMelds(std::vector<Per>& pers);

    // The toast for a draw out of turn (the closed deck was touched).
    void ShowCannotPullCardNotif();
    // A refused take from the west pile: the taken tile leaves the rack and
    // goes back to the pile it came from (the west pile when that place is
    // no longer known).
    void ReturnRefusedLeftTake();

    // Where the layout puts each tile (slot per tile, in layout order), as
    // computed by the last PlacePersOnRack (for tests and tools).
    struct Placement {
        ::Tile::Ptr tile;
        int slot = -1;
    };
    const std::vector<Placement>& lastLayout() const { return lastLayout_; }

protected:
    void Start() override;

private:
    void PlaceSerialOutsideTutorial();
    static void ApplyTableOkeyFlags(std::vector<Per>& pers);
    void PlaceOwnAddition(const Records::AddCardResponseNew& entry, int side, bool alwaysSwapOnPairs);
    // One tile of an automatic addition: the user's own goes from the rack,
    // another seat's is shown as its accepted addition. False once the table
    // is gone.
    bool PlaceOneAdditional(Records::AddCardResponseNew entry, int side, bool alwaysSwapOnPairs);
    void PlaceSerialInTutorial();
    // The search's melds and loose tiles for the rack's tiles; false without okey.
    bool SearchSeries(std::vector<Per>& melds, std::vector<::Tile::Ptr>& loose) const;
    std::vector<Placement> Layout(const std::vector<Per>& pers, const std::vector<::Tile::Ptr>& loose, bool tutorial,
                                  int tutorialStep) const;
    void Apply(const std::vector<Placement>& plan);
    void PlaySortSound() const;
    std::optional<Records::TableModeResponse> TableModeForHand() const;
    std::vector<Placement> lastLayout_;
};

}  // namespace Game
