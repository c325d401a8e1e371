#pragma once
// The table facade: the one component through which the rack, the tiles,
// drag and drop, the boards and the seat look-ups reach the table controller
// that runs the current scene. Two controllers exist (the online table and
// the tutorial table); both implement ITableController, claim the facade
// when they first run, and the facade's Mode says which of them answers.
// Code that uses the facade never names a controller.
//
// With no live controller for the mode (Mode None, not yet created, or
// destroyed with its scene) every query gives the empty answer (nothing,
// false, 0 for GetPlayerSide) and every command does nothing.
//
// The core reaches the table through two hooks that answer from the live
// facade (InstallTableServices): the seat look-ups (TableLookup) and the
// session state's table service (TableServices). Start-up installs them;
// the first facade does too, for a table built without the start-up.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/sprite.hpp"
#include "rules/sort_helper.hpp"

namespace Game {

class Hand;
class HandUtils;
class TileUtils;
class TileObject;
class Player;
class RowTrigger;
class HandOutArea;
class DoublesHandOutArea;

enum class GameMode : int { Classic = 0, None = 2, Tutorial = 3 };

using TileDictionary = std::map<std::string, engine::Handle<TileObject>>;

// The notification lists of a table controller: the boards join them when
// they first run and leave when destroyed; the facade invokes them.
struct TableNotifications {
    engine::Delegate<bool> enableTableTriggers;
    engine::Delegate<bool> enableRowTriggers;
    engine::Delegate<float> resetScale;  // online table only
    engine::Delegate<> hideDroppableAreas;
    engine::Delegate<> disableRowDelegate;
};

class ITableController;

// A component's membership in the active controller's notification lists:
// joined when it first runs, left when it is destroyed. It is left only
// while the controller it joined is still the live one (a controller that
// went first took its lists with it).
class NotificationMembership {
public:
    NotificationMembership() = default;
    NotificationMembership(const NotificationMembership&) = delete;
    NotificationMembership& operator=(const NotificationMembership&) = delete;
    ~NotificationMembership() { Leave(); }

    // Joins the facade's active controller (nothing without one); false
    // when there was none.
    bool JoinActive();
    void EnableTableTriggers(std::function<void(bool)> fn);
    void EnableRowTriggers(std::function<void(bool)> fn);
    void ResetScale(std::function<void(float)> fn);
    void HideDroppableAreas(std::function<void()> fn);
    void DisableRow(std::function<void()> fn);
    void Leave();
    bool Joined() const { return owner_ != nullptr; }

private:
    ITableController* owner_ = nullptr;
    engine::DelegateId tableTriggers_ = 0, rowTriggers_ = 0, resetScale_ = 0, hide_ = 0, disableRow_ = 0;
};

// The scene objects of a table that the facade hands out by role.
enum class TableObject {
    canvas,
    tileContainer,
    movingTileCanvas,
    gostergePlaceHolder,
    southPlayerTilePlaceArea,
    eastPlayerTilePlaceArea,
    northPlayerTilePlaceArea,
    westPlayerTilePlaceArea,
    SOUTH_PLACER_AREA,
    EAST_PLACER_AREA,
    NORTH_PLACER_AREA,
    WEST_PLACER_AREA,
    serialCountArrowImage,
};

// The text labels beside the rack.
enum class TableLabel {
    numberOfTilesLeftOnDeckCount,
    remainingTotalText,
    serialLimitText,
    serialScore,
    doubleCount,  // the online table's pair count; the tutorial table has none
};

// What a table controller offers the facade: the members of the same name
// that both controllers carry.
class ITableController {
public:
    virtual ~ITableController() = default;

    virtual int GetPlayerSide() const = 0;  // playerSide: -1 while not seated
    virtual bool PlayerHasSat() const = 0;
    virtual bool IsPlayersTurnNow() const = 0;
    virtual std::vector<Player*> GetPlayers() const = 0;  // players, in seat order: south, east, north, west

    virtual void OnTableMode(const Records::TableModeResponse& mode) = 0;
    virtual void OnTableUsers(const Records::TableUsersResponse& users) = 0;
    virtual void OnAddCard(const Records::AddCardResponseNew& addCard) = 0;
    virtual void LeaveTable() = 0;
    virtual void ExitTableButton() = 0;
    // The session state asks the controller to replay its snapshots.
    virtual void LoadGameState() {}
    // The user's take from the west pile was undone: the deck opens again.
    virtual void ReopenDeck() {}

    virtual engine::SceneObject* Object(TableObject which) const = 0;
    virtual engine::Label* Text(TableLabel which) const = 0;
    virtual TileDictionary& GetTileDictionary() = 0;
    virtual std::vector<HandOutArea*> GetHandOutAreas() const = 0;
    virtual std::vector<DoublesHandOutArea*> GetDoubleHandOutAreas() const = 0;

    virtual bool GetPickedUpTileFromDeck() const = 0;
    virtual void SetPickedUpTileFromDeck(bool value) = 0;
    virtual void SetLeftThrownAreaTilePickedUp(bool value) = 0;
    virtual void SetThrowPerformedByPlayer(bool value) = 0;
    virtual RowTrigger* GetTriggeredRow() const = 0;
    virtual void SetTriggeredRow(RowTrigger* row) = 0;
    virtual TableNotifications& Notifications() = 0;

