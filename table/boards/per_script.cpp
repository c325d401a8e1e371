/*
 * Builds the view of an opened meld, shows where a dragged tile may join it, and carries out the
 * addition, the okey swap or the return of a refused tile. A drop goes from DropTileIfUsable
 * through DropTile and AddAdditionalTile to a short flight, and the tile joins the meld when the
 * flight ends. The meld record (per) and the list of tile objects describe the same tiles, and the
 * add zones are placed from both, so CreateSnapShot has to run after a change. Positions come from
 * the usable positions stored on the tile, filtered by meld index and board side.
 */
#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "core/app/sound_manager.hpp"
#include "engine/physics/trigger.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/boards/hand_out_table.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/tiles/tile_glide.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

// Given to a dragged tile as soon as the meld under it has a usable position for it, both while
// hovering and on the drop.
constexpr int kBoardLayer = 9;

// Enabling also clears isDraggingTile, so a tile that was placed in the middle of a drag does not
// come back still marked as dragged.
void SetDraggable(TileObject& tile, bool enabled) {
    if (auto* d = tile.sceneObject().GetComponent<SlotDraggable>()) {
        if (enabled) d->isDraggingTile = false;
        d->SetEnabled(enabled);
    }
}

Hand* Rack() {
    auto* f = GameController::instance();
    return f ? f->Hand.Get() : nullptr;
}

// Falls back to side 0 when there is no game controller.
int UserSide() {
    auto* f = GameController::instance();
    return f ? f->GetPlayerSide() : 0;
}

// The pointer must be in screen coordinates, since the object's world position is converted to the
// screen before measuring.
float ScreenDistance(engine::World& world, engine::Vec2 pointer, const engine::SceneObject& o) {
    const engine::Vec3 s = engine::WorldToScreenPoint(world, o.position());
    return std::hypot(s.x - pointer.x, s.y - pointer.y);
}

}  // namespace

// ----------------------------------------------------------------- build

void PerScript::Init(const Per& meld, bool isMySide, engine::SceneObject* animStartPos) {
    // The meld is stored first because the loop below walks the stored cards and CreateSnapShot
    // reads its size.
    per = meld;
    auto* f = GameController::instance();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    bool first = true;
    for (const auto& record : per.cards) {
        // Empty records and tiles unknown to the table are skipped, so the view can hold fewer
        // tile objects than the meld has cards.
        if (!record) continue;
        TileObject* obj = utils ? utils->GetTileFromDictionary(*record) : nullptr;
        if (!obj) continue;
        // The okey and false joker flags are taken from the table's own tile, replacing those that
        // came with the meld.
        record->isOkey = obj->tile->isOkey;
        record->isFalseJoker = obj->tile->isFalseJoker;
        record->valueInPer = record->number;
        SetDraggable(*obj, false);
        // Read before the tile leaves the hand, so the view can start from the place where the
        // tile was lying.
        const engine::Vec3 before = obj->sceneObject().position();
        if (isMySide) {
            if (auto* hand = Rack()) hand->RemoveTileFromHand(obj);
        } else {
            obj->sceneObject().SetLocalScale({kBoardScale, kBoardScale, 1});
        }
        // The first tile found decides where the view starts. It is parented to that tile's root
        // for now; AddToRow moves it into a row later.
        if (first) {
            sceneObject().SetParent(&obj->sceneObject().root(), false);
            sceneObject().SetPosition(isMySide || !animStartPos ? before : animStartPos->position());
            first = false;
        }
        obj->SetResourceImage(false, true);
        // Goes through AddTileObject and not AddAdditionalTileObject: the meld already contains
        // these cards, and the latter would add each record a second time and count it in the row.
        UsableCardPosition right;
        right.type = UsableCardPositionType::RIGHT;
        AddTileObject(obj, &right, false, UserSide());
    }
    CreateSnapShot();
}

