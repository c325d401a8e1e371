/*
 * Checks the scene loader against a real world driven by a manual clock. The fixture registers
 * five scenes, each with a canvas and two dialogs, and puts the loader and a fake session record
 * on one object. Tests call the loader, look at the record and the destroy marks at once, then
 * step the world to see the scene change. Loads and destroys take effect only through a step, so
 * the order of checks and steps matters.
 */
#include "core/app/scene_loader.hpp"

#include <functional>

#include <gtest/gtest.h>

#include "engine/io/resources.hpp"

#include "engine/time/clock.hpp"

namespace SceneLoad {
namespace {

// The session state's side of the scene record.
class Record : public engine::Component, public ISceneRecord {
public:
    void SetPreviousScene(const std::string& s) override { previous = s; }
    void SetCurrentSceneState(const std::string& s) override { current = s; }
    std::string previous = "_SCENE_LOGIN";
    std::string current;
};

// The position is the build index, so kNames[3] is the scene that GoToGameSCENE must reach.
const char* kNames[] = {"_SCENE_LOGIN", "_SCENE_MAINMENU", "_SCENE_ROOM", "_SCENE_GAME", "_SCENE_TUTORIAL"};

class SceneLoaderTest : public ::testing::Test {
protected:
    SceneLoaderTest() : world_(std::make_shared<engine::ManualClock>()) {
        for (int i = 0; i < 5; ++i)
            world_.RegisterScene(i, kNames[i], [](engine::World& w) {
                auto& canvas = w.CreateObject("DialogCanvas");
                w.CreateObject("SomeDialog", &canvas);
                w.CreateObject("OtherDialog", &canvas);
            });
        auto& o = world_.CreateObject("SceneLoaderManager");
        loader_ = &o.AddComponent<SceneLoaderManager>();
        record_ = &o.AddComponent<Record>();
        loader_->SetSceneRecord(record_->HandleAs<engine::Component>());
        // The factory counts its calls, which lets a test tell a reused overlay from a new one.
        engine::Resources::RegisterTemplate("Loading", [this](engine::World& w, engine::SceneObject* parent) {
            ++overlaysMade_;
            return &w.CreateObject("Loading", parent);
        });
        Load(0);
    }
    // The template registry outlives the fixture and the factory captures this, so it must be
    // removed here.
    ~SceneLoaderTest() override { engine::Resources::UnregisterTemplate("Loading"); }

    void Load(int index) {
        world_.LoadScene(index);
        // The load waits for the next frame's start; without this step the old scene would still
        // be active.
        world_.Step(0.016f);
    }
    int DialogCount() {
        auto* canvas = world_.Find("DialogCanvas");
        return canvas ? canvas->ChildCount() : -1;
    }

    engine::World world_;
    SceneLoaderManager* loader_ = nullptr;
    Record* record_ = nullptr;
    int overlaysMade_ = 0;
};

TEST_F(SceneLoaderTest, EveryTargetButTheLoginSceneDestroysTheDialogsFirst) {
    using Go = std::function<void(SceneLoaderManager&)>;
    struct Case {
        Go go;
        int buildIndex;
        bool dismisses;
    } cases[] = {
        {[](SceneLoaderManager& l) { l.GoToLoginSCENE(); }, 0, false},
        {[](SceneLoaderManager& l) { l.GoToMainMenuSCENE(); }, 1, true},
        {[](SceneLoaderManager& l) { l.GoToSelectRoomSCENE(); }, 2, true},
        {[](SceneLoaderManager& l) { l.GoToGameSCENE(); }, 3, true},
        {[](SceneLoaderManager& l) { l.GoToTutorialSCENE(); }, 4, true},
    };
    for (const auto& c : cases) {
        // Each case starts from a freshly loaded scene, because the case before it left another
        // one active.
        Load(1);  // from the main menu, whose canvas holds two dialogs
        auto* canvas = world_.Find("DialogCanvas");
        ASSERT_EQ(canvas->ChildCount(), 2);
        // Handles and the canvas pointer are taken before the call and used only until the step
        // below, which replaces the scene.
        auto first = canvas->GetChild(0)->GetHandle();
        auto second = canvas->GetChild(1)->GetHandle();
        c.go(*loader_);
        // Destroys are deferred to the frame's end and the load to the next
        // frame's start: the marks tell what the loader asked for.
        EXPECT_EQ(first->IsDestroyed(), c.dismisses) << c.buildIndex;
        EXPECT_EQ(second->IsDestroyed(), c.dismisses) << c.buildIndex;
        EXPECT_FALSE(canvas->IsDestroyed());
        EXPECT_EQ(record_->current, kNames[c.buildIndex]);
        world_.Step(0.016f);
        EXPECT_EQ(world_.activeScene().buildIndex, c.buildIndex);
    }
}

TEST_F(SceneLoaderTest, NoDialogCanvasNoDismiss) {
    Load(1);
    world_.Destroy(*world_.Find("DialogCanvas"));
    // The destroyed canvas goes away at the frame's end, so a step is needed before it is truly
    // absent.
    world_.Step(0.016f);
    loader_->DismissAllDialogsOpened();  // nothing to do, nothing breaks
    loader_->GoToGameSCENE();
    world_.Step(0.016f);
    EXPECT_EQ(world_.activeScene().name, "_SCENE_GAME");
}

TEST_F(SceneLoaderTest, PreviousSceneIsTheSceneLeft) {
    Load(1);
    loader_->GoToGameSCENE();
    EXPECT_EQ(record_->previous, "_SCENE_MAINMENU");
    EXPECT_EQ(record_->current, "_SCENE_GAME");
    world_.Step(0.016f);
    EXPECT_EQ(world_.activeScene().name, "_SCENE_GAME");

    // Re-entering the scene shown reloads it and keeps the previous scene.
    Load(2);
    // Set by hand to a value that GoTo would not write itself: recording the active scene would
    // turn it into _SCENE_ROOM.
    record_->previous = "_SCENE_GAME";
    loader_->GoToSelectRoomSCENE();
    EXPECT_EQ(record_->previous, "_SCENE_GAME");
    EXPECT_EQ(record_->current, "_SCENE_ROOM");
}

TEST_F(SceneLoaderTest, OneOverlayAtATime) {
    loader_->StartLoadingAnimation();
    loader_->StartLoadingAnimation();
    // The second call found the handle set and made nothing.
    EXPECT_EQ(overlaysMade_, 1);
    EXPECT_EQ(loader_->loadingSpeed, 0.5f);
    ASSERT_TRUE(loader_->loadingView);
    EXPECT_EQ(loader_->loadingView->parent()->name(), "DialogCanvas");
    loader_->StopLoadingAnimation();
    EXPECT_FALSE(loader_->loadingView);
    loader_->StopLoadingAnimation();  // harmless
    loader_->StartLoadingAnimation();
    // Stopping emptied the handle, so this start built a second overlay.
    EXPECT_EQ(overlaysMade_, 2);
}

TEST_F(SceneLoaderTest, SecondLoaderDestroysItself) {
    auto& other = world_.CreateObject("SceneLoaderManager2");
    // The claim on the slot fails inside AddComponent, so the destroy mark is visible without a
    // step.
    other.AddComponent<SceneLoaderManager>();
    EXPECT_EQ(SceneLoaderManager::Get(), loader_);
    EXPECT_TRUE(other.IsDestroyed());
}

}  // namespace
}  // namespace SceneLoad
