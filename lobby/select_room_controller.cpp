/*
 * Drives the room scene by request and answer. Start, a finished swipe and a refresh all send an
 * enter-room request; NotifyScene routes the reply to OnRoomEntered, which asks for the filtered
 * tables, or to OnRoomRefused, which locks the table area. Both replies stop the table loading
 * animation that those callers start. The chosen room is kept in the game state's RoomId, which
 * the handlers read and update, while createTablePending ties a refusal to the request that raised
 * the loading overlay.
 */
#include "lobby/select_room_controller.hpp"

#include <spdlog/spdlog.h>

#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "core/util/utils.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/ui/canvas.hpp"
#include "lobby/create_table_dialog.hpp"
#include "lobby/room_pages.hpp"
#include "lobby/table_boards.hpp"

namespace Lobby::Ui {

namespace {
engine::SingletonSlot<SelectRoomController>& Slot() {
    static engine::SingletonSlot<SelectRoomController> s;
    return s;
}
constexpr engine::Color kUsable = engine::Color::FromRgba8(255, 255, 255, 255);
constexpr engine::Color kUnusable = engine::Color::FromRgba8(255, 255, 255, 144);
}  // namespace

SelectRoomController* SelectRoomController::instance() { return Slot().Get(); }

Records::QuickPlayRequest SelectRoomController::FilterFor(const std::optional<Records::QuickPlayRequest>& session) {
    // A session filter is used whole; the values below apply only when there is none and are never
    // mixed into it.
    if (session) return *session;
    Records::QuickPlayRequest r;
    r.gameCount = 1;
    r.pair = -1;
    r.raise = -1;
    r.help = 1;
    r.money = -1;
    return r;
}

void SelectRoomController::Awake() {
    LobbySceneController::Awake();
    if (auto* w = engine::World::Current()) {
        auto& screen = engine::ScreenOf(*w);
        const auto& v = Variables::Get();
        // The check keeps a zero scaleX out of the division. A z of -10 with scaleX 2 and scaleY 3
        // becomes -15.
        if (v.scaleX > 0) screen.cameraPosition.z = screen.cameraPosition.z * v.scaleY / v.scaleX;
    }
    // An instance that does not get the slot stops here and leaves its badge unset.
    if (!Slot().Claim(*this, engine::SingletonMode::Unique)) return;
    if (auto* u = user.Get()) u->SetBadgeImage();
}

void SelectRoomController::OnDestroy() { Slot().Release(*this); }

void SelectRoomController::AddObservers() {
    AddCommonObservers();
    auto& bus = Observer::ObserverCenter::Get();
    for (auto key : {Observer::CustomEvents::ROOM_COUNTS, Observer::CustomEvents::CREATE_TABLE, Observer::CustomEvents::EXIT_ROOM})
        bus.AddObserver(key, *this);
}

void SelectRoomController::Start() {
    if (Utils::IsWideScreen()) {
        if (auto* b = mainMenuButton.Get()) b->SetLocalPosition(b->localPosition() + engine::Vec3{100, 0, 0});
        if (auto* r = roomsAdapter.Get()) {
            auto& o = r->sceneObject();
            o.SetLocalPosition(o.localPosition() + engine::Vec3{0, 30, 0});
        }
    }
    // Registered before EnterRoom sends its request, so the reply finds this controller listening.
    AddObservers();
    ShowChips();
    const auto& v = Variables::Get();
    if (auto* d = displayJackpot.Get(); d && v.user && v.jackpot)
        d->CreateDisplay(SplitFlapDisplay::DisplayType::KQ, v.jackpot->value);
    auto* gs = gameState.Get();
    // The -1 left by an EXIT_ROOM event becomes 0 here, so the request below asks for room 0; the
    // reply's id then replaces it in OnRoomEntered.
    if (gs && (gs->RoomId == 0 || gs->RoomId == -1)) gs->RoomId = 0;
    // Built here as well as in the adapter's own Start, so the pages exist for ShowPage whichever
    // component starts first.
    if (auto* r = roomsAdapter.Get()) r->Build();
    EnterRoom(gs ? gs->RoomId : 0);
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StartTableLoadingAnimation();
}

void SelectRoomController::OnSceneLoaded() {
    auto* gs = gameState.Get();
    if (gs) gs->CheckSceneReason();
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StopLoadingAnimation();
    if (gs) gs->CurrentSceneControl();
}

void SelectRoomController::EnterRoom(int id) {
    Records::EnterRoomRequest r;
    r.id = id;
    Network::SocketController::getInstance().SendEnterRoom(r);
}

void SelectRoomController::ShowPage(int roomId) {
    auto* adapter = roomsAdapter.Get();
    auto* pv = adapter ? adapter->horizontalSlider.Get() : nullptr;
    if (!pv) return;
    // Room ids count from 1 and pages from 0: room 3 is page 2. Room 0 gives -1 and is dropped by
    // the range check, leaving the current page in place.
    const int page = roomId - 1;
    if (page < 0 || page >= pv->pageCount()) return;
    if (pv->currentPage() != page) pv->JumpToPage(page);
}

void SelectRoomController::SetCreateTableUsable(bool usable) {
    auto* b = createTableButton.Get();
    if (!b) return;
    b->SetInteractable(usable);
    // The image is dimmed by alpha alone, 144 of 255, and a button without an Image still changes
    // its interactable state.
    if (auto* img = b->GetComponent<engine::Image>()) img->color = usable ? kUsable : kUnusable;
}

void SelectRoomController::OnRoomEntered(const Records::EnterRoomRequest& room) {
    auto* gs = gameState.Get();
    // Stored before the page moves: if the jump is reported as a selection, OnRoomSelectedEnd
    // finds the same id and sends no second request.
    if (gs) gs->RoomId = room.id;
    ShowPage(room.id);
    SetCreateTableUsable(true);
    // The slider range depends on the player's chips, so it is worked out again at each entry.
    if (auto* d = createTableDialog.Get())
        if (auto* s = d->roomSlider.Get()) s->InitSlider();
    if (auto* t = tableBoards.Get()) t->deActivateNotEnoughMoneyKQ();
    // Tables are asked for only after the server has accepted the room, with the defaults of
    // FilterFor when the session holds no filter.
    Network::SocketController::getInstance().SendQuickPlayFilterRequest(
        FilterFor(gs ? gs->QuickPlaySettings : std::nullopt));
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->stopTableLoadingAnimation();
    if (auto* s = tableBoardsScrollRectRef.Get()) s->SetEnabled(true);
}

void SelectRoomController::OnRoomRefused(const Records::FailedResponse& failed) {
    auto* gs = gameState.Get();
    // Room 0 has no page, so a refusal of it falls back to room 1. Another id stays as it is, and
    // a later refresh asks for that same room again.
    if (gs && gs->RoomId == 0) gs->RoomId = 1;
    ShowPage(gs ? gs->RoomId : 1);
    SetCreateTableUsable(false);
    if (auto* t = tableBoards.Get()) t->activateNotEnoughMoneyKQ(failed);
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->stopTableLoadingAnimation();
    if (auto* s = tableBoardsScrollRectRef.Get()) s->SetEnabled(false);
}

void SelectRoomController::OnRoomSelectedEnd(int index) {
    const int roomId = index + 1;
    auto* gs = gameState.Get();
    // Swiping away and back to the same page ends here, with no request and no loading animation.
    if (!gs || roomId == gs->RoomId) return;
    gs->RoomId = roomId;
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StartTableLoadingAnimation();
    EnterRoom(roomId);
}

void SelectRoomController::RefreshRoomTables() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StartTableLoadingAnimation();
    auto* gs = gameState.Get();
    // Entering the current room again is what renews the list, since OnRoomEntered follows with
    // the table request.
    EnterRoom(gs ? gs->RoomId : 0);
}