void PerScript::AddToRow(engine::SceneObject& rowTransform, HandOutRow& row, bool hasAnimation) {
    handOutRow = row.HandleAs<HandOutRow>();
    if (auto* area = rowTransform.GetComponentInParent<HandOutArea>()) handOutArea = area->HandleAs<HandOutArea>();
    engine::SceneObject& self = sceneObject();
    if (hasAnimation) {
        // Asked before the view becomes a child of the row, because the row answers with the place
        // of its next child.
        const engine::Vec3 target = row.NextPosition();
        // The world position is kept here so that the flight starts from where the view is now.
        self.SetParent(&rowTransform, true);
        auto rowHandle = row.HandleAs<HandOutRow>();
        TileGlide::Track(world(), engine::tween::Move(self, target, 0.2f).SetLink(self).OnComplete([rowHandle] {
            if (auto* sound = Sound::SoundManager::Instance()) sound->PlayGroupThrowSound();
            // The flight aims at a point worked out at its start; the row lays out its children
            // again on landing, in case it has changed meanwhile.
            if (auto* r = rowHandle.Get()) r->Relayout();
        }));
        engine::tween::Scale(self, {kBoardScale, kBoardScale, 1}, 0.2f).SetLink(self);
    } else {
        self.SetParent(&rowTransform, false);
        self.SetLocalScale({kBoardScale, kBoardScale, 1});
    }
    SetWidth();
    // The volume follows the card count: three cards give a width of 312 and an x offset of 162,
    // which is half the width plus 6.
    if (auto* volume = self.GetComponent<engine::BoxCollider2D>()) {
        const float n = static_cast<float>(per.GetSize());
        volume->size = {104 * n, 132};
        volume->offset = {52 * n + 6, -66};
    }
}

// Adds up the tile widths, 13 per tile and 1 more, then stores the sum at board scale. Three tiles
// 94 wide give 282 + 39 + 1 = 322, stored as 115.92. GetPlacingPosition relies on this width, so
// it has to be refreshed when the tile list changes.
void PerScript::SetWidth() {
    float w = 0;
    for (const auto& h : tileObjects)
        if (auto* t = h.Get())
            if (auto* r = t->sceneObject().GetComponent<engine::RectTransform>()) w += r->sizeDelta().x;
    w += 13.f * static_cast<float>(tileObjects.size()) + 1;
    if (auto* r = sceneObject().GetComponent<engine::RectTransform>())
        r->SetSizeDelta({w * kBoardScale, r->sizeDelta().y});
    LayoutTiles();
}

// Positions depend on list order alone: the first three live tiles stand at 0, 107 and 214. A tile
// object that no longer exists takes no slot, so the later ones close up.
void PerScript::LayoutTiles() {
    float x = 0;
    for (const auto& h : tileObjects)
        if (auto* t = h.Get()) {
            t->sceneObject().SetLocalPosition({x, 0, 0});
            x += kSlotWidth;
        }
}

// ----------------------------------------------------------------- zones

AddTileDropZone* PerScript::MakeZone(float x) {
    AddTileDropZone& zone = CreateAddTileDropZone(sceneObject());
    zone.sceneObject().SetLocalPosition({x, 6, 0});
    zone.sceneObject().SetLocalScale({1, 1, 1});
    return &zone;
}

void PerScript::DestroyZones() {
    auto drop = [this](engine::Handle<AddTileDropZone>& h) {
        if (auto* z = h.Get()) world().Destroy(z->sceneObject());
        h.Reset();
    };
    drop(leftDroppableArea);
    drop(rightDroppableArea);
    for (auto& [i, zone] : swappableAreaDictionary) drop(zone);
    swappableAreaDictionary.clear();
    // This handle points to a zone that is also in the map and was destroyed with it, so it only
    // needs a reset.
    swapOkeyDroppableArea.Reset();
}

// Zones are destroyed and made anew, each one hidden until ShowDroppableAreas turns it on. With
// three cards and an okey at index 1, the okey's zone lies at 107, the right one at 321 and the
// left one at -107. After a fourth card the right zone has to move to 428, which is why additions
// end with a rebuild.
void PerScript::CreateSnapShot() {
    DestroyZones();
    const int n = per.GetSize();
    for (int i = 0; i < n && i < static_cast<int>(tileObjects.size()); ++i) {
        auto* t = tileObjects[static_cast<size_t>(i)].Get();
        if (!t || !t->tile->isOkey) continue;
        auto* zone = MakeZone(static_cast<float>(i) * kSlotWidth);
        swappableAreaDictionary[i] = zone->HandleAs<AddTileDropZone>();
        // With several okeys this keeps the zone of the last one; the map holds them all by tile
        // index.
        swapOkeyDroppableArea = zone->HandleAs<AddTileDropZone>();
    }
    rightDroppableArea = MakeZone(static_cast<float>(n) * kSlotWidth)->HandleAs<AddTileDropZone>();
    leftDroppableArea = MakeZone(-kSlotWidth)->HandleAs<AddTileDropZone>();
}

