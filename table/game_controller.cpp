/*
 * Gives the table code one object to call, whichever table mode is running. A mode's controller
 * registers through Claim; after that Active() looks it up on each call and the facade forwards to
 * it, with a neutral answer such as null, false, zero or an empty list when there is none. Two
 * adapters let the core layer reach the same facade through its own interfaces. Notifications go
 * the other way: NotificationMembership puts callbacks on the active controller and takes them off
 * in Leave, so JoinActive has to come before adding them.
 */
#include "table/game_controller.hpp"

#include <utility>

#include "core/services/table_services.hpp"
#include "core/util/table_lookup.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/seats/player.hpp"
#include "table/tiles/tile_glide.hpp"

namespace Game {

namespace {

// The facade as the core's seat look-ups see it. Every answer is read from
// the live facade at the moment of the call.
class FacadeTableView final : public TableLookup::ITableView {
public:
    TableLookup::Mode GetMode() const override {
        auto* f = GameController::instance();
        if (!f) return TableLookup::Mode::None;
        switch (f->Mode()) {
            case GameMode::Classic: return TableLookup::Mode::Classic;
            case GameMode::Tutorial: return TableLookup::Mode::Tutorial;
            default: return TableLookup::Mode::None;
        }
    }
    int GetPlayerSide() const override {
        auto* f = GameController::instance();
        // -1 means there is no facade. A facade without an active controller answers 0 instead, so
        // 0 alone does not prove that a controller is running.
        return f ? f->GetPlayerSide() : -1;
    }
    bool PlayerHasSat() const override {
        auto* f = GameController::instance();
        return f && f->PlayerHasSat();
    }
    std::vector<TableLookup::SeatPlayer> GetPlayers() const override {
        std::vector<TableLookup::SeatPlayer> out;
        auto* f = GameController::instance();
        if (!f) return out;
        for (Player* p : f->GetPlayers()) {
            if (!p) continue;
            TableLookup::SeatPlayer seat;
            // Points at the record held by the player, not at a copy, so the list must be used
            // before that record goes away. A seat without data gets null.
            seat.playerData = p->playerData ? &*p->playerData : nullptr;
            seat.side = p->side;
            seat.panel = p->sceneObject().GetHandle();
            out.push_back(seat);
        }
        return out;
    }
    // Maps the core's area names one to one onto the table's objects. The result is null without a
    // facade or an active controller, so callers have to check it.
    engine::SceneObject* GetArea(TableLookup::Area area) const override {
        auto* f = GameController::instance();
        if (!f) return nullptr;
        switch (area) {
            case TableLookup::Area::southPlayerTilePlaceArea: return f->ObjectOf(TableObject::southPlayerTilePlaceArea);
            case TableLookup::Area::eastPlayerTilePlaceArea: return f->ObjectOf(TableObject::eastPlayerTilePlaceArea);
            case TableLookup::Area::northPlayerTilePlaceArea: return f->ObjectOf(TableObject::northPlayerTilePlaceArea);
            case TableLookup::Area::westPlayerTilePlaceArea: return f->ObjectOf(TableObject::westPlayerTilePlaceArea);
            case TableLookup::Area::SOUTH_PLACER_AREA: return f->ObjectOf(TableObject::SOUTH_PLACER_AREA);
            case TableLookup::Area::EAST_PLACER_AREA: return f->ObjectOf(TableObject::EAST_PLACER_AREA);
            case TableLookup::Area::NORTH_PLACER_AREA: return f->ObjectOf(TableObject::NORTH_PLACER_AREA);
            case TableLookup::Area::WEST_PLACER_AREA: return f->ObjectOf(TableObject::WEST_PLACER_AREA);
        }
        return nullptr;
    }
};

// What the session state calls in the table, answered by the live facade.
class FacadeTableServices final : public TableServices {
public:
    bool HasTableFacade() const override { return GameController::instance() != nullptr; }
    void OnTableUsers(const Records::TableUsersResponse& t) override {
        if (auto* f = GameController::instance()) f->OnTableUsers(t);
    }
    void OnTableMode(const Records::TableModeResponse& m) override {
        if (auto* f = GameController::instance()) f->OnTableMode(m);
    }
    void LoadGameState() override {
        if (auto* f = GameController::instance())
            if (auto* c = f->Active()) c->LoadGameState();
    }
    bool ShowLevelUpDialog(const Records::LevelUpResponse& r) override {
        auto* f = GameController::instance();
        if (!f || (f->Mode() != GameMode::Classic && f->Mode() != GameMode::Tutorial)) return false;
        auto* dialogs = TableDialogs::instance();
        // Checked before OnLevelUp, so true is returned only when there was a dialog object to
        // receive the response.
        if (!dialogs || !dialogs->levelUp.Get()) return false;
        dialogs->OnLevelUp(r);
        return true;
    }
};

}  // namespace

void InstallTableServices() {
    // The type test makes repeated calls harmless: each new facade runs this, but an adapter
    // already in place is kept. The adapters store no facade pointer, so they go on working when a
    // later facade takes over.
    if (!dynamic_cast<FacadeTableView*>(TableLookup::GetTableView()))
        TableLookup::SetTableView(std::make_shared<FacadeTableView>());
    if (!dynamic_cast<FacadeTableServices*>(&TableServices::instance()))
        TableServices::SetInstance(std::make_shared<FacadeTableServices>());
}

void GameController::Awake() {
    // One facade per scene: a second copy goes and the first keeps answering.
    if (!slot.Claim(*this, engine::SingletonMode::Unique)) return;
    // Reached only by the copy that won the slot; OnDestroy relies on this flag.
    live_ = true;
    tileSprites_ = engine::LoadSpriteSheet("Tiles/tiles_sheet");
    boardTileSprites_ = engine::LoadSpriteSheet("Tiles/board_tiles");
    InstallTableServices();
}

void GameController::OnDestroy() {
    // A rejected copy never became live, so its destruction must not release the slot held by the
    // first.
    if (!live_) return;
    slot.Release(*this);
}

void GameController::OnApplicationPause(bool paused) {
    // Back from the background: the glides that were in flight end at their
    // places before any input of the new frame is taken.
    if (!paused) TileGlide::FinishAll(world());
}

// The latest claim decides the mode. The other mode's handle is kept, but Active() ignores it
// while mode_ names this one.
void GameController::Claim(engine::Component& controller, GameMode mode) {
    if (mode == GameMode::Classic) classic_ = controller.GetHandle();
    if (mode == GameMode::Tutorial) tutorial_ = controller.GetHandle();
    mode_ = mode;
}

// Looked up on each call and not cached, because the controller can be destroyed while the facade
// lives; the forwarders below take null to mean no controller. The cast also gives null when the
// claimed component does not implement ITableController.
ITableController* GameController::Active() const {
    engine::Component* c = nullptr;
    if (mode_ == GameMode::Classic) c = classic_.Get();
    else if (mode_ == GameMode::Tutorial) c = tutorial_.Get();
    if (!c || c->IsDestroyed()) return nullptr;
    return dynamic_cast<ITableController*>(c);
}

int GameController::GetPlayerSide() const {
    auto* c = Active();
    return c ? c->GetPlayerSide() : 0;
}
bool GameController::PlayerHasSat() const {
    auto* c = Active();
    return c && c->PlayerHasSat();
}
bool GameController::IsPlayersTurnNow() const {
    auto* c = Active();
    return c && c->IsPlayersTurnNow();
}
std::vector<Player*> GameController::GetPlayers() const {
    auto* c = Active();
    // An empty list instead of null lets callers loop without a check.
    return c ? c->GetPlayers() : std::vector<Player*>{};
}
void GameController::OnTableMode(const Records::TableModeResponse& mode) {
    if (auto* c = Active()) c->OnTableMode(mode);
}
void GameController::OnTableUsers(const Records::TableUsersResponse& users) {
    if (auto* c = Active()) c->OnTableUsers(users);
}
void GameController::OnAddCard(const Records::AddCardResponseNew& addCard) {
    if (auto* c = Active()) c->OnAddCard(addCard);
}
void GameController::LeaveTable() {
    if (auto* c = Active()) c->LeaveTable();
}
engine::SpritePtr GameController::BuiltInAvatar(int spriteId) const {
    auto* c = Active();
    return c ? c->BuiltInAvatar(spriteId) : engine::SpritePtr{};
}
void GameController::ExitTable() {
    if (auto* c = Active()) c->ExitTableButton();
}
// A reference needs an object behind it, so without a controller the caller gets a spare
// dictionary owned by the facade. It is emptied on each such call, so entries written there do not
// last.
TileDictionary& GameController::GetTileDictionary() {
    if (auto* c = Active()) return c->GetTileDictionary();
    emptyDictionary_.clear();
    return emptyDictionary_;
}
std::vector<HandOutArea*> GameController::GetHandOutAreas() const {
    auto* c = Active();
    return c ? c->GetHandOutAreas() : std::vector<HandOutArea*>{};
}
std::vector<DoublesHandOutArea*> GameController::GetDoubleHandOutAreas() const {
    auto* c = Active();
    return c ? c->GetDoubleHandOutAreas() : std::vector<DoublesHandOutArea*>{};
}
// Only the Classic table offers this label; in the tutorial the answer is null.
engine::Label* GameController::GetDoubleCount() const {
    return mode_ == GameMode::Classic ? LabelOf(TableLabel::doubleCount) : nullptr;
}
bool GameController::GetPickedUpTileFromDeck() const {
    auto* c = Active();
    return c && c->GetPickedUpTileFromDeck();
}
void GameController::SetPickedUpTileFromDeck(bool value) {
    if (auto* c = Active()) c->SetPickedUpTileFromDeck(value);
}
bool GameController::SetLeftThrownAreaTilePickedUp(bool value) {
    if (auto* c = Active()) c->SetLeftThrownAreaTilePickedUp(value);
    return false;
}
void GameController::SetThrowPerformedByPlayer(bool value) {
    if (auto* c = Active()) c->SetThrowPerformedByPlayer(value);
}
void GameController::ReopenDeck() {
    if (auto* c = Active()) c->ReopenDeck();
}
RowTrigger* GameController::GetTriggeredRow() const {
    auto* c = Active();
    return c ? c->GetTriggeredRow() : nullptr;
}
// A null row clears the lit one, as EndDrag does when a drag is over.
void GameController::SetTriggeredRow(RowTrigger* row) {
    if (auto* c = Active()) c->SetTriggeredRow(row);
}
void GameController::EnableTableTriggers(bool enable) {
    // With no callback registered the notification is skipped, so this can be called before anyone
    // has joined.
    if (auto* c = Active())
        if (!c->Notifications().enableTableTriggers.Empty()) c->Notifications().enableTableTriggers.Invoke(enable);
}
void GameController::EnableRowTriggers(bool enable) {
    if (auto* c = Active())
        if (!c->Notifications().enableRowTriggers.Empty()) c->Notifications().enableRowTriggers.Invoke(enable);
}
void GameController::ResetTableScale(float delay) {
    if (mode_ != GameMode::Classic) return;  // the tutorial table has no grown boards
    if (auto* c = Active())
        if (!c->Notifications().resetScale.Empty()) c->Notifications().resetScale.Invoke(delay);
}
void GameController::HideDroppableAreas() {
    if (auto* c = Active())
        if (!c->Notifications().hideDroppableAreas.Empty()) c->Notifications().hideDroppableAreas.Invoke();
}
void GameController::DisableRow() {
    if (auto* c = Active())
        if (!c->Notifications().disableRowDelegate.Empty()) c->Notifications().disableRowDelegate.Invoke();
}
void GameController::SetupSpawnCoinAnimation(engine::SceneObject* startObjRef, engine::SceneObject* endObjRef) {
    if (auto* c = Active()) c->SetupSpawnCoinAnimation(startObjRef, endObjRef);
}
bool GameController::IsPlayerFirstPlace() const {
    auto* c = Active();
    return c && c->IsPlayerFirstPlace();
}
void GameController::GameOverPlayCoinAnimation() {
    if (auto* c = Active()) c->GameOverPlayCoinAnimation();
}
engine::SceneObject* GameController::ObjectOf(TableObject which) const {
    auto* c = Active();
    return c ? c->Object(which) : nullptr;
}
engine::Label* GameController::LabelOf(TableLabel which) const {
    auto* c = Active();
    return c ? c->Text(which) : nullptr;
}

// Binds to the controller active at this moment and does not follow a later change of mode. After
// false the adding methods below do nothing, so the caller has to join again once a controller
// exists.
bool NotificationMembership::JoinActive() {
    // Comes first, so callbacks from an earlier join are taken off a still active controller
    // before new ids replace theirs.
    Leave();
    auto* f = GameController::instance();
    owner_ = f ? f->Active() : nullptr;
    return owner_ != nullptr;
}

void NotificationMembership::EnableTableTriggers(std::function<void(bool)> fn) {
    // Leave needs this id to remove the callback. Add one callback of a kind per join, as a second
    // would overwrite the id of the first.
    if (owner_) tableTriggers_ = owner_->Notifications().enableTableTriggers.Add(std::move(fn));
}
void NotificationMembership::EnableRowTriggers(std::function<void(bool)> fn) {
    if (owner_) rowTriggers_ = owner_->Notifications().enableRowTriggers.Add(std::move(fn));
}
void NotificationMembership::ResetScale(std::function<void(float)> fn) {
    if (owner_) resetScale_ = owner_->Notifications().resetScale.Add(std::move(fn));
}
void NotificationMembership::HideDroppableAreas(std::function<void()> fn) {
    if (owner_) hide_ = owner_->Notifications().hideDroppableAreas.Add(std::move(fn));
}
void NotificationMembership::DisableRow(std::function<void()> fn) {
    if (owner_) disableRow_ = owner_->Notifications().disableRowDelegate.Add(std::move(fn));
}

void NotificationMembership::Leave() {
    // Clearing owner_ up front makes a second Leave return on the next line.
    ITableController* owner = std::exchange(owner_, nullptr);
    if (!owner) return;
    auto* f = GameController::instance();
    // owner_ is a plain pointer and its controller can be gone by now. It is compared with the
    // active one and used only on a match, so a destroyed controller is not touched.
    if (!f || f->Active() != owner) return;
    auto& n = owner->Notifications();
    // An id of 0 means no callback of that kind was added, so a member may listen to just some of
    // the notifications.
    if (tableTriggers_) n.enableTableTriggers.Remove(tableTriggers_);
    if (rowTriggers_) n.enableRowTriggers.Remove(rowTriggers_);
    if (resetScale_) n.resetScale.Remove(resetScale_);
    if (hide_) n.hideDroppableAreas.Remove(hide_);
    if (disableRow_) n.disableRowDelegate.Remove(disableRow_);
    tableTriggers_ = rowTriggers_ = resetScale_ = hide_ = disableRow_ = 0;
}

}  // namespace Game
