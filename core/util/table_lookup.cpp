/*
 * Holds one process-wide shared view of the active table and turns sides into relative seats, and
 * relative seats into pile or anchor areas; the seat functions need no table, while OwnSide()
 * reads the stored view.
 */
#include "core/util/table_lookup.hpp"

namespace TableLookup {

namespace {
std::shared_ptr<ITableView>& View() {
    static std::shared_ptr<ITableView> view;
    return view;
}
}  // namespace

void SetTableView(std::shared_ptr<ITableView> view) { View() = std::move(view); }
ITableView* GetTableView() { return View().get(); }

// Reduced before subtracting: a server side near INT_MIN must not overflow.
int RelativeSeat(int side, int ownSide) { return ((side % 4 - ownSide % 4) % 4 + 4) % 4; }

int OwnSide() {
    const ITableView* t = GetTableView();
    if (!t || !t->PlayerHasSat()) return 0;
    const int side = t->GetPlayerSide();
    return side < 0 ? 0 : side;
}

// A seat takes from the pile that the seat before it throws onto: seat 0 from west, seat 1 from
// south. A value other than 0 to 2 is treated as seat 3.
Area SideCardContainerForSeat(int relativeSeat) {
    switch (relativeSeat) {
        case 0: return Area::westPlayerTilePlaceArea;
        case 1: return Area::southPlayerTilePlaceArea;
        case 2: return Area::eastPlayerTilePlaceArea;
        default: return Area::northPlayerTilePlaceArea;
    }
}

Area AnimPositionForSeat(int relativeSeat) {
    switch (relativeSeat) {
        case 0: return Area::SOUTH_PLACER_AREA;
        case 1: return Area::EAST_PLACER_AREA;
        case 2: return Area::NORTH_PLACER_AREA;
        default: return Area::WEST_PLACER_AREA;
    }
}

}  // namespace TableLookup