// A position belongs to this meld only when both the meld index and the board side match. A tile
// without a list gives an empty result.
std::vector<UsableCardPosition> PerScript::FindUsableCardPositionsRelatedToPer(const TileObject& tile) const {
    std::vector<UsableCardPosition> out;
    const auto& list = tile.tile->usablePositions;
    if (!list) return out;
    for (const auto& p : *list)
        if (p.perIndex == per.index && p.boardIndex == per.boardSide) out.push_back(p);
    return out;
}

// The result points into the tile's own list, so it must not be kept after that list changes.
// DropTile copies it for this reason.
const UsableCardPosition* PerScript::FindUsableCardPosition(const TileObject& tile,
                                                            UsableCardPositionType type) const {
    const auto& list = tile.tile->usablePositions;
    if (!list) return nullptr;
    for (const auto& p : *list)
        if (p.perIndex == per.index && p.boardIndex == per.boardSide && p.type == type) return &p;
    return nullptr;
}

// Compares the two end zones only and never answers SWAP_OKEY. Equal distances give LEFT, and so
// does a missing right zone.
UsableCardPositionType PerScript::FindNearestDropArea(engine::Vec2 pointer) const {
    auto* right = rightDroppableArea.Get();
    auto* left = leftDroppableArea.Get();
    if (!right) return UsableCardPositionType::LEFT;
    if (!left) return UsableCardPositionType::RIGHT;
    return ScreenDistance(world(), pointer, right->sceneObject()) < ScreenDistance(world(), pointer, left->sceneObject())
               ? UsableCardPositionType::RIGHT
               : UsableCardPositionType::LEFT;
}

void PerScript::EnableDropIfPossible(TileObject& tile) {
    auto positions = FindUsableCardPositionsRelatedToPer(tile);
    if (!positions.empty()) ShowDroppableAreas(&tile, positions);
}

void PerScript::ShowDroppableAreas(TileObject* /*tile*/, const std::vector<UsableCardPosition>& positions) {
    auto show = [](const engine::Handle<AddTileDropZone>& h, bool on) {
        if (auto* z = h.Get()) z->sceneObject().SetActive(on);
    };
    // Everything is hidden first, so zones left over from an earlier tile do not stay visible
    // beside the new ones.
    for (auto& [i, zone] : swappableAreaDictionary) show(zone, false);
    show(leftDroppableArea, false);
    show(rightDroppableArea, false);
    show(swapOkeyDroppableArea, false);
    for (const auto& p : positions) {
        switch (p.type) {
            case UsableCardPositionType::SWAP_OKEY:
                // An index without an okey zone is skipped, so a position that does not fit the
                // current zones shows nothing.
                if (auto it = swappableAreaDictionary.find(p.cardIndex); it != swappableAreaDictionary.end())
                    show(it->second, true);
                break;
            case UsableCardPositionType::LEFT: show(leftDroppableArea, true); break;
            case UsableCardPositionType::RIGHT: show(rightDroppableArea, true); break;
            case UsableCardPositionType::NOT_USABLE: break;
        }
    }
}

