/*
 * Builds the on-screen tile, chooses its picture and sends it as an addition to a meld.
 * SetResourceImage is the one drawing routine: Start uses it for the first picture, and
 * SetUsableCardPositions runs it before and, if there are positions, after changing the list.
 * Sheets and okey restoration come from the active table controller, the help setting from the
 * game state.
 */
#include "table/tiles/tile_object.hpp"

#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "engine/physics/trigger.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "rules/tile_utils.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Game {

namespace {

bool TableHasHelp() {
    auto* state = GameState::Instance();
    return state && state->TableMode && state->TableMode->withHelp;
}

// Without a table controller the sheets are loaded by name, so a tile can still be drawn.
const std::vector<engine::SpritePtr>& Sheet(bool board) {
    if (auto* f = GameController::instance()) return board ? f->BoardTileSprites() : f->TileSprites();
    return engine::LoadSpriteSheet(board ? "Tiles/board_tiles" : "Tiles/tiles_sheet");
}

// The outgoing rule with the rack's okey (no okey: the tile goes as it is).
void RestoreOkeyData(::Tile& tile) {
    if (auto* f = GameController::instance())
        if (auto* utils = f->TileUtils.Get()) utils->RestoreDataOfOkeyTile(tile);
}

}  // namespace

void TileObject::Start() { SetResourceImage(false, false); }

void TileObject::SetResourceImage(bool isIslek, bool boardTile) {
    isUsable = isIslek;
    const ::Tile& t = *tile;
    // An okey gets the empty face, a false joker its own picture, other tiles the index of their
    // face: red 1 is 0, black 1 is 13.
    int index = t.isOkey ? emptySpriteIndex : (t.isFalseJoker ? falseJokerSpriteIndex : ::TileUtils::GetPictureIndex(t));
    // The false okey wins over the okey mark. Testing type and flag separately keeps picture 52
    // even after the tile has taken on a real colour and number.
    if (t.type == TileType::FALSE_OKEY || t.isFalseJoker) index = falseJokerSpriteIndex;
    engine::SceneObject* highlight = islekImage.Get();
    auto* image = GetComponent<engine::Image>();
    const auto& sheet = Sheet(boardTile);
    // The index and sheet are recorded even when there is no Image or the index lies outside the
    // sheet; the sprite then stays as it was.
    auto show = [&](int i) {
        shownIndex_ = i;
        shownBoard_ = boardTile;
        if (image && i >= 0 && i < static_cast<int>(sheet.size())) image->SetSprite(sheet[static_cast<size_t>(i)]);
    };
    // Comes before the help branch, so a tile without colour is not lit even when it is marked
    // usable.
    if (t.type == TileType::NO_COLOR) {
        show(emptySpriteIndex);
        if (highlight) highlight->SetActive(false);
        return;
    }
    // Only the highlight changes here. Picture, shown index and sheet stay those of the last
    // drawing, and boardTile has no effect.
    if (isIslek && TableHasHelp() && !t.isOkey && highlight) {
        highlight->SetActive(true);
        return;
    }
    if (highlight) highlight->SetActive(false);
    if (index >= 0) show(index);
}

void TileObject::SetUsableCardPositions(std::shared_ptr<::Tile::PositionList> positions) {
    // The plain drawing must come first: the lit branch keeps whatever picture is there, so the
    // right rack face has to be set before it.
    SetResourceImage(false, false);
    tile->ClearUsablePositions();
    // Read before the move below, which leaves the pointer null.
    const bool any = positions && !positions->empty();
    tile->SetUsableCardPositions(std::move(positions));
    if (any) SetResourceImage(true, false);
}

void TileObject::InitTile(int type, int value, int bucket) {
    // A new tile object is made instead of changing the old one, so others that share the old
    // pointer keep their data.
    auto t = std::make_shared<::Tile>();
    t->number = value;
    t->bucket = bucket;
    switch (type) {
        case -1: case 0: case 1: case 2: case 3: case 5: t->type = static_cast<TileType>(type); break;
        default: t->type = TileType::RED; break;
    }
    tile = std::move(t);
}

// Compares the value in the meld, not the printed number, and in reverse: 11 against 3 gives -1,
// which puts 11 first.
int TileObject::CompareTo(const TileObject& other) const {
    const int mine = tile->valueInPer, theirs = other.tile->valueInPer;
    return mine < theirs ? 1 : (mine > theirs ? -1 : 0);
}

void TileObject::SendAddCardRequest(const Per* /*per*/, const UsableCardPosition& position) {
    // Works on the shared tile itself, not on a copy, and must come before the request is filled
    // so that the card carries the restored data.
    RestoreOkeyData(*tile);
    Records::AddCardRequestNew request;
    request.card = *tile;
    request.position = position;
    Network::SocketController::getInstance().SendAddCardRequest(request);
}

// Goes out as a plain addition: only addInfo is used.
void TileObject::SendSwapOkeyRequest(int /*index*/, PerSortType /*type*/, const UsableCardPosition& addInfo,
                                     TileObject* /*okey*/, int /*sIndex*/) {
    SendAddCardRequest(nullptr, addInfo);
}

TileObject& CreateTileObject(engine::SceneObject& parent, std::string name) {
    auto& image = engine::ui::CreateImage(parent, std::move(name), "",
                                          {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
    engine::SceneObject& o = image.sceneObject();
    o.SetTag("Tile");
    o.layer = 9;
    o.AddComponent<engine::CanvasGroup>();
    auto& highlight = engine::ui::CreateImage(o, "Islek", "islek_highlight",
                                              {TileObject::TILE_WIDTH, TileObject::TILE_HEIGHT});
    // The highlight is as large as the tile and lies on it, so it must leave pointer hits to the
    // tile.
    highlight.raycastTarget = false;
    highlight.sceneObject().SetActive(false);
    auto& tile = o.AddComponent<TileObject>();
    tile.islekImage = highlight.sceneObject().GetHandle();
    auto& volume = o.AddComponent<engine::BoxCollider2D>();
    // A small volume at the tile's centre: over a board the dragged tile is
    // over one row at a time, the one under the finger.
    volume.size = {30, 30};
    volume.SetEnabled(false);
    o.AddComponent<engine::Rigidbody2D>();
    o.AddComponent<SlotDraggable>();
    return tile;
}

}  // namespace Game
