#pragma once
// The one place that changes scenes and shows loading overlays. Every scene
// change goes through the five GoTo... operations: they record the previous
// and the current scene in the session state and, for every target but the
// login scene, first destroy all dialogs of the current scene. It also shows
// the full-screen loading overlay used while waiting for the server and the
// spinners on the table slots of the room selection.
//
// Lives on a persistent scene object; a second loader (the login scene
// loaded again) destroys its own object.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

namespace SceneLoad {

// Where the loader records scene changes (the session state).
class ISceneRecord {
public:
    virtual ~ISceneRecord() = default;
    virtual void SetPreviousScene(const std::string& scene) = 0;
    virtual void SetCurrentSceneState(const std::string& scene) = 0;
};

class SceneLoaderManager : public engine::Component {
public:
    // The live loader, or nullptr.
    static SceneLoaderManager* Get();

    // A scene object from a template by name under `parent` (keeping its
    // local placement); nullptr when the template does not exist.
    static engine::SceneObject* CreateTemplate(std::string_view name, engine::SceneObject* parent);

    // Where scene changes are recorded (the live session state's component).
    void SetSceneRecord(engine::Handle<engine::Component> record) { sceneRecord_ = std::move(record); }

    void GoToLoginSCENE();
    void GoToMainMenuSCENE();
    void GoToSelectRoomSCENE();
    void GoToGameSCENE();
    void GoToTutorialSCENE();

    // Destroys every child of the scene's "DialogCanvas" (the overlay too).
    void DismissAllDialogsOpened();
    void StartLoadingAnimation();
    void StopLoadingAnimation();
    void StartTableLoadingAnimation();
    // Removes the spinners 0.6 s later.
    void stopTableLoadingAnimation();

    engine::Handle<engine::SceneObject> loadingView;
    std::vector<engine::Handle<engine::SceneObject>> loadingViewTables;
    std::string loadingTemplate = "TableLoading";
    int64_t lastSceneStartTime = INT64_MIN;  // monotonic ms; set at the first scene change

    // The playback speed given to the loader's own animation whenever an
    // overlay or spinners start.
    float loadingSpeed = 1.f;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void GoTo(int buildIndex, std::string_view target, bool dismissDialogs);
    void SetLoadingSpeed();
    void OnActiveSceneChanged(const engine::SceneInfo& left, const engine::SceneInfo& entered);

    static inline engine::SingletonSlot<SceneLoaderManager> slot;
    engine::Handle<engine::Component> sceneRecord_;
    engine::DelegateId sceneChangedId_ = 0;
    bool live_ = false;
};

}  // namespace SceneLoad
