// The table controller's seat handlers: who sits where (TABLE_USERS), the
// user's own side and the seat panels and board sides it turns, taking a
// seat, a seat emptied between games, the user sent away, leaving the
// table and the room and VIP notices.

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/util/utils.hpp"
#include "table/boards/hand_out_area.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/game_manager.hpp"
#include "table/rack/hand.hpp"
#include "table/seats/player.hpp"

namespace Game {

namespace {

// A missing game state counts as not playing, so leaving then needs no question and a seat may be
// emptied.
bool TablePlays() {
    auto* s = GameState::Instance();
    return s && s->_State == GameState::State::PLAYING;
}

std::string Localized(std::string_view key) {
    return LocalizationManager::Lookup(key).value_or(std::string(key));
}

// Empty when no user is stored; SetMySide relies on that to skip its search.
std::string UserId() {
    const auto& user = Variables::Get().user;
    return user ? user->id : std::string();
}

}  // namespace

// The user's side has to be settled first, because the seat panels and the board sides are turned
// to it.
void GameManager::OnTableUsers(const Records::TableUsersResponse& users) {
    SetMySide(users.players);
    UpdatePlayers(users);
    SetHandOutAreaSides();
    if (auto* l = roomName.Get()) l->SetText(Utils::getInstance().GetRoomNameById(users.roomId));
    if (auto* d = TableDialogs::instance()) d->OnTableUsers(users);
}

// The search runs only while the side is unknown. Once found, the side stays for the controller's
// later lists, even if one no longer names the user. A user third in the list gets side 2.
void GameManager::SetMySide(const std::vector<Records::PlayerResponse>& list) {
    if (playerSide == -1) {
        const std::string me = UserId();
        // An empty own id would match a seat whose id is empty as well, so it ends the search
        // before it begins.
        for (size_t i = 0; i < list.size() && i < 4 && !me.empty(); ++i)
            if (list[i].id == me) {
                playerSide = static_cast<int>(i);
                break;
            }
    }
    // Derived from the side on each list, so this replaces whatever OnSitTable had set.
    hasSat = playerSide != -1;
    ShowSeatedControls(hasSat);
}

void GameManager::SetHandOutAreaSides() { SetBoardSides(); }

// Only asks for the seat. The loading animation started here runs until OnSitTable stops it, and
// the side itself is learnt from a later seat list.
void GameManager::SitButton(int side) {
    auto* state = GameState::Instance();
    if (!state || side < 0 || side > 3) return;
    Records::SitTableRequest request;
    request.tableId = state->TableId;
    request.side = side;
    request.roomId = state->RoomId;
    Network::SocketController::getInstance().SendSitTable(request);
    if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->StartLoadingAnimation();
}

// A refusal also has to end the loading animation, so it stops before the result is looked at.
void GameManager::OnSitTable(const Records::SitTableResponse& r) {
    if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->StopLoadingAnimation();
    hasSat = r.isSuccess;
}

// While a hand is played the seat keeps its player. An empty id is turned away because it could
// match a seat whose data has no id.
void GameManager::OnUserOutFromTable(const Records::UserOutFromTableResponse& r) {
    if (TablePlays() || r.id.empty()) return;
    for (Player* p : GetPlayers())
        if (p->playerData && p->playerData->id == r.id) {
            p->playerData.reset();
            p->penalty = 0;
            ManageButtonsForEmptySeat(*p);
        }
    // The count-down it showed was for a table that is no longer full.
    if (auto* d = TableDialogs::instance()) d->DismissStartGameInfo();
}

// Goes to the room selection whatever scene the user came from, and sends no exit request, unlike
// the user's own way out through LeaveTable and OnExitTable.
void GameManager::OnUserExit() {
    hasSat = false;
    if (auto* state = GameState::Instance()) state->ClearTableState(true);
    spdlog::info("OnUserExit");
    if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->GoToSelectRoomSCENE();
}

// Between hands the user leaves at once; during a hand a dialog asks first. If no dialog can be
// made the user still leaves, so the button cannot trap anyone at the table.
void GameManager::ExitTableButton() {
    if (!TablePlays()) {
        DismissAndLeave();
        return;
    }
    // A handle that still resolves means the question is already on screen, so a second press
    // opens no second dialog.
    if (leaveTableDialog.Get()) return;
    auto* controller = DialogController::OfDialogCanvas();
    YesNoDialog* dialog = controller ? controller->GetYesNoDialog() : nullptr;
    if (!dialog) {
        spdlog::warn("table: no leave dialog could be made");
        DismissAndLeave();
        return;
    }
    leaveTableDialog = dialog->sceneObject().GetHandle();
    dialog->SetType(YesNoDialog::DialogType::YES_NO);
    if (hasSat) {
        auto* state = GameState::Instance();
        const int bet = state && state->TableMode ? state->TableMode->bet : 0;
        // With a bet of 500 the number stands between the second and third text with a space on
        // each side; the third and fourth are joined without one.
        dialog->SetMessageString(Localized("leaveTableDialog_message2") + " " + std::to_string(bet) + " " +
                                 Localized("leaveTableDialog_message3") + Localized("leaveTableDialog_message4"));
    } else {
        dialog->SetMessageString(Localized("leaveTableDialog_message1"));
    }
    // The yes button carries the cancel text and the no button the leave text, so onYes stays at
    // the table and onNo leaves. Swapping the labels means swapping the callbacks too.
    dialog->SetYesButtonString(Localized("button_cancel"));
    dialog->SetNoButtonString(Localized("button_leave"));
    // The dialog may outlive the table scene's controller: it reaches it weakly.
    auto self = HandleAs<GameManager>();
    dialog->onYes = [self] {
        if (auto* g = self.Get()) g->DismissLeaveTableDialog();
    };
    dialog->onNo = [self] {
        if (auto* g = self.Get()) g->DismissAndLeave();
    };
    dialog->Show();
}

void GameManager::DismissLeaveTableDialog() {
    if (auto* o = leaveTableDialog.Get())
        if (auto* d = o->GetComponent<YesNoDialog>()) d->Dismiss();
    // Without this reset the handle could still resolve while the dialog closes, and
    // ExitTableButton would ignore the next press.
    leaveTableDialog.Reset();
    backButtonPressedToLeaveTable = false;
}

// Serves the dialog's leave button and the direct way out, so the handle may be empty here.
void GameManager::DismissAndLeave() {
    backButtonPressedToLeaveTable = false;
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
    if (auto* o = leaveTableDialog.Get())
        if (auto* d = o->GetComponent<YesNoDialog>()) d->Dismiss();
    leaveTableDialog.Reset();
    LeaveTable();
}

// Drops the local table data and sends the request; the change of scene is left to OnExitTable.
void GameManager::LeaveTable() {
    // From here on a message naming a tile finds none and is skipped.
    tileDictionary.clear();
    if (auto* state = GameState::Instance()) state->ClearTableState(true);
    Network::SocketController::getInstance().SendExitTable();
}

void GameManager::OnExitTable() {
    hasSat = false;
    // previousScene is read after ClearTableState(true), so that call has to leave it alone.
    auto* state = GameState::Instance();
    if (state) state->ClearTableState(true);
    auto& analytics = Analytics::AnalyticsDataSender::instance();
    analytics.LeftTableBeforeGameStartsCountLogger();
    analytics.LeftTableCountLogger();
    auto* loader = SceneLoad::SceneLoaderManager::Get();
    if (state && state->previousScene == DataHolders::Constants::MAIN_SCENE) {
        // Going back to the main menu skips the room selection, so the room has to be left here as
        // well.
        Network::SocketController::getInstance().SendExitRoom();
        if (loader) loader->GoToMainMenuSCENE();
    } else if (loader) {
        loader->GoToSelectRoomSCENE();
    }
}

void GameManager::OnEnterRoom(const Records::EnterRoomRequest& r) {
    if (auto* state = GameState::Instance()) state->RoomId = r.id;
    if (auto* l = roomName.Get()) l->SetText(Utils::getInstance().GetRoomNameById(r.id));
}

void GameManager::OnVipStatusUpdate(const Records::VipStatusUpdateResponse& r) {
    if (!hasSat) return;
    Player* own = PlayerBySide(playerSide);
    // hasSat can be set by OnSitTable before a seat list has given the side, so the own panel is
    // checked as well.
    if (!own || !own->playerData) return;
    own->playerData->badgeID = r.badgeID;
    own->playerData->vip = r.isVip;
    own->SetVipBadge(r.isVip);
}

}  // namespace Game