void SelectRoomController::BackButton() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
    Network::SocketController::getInstance().SendExitRoom();
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->GoToMainMenuSCENE();
}

void SelectRoomController::OpenCreateTableDialog() {
    if (auto* d = createTableDialog.Get()) d->Show();
}

void SelectRoomController::OnCreateTable(const Records::CreateTableRequest& request) {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StartLoadingAnimation();
    // Set before sending, so a refusal is recognised as the answer to this request and can take
    // the overlay down.
    createTablePending = true;
    Network::SocketController::getInstance().SendCreateTableRequest(request);
}

void SelectRoomController::OnSitRefused() {
    // The table list is requested anew first, then the base class handles the refusal.
    RefreshRoomTables();
    LobbySceneController::OnSitRefused();
}

void SelectRoomController::ReloadAfterLoginChange() {
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->GoToMainMenuSCENE();
}

void SelectRoomController::NotifyScene(const std::string& key, const Observer::EventData& response) {
    if (key == Observer::CustomEvents::ENTER_ROOM) {
        // One key carries both outcomes and the payload type tells them apart; a payload of
        // neither type is ignored.
        if (auto* r = response.As<Records::EnterRoomRequest>())
            OnRoomEntered(*r);
        else if (auto* f = response.As<Records::FailedResponse>())
            OnRoomRefused(*f);
    } else if (key == Observer::CustomEvents::ROOM_COUNTS) {
        auto* c = response.As<Records::RoomCountsResponse>();
        // Counts are replaced as a whole, and only when the payload has the expected type and the
        // adapter exists.
        if (auto* r = roomsAdapter.Get(); c && r) r->roomCounts = c->counts;
    } else if (key == Observer::CustomEvents::CREATE_TABLE) {
        // A refusal (its text is already a toast) takes the overlay down.
        if (response.Is<Records::FailedResponse>() && createTablePending) {
            // Cleared with the overlay, so a further refusal without a new request does not stop a
            // loading animation started for something else.
            createTablePending = false;
            if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->StopLoadingAnimation();
        }
    } else if (key == Observer::CustomEvents::EXIT_ROOM) {
        // Marks that no room is entered; the next Start of this scene turns it into 0.
        if (auto* gs = gameState.Get()) gs->RoomId = -1;
    }
}

}  // namespace Lobby::Ui
