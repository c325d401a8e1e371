#pragma once
// The room scene's controller: enters the room of the current page on the
// server, asks for its tables with the player's filter, follows page swipes
// from room to room, shows why a room cannot be entered, hosts the
// create-table dialog and changes to the table scene when seated.

#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/scroll_view.hpp"
#include "lobby/lobby_scene_controller.hpp"

namespace Lobby::Ui {

class RoomsAdapter;
class CreateTableDialog;
class TableBoardsDisplayer;

class SelectRoomController : public LobbySceneController {
public:
    static SelectRoomController* instance();

    engine::Handle<RoomsAdapter> roomsAdapter;
    engine::Handle<CreateTableDialog> createTableDialog;
    engine::Handle<engine::Button> createTableButton;
    engine::Handle<engine::ScrollRect> tableBoardsScrollRectRef;
    engine::Handle<SplitFlapDisplay> displayJackpot;
    engine::Handle<engine::SceneObject> mainMenuButton;
    engine::Handle<TableBoardsDisplayer> tableBoards;
    // The CREATE_TABLE waiting for an answer (the overlay is up for it).
    bool createTablePending = false;

    void BackButton();
    void RefreshRoomTables();
    void OnRoomSelectedEnd(int index);
    void OnRoomSelectedStart(int) {}
    void OnRoomSelected(int) {}
    void OnQuickPlayFromTable(int betId) { StartMatchmaking(betId); }
    void OnCreateTable(const Records::CreateTableRequest& request);
    void OpenCreateTableDialog();

    // The table filter sent with GET_FILTERED_TABLES for a session filter.
    static Records::QuickPlayRequest FilterFor(const std::optional<Records::QuickPlayRequest>& session);

    void AddObservers() override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    const char* SceneName() const override { return "_SCENE_ROOM"; }
    void OnSceneLoaded() override;
    void NotifyScene(const std::string& key, const Observer::EventData& response) override;
    void ReloadAfterLoginChange() override;
    void OnSitRefused() override;

private:
    void EnterRoom(int id);
    void OnRoomEntered(const Records::EnterRoomRequest& room);
    void OnRoomRefused(const Records::FailedResponse& failed);
    void SetCreateTableUsable(bool usable);
    void ShowPage(int roomId);
};

}  // namespace Lobby::Ui
