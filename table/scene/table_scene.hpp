#pragma once
// The table scene's template at the 1920x1080 reference: the felt, the
// middle table with the deck and its counter, the indicator holder, the
// four discard piles, the four seat places, the places of the serial and
// pairs boards of every side, the rack of two rows of 16 slots with its
// buttons and labels, the moving-tile layer above everything of the table,
// the tile container, and the facade with the rack's components.
//
// Objects a scripted run or a test reaches by name (see the README):
//   "Slot (0)" .. "Slot (31)"              the rack slots (tag "Rack")
//   "southPlayerTilePlaceArea"             the user's discard area (tag
//                                          "SouthPlayerThrownTileArea")
//   "westPlayerTilePlaceArea", "eastPlayerTilePlaceArea",
//   "northPlayerTilePlaceArea"             the other discard piles
//   "tileDeckArea", "dummyTileDeckCardOnDeck_PLAYER"   the deck and its tile
//   "numberOfTilesLeftOnDeckDisplayer"     the deck cover (closed deck)
//   "gostergePlaceHolder"                  the indicator holder
//   "HandOutArea_<seat>", "DoublesHandOutArea_<seat>"  the boards' places
//   "PlaceSerialButton", "PlaceDoublyButton", "PlaceDoubly2Button"
//   "ScoreBoardButton", "SettingsButton"   the score board and the settings
//                                          panel (online table only)
//   "sortButtonsParent", "handOutButtonsParent", "openPerButtonsParent",
//   "counterParent", "<seat>PlayerImages"  the groups the controllers show
//                                          and hide

#include "engine/scene/world.hpp"

namespace Game {

class TableControllerBase;

inline constexpr const char* kSlotTag = "Rack";
// The animation controllers of the layout: the middle table's (boolean
// "handOutTableExpanded") and the deck tiles' draws (triggers
// "Play_SOUTH_PICKUP", "Play_EAST_PICKUP", "Play_NORTH_PICKUP",
// "Play_WEST_PICKUP").
inline constexpr const char* kMiddleTableAnimation = "MiddleTableAnim";
inline constexpr const char* kDeckTilePickupAnimation = "DeckTilePickup";
inline constexpr const char* kThrowAreaTag = "SouthPlayerThrownTileArea";

// "Slot (n)".
std::string SlotName(int index);

// Builds the table's objects into the active scene and binds them to the
// controller (which the caller has made); then the controller initialises
// the table (tile pool, deck tiles, facade claim).
void BuildTableLayout(engine::World& world, TableControllerBase& controller);

}  // namespace Game
