#pragma once
// Test and benchmark aid: a headless table on a manual clock: the session
// state, the table scene's layout with the common controller behind the
// facade (or a test's own controller), and helpers that lay tiles written
// as text ("R5 K12 ok FO _") into rack slots.
//
// R, K, Y, B are RED, BLACK, YELLOW, BLUE; "ok" is an okey (the next unused
// copy of the okey's face), "FO" a false okey, "_" an empty slot. A face
// written twice takes bucket 0, then bucket 1.

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/session/game_state.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/clock.hpp"
#include "rules/testing/notation.hpp"
#include "table/drag/slot_draggable.hpp"
#include "table/game_controller.hpp"
#include "table/rack/hand.hpp"
#include "table/rack/hand_utils.hpp"
#include "table/scene/table_scene.hpp"
#include "table/table_controller_base.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/tiles/tile_utils.hpp"

namespace tabletest {

template <class Controller = Game::TableControllerBase>
class Table {
public:
    explicit Table(Game::GameMode mode = Game::GameMode::Classic) {
        world = std::make_unique<engine::World>(clock);
        world->CreateObject("GameState").AddComponent<Game::GameState>();
        auto& o = world->CreateObject("GameManager");
        controller = &o.template AddComponent<Controller>(mode);
        Game::BuildTableLayout(*world, *controller);
        facade = Game::GameController::instance();
        hand = facade->Hand.Get();
        Step();
    }
    ~Table() { world.reset(); }

    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            world->Step(1.f / 60.f);
            clock->Advance(16);
        }
    }
    // Long enough for every 0.2 s glide.
    void Settle() { Step(30); }

    // The session plays and the user sits at side 0 (with the turn when asked).
    void Seat(bool turn = true) {
        Game::GameState::Instance()->_State = Game::GameState::State::PLAYING;
        controller->playerSide = 0;
        controller->hasSat = true;
        controller->playersTurn = turn;
    }

    // Marks the okey of the hand (both copies) as a new hand does.
    void SetOkey(std::string_view face) {
        auto [type, number] = notation::Face(face);
        facade->HandUtils->ResetOkeysInDictionary();
        facade->HandUtils->SetOkeysInDictionary(type, number);
        okeyType = type;
        okeyNumber = number;
    }

    // The pool tile for a token, the next unused copy (nullptr for "_").
    Game::TileObject* Take(const std::string& token) {
        if (token == "_") return nullptr;
        std::string key;
        if (token == "FO") key = "FO";
        else if (token == "ok") key = notation::Name(okeyType, okeyNumber);
        else key = token;
        const int bucket = used_[key]++;
        if (key == "FO") return Pool(Tile::FALSE_JOKER_NUMBER, bucket, TileType::FALSE_OKEY);
        auto [type, number] = notation::Face(key);
        return Pool(number, bucket, type);
    }
    Game::TileObject* Pool(int number, int bucket, TileType type) {
        auto it = controller->tileDictionary.find(::TileUtils::GenerateTileID(number, bucket, type));
        return it == controller->tileDictionary.end() ? nullptr : it->second.Get();
    }

    // Lays the tiles of `row` into slots from `firstSlot` on and lists them
    // in the rack (in order); gives them back (nullptr for "_").
    std::vector<Game::TileObject*> Lay(std::string_view row, int firstSlot = 0) {
        std::vector<Game::TileObject*> tiles;
        int slot = firstSlot;
        for (const auto& token : notation::Tokens(row)) {
            Game::TileObject* t = Take(token);
            tiles.push_back(t);
            if (t) {
                hand->Slot(slot)->PlaceTile(t, 0);
                hand->AddTileToHand(t);
            }
            ++slot;
        }
        Step();
        return tiles;
    }

    // The rack as text, one token per slot of `first`..`last` ("_" empty).
    std::string Row(int first, int last) {
        std::string out;
        for (int i = first; i <= last; ++i) {
            if (!out.empty()) out += ' ';
            auto* t = hand->Slot(i)->TileInSlot();
            out += t ? Token(*t) : "_";
        }
        return out;
    }
    std::string Token(const Game::TileObject& t) const {
        const Tile& tile = *t.tile;
        if (tile.isOkey) return "ok";
        if (tile.isFalseJoker) return "FO";
        return notation::Name(tile.type, tile.number);
    }
    // The slot that holds the tile, or -1.
    int SlotOf(const Game::TileObject* t) {
        for (int i = 0; i < Game::Hand::NUM_OF_SLOTS; ++i)
            if (hand->Slot(i)->TileInSlot() == t) return i;
        return -1;
    }

    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    std::unique_ptr<engine::World> world;
    Controller* controller = nullptr;
    Game::GameController* facade = nullptr;
    Game::Hand* hand = nullptr;
    TileType okeyType = TileType::RED;
    int okeyNumber = 1;

private:
    std::map<std::string, int> used_;
};

}  // namespace tabletest