// A single usable position is chosen wherever the pointer is; with several, the end nearer to the
// pointer wins. Without any position the choice stays NOT_USABLE and the zones are coloured red.
void PerScript::HighlightDropArea(engine::Vec2 pointer, TileObject& tile) {
    const auto positions = FindUsableCardPositionsRelatedToPer(tile);
    UsableCardPositionType choice = UsableCardPositionType::NOT_USABLE;
    int okeyIndex = -1;
    if (positions.size() == 1) {
        choice = positions.front().type;
        okeyIndex = positions.front().cardIndex;
    } else if (positions.size() > 1) {
        choice = FindNearestDropArea(pointer);
    }
    if (!positions.empty()) tile.sceneObject().layer = kBoardLayer;
    auto colour = [](const engine::Handle<AddTileDropZone>& h, bool green) {
        if (auto* z = h.Get()) green ? z->SetColorToGreen() : z->SetColorToRed();
    };
    colour(leftDroppableArea, choice == UsableCardPositionType::LEFT);
    colour(rightDroppableArea, choice == UsableCardPositionType::RIGHT);
    // With two okeys in the meld the zone of the position's okey turns
    // green, whichever of them was made last.
    for (auto& [i, zone] : swappableAreaDictionary)
        colour(zone, choice == UsableCardPositionType::SWAP_OKEY && i == okeyIndex);
}

void PerScript::ResetDroppableAreaColors() {
    auto red = [](const engine::Handle<AddTileDropZone>& h) {
        if (auto* z = h.Get()) z->SetColorToRed();
    };
    red(leftDroppableArea);
    red(rightDroppableArea);
    for (auto& [i, zone] : swappableAreaDictionary) red(zone);
}

// ------------------------------------------------------------------ drop

void PerScript::DropTileIfUsable(TileObject& tile, engine::Vec2 pointer, SlotDraggable& draggable) {
    // Filtered again at the drop and not taken over from the hover, so the decision uses the
    // tile's present list.
    const auto positions = FindUsableCardPositionsRelatedToPer(tile);
    if (positions.empty()) {
        draggable.CancelDrag();
        return;
    }
    tile.sceneObject().layer = kBoardLayer;
    const UsableCardPosition* position = nullptr;
    if (positions.size() == 1) {
        position = FindUsableCardPosition(tile, positions.front().type);
    } else {
        // The nearer end may not be among the usable positions. The lookup then gives null and
        // DropTile cancels the drag.
        position = FindUsableCardPosition(tile, FindNearestDropArea(pointer));
    }
    DropTile(tile, position, &draggable);
}

void PerScript::DropTile(TileObject& tile, const UsableCardPosition* position, SlotDraggable* draggable) {
    if (!position) {
        if (draggable) draggable->CancelDrag();
        return;
    }
    // Copied because the addition finishes after the flight, when the tile's list may have
    // changed.
    const UsableCardPosition info = *position;
    AddAdditionalTile(tile, true, info, true, UserSide());
    // End additions are sent now, while the tile is still flying and the meld does not contain it
    // yet. A swap is sent from SwapOkey after landing, since the okey being replaced is looked up
    // there.
    if (info.type == UsableCardPositionType::LEFT || info.type == UsableCardPositionType::RIGHT)
        tile.SendAddCardRequest(&per, info);
    tile.sceneObject().SetActive(true);
    if (auto* area = handOutArea.Get())
        if (auto* frame = area->sceneObject().GetComponentInParent<HandOutTable>()) frame->HideDroppableAreas();
}

// ------------------------------------------------------------- additions

engine::Vec3 PerScript::GetPlacingPosition(const UsableCardPosition& info) const {
    const engine::Vec3 p = sceneObject().position();
    auto* rect = sceneObject().GetComponent<engine::RectTransform>();
    const float w = rect ? rect->sizeDelta().x : 0;
    const float n = static_cast<float>(per.GetSize());
    switch (info.type) {
        case UsableCardPositionType::LEFT: return {p.x - 27.5f, p.y - 30, p.z};
        case UsableCardPositionType::RIGHT: return {p.x + w + 17.5f + 6 * n, p.y - 30, p.z};
        case UsableCardPositionType::SWAP_OKEY: return {p.x + w, p.y, p.z};
        case UsableCardPositionType::NOT_USABLE: break;
    }
    return p;
}

