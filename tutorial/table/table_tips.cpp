/*
 * Makes, counts and removes the pulsing tips. Show is the entry: it turns an event number into a
 * kind, records it and has CreateTip build the tip from its row in kLooks and the registered
 * template, so RegisterTemplates has to run before the first tip. No list of live tips is kept;
 * ClearTips finds them by object name. The finish and take-back flags are static and so shared
 * beyond one component.
 */
#include "tutorial/table/table_tips.hpp"

#include <algorithm>

#include "core/ui/widgets/tooltips.hpp"
#include "engine/io/resources.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"
#include "table/game_controller.hpp"

namespace Tips {

namespace {

struct TipLook {
    Tutorial::TabType kind;
    engine::Vec3 scale;
    Tooltips::Direction direction;
    const char* text;
};
// Rows are matched by kind, not by position, so their order is free. A kind without a row, such as
// SortButton, gets no tip.
constexpr TipLook kLooks[] = {
    {Tutorial::TabType::ThrowCard, {135, 175, 1}, Tooltips::Direction::RIGHT, "Taşı buraya atın"},
    {Tutorial::TabType::PullCardFromPlayer, {135, 175, 1}, Tooltips::Direction::LEFT,
     "<#df2c60>El açacaksanız</color> bu taşı kullanın"},
    {Tutorial::TabType::PullCardFromDeck, {105, 145, 1}, Tooltips::Direction::MEDIUM,
     "<#df2c60> Masadan taş çekmek </color> \n için burayı kullanın."},
    {Tutorial::TabType::returnTiles, {165, 165, 1}, Tooltips::Direction::LEFT,
     "<#df2c60>Geri almak </color> için burayı kullanın"},
};

}  // namespace

void Tutorial::RegisterTemplates() {
    engine::Resources::RegisterTemplate(kTemplate, [](engine::World&, engine::SceneObject* parent) -> engine::SceneObject* {
        if (!parent) return nullptr;
        // A unit ring: the tip's scale gives it its size.
        auto& ring = engine::ui::CreateImage(*parent, kTemplate, "board_frame_highlight", {1, 1});
        // The ring lies over the area it points at; without this it would catch the presses meant
        // for that area.
        ring.raycastTarget = false;
        auto& tip = ring.sceneObject().AddComponent<Tooltips>();
        tip.tutorialToolTip = true;
        return &ring.sceneObject();
    });
}

void Tutorial::Awake() { slot.Claim(*this, engine::SingletonMode::IfFree); }

// The three static flags outlive the component, so without this reset a finish reached at an
// earlier table would keep the tips off at the next.
void Tutorial::Start() {
    returntiles = false;
    isreturntiles = false;
    isFinish = false;
    check.fill(false);
    handOutTypeShown = false;
}

void Tutorial::CreateTip(TabType kind) {
    const TipLook* look = nullptr;
    for (const auto& l : kLooks)
        if (l.kind == kind) look = &l;
    if (!look) return;
    engine::SceneObject* anchor = nullptr;
    auto* facade = Game::GameController::instance();
    switch (kind) {
        case TabType::ThrowCard:
            anchor = facade ? facade->ObjectOf(Game::TableObject::southPlayerTilePlaceArea) : nullptr;
            break;
        case TabType::PullCardFromPlayer:
            anchor = facade ? facade->ObjectOf(Game::TableObject::westPlayerTilePlaceArea) : nullptr;
            break;
        // Looked up in the world, so this tip works even with no game controller.
        case TabType::PullCardFromDeck: anchor = world().Find("numberOfTilesLeftOnDeckDisplayer"); break;
        default: break;
    }
    // Kinds 0 to 2 need their anchor; the take-back tip stands at the root.
    if (kind != TabType::returnTiles && !anchor) return;
    engine::SceneObject* parent = anchor;
    // Only the take-back tip gets here without an anchor; it goes under the controller's canvas,
    // or has a null parent if there is no controller.
    if (!parent) parent = facade ? facade->GetCanvas() : nullptr;
    engine::SceneObject* o = engine::Resources::Instantiate(kTemplate, parent);
    if (!o) return;
    o->SetLocalPosition({0, 0, 0});
    o->SetLocalScale(look->scale);
    engine::tween::PunchScale(*o, {15, 15, 0}, 1.f, 1, 0).SetEase(engine::Ease::Linear).SetLoops(-1);
    if (auto* tip = o->GetComponent<Tooltips>()) {
        tip->Directiontype = look->direction;
        tip->tip = look->text;
    }
    // ClearTips looks for this name, so a tip that kept another one would stay on screen.
    o->SetName(kTipName);
}

void Tutorial::ClearTips() {
    std::vector<engine::SceneObject*> doomed;
    for (const char* name : {kTipName, Tooltips::kTutorialName})
        // Renamed as found, so that the next look-up finds the next one.
        while (engine::SceneObject* o = world().Find(name, true)) {
            doomed.push_back(o);
            o->SetName(std::string(name) + " (cleared)");
        }
    // Destroyed only after both searches, when no look-up depends on these objects any more.
    for (auto* o : doomed) world().Destroy(*o);
}

void Tutorial::Show(int val) {
    const auto kind = static_cast<TabType>(val);
    // Stands before the finish test, so this tip can still appear after the finish, until a finish
    // check has seen returntiles set.
    if (kind == TabType::returnTiles && !isreturntiles) {
        returntiles = true;
        CreateTip(TabType::returnTiles);
    }
    auto finishCheck = [this] {
        isFinish = std::all_of(check.begin(), check.end(), [](bool b) { return b; });
        // Does not depend on the four flags: with the sort button still missing, isFinish stays
        // false but the take-back tip is already retired.
        if (returntiles) isreturntiles = true;
    };
    if (isFinish) {
        if (kind == TabType::Clear) ClearTips();
        else if (kind == TabType::isFinish) finishCheck();
        return;
    }
    switch (kind) {
        case TabType::ThrowCard:
        case TabType::PullCardFromPlayer:
        case TabType::PullCardFromDeck:
            // Only kinds 0 to 2 reach this index, so it stays inside the four flags whatever
            // number Show was given.
            check[static_cast<size_t>(val)] = true;
            CreateTip(kind);
            break;
        case TabType::SortButton: check[3] = true; break;
        case TabType::HandOutTypeButton: handOutTypeShown = true; break;
        case TabType::isFinish: finishCheck(); break;
        case TabType::Clear: ClearTips(); break;
        default: break;
    }
}

}  // namespace Tips