    // The game-over dialog of the controller's kind.
    virtual void SetupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef) = 0;
    virtual bool IsPlayerFirstPlace() const = 0;
    virtual void GameOverPlayCoinAnimation() = 0;

    // The tutorial's built-in avatar number `spriteId` (from 1); nothing at
    // a table without built-in avatars or for a number it lacks.
    virtual engine::SpritePtr BuiltInAvatar(int /*spriteId*/) const { return {}; }
};

// Installs the core's table hooks (once; later calls keep them).
void InstallTableServices();

class GameController final : public engine::Component {
public:
    // The single live facade, or nullptr.
    static GameController* instance() { return slot.Get(); }

    // Scene references (set by the scene).
    engine::Handle<Game::Hand> Hand;
    engine::Handle<Game::TileUtils> TileUtils;
    engine::Handle<Game::HandUtils> HandUtils;
    ::SortHelper& SortHelper() { return sortHelper_; }

    const std::vector<engine::SpritePtr>& TileSprites() const { return tileSprites_; }
    const std::vector<engine::SpritePtr>& BoardTileSprites() const { return boardTileSprites_; }

    GameMode Mode() const { return mode_; }
    void SetMode(GameMode mode) { mode_ = mode; }
    // A controller claims the facade for its mode when it first runs; it is
    // held weakly and answers while the facade is in that mode.
    void Claim(engine::Component& controller, GameMode mode);

    // The active controller, or nullptr.
    ITableController* Active() const;

    int GetPlayerSide() const;
    bool PlayerHasSat() const;
    bool IsPlayersTurnNow() const;
    std::vector<Player*> GetPlayers() const;
    void OnTableMode(const Records::TableModeResponse& mode);
    void OnTableUsers(const Records::TableUsersResponse& users);
    void OnAddCard(const Records::AddCardResponseNew& addCard);
    void LeaveTable();
    void ExitTable();
    engine::SceneObject* GetCanvas() const { return ObjectOf(TableObject::canvas); }
    engine::SceneObject* GetTileContainer() const { return ObjectOf(TableObject::tileContainer); }
    engine::SceneObject* GetMovingTileCanvas() const { return ObjectOf(TableObject::movingTileCanvas); }
    // The 106 tiles by identity; an empty map without a controller.
    TileDictionary& GetTileDictionary();
    std::vector<HandOutArea*> GetHandOutAreas() const;
    std::vector<DoublesHandOutArea*> GetDoubleHandOutAreas() const;
    engine::SceneObject* GetGostergePlaceHolder() const { return ObjectOf(TableObject::gostergePlaceHolder); }
    // The west pile: the one the user takes from.
    engine::SceneObject* GetNorthPlayerTilePlaceArea() const { return ObjectOf(TableObject::westPlayerTilePlaceArea); }
    engine::Label* GetNumberOfTilesLeftOnDeckCount() const { return LabelOf(TableLabel::numberOfTilesLeftOnDeckCount); }
    engine::Label* GetRemainingTotalText() const { return LabelOf(TableLabel::remainingTotalText); }
    engine::Label* GetSerialLimitText() const { return LabelOf(TableLabel::serialLimitText); }
    engine::Label* GetSerialScore() const { return LabelOf(TableLabel::serialScore); }
    // Classic only: the online table's pair-count label.
    engine::Label* GetDoubleCount() const;
    engine::SceneObject* GetSerialCountArrowImage() const { return ObjectOf(TableObject::serialCountArrowImage); }
    bool GetPickedUpTileFromDeck() const;
    void SetPickedUpTileFromDeck(bool value);
    // Stores the flag; always answers false.
    bool SetLeftThrownAreaTilePickedUp(bool value);
    void SetThrowPerformedByPlayer(bool value);
    // The deck opens again after the user's take from the west pile was
    // undone (at the online table with its light on, the throw area's off).
    void ReopenDeck();
    RowTrigger* GetTriggeredRow() const;
    void SetTriggeredRow(RowTrigger* row);
    void EnableTableTriggers(bool enable);
    void EnableRowTriggers(bool enable);
    // Classic only.
    void ResetTableScale(float delay);
    void HideDroppableAreas();
    void DisableRow();
    void SetupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef);
    bool IsPlayerFirstPlace() const;
    void GameOverPlayCoinAnimation();
    // The active controller's built-in avatar (the tutorial's), or nothing.
    engine::SpritePtr BuiltInAvatar(int spriteId) const;

    // Any scene object of the active table by role (nullptr without one).
    engine::SceneObject* ObjectOf(TableObject which) const;
    engine::Label* LabelOf(TableLabel which) const;

protected:
    void Awake() override;
    void OnDestroy() override;
    void OnApplicationPause(bool paused) override;

private:
    static inline engine::SingletonSlot<GameController> slot;
    bool live_ = false;
    GameMode mode_ = GameMode::None;
    engine::Handle<engine::Component> classic_, tutorial_;
    std::vector<engine::SpritePtr> tileSprites_, boardTileSprites_;
    ::SortHelper sortHelper_;
    TileDictionary emptyDictionary_;
};

}  // namespace Game