void PerScript::AddAdditionalTile(TileObject& tile, bool hasAnim, const UsableCardPosition& info,
                                  bool sendServerRequest, int side) {
    engine::SceneObject& o = tile.sceneObject();
    o.SetLocalScale({kBoardScale, kBoardScale, 1});
    // Without animation the tile joins at once, and ResetAddTileUI is not called on this path.
    if (!hasAnim) {
        AddAdditionalTileObject(tile, info, false, sendServerRequest, side);
        return;
    }
    auto self = HandleAs<PerScript>();
    auto tileHandle = tile.HandleAs<TileObject>();
    TileGlide::Track(world(), engine::tween::Move(o, GetPlacingPosition(info), 0.2f)
                                  .SetLink(o)
                                  .OnComplete([self, tileHandle, info, sendServerRequest, side] {
                                      // The view or the tile may be gone when the flight ends; the
                                      // addition is then dropped.
                                      auto* v = self.Get();
                                      auto* t = tileHandle.Get();
                                      if (!v || !t) return;
                                      v->AddAdditionalTileObject(*t, info, true, sendServerRequest, side);
                                      v->ResetAddTileUI();
                                  }));
    // Inside the view a tile has local scale 1, since the view itself is at board scale. Setting
    // it again here keeps the tile from staying at 0.45 if this tween ends after the tile has
    // joined.
    engine::tween::Scale(o, 0.45f, 0.2f).SetLink(o).OnComplete([tileHandle] {
        if (auto* t = tileHandle.Get()) t->sceneObject().SetLocalScale({1, 1, 1});
    });
}

void PerScript::AddAdditionalTileObject(TileObject& tile, const UsableCardPosition& info, bool hasAnim,
                                        bool sendServerRequest, int side) {
    // The record is extended at the same end as the tile list, so card indexes and tile indexes
    // keep matching.
    if (info.type == UsableCardPositionType::LEFT || info.type == UsableCardPositionType::RIGHT)
        per.AddTile(tile.tile, info.type);
    AddTileObject(&tile, &info, sendServerRequest, side);
    SetDraggable(tile, false);
    // Every added tile takes one more slot of its row.
    if (auto* row = handOutRow.Get()) row->IncrementSize(1);
    if (hasAnim) tile.sceneObject().SetActive(true);
    // Runs after the tile is in the list, because the row gives a meld view one slot per tile.
    if (auto* row = handOutRow.Get()) row->Relayout();
}

// Puts the tile under the view and into the list, without touching the meld record for an end
// addition. The server flag and the side matter only for a swap.
void PerScript::AddTileObject(TileObject* tile, const UsableCardPosition* info, bool sendServerRequest, int side) {
    if (!tile || !info) return;
    engine::SceneObject& o = tile->sceneObject();
    if (auto* volume = o.GetComponent<engine::BoxCollider2D>()) volume->isTrigger = false;
    switch (info->type) {
        case UsableCardPositionType::SWAP_OKEY: SwapOkey(*tile, *info, sendServerRequest, side); break;
        case UsableCardPositionType::LEFT:
            spdlog::debug("ADD TILE OBJECT LEFT ADD");
            o.SetParent(&sceneObject(), true);
            // A placeholder position: SetWidth lays out all tiles and moves this one to its slot.
            o.SetLocalPosition({0, 0, 0});
            o.SetLocalScale({1, 1, 1});
            tileObjects.insert(tileObjects.begin(), tile->HandleAs<TileObject>());
            o.SetAsFirstSibling();
            SetWidth();
            break;
        // Anything that is neither a swap nor a left addition is appended, which is how Init fills
        // the view in card order.
        default:
            o.SetParent(&sceneObject(), true);
            o.SetLocalPosition({0, 0, 0});
            o.SetLocalScale({1, 1, 1});
            tileObjects.push_back(tile->HandleAs<TileObject>());
            SetWidth();
            break;
    }
    o.SetLocalScale({1, 1, 1});
}

// Plays an addition without sending a request for it.
void PerScript::OnCustomDropWithAnimation(TileObject& tile, const UsableCardPosition& info, int side) {
    tile.SetResourceImage(false, true);
    AddAdditionalTile(tile, true, info, false, side);
}

void PerScript::ResetAddTileUI() {
    if (auto* f = GameController::instance()) {
        f->ResetTableScale(0);
        f->HideDroppableAreas();
        // The row has to be read and its image switched off before the triggered row is cleared,
        // or it could no longer be reached.
        if (auto* row = f->GetTriggeredRow()) row->DisableImage();
        f->SetTriggeredRow(nullptr);
    }
    CreateSnapShot();
}

