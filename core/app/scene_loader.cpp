/*
 * Changes scenes, keeps the loading overlay and the table spinners, and measures how long a scene
 * was shown. A scene request runs through GoTo, which clears the dialogs if asked, writes the
 * session record and then asks the world to load. The world's scene-change signal later comes back
 * to the live loader, which reports the time spent in the scene left. Overlays and spinners are
 * held by handle, so an object already gone is skipped.
 */
#include "core/app/scene_loader.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "engine/io/resources.hpp"
#include "engine/time/routine.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "core/services/lobby_services.hpp"
#include "core/services/store_services.hpp"

namespace SceneLoad {

namespace {
engine::Routine RemoveSpinnersLater(SceneLoaderManager* loader) {
    co_await engine::WaitForSeconds(0.6);
    // Handles are resolved only after the wait, so a spinner that is gone by then yields null and
    // is skipped.
    for (auto& h : loader->loadingViewTables)
        if (auto* o = h.Get()) o->world().Destroy(*o);
    loader->loadingViewTables.clear();
}
}  // namespace

SceneLoaderManager* SceneLoaderManager::Get() { return slot.Get(); }

engine::SceneObject* SceneLoaderManager::CreateTemplate(std::string_view name, engine::SceneObject* parent) {
    if (!engine::Resources::HasTemplate(name)) return nullptr;
    return engine::Resources::Instantiate(name, parent);
}

void SceneLoaderManager::Awake() {
    if (!slot.Claim(*this)) return;  // a second loader: its object is on its way out
    live_ = true;
    sceneChangedId_ = world().activeSceneChanged.Add(
        [this](const engine::SceneInfo& left, const engine::SceneInfo& entered) { OnActiveSceneChanged(left, entered); });
}

void SceneLoaderManager::OnDestroy() {
    // A rejected duplicate never subscribed nor took the slot, so it must not undo either.
    if (!live_) return;
    world().activeSceneChanged.Remove(sceneChangedId_);
    slot.Release(*this);
}

void SceneLoaderManager::OnActiveSceneChanged(const engine::SceneInfo& left, const engine::SceneInfo&) {
    const int64_t now = world().clock().MonotonicMs();
    // INT64_MIN means no scene has been timed yet: the first change only sets the start, as
    // subtracting this value would overflow.
    if (lastSceneStartTime == INT64_MIN) {
        lastSceneStartTime = now;
        return;
    }
    // Whole seconds, rounded down: 2999 ms is reported as 2.
    Analytics::AnalyticsDataSender::instance().TimeSpentInPreviousSceneLogger(left.buildIndex,
                                                                              (now - lastSceneStartTime) / 1000);
    lastSceneStartTime = now;
}

void SceneLoaderManager::GoToLoginSCENE() { GoTo(0, DataHolders::Constants::LOGIN_SCENE, false); }
void SceneLoaderManager::GoToMainMenuSCENE() { GoTo(1, DataHolders::Constants::MAIN_SCENE, true); }
void SceneLoaderManager::GoToSelectRoomSCENE() { GoTo(2, DataHolders::Constants::ROOM_SCENE, true); }
void SceneLoaderManager::GoToGameSCENE() { GoTo(3, DataHolders::Constants::GAME_SCENE, true); }
void SceneLoaderManager::GoToTutorialSCENE() { GoTo(4, DataHolders::Constants::TUTORIAL_SCENE, true); }

void SceneLoaderManager::GoTo(int buildIndex, std::string_view target, bool dismissDialogs) {
    if (dismissDialogs) DismissAllDialogsOpened();
    const std::string active = world().activeScene().name;
    // The handle holds a plain Component, so this casts across to the record interface; an empty
    // handle gives null and the scene loads unrecorded.
    auto* record = dynamic_cast<ISceneRecord*>(sceneRecord_.Get());
    if (record) {
        // Reloading the shown scene must not make it its own predecessor.
        if (active != target) record->SetPreviousScene(active);
        record->SetCurrentSceneState(std::string(target));
    }
    world().LoadScene(buildIndex);
}

void SceneLoaderManager::DismissAllDialogsOpened() {
    engine::SceneObject* canvas = world().Find("DialogCanvas", true);
    if (!canvas) return;
    for (const auto& child : canvas->children()) world().Destroy(*child);
}

void SceneLoaderManager::SetLoadingSpeed() { loadingSpeed = 0.5f; }

void SceneLoaderManager::StartLoadingAnimation() {
    // One overlay at a time. If the canvas or template was absent, the handle stayed empty and the
    // next call tries again.
    if (loadingView) return;
    if (engine::SceneObject* canvas = world().Find("DialogCanvas", true)) {
        if (engine::SceneObject* overlay = CreateTemplate("Loading", canvas)) {
            overlay->SetLocalScale({1, 1, 1});
            overlay->SetActive(true);
            loadingView = overlay->GetHandle();
        }
    }
    SetLoadingSpeed();
}

void SceneLoaderManager::StopLoadingAnimation() {
    if (auto* o = loadingView.Get()) world().Destroy(*o);
    loadingView.Reset();
}

void SceneLoaderManager::StartTableLoadingAnimation() {
    // Drop handles whose spinner is gone; otherwise they would keep the list non-empty and block
    // new spinners.
    std::erase_if(loadingViewTables, [](const auto& h) { return !h; });
    if (!loadingViewTables.empty()) return;
    // The room selection's three table boards.
    const auto slots = Lobby::TableBoardsDisplayer::instance().GetTablesPositionRef();
    for (engine::SceneObject* slot : slots) {
        if (!slot) continue;
        if (engine::SceneObject* spinner = CreateTemplate(loadingTemplate, slot)) {
            spinner->SetLocalScale({1, 1, 1});
            spinner->SetActive(true);
            loadingViewTables.push_back(spinner->GetHandle());
        }
    }
    SetLoadingSpeed();
}

void SceneLoaderManager::stopTableLoadingAnimation() {
    world().Service<engine::RoutineScheduler>().Start(RemoveSpinnersLater(this), this);
}

}  // namespace SceneLoad
