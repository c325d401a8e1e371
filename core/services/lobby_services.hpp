#pragma once
// What the client core calls in the lobby subsystem: the room selection's
// table boards, on which the scene loader puts its loading spinners.
// Until the lobby installs its own, the default has no boards and says once
// in the log that the lobby is not built.

#include <memory>
#include <utility>
#include <vector>

#include "core/services/service_slot.hpp"

namespace engine {
class SceneObject;
}

namespace Lobby {

class TableBoardsDisplayer {
public:
    virtual ~TableBoardsDisplayer() = default;
    static TableBoardsDisplayer& instance() { return Services::ServiceSlot<TableBoardsDisplayer>::Get(); }
    static void SetInstance(std::shared_ptr<TableBoardsDisplayer> s) {
        Services::ServiceSlot<TableBoardsDisplayer>::Install(std::move(s));
    }

    // The slots of tableBoard0, tableBoard1 and tableBoard2, in that order,
    // as a new list at every call (none while the room selection is not
    // shown). For immediate use: the objects belong to the room selection.
    virtual std::vector<engine::SceneObject*> GetTablesPositionRef() {
        Services::NotBuilt("lobby", "TableBoardsDisplayer.GetTablesPositionRef");
        return {};
    }
};

}  // namespace Lobby
