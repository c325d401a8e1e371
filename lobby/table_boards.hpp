#pragma once
// The room scene's three table cards. TableBoardsDisplayer keeps the table
// list of the current room and decides which table each card shows, and
// refills the card that comes into view whenever the carousel wraps one
// around. TableBoardScript is one card: four seats (the seated player or a
// sit button), bet, pot, game count, the mode labels, a watch button and the
// cover that says why the room cannot be entered.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "core/services/lobby_services.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace Lobby::Ui {

class TableBoardScript : public engine::Component {
public:
    static constexpr engine::Color kGreen = engine::Color::FromRgba8(182, 237, 34, 255);
    static constexpr engine::Color kRed = engine::Color::FromRgba8(255, 71, 109, 255);

    std::optional<Records::RoomTablesResponse> tableInfo;
    int32_t tableId = 0, roomId = 0;
    int64_t bet = 0, pot = 0;
    bool paired = false, raisable = false, withHelp = false;
    int32_t totalGameCount = 0;

    engine::Handle<engine::SceneObject> playersDisplayer;
    std::array<engine::Handle<engine::Image>, 4> badgeImage;
    std::array<engine::Handle<engine::SceneObject>, 4> profileImagePlacerTransform;
    engine::Handle<engine::Label> moneyInfoDisplayer, potText, roundCountInfo, tablePairInfo, tableHelpInfo,
        tableRaisableInfo;
    engine::Handle<engine::SceneObject> normalBg, vipBg, cantEnterDialogCover;

    void UpdateTableBoardInfo(const Records::RoomTablesResponse& table);
    void sitOnSide(int side);
    void sitOnSide0() { sitOnSide(0); }
    void sitOnSide1() { sitOnSide(1); }
    void sitOnSide2() { sitOnSide(2); }
    void sitOnSide3() { sitOnSide(3); }
    void watchGameAsAudience();
    void activateNotEnoughDialogCover();
    void deActivateNotEnoughDialogCover();

protected:
    void Start() override;

private:
    void Redraw();
    void DrawTexts();
};

class TableBoardsDisplayer : public engine::Component, public Observer::ISubject {
public:
    enum class TableBoardDisplayerState { THREE_OR_MORE_TABLES = 0, TWO_TABLES = 1, ONE_TABLE = 2, NO_TABLES = 3 };

    static TableBoardsDisplayer* instance() { return slot_.Get(); }

    std::vector<Records::RoomTablesResponse> tablesInfo;
    int curIndexOfMidTable = 0;
    int midTableIndexFromList = 0;
    engine::Handle<engine::SceneObject> tableBoardsHolder;
    std::array<engine::Handle<engine::SceneObject>, 3> tableBoard;
    std::array<engine::Handle<TableBoardScript>, 3> tableBoardScript;
    std::array<engine::Handle<engine::Label>, 3> cantEnterRoomTitle, cantEnterRoomExplanation;
    std::array<engine::Handle<engine::SceneObject>, 3> buyButton;

    void OnGetRoomTables(const Records::GetRoomTablesResponse& response);
    void UpdateTableBoardsData(int indexIncrementationAmount);
    std::vector<engine::SceneObject*> GetTablesPositionRef() const;
    void activateNotEnoughMoneyKQ(const Records::FailedResponse& failed);
    void deActivateNotEnoughMoneyKQ();
    void setTableBoardDisplayerState(TableBoardDisplayerState) {}
    void GraphicRaycastScriptActivator(int) {}

    // The list index of the table card `card` shows (-1 when it shows none).
    int TableIndexOnCard(int card) const { return shownIndex_[static_cast<size_t>(card)]; }

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Awake() override;
    void Start() override;

private:
    void ShowOnCard(int card, int listIndex);
    int WrapList(int index) const;
    static int WrapCard(int card);
    std::array<int, 3> shownIndex_{-1, -1, -1};
    static inline engine::SingletonSlot<TableBoardsDisplayer> slot_;
};

// What the core's scene loader asks of the room selection (where its
// spinners go): the live displayer's three cards.
class TableSlotsService : public ::Lobby::TableBoardsDisplayer {
public:
    std::vector<engine::SceneObject*> GetTablesPositionRef() override;
};

}  // namespace Lobby::Ui