void PerScript::SwapOkey(TileObject& tile, const UsableCardPosition& info, bool sendServerRequest, int side) {
    if (info.cardIndex < 0 || info.cardIndex >= static_cast<int>(tileObjects.size())) {
        spdlog::warn("okey swap on meld {}: no tile at index {}", per.index, info.cardIndex);
        return;
    }
    // The okey is fetched before the insertion, because afterwards this index belongs to the new
    // tile.
    TileObject* okey = tileObjects[static_cast<size_t>(info.cardIndex)].Get();
    tile.SetResourceImage(false, true);
    // The new tile goes in front of the okey, which is then removed by identity. For 5, okey, 7
    // and index 1 the list becomes 5, 6, okey, 7 and then 5, 6, 7.
    AddTileToIndex(tile, info.cardIndex);
    if (okey) {
        RemoveTile(*okey);
        // The okey goes to whoever made the swap: onto the user's rack in rack style and full
        // size, or towards the seat of another player.
        if (side == UserSide()) {
            if (auto* hand = Rack()) {
                hand->AddTileToHand(okey);
                hand->RemoveTileFromHand(&tile);
                okey->SetResourceImage(false, false);
                okey->sceneObject().SetLocalScale({1, 1, 1});
                hand->PlaceTileOnRack(okey);
            }
        } else if (auto* hand = Rack()) {
            hand->SendTileToContainerFromSide(*okey, side);
        }
        // Board tiles have dragging switched off, so the okey gets it back on leaving the meld.
        SetDraggable(*okey, true);
    }
    if (sendServerRequest) tile.SendSwapOkeyRequest(0, per.perType, info, okey, 0);
}

void PerScript::AddTileToIndex(TileObject& tile, int index) {
    // An index equal to the list size is allowed and appends the tile.
    index = std::clamp(index, 0, static_cast<int>(tileObjects.size()));
    tileObjects.insert(tileObjects.begin() + index, tile.HandleAs<TileObject>());
    engine::SceneObject& o = tile.sceneObject();
    o.SetParent(&sceneObject(), true);
    o.SetSiblingIndex(index);
    o.SetLocalPosition({0, 0, 0});
    o.SetLocalScale({1, 1, 1});
    LayoutTiles();
}

// Inserts at once, with no tween of its own, and then measures the width again.
void PerScript::AddTileToIndexWithAnimation(TileObject& tile, int index) {
    AddTileToIndex(tile, index);
    SetWidth();
}

// Takes the tile out of both the list and the record. The remaining tiles are not moved here;
// TakeBackFailedCard calls SetWidth afterwards to close the gap.
void PerScript::RemoveTile(TileObject& tile) {
    std::erase_if(tileObjects, [&](const engine::Handle<TileObject>& h) { return h.Get() == &tile; });
    per.RemoveTile(tile.tile);
}

// The record and the area handle are passed by value because they are used after the wait.
engine::Routine PerScript::TakeBackFailedCard(Tile::Ptr record, engine::Handle<HandOutArea> area, int side) {
    co_await engine::WaitForSeconds(1);
    auto* f = GameController::instance();
    auto* utils = f ? f->TileUtils.Get() : nullptr;
    TileObject* obj = utils && record ? utils->GetTileFromDictionary(*record) : nullptr;
    // Without a tile object nothing has been changed yet, so leaving here keeps the meld and the
    // row as they were.
    if (!obj) co_return;
    obj->SetResourceImage(obj->isUsable, false);
    // Undoes the slot counted by AddAdditionalTileObject: a row that went from 7 to 8 returns to
    // 7.
    if (auto* a = area.Get())
        if (auto* row = a->GetRowByPerId(per.index)) row->DecrementSize(1);
    if (side == UserSide())
        if (auto* hand = Rack()) hand->PlaceTileOnRack(obj, 0.5f);
    RemoveTile(*obj);
    if (auto* d = obj->sceneObject().GetComponent<SlotDraggable>()) {
        d->isDraggingTile = false;
        d->SetEnabled(true);
    }
    // Width, zones and row are refreshed in this order after the removal, since each of them
    // depends on the tiles that are left.
    SetWidth();
    CreateSnapShot();
    if (auto* row = handOutRow.Get()) row->Relayout();
}

}  // namespace Game
