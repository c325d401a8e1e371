/*
 * Lays melds out in rows of equal slots and manages the coloured zones that mark where a tile may
 * be added. HandOutArea picks a row for a meld view, and HandOutRow attaches it, adds empty holder
 * slots around it and positions its children. The row's size counts tiles and holders alike, so it
 * serves both as the capacity check and as the next free slot. Additions and removals must keep
 * size in step with the children. Tiles are moved out of a view before the view is destroyed.
 */
#include "table/boards/hand_out_area.hpp"

#include <algorithm>

#include "core/app/constants.hpp"
#include <spdlog/spdlog.h>

#include "engine/ui/rect_transform.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/game_controller.hpp"
#include "table/tiles/tile_object.hpp"

namespace Game {

namespace {

constexpr float kZoneAlpha = 231.f / 255.f;
constexpr int kBoardLayer = 9;

engine::Color ZoneColour(engine::Color c) { return {c.r, c.g, c.b, kZoneAlpha}; }

// The table's tiles outlive the views that show them: before a view goes,
// any tile still under it returns to the tile container.
void ReleaseTiles(engine::SceneObject& holder) {
    // Without a container the tiles stay under the holder. Otherwise they keep their world pose,
    // so they do not jump when moved.
    auto* f = GameController::instance();
    engine::SceneObject* container = f ? f->GetTileContainer() : nullptr;
    for (auto* tile : holder.GetComponentsInChildren<TileObject>(true))
        if (container) tile->sceneObject().SetParent(container, true);
}

}  // namespace

AreaType AreaTypeOf(PerSortType family) {
    switch (family) {
        case PerSortType::SERIAL: return AreaType::SERIAL;
        case PerSortType::DOUBLE: return AreaType::DOUBLE;
        case PerSortType::NONE: break;
    }
    return AreaType::NONE;
}

// Searches the object itself first and then its ancestors, so the nearest marker wins; null when
// there is none up to the root.
HandOutAreaType* KindMarkerOf(const engine::SceneObject& object) {
    for (const engine::SceneObject* o = &object; o; o = o->parent())
        if (auto* marker = o->GetComponent<HandOutAreaType>()) return marker;
    return nullptr;
}

// ------------------------------------------------------------- add zone

engine::Image* AddTileDropZone::ZoneImage() const { return sceneObject().GetComponent<engine::Image>(); }

// Until this has run, SetColorToGreen and SetColorToRed are ignored, which is why a zone just
// activated has to wait before it can turn green.
void AddTileDropZone::Start() { started_ = true; }

// Each activation starts from red, so a green left from an earlier drag does not carry over.
void AddTileDropZone::OnEnable() {
    if (auto* image = ZoneImage()) image->color = ZoneColour(DataHolders::Constants::APPLICATION_RED);
}

void AddTileDropZone::SetColorToGreen() {
    if (!started_) return;
    if (auto* image = ZoneImage()) image->color = ZoneColour(DataHolders::Constants::APPLICATION_GREEN);
}

void AddTileDropZone::SetColorToRed() {
    if (!started_) return;
    if (auto* image = ZoneImage()) image->color = ZoneColour(DataHolders::Constants::APPLICATION_RED);
}

// Reads the state back from the image colour, so there is no separate flag to keep in step. The
// limit on red keeps white or yellow, which also have full green, from counting as green.
bool AddTileDropZone::IsGreen() const {
    auto* image = ZoneImage();
    return image && image->color.g > 0.9f && image->color.r < 0.8f;
}

// Returns the zone inactive and red; it stays hidden until a caller activates its scene object.
AddTileDropZone& CreateAddTileDropZone(engine::SceneObject& parent) {
    auto& image = engine::ui::CreateImage(parent, "AddTileDropZone", "",
                                          {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
    image.raycastTarget = false;
    image.color = ZoneColour(DataHolders::Constants::APPLICATION_RED);
    auto& zone = image.sceneObject().AddComponent<AddTileDropZone>();
    image.sceneObject().SetActive(false);
    return zone;
}

PerScript& CreatePerView(engine::SceneObject& parent) {
    engine::SceneObject& o = engine::ui::CreateRect(parent, "PerObject", {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
    return o.AddComponent<PerScript>();
}

// ------------------------------------------------------------------ row

engine::SceneObject& HandOutRow::AddEmptySlot(const char* name) {
    auto& slot = engine::ui::CreateImage(sceneObject(), name, "place_holder_slot",
                                         {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
    slot.raycastTarget = false;
    slot.color = engine::Color(1, 1, 1, 0.25f);
    slot.sceneObject().SetLocalScale({PerScript::kBoardScale, PerScript::kBoardScale, 1});
    slot.sceneObject().SetLocalPosition({0, 0, 0});
    size += 1;
    return slot.sceneObject();
}

bool HandOutRow::AddPer(PerScript& view, bool hasAnimation) {
    for (auto& t : view.tileObjects)
        if (auto* o = t.Get()) o->sceneObject().layer = kBoardLayer;
    // The check comes before any slot or view is added, so a refused meld leaves the row as it was
    // and PlacePer can offer it to another row. Only the layer of its tiles has changed by then.
    const int n = view.per.GetSize();
    if (size + n > MAX_SIZE) return false;

    // Leading holder: every set gets one; a meld opening an empty row gets
    // one unless it starts at 1 (a run's okey counts by its value in the run).
    const auto& cards = view.per.cards;
    if (!cards.empty() && cards.front()) {
        const ::Tile& first = *cards.front();
        const PerType kind = view.per.perEqualConsequtiveType;
        const int value = kind == PerType::CONSECUTIVE && first.isOkey ? first.valueInPer : first.number;
        if (first.isOkey)
            spdlog::debug("first tile of a laid meld is an okey: value {}, number {}", first.valueInPer, first.number);
        const bool isSet = kind == PerType::EQUAL_NUMBERS;
        const bool okeyOutsideRun = first.isOkey && kind != PerType::CONSECUTIVE;
        // In an empty row a run 5-6-7 gets a holder and a run 1-2-3 does not. A run opened by an
        // okey standing for 1 gets none either, because valueInPer is compared instead of number.
        if (isSet || (size == 0 && !okeyOutsideRun && value != 1))
            view.firstSlotHolder = AddEmptySlot("firstSlotHolder").GetHandle();
    }

    // While AddToRow runs, size includes the leading holder but not yet the meld, so NextPosition
    // gives the meld's first slot.
    view.AddToRow(sceneObject(), *this, hasAnimation);
    childList.push_back(view.HandleAs<PerScript>());
    size += n;
    // The spacer separates this meld from the next and is left out when the row is full. A run
    // 5-6-7 in an empty row thus brings size to 5: holder, three tiles and spacer.
    if (size < MAX_SIZE) view.dummySlot = AddEmptySlot("PlaceHolderSlot").GetHandle();
    if (!hasAnimation) Relayout();
    return true;
}

// Undoes AddPer except for the leading holder: the run 5-6-7 alone in a row takes size from 5 to
// 1. Since size is then not 0, the next run laid there adds no second holder.
void HandOutRow::RemovePer(const Per& meld) {
    // The lookup goes through childList, so it must come before the entry is erased.
    PerScript* view = GetPerScript(meld);
    std::erase_if(childList, [&](const engine::Handle<PerScript>& h) {
        auto* v = h.Get();
        return !v || v->per.index == meld.index;
    });
    if (!view) return;
    size -= view->per.GetSize();
    if (auto* spacer = view->dummySlot.Get()) {
        size -= 1;
        world().Destroy(*spacer);
        spacer->SetParent(nullptr, true);
    }
    // The leading holder stays as an empty slot and stays counted.
    ReleaseTiles(view->sceneObject());
    world().Destroy(view->sceneObject());
    view->sceneObject().SetParent(nullptr, true);
    Relayout();
}

void HandOutRow::DestroyChildren() {
    while (sceneObject().ChildCount() > 0) {
        engine::SceneObject* child = sceneObject().GetChild(0);
        ReleaseTiles(*child);
        world().Destroy(*child);
        // The loop ends only because detaching lowers the child count; destroying alone need not
        // remove the child at once.
        child->SetParent(nullptr, true);
    }
    childList.clear();
    size = 0;
}

PerScript* HandOutRow::GetPerScript(const Per& meld) const {
    PerScript* found = nullptr;
    for (const auto& h : childList)
        if (auto* v = h.Get(); v && !v->IsDestroyed() && v->per.index == meld.index) found = v;
    return found;
}

// Walks the scene children rather than childList, so the views come in the order they stand in the
// row.
std::vector<PerScript*> HandOutRow::GetPerObjectsInRow() const {
    std::vector<PerScript*> out;
    for (int i = 0; i < sceneObject().ChildCount(); ++i)
        if (auto* v = sceneObject().GetChild(i)->GetComponent<PerScript>(); v && !v->IsDestroyed()) out.push_back(v);
    return out;
}

// A row holding nothing but leftover holders counts as having no meld, which lets PlacePer choose
// it again.
bool HandOutRow::HasMeldView() const {
    return std::any_of(childList.begin(), childList.end(), [](const engine::Handle<PerScript>& h) {
        auto* v = h.Get();
        return v && !v->IsDestroyed();
    });
}

void HandOutRow::EnableDroppableAreas(TileObject& tile) {
    for (const auto& h : childList)
        if (auto* v = h.Get()) v->EnableDropIfPossible(tile);
}

void HandOutRow::HideDroppableAreas() {
    for (const auto& h : childList)
        if (auto* v = h.Get()) v->ShowDroppableAreas(nullptr, {});
}

// Places the children from the left edge, each at the centre of its first slot. A holder, a view
// of three slots and a spacer start 0.5, 1.5 and 4.5 slots from the edge.
void HandOutRow::Relayout() {
    auto* rect = sceneObject().GetComponent<engine::RectTransform>();
    const float left = rect ? -rect->sizeDelta().x / 2 : 0;
    float x = left;
    for (int i = 0; i < sceneObject().ChildCount(); ++i) {
        engine::SceneObject* child = sceneObject().GetChild(i);
        if (child->IsDestroyed()) continue;
        int slots = 1;
        float start = x + kSlot / 2;
        if (auto* view = child->GetComponent<PerScript>()) {
            // A view reporting no slots still takes one, so the next child does not land on top of
            // it.
            slots = std::max(1, view->SlotCount());
            start = x + kSlot / 2;  // the view's tiles start at its origin
        }
        child->SetLocalPosition({start, 0, 0});
        x += kSlot * static_cast<float>(slots);
    }
}

// Gives the world position of the slot after the last counted one: with size 4 that is 4.5 slots
// from the left edge, matching Relayout. Only scale and origin are applied, so the row is taken to
// be unrotated.
engine::Vec3 HandOutRow::NextPosition() const {
    auto* rect = sceneObject().GetComponent<engine::RectTransform>();
    const float left = rect ? -rect->sizeDelta().x / 2 : 0;
    const engine::Vec3 local{left + kSlot * static_cast<float>(size) + kSlot / 2, 0, 0};
    const engine::Vec3 origin = sceneObject().position();
    const engine::Vec3 s = sceneObject().lossyScale();
    return {origin.x + local.x * s.x, origin.y + local.y * s.y, origin.z};
}

// ----------------------------------------------------------------- area

void HandOutArea::Awake() { CollectRows(); }

// Only direct children are taken, and their order decides which row PlacePer tries first. Each row
// also gets a handle back to this area.
void HandOutArea::CollectRows() {
    Rows.clear();
    for (int i = 0; i < sceneObject().ChildCount(); ++i)
        if (auto* row = sceneObject().GetChild(i)->GetComponent<HandOutRow>()) {
            row->handOutArea = HandleAs<HandOutArea>();
            Rows.push_back(row->HandleAs<HandOutRow>());
        }
}

AreaType HandOutArea::KindType() const {
    auto* marker = Kind();
    return marker ? marker->type : AreaType::NONE;
}

void HandOutArea::PlacePer(PerScript& view, bool hasAnimation) {
    // The first row without a meld view takes the meld when it can. When it
    // cannot (a leading holder left by a take-back may leave it too short for
    // a long meld), the other rows are tried in order, so a meld that fits
    // somewhere is never lost.
    if (Rows.empty()) CollectRows();
    HandOutRow* firstEmpty = nullptr;
    for (const auto& h : Rows)
        if (auto* row = h.Get(); row && !row->HasMeldView()) {
            firstEmpty = row;
            break;
        }
    if (firstEmpty && firstEmpty->AddPer(view, hasAnimation)) return;
    // The first empty row has already refused the meld, so it is skipped. Rows that already hold
    // melds are tried here as well.
    for (const auto& h : Rows)
        if (auto* row = h.Get(); row && row != firstEmpty && row->AddPer(view, hasAnimation)) return;
    spdlog::warn("a laid meld fits in no row of its board");
}

PerScript* HandOutArea::GetPerById(int id) const {
    PerScript* found = nullptr;
    for (const auto& h : perList)
        if (auto* v = h.Get(); v && !v->IsDestroyed() && v->per.index == id) found = v;
    return found;
}

// Looks through the views actually standing in the rows, whereas GetPerById searches perList.
HandOutRow* HandOutArea::GetRowByPerId(int id) const {
    for (const auto& h : Rows) {
        auto* row = h.Get();
        if (!row) continue;
        for (auto* v : row->GetPerObjectsInRow())
            if (v->per.index == id) return row;
    }
    return nullptr;
}

void HandOutArea::RemovePerFromTable(const Per& meld) {
    HandOutRow* row = GetRowByPerId(meld.index);
    if (!row) {
        spdlog::warn("cannot take meld {} off the board: it is on no row", meld.index);
        return;
    }
    row->RemovePer(meld);
    auto it = std::find_if(perList.begin(), perList.end(), [&](const engine::Handle<PerScript>& h) {
        auto* v = h.Get();
        return !v || v->per.index == meld.index;
    });
    if (it != perList.end()) perList.erase(it);
}

// Empties the rows but keeps the row objects and their handles, so melds can be laid again without
// collecting rows anew.
void HandOutArea::ClearTable() {
    for (const auto& h : Rows)
        if (auto* row = h.Get()) row->DestroyChildren();
    perList.clear();
}

}  // namespace Game
