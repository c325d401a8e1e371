#pragma once
// Seats and sides at the active table, as the shared helpers see them.
//
// Sides 0 to 3 are in turn order. A seat on screen shows side
// (seat + own side) mod 4: seat 0 at the bottom is the user (south), then
// east, north and west. The own side is the user's side, or 0 when the user
// has not sat, so that a watcher sees side i at seat i.
//
// The table facade (GameController) puts an ITableView here while a table
// controller is alive; without one every look-up gives the empty answer.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/handle.hpp"

namespace engine {
class SceneObject;
}

namespace TableLookup {

// The table modes of the facade.
enum class Mode : int { Classic = 0, None = 2, Tutorial = 3 };

// The discard piles (named by the seat that throws onto them) and the seat
// anchors (where a seat's tiles fly from) of the active table controller.
enum class Area {
    southPlayerTilePlaceArea,
    eastPlayerTilePlaceArea,
    northPlayerTilePlaceArea,
    westPlayerTilePlaceArea,
    SOUTH_PLACER_AREA,
    EAST_PLACER_AREA,
    NORTH_PLACER_AREA,
    WEST_PLACER_AREA,
};

// One seat view: its player's record (none while the seat is empty), side,
// and the seat panel's scene object (the table's `Player` component is on
// it), which reads as empty once the panel is gone.
struct SeatPlayer {
    const Records::PlayerResponse* playerData = nullptr;
    int side = 0;
    engine::Handle<engine::SceneObject> panel;
};

class ITableView {
public:
    virtual ~ITableView() = default;
    virtual Mode GetMode() const = 0;
    virtual int GetPlayerSide() const = 0;  // -1 while not seated
    virtual bool PlayerHasSat() const = 0;
    // The four seat views in screen-seat order.
    virtual std::vector<SeatPlayer> GetPlayers() const = 0;
    virtual engine::SceneObject* GetArea(Area area) const = 0;
};

// The facade's registration; nullptr clears it.
void SetTableView(std::shared_ptr<ITableView> view);
ITableView* GetTableView();

// (side - ownSide) mod 4, in 0..3.
int RelativeSeat(int side, int ownSide);
// The facade's player side, or 0 when the user has not sat (or no table).
int OwnSide();

// Area look-ups by relative seat (pure: they take the relative seat).
Area SideCardContainerForSeat(int relativeSeat);  // the pile the side takes from
Area AnimPositionForSeat(int relativeSeat);       // the seat's anchor

}  // namespace TableLookup
