#include "app/dev_table.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include <spdlog/spdlog.h>

#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/ui/label.hpp"
#include "engine/util/random.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace Client {

void DevTableDeal::Start() {
    auto* controller = GetComponent<Game::TableControllerBase>();
    auto* facade = Game::GameController::instance();
    if (!controller || !facade || !facade->TileUtils) return;
    spdlog::info("table: development deal (seed {})", seed_);

    if (auto* state = Game::GameState::Instance()) {
        state->_State = Game::GameState::State::PLAYING;
        Records::TableModeResponse mode;
        mode.withHelp = false;
        state->TableMode = mode;
    }
    controller->playerSide = 0;
    controller->hasSat = true;
    controller->playersTurn = true;

    // Shuffle the 106 identities with the seed.
    std::vector<std::string> ids;
    for (const auto& [id, tile] : controller->tileDictionary) ids.push_back(id);
    engine::Random random(seed_);
    for (size_t i = ids.size(); i > 1; --i) std::swap(ids[i - 1], ids[static_cast<size_t>(random.Range(0, static_cast<int>(i)))]);
    auto tileOf = [&](const std::string& id) { return controller->tileDictionary[id].Get(); };

    // The indicator: the first plain tile of the shuffle; the okey is one up.
    size_t next = 0;
    Records::StartGameResponse start;
    for (; next < ids.size(); ++next) {
        const Tile& t = *tileOf(ids[next])->tile;
        if (t.type == TileType::FALSE_OKEY) continue;
        start.okey = Tile(t.number == 13 ? 1 : t.number + 1, t.bucket, t.type);
        break;
    }
    ids.erase(ids.begin() + static_cast<long>(next));
    for (int k = 0; k < 21; ++k) start.hand.push_back(*tileOf(ids[static_cast<size_t>(k)])->tile);
    ids.erase(ids.begin(), ids.begin() + 21);
    start.remainingCardCount = 48;
    controller->DealHand(start);

    // A few discards so the table looks played: the west pile's top can be taken.
    const Game::TableObject piles[] = {Game::TableObject::westPlayerTilePlaceArea,
                                       Game::TableObject::northPlayerTilePlaceArea,
                                       Game::TableObject::eastPlayerTilePlaceArea};
    size_t used = 0;
    for (auto pile : piles) {
        engine::SceneObject* area = controller->Object(pile);
        engine::SceneObject* holder = area ? area->GetChild(2) : nullptr;
        if (!holder) continue;
        for (int k = 0; k < 2 && used < ids.size(); ++k, ++used) {
            Game::TileObject* t = tileOf(ids[used]);
            if (!t) continue;
            engine::SceneObject& o = t->sceneObject();
            o.SetParent(holder, false);
            o.SetLocalPosition({k * 6.f, -k * 6.f, 0});
            t->tile->updateOriginOfTile("LEFT_PLAYER_TILE");
            facade->TileUtils->SetValueOfTilePulledFromDeckOrPlayer(*t->tile);
            // Only the west pile's top is the user's to take.
            if (auto* d = o.GetComponent<Game::SlotDraggable>())
                d->SetEnabled(pile == Game::TableObject::westPlayerTilePlaceArea && k == 1);
        }
    }
    controller->SetDeckOpen(true);

    const char* names[] = {"Sen", "Doğu", "Kuzey", "Batı"};
    int seat = 0;
    for (Game::Player* p : controller->GetPlayers()) {
        Records::PlayerResponse r;
        r.id = "dev-" + std::to_string(seat);
        r.name = names[seat % 4];
        r.money = 250000 * (seat + 1);
        p->playerData = r;
        if (auto* label = p->sceneObject().Find("Name"))
            if (auto* l = label->GetComponent<engine::Label>()) l->SetText(r.name);
        if (auto* label = p->sceneObject().Find("Money"))
            if (auto* l = label->GetComponent<engine::Label>()) l->SetText(Utils::FormatMoney(r.money));
        ++seat;
    }
}

}  // namespace Client
