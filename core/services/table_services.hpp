#pragma once
// What the client core calls in the game table subsystem: the session state
// forwards table snapshots and level-ups to the active table controller
// through the table facade. Until the table installs its own, the default
// reports that there is no table facade (the session state then keeps the
// snapshots for the table scene to replay) and says so once in the log.

#include <memory>
#include <utility>

#include "core/net/records/records.hpp"
#include "core/services/service_slot.hpp"

namespace Game {

class TableServices {
public:
    virtual ~TableServices() = default;
    static TableServices& instance() { return Services::ServiceSlot<TableServices>::Get(); }
    static void SetInstance(std::shared_ptr<TableServices> s) {
        Services::ServiceSlot<TableServices>::Install(std::move(s));
    }

    // The table facade (GameController) exists.
    virtual bool HasTableFacade() const {
        NotBuilt("GameController");
        return false;
    }
    virtual void OnTableUsers(const Records::TableUsersResponse&) { NotBuilt("GameController.OnTableUsers"); }
    virtual void OnTableMode(const Records::TableModeResponse&) { NotBuilt("GameController.OnTableMode"); }
    // The active table controller replays the snapshots.
    virtual void LoadGameState() { NotBuilt("GameManager.LoadGameState"); }
    // Shows and fills the level-up dialog when the facade is in classic or
    // tutorial mode; returns whether it did.
    virtual bool ShowLevelUpDialog(const Records::LevelUpResponse&) {
        NotBuilt("LevelUpDialog.updateLevelUpDialog");
        return false;
    }

private:
    static void NotBuilt(std::string_view operation) { Services::NotBuilt("table", operation); }
};

}  // namespace Game
