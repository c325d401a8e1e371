#pragma once
// The frame of one seat's board. While the user drags a tile during the
// user's turn, the frame under the tile grows by 1.3 and comes to the front,
// its rows switch their volumes on (the other frames switch theirs off) and
// the add zones where the tile can go are shown. When the tile leaves, or
// after the drop, everything goes back. The tutorial table never grows a
// frame.

#include <vector>

#include "engine/physics/trigger.hpp"
#include "engine/scene/world.hpp"
#include "table/boards/board_kind.hpp"
#include "table/game_controller.hpp"

namespace Game {

class DoublesHandOutArea;
class RowTrigger;

class HandOutTable : public engine::Component, public engine::ITriggerHandler {
public:
    static constexpr float scaleCoef = 1.3f;

    bool scaledUp = false;
    engine::Handle<engine::SceneObject> boardFrameImage;
    engine::Handle<DoublesHandOutArea> doublesArea;
    std::vector<engine::Handle<RowTrigger>> rowTriggers;

    AreaType Kind() const;
    void EnableTriggers(bool enable);
    void EnableRowTriggers(bool enable);
    void ScaleUp();
    void ResetScale(float delay);
    void EnableDroppableAreas(TileObject& tile);
    void HideDroppableAreas();

    void OnTriggerEnter2D(engine::BoxCollider2D& other) override;
    void OnTriggerExit2D(engine::BoxCollider2D& other) override;

protected:
    void Start() override;
    void OnDestroy() override;

private:
    NotificationMembership membership_;
};

}  // namespace Game
