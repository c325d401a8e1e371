/*
 * Drives a World by hand through Step(dt) and checks what it does from the outside: hook order,
 * activation, scene loads, lookups, transforms, handles and services. Most of the hook tests work
 * through a journal of strings that recording components and a probe service append to, so a whole
 * frame can be compared as one ordered list. A typical test builds objects, clears the journal to
 * drop the set-up hooks, steps once and compares. Step sizes are chosen against a fixed step of
 * 0.02 s: 0.001 keeps FixedUpdate out of a frame, while 0.02 brings it in. Destruction is deferred
 * to the end of a step, so handles, not references, are read after one.
 */
#include "engine/scene/world.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/time/routine_scheduler.hpp"
#include "engine/tween/tween.hpp"

namespace engine {
namespace {

using ::testing::ElementsAre;

// Writes "<name>:<hook>" into a shared journal for every hook.
class Recorder : public Component {
public:
    // The journal is borrowed, not owned: it must outlive the component, because OnDisable and
    // OnDestroy still write to it while the world is being torn down.
    Recorder(std::vector<std::string>* journal, std::string name) : journal_(journal), name_(std::move(name)) {}
    // Optional extra work for a test to do in the middle of the Update pass. It runs after
    // "Update" has been logged, so the entry is there even when the callback destroys or disables
    // the component. A callback that clears this field destroys its own closure and must not touch
    // its captures afterwards.
    std::function<void(Recorder&)> onUpdate;

protected:
    void Awake() override { Log("Awake"); }
    void OnEnable() override { Log("OnEnable"); }
    void Start() override { Log("Start"); }
    void FixedUpdate() override { Log("FixedUpdate"); }
    void Update() override {
        Log("Update");
        if (onUpdate) onUpdate(*this);
    }
    void LateUpdate() override { Log("LateUpdate"); }
    void OnDisable() override { Log("OnDisable"); }
    void OnDestroy() override { Log("OnDestroy"); }
    void OnApplicationPause(bool paused) override { Log(paused ? "Pause(true)" : "Pause(false)"); }
    void OnApplicationQuit() override { Log("Quit"); }

private:
    // The part before the colon is the name given to the constructor, not the object's name. The
    // hierarchy test splits lines at the first colon, so names must not contain one.
    void Log(const std::string& hook) { journal_->push_back(name_ + ":" + hook); }
    std::vector<std::string>* journal_;
    std::string name_;
};

// Two unrelated empty component types, so that lookups by type can be shown both to find the right
// one and to pass over the wrong one.
class Marker : public Component {};
class OtherMarker : public Component {};

struct WorldTest : ::testing::Test {
    std::vector<std::string> journal;  // outlives the world: its destroy hooks still write
    // Held by shared_ptr because a World takes shared ownership of its clock; one test below hands
    // this same clock to a second world.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    World world{clock};
};

// Awake and OnEnable run inside AddComponent, before it returns, while Start waits for the first
// step. Start is then absent from the second step's journal, which shows that it runs once.
TEST_F(WorldTest, LifecycleRunsAwakeEnableStartUpdateLateUpdateAndDeferredDestroy) {
    SceneObject& o = world.CreateObject("A");
    auto& r = o.AddComponent<Recorder>(&journal, "A");
    EXPECT_THAT(journal, ElementsAre("A:Awake", "A:OnEnable"));
    journal.clear();

    world.Step(0.001f);  // below the fixed step: no FixedUpdate
    EXPECT_THAT(journal, ElementsAre("A:Start", "A:Update", "A:LateUpdate"));
    journal.clear();

    // Taken before the step that destroys them: afterwards o and r refer to dead objects, and only
    // the handles may still be asked.
    Handle<Component> handle = r.GetHandle();
    Handle<SceneObject> objectHandle = o.GetHandle();
    // The expectations in this callback run inside the Step call below, between the Update and
    // LateUpdate of the frame that destroys the object. That is why the journal still shows a
    // LateUpdate before the OnDisable and OnDestroy pair.
    r.onUpdate = [&](Recorder& self) {
        self.world().Destroy(self.sceneObject());
        // Deferred: still there for the rest of the frame, but marked.
        EXPECT_TRUE(handle);
        EXPECT_TRUE(self.sceneObject().IsDestroyed());
        EXPECT_EQ(self.world().Find("A"), &self.sceneObject());
    };
    world.Step(0.001f);
    EXPECT_THAT(journal, ElementsAre("A:Update", "A:LateUpdate", "A:OnDisable", "A:OnDestroy"));
    EXPECT_FALSE(handle);
    EXPECT_FALSE(objectHandle);
    EXPECT_EQ(handle.Get(), nullptr);
    // The second argument includes inactive objects, so a null result here means the object is
    // gone and not merely hidden.
    EXPECT_EQ(world.Find("A", true), nullptr);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

// A probe service logs each phase after the component hooks or tweens of that phase and before the
// routines. Two frames are compared: one that contains a fixed step and one that does not.
TEST_F(WorldTest, FrameRunsPhasesInTheDocumentedOrder) {
    struct PhaseProbe final : Service {
        explicit PhaseProbe(World&) {}
        std::vector<std::string>* journal = nullptr;
        // Between physics and tweens (0) and the routines (100).
        int Order() const override { return 50; }
        bool RunsIn(Phase) const override { return true; }
        void Run(Phase p, World&) override {
            // Indexed by the numeric value of Phase, so the names must stay in the order of the
            // enumerators, and a new phase needs its own entry here.
            static const char* names[] = {"Input", "FixedStep", "Routines", "Tweens",
                                          "Layout", "LateUpdateSvc", "EndOfFrame", "Render"};
            journal->push_back(names[static_cast<int>(p)]);
        }
    };
    // The service is created by this first request, and its journal pointer is null until this
    // assignment. It has to be set before the first Step, since Run writes through it in each
    // phase.
    world.Service<PhaseProbe>().journal = &journal;
    SceneObject& o = world.CreateObject("A");
    o.AddComponent<Recorder>(&journal, "A");
    // Leaves 0.01 s in the fixed-step accumulator. The later step of 0.02 brings it to 0.03, which
    // holds one fixed step and leaves 0.01; the last step of 0.001 then reaches only 0.011 and has
    // none.
    world.Step(0.01f);  // Start runs; no fixed step yet
    journal.clear();

    // A routine at each routine phase and a tween, so their slots show too.
    auto& c = o.AddComponent<Marker>();
    journal.clear();
    // The journal is passed as a parameter instead of being captured: a coroutine keeps copies of
    // its parameters in its own frame, but captures stay in the lambda object, which dies at the
    // end of this statement, long before the first resume. After the fixed step, NextFrame skips
    // the Routines phase of the same frame and resumes in that of the following one, whereas the
    // end-of-frame wait finishes within the frame it began in.
    c.StartRoutine([](std::vector<std::string>* j) -> Routine {
        co_await WaitForFixedUpdate();
        j->push_back("routine:fixed");
        co_await NextFrame();
        j->push_back("routine:frame");
        co_await WaitForEndOfFrame();
        j->push_back("routine:end");
    }(&journal));
    // Ten seconds is far longer than the two frames that follow, so the tween is still running and
    // calls its setter once in each.
    tween::To({}, [] { return 0.f; }, [&](float) { journal.push_back("tween"); }, 1.f, 10.f);
    // The destroy hooks of another object show where deferred destroys run.
    struct DestroyProbe : Component {
        std::vector<std::string>* journal = nullptr;
        void OnDestroy() override { journal->push_back("D:OnDestroy"); }
    };
    SceneObject& doomed = world.CreateObject("D");
    doomed.AddComponent<DestroyProbe>().journal = &journal;
    // Marked before the step begins, yet its hook shows only after EndOfFrame and ahead of Render,
    // so the frame is drawn without the object.
    world.Destroy(doomed);

    world.Step(0.02f);
    EXPECT_THAT(journal, ElementsAre("Input", "A:FixedUpdate", "FixedStep", "routine:fixed", "A:Update", "Routines",
                                     "tween", "Tweens", "Layout", "A:LateUpdate", "LateUpdateSvc", "EndOfFrame",
                                     "D:OnDestroy", "Render"));
    journal.clear();
    world.Step(0.001f);
    EXPECT_THAT(journal, ElementsAre("Input", "A:Update", "Routines", "routine:frame", "tween", "Tweens", "Layout",
                                     "A:LateUpdate", "LateUpdateSvc", "EndOfFrame", "routine:end", "Render"));
}

// Every frame updates the hierarchy as it stands at each pass, whatever
// changed since the last one: after each change, the Update and LateUpdate
// calls follow the pre-order of the active, enabled components.
TEST_F(WorldTest, EachPassSeesTheHierarchyAsItIsAfterEveryKindOfChange) {
    // Roots R1 (children a, b with a grandchild b1) and R2 (child c).
    SceneObject& r1 = world.CreateObject("R1");
    SceneObject& a = world.CreateObject("a", &r1);
    SceneObject& b = world.CreateObject("b", &r1);
    SceneObject& b1 = world.CreateObject("b1", &b);
    SceneObject& r2 = world.CreateObject("R2");
    SceneObject& c = world.CreateObject("c", &r2);
    // One recorder for each object, named after it, so a line in the journal identifies the
    // object. Adding them in this order matches the pre-order only at the start; the cases below
    // then pull the two orders apart.
    for (SceneObject* o : {&r1, &a, &b, &b1, &r2, &c}) o->AddComponent<Recorder>(&journal, o->name());
    auto rec = [](SceneObject& o) { return o.GetComponent<Recorder>(); };
    // Gets Start out of the way, so that the frames below hold per-frame hooks only.
    world.Step(0.001f);

    // The hooks one frame ran, as "<hook> <names in call order>".
    auto frame = [&](bool fromUpdateOfR1 = false, std::function<void()> change = {}) {
        if (fromUpdateOfR1) {
            // Capturing change by reference is enough, because it is a parameter of this call and
            // the callback fires and removes itself inside the Step below.
            rec(r1)->onUpdate = [&change](Recorder& self) {
                auto once = change;  // clearing onUpdate ends this closure
                self.onUpdate = nullptr;
                once();
            };
        } else if (change) {
            change();
        }
        // Must come after a direct change, whose OnEnable or OnDisable hooks would otherwise stay
        // in the journal.
        journal.clear();
        world.Step(0.001f);
        std::string update = "Update", late = "LateUpdate";
        for (const auto& line : journal) {
            const auto colon = line.find(':');
            const std::string hook = line.substr(colon + 1), name = line.substr(0, colon);
            if (hook == "Update") update += " " + name;
            if (hook == "LateUpdate") late += " " + name;
        }
        return update + " | " + late;
    };

    // The rows build on each other: each starts from the hierarchy the previous one left, so they
    // cannot be reordered or removed singly. Three rules show in the expected strings. A move
    // during Update leaves the running pass in its old order and shows in LateUpdate, while a
    // component disabled during the pass is skipped at once. A destroyed component gets no further
    // updates in that frame, but a destroyed object and its children run it to the end.
    struct Case {
        const char* what;
        bool fromUpdateOfR1;
        std::function<void()> change;
        const char* expected;
    } cases[] = {
        {"nothing", false, [] {}, "Update R1 a b b1 R2 c | LateUpdate R1 a b b1 R2 c"},
        {"a component disabled", false, [&] { rec(a)->SetEnabled(false); },
         "Update R1 b b1 R2 c | LateUpdate R1 b b1 R2 c"},
        {"and enabled again", false, [&] { rec(a)->SetEnabled(true); },
         "Update R1 a b b1 R2 c | LateUpdate R1 a b b1 R2 c"},
        {"a parent deactivated", false, [&] { b.SetActive(false); }, "Update R1 a R2 c | LateUpdate R1 a R2 c"},
        {"and activated again", false, [&] { b.SetActive(true); },
         "Update R1 a b b1 R2 c | LateUpdate R1 a b b1 R2 c"},
        {"siblings reordered", false, [&] { b.SetAsFirstSibling(); },
         "Update R1 b b1 a R2 c | LateUpdate R1 b b1 a R2 c"},
        {"a subtree moved to another root", false, [&] { b.SetParent(&c); },
         "Update R1 a R2 c b b1 | LateUpdate R1 a R2 c b b1"},
        {"a root moved in front", false, [&] { r2.SetAsFirstSibling(); },
         "Update R2 c b b1 R1 a | LateUpdate R2 c b b1 R1 a"},
        // Changes made during the Update pass reach the LateUpdate pass.
        {"siblings reordered from Update", true, [&] { r1.SetAsFirstSibling(); },
         "Update R2 c b b1 R1 a | LateUpdate R1 a R2 c b b1"},
        {"a component disabled from Update", true, [&] { rec(c)->SetEnabled(false); },
         "Update R1 a R2 b b1 | LateUpdate R1 a R2 b b1"},
        {"a subtree moved from Update", true, [&] {
             rec(c)->SetEnabled(true);
             b.SetParent(&a);
         },
         "Update R1 a R2 b b1 | LateUpdate R1 a b b1 R2 c"},  // c was disabled when the Update pass began
        {"a component destroyed", false, [&] { world.Destroy(*rec(b1)); }, "Update R1 a b R2 c | LateUpdate R1 a b R2 c"},
        {"an object destroyed", false, [&] { world.Destroy(a); }, "Update R1 a b R2 c | LateUpdate R1 a b R2 c"},
        {"and gone", false, [] {}, "Update R1 R2 c | LateUpdate R1 R2 c"},
    };
    // The row's description is printed on failure, since the line number would be the same for
    // each row.
    for (const auto& k : cases) EXPECT_EQ(frame(k.fromUpdateOfR1, k.change), k.expected) << k.what;

    // Components added and objects made are updated from their first frame on.
    SceneObject& d = world.CreateObject("d", &r1);
    d.AddComponent<Recorder>(&journal, "d");
    // A second recorder on R2 runs right after the first and before the child c: the components of
    // an object come before its children.
    r2.AddComponent<Recorder>(&journal, "R2bis");
    EXPECT_EQ(frame(), "Update R1 d R2 R2bis c | LateUpdate R1 d R2 R2bis c");
}

// A component that overrides only some of the per-frame hooks still starts
// before its first fixed step, and its other hooks keep running.
TEST_F(WorldTest, AComponentWithoutAFixedUpdateStillStartsBeforeTheFirstFixedStep) {
    // Start and Update are logged with the prefix "U" for LateOnly too, because it inherits them.
    // This is why the expected lists hold each "U" entry twice, while "L" appears for LateUpdate
    // alone.
    struct UpdateOnly : Component {
        std::vector<std::string>* journal = nullptr;
        void Start() override { journal->push_back("U:Start"); }
        void Update() override { journal->push_back("U:Update"); }
    };
    struct LateOnly : UpdateOnly {
        void LateUpdate() override { journal->push_back("L:LateUpdate"); }
    };
    world.CreateObject("U").AddComponent<UpdateOnly>().journal = &journal;
    world.CreateObject("L").AddComponent<LateOnly>().journal = &journal;
    world.CreateObject("A").AddComponent<Recorder>(&journal, "A");
    journal.clear();
    // Exactly one fixed step. All three Start hooks come before the first FixedUpdate, including
    // those of the two components that have none of their own.
    world.Step(0.02f);
    EXPECT_THAT(journal, ElementsAre("U:Start", "U:Start", "A:Start", "A:FixedUpdate", "U:Update", "U:Update",
                                     "A:Update", "L:LateUpdate", "A:LateUpdate"));
    journal.clear();
    world.Step(0.02f);
    EXPECT_THAT(journal, ElementsAre("A:FixedUpdate", "U:Update", "U:Update", "A:Update", "L:LateUpdate",
                                     "A:LateUpdate"));
}

// Time left over from one frame counts towards the next, and expectedTotal is the running count
// over all rows, so the order of the rows matters. A scaled dt of 0.05 gives two steps and keeps
// 0.01; the next 0.01 completes the third.
TEST_F(WorldTest, FixedStepsFollowTheAccumulatedScaledTime) {
    struct Counter : Component {
        int fixed = 0;
        void FixedUpdate() override { ++fixed; }
    };
    auto& c = world.CreateObject("A").AddComponent<Counter>();
    struct Case {
        float dt;
        float timeScale;
        int expectedTotal;
    };
    const Case cases[] = {
        {0.05f, 1, 2},    // 0.05 holds two steps, 0.01 left
        {0.01f, 1, 3},    // 0.02 reached
        {0.019f, 1, 3},   // 0.019 left
        {0.1f, 0, 3},     // paused time holds no steps
        {0.001f, 1, 4},   // 0.02 reached again
        {100.f, 1, 4 + kMaxFixedStepsPerFrame},  // capped
        {0.02f, 1, 5 + kMaxFixedStepsPerFrame},  // the dropped rest does not spill over
    };
    for (const Case& k : cases) {
        // Set before the step because the scale is applied to the dt of that step: 0.1 at scale 0
        // adds nothing to the 0.019 already waiting, and 0.001 at scale 1 then completes a step.
        world.SetTimeScale(k.timeScale);
        world.Step(k.dt);
        EXPECT_EQ(c.fixed, k.expectedTotal) << "after dt " << k.dt;
    }
}

// Awake and OnEnable depend on the whole chain of parents being active, not just the object
// itself. The child is never switched off at first; its parent alone holds its hooks back.
TEST_F(WorldTest, ActivationDrivesAwakeEnableAndDisable) {
    SceneObject& parent = world.CreateObject("P");
    SceneObject& child = world.CreateObject("C", &parent);
    parent.SetActive(false);
    child.AddComponent<Recorder>(&journal, "C");
    EXPECT_TRUE(journal.empty()) << "no Awake on an inactive object";
    EXPECT_TRUE(child.activeSelf());
    EXPECT_FALSE(child.activeInHierarchy());

    world.Step(0.01f);
    EXPECT_TRUE(journal.empty()) << "no Start or Update while inactive";

    parent.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("C:Awake", "C:OnEnable"));
    journal.clear();
    // Start has not run at this point, since no step has passed while the object was active. It
    // stays pending through the switching below and appears only in the last expectation.
    child.SetActive(false);
    EXPECT_THAT(journal, ElementsAre("C:OnDisable"));
    journal.clear();
    child.SetActive(true);
    EXPECT_THAT(journal, ElementsAre("C:OnEnable")) << "Awake runs once";
    journal.clear();

    // A component disabled by hand gets its hooks the same way.
    auto* r = child.GetComponent<Recorder>();
    r->SetEnabled(false);
    // The journal holds just the OnDisable from before this step: a disabled component on an
    // active object gets neither Start nor Update.
    world.Step(0.01f);
    EXPECT_THAT(journal, ElementsAre("C:OnDisable"));
    journal.clear();
    r->SetEnabled(true);
    world.Step(0.01f);
    EXPECT_THAT(journal, ElementsAre("C:OnEnable", "C:Start", "C:Update", "C:LateUpdate"));
}

// OnDisable and OnDestroy are the counterparts of OnEnable and Awake, so a component that never
// had the first pair gets neither of the second. It still leaves the object's component list when
// the step ends.
TEST_F(WorldTest, DestroyingAComponentThatNeverWokeRunsNoDestroyHook) {
    SceneObject& o = world.CreateObject("A");
    o.SetActive(false);
    auto& r = o.AddComponent<Recorder>(&journal, "A");
    world.Destroy(r);
    // Lookups skip the component from the moment Destroy is called, although its memory is
    // released only in the step below.
    EXPECT_EQ(o.GetComponent<Recorder>(), nullptr) << "a destroyed component is not found any more";
    world.Step(0.01f);
    EXPECT_TRUE(journal.empty());
    EXPECT_TRUE(o.components().empty());
}

// Loads one scene and then another, and checks the order of three things: teardown of the old
// scene, hooks of the new one, and the events sent to listeners. The persistent object must come
// through without any enable or disable hook.
TEST_F(WorldTest, SceneLoadDestroysTheOldSceneBeforeTheNewOneWakesAndKeepsPersistentObjects) {
    std::vector<std::string> events;
    world.RegisterScene(0, "_SCENE_LOGIN", [&](World& w) {
        SceneObject& keeper = w.CreateObject("Keeper");
        w.DontDestroyOnLoad(keeper);
        keeper.AddComponent<Recorder>(&journal, "Keeper");
        // Created under an object that is already persistent and never marked itself; it survives
        // through its parent.
        w.CreateObject("KeeperChild", &keeper).AddComponent<Marker>();
        w.CreateObject("Login").AddComponent<Recorder>(&journal, "Login");
    });
    world.RegisterScene(1, "_SCENE_MAINMENU",
                        [&](World& w) { w.CreateObject("Menu").AddComponent<Recorder>(&journal, "Menu"); });
    world.activeSceneChanged.Add([&](const SceneInfo& from, const SceneInfo& to) {
        events.push_back("changed " + from.name + " -> " + to.name);
    });
    world.sceneLoaded.Add([&](const SceneInfo& s) { events.push_back("loaded " + s.name); });

    world.LoadScene(0);
    EXPECT_EQ(world.Find("Login"), nullptr) << "a load takes effect on the next frame";
    world.Step(0.001f);
    EXPECT_EQ(world.activeScene().buildIndex, 0);
    // Handles are kept because the next load destroys Login, after which a pointer from Find could
    // not be tested.
    Handle<SceneObject> login = world.Find("Login")->GetHandle();
    Handle<SceneObject> keeperChild = world.Find("KeeperChild")->GetHandle();
    // Drops the hooks and events of the first load, so that the lists below describe the second
    // one alone.
    journal.clear();
    events.clear();

    world.LoadScene("_SCENE_MAINMENU");
    world.Step(0.001f);
    // No fixed step is due, as only 0.002 s have passed, so Start is not run ahead for everyone:
    // Menu gets it within the Update pass, just before its own first Update and after Keeper's.
    // Keeper comes first because it is the older root.
    EXPECT_THAT(journal, ElementsAre("Login:OnDisable", "Login:OnDestroy", "Menu:Awake", "Menu:OnEnable",
                                     "Keeper:Update", "Menu:Start", "Menu:Update", "Keeper:LateUpdate",
                                     "Menu:LateUpdate"));
    EXPECT_THAT(events, ElementsAre("changed _SCENE_LOGIN -> _SCENE_MAINMENU", "loaded _SCENE_MAINMENU"));
    EXPECT_FALSE(login);
    EXPECT_TRUE(keeperChild) << "children of a persistent object survive";
    EXPECT_EQ(world.activeScene().name, "_SCENE_MAINMENU");
}

// Whether an object survives a load follows from the tree it is in at that time, not from where it
// was created. Scene 0 is registered but never loaded; the objects made directly on the world
// count as scene objects and go when scene 1 loads.
TEST_F(WorldTest, ReparentingMovesAnObjectIntoTheSceneOfItsNewTree) {
    world.RegisterScene(0, "a", [](World&) {});
    world.RegisterScene(1, "b", [](World&) {});
    SceneObject& keeper = world.CreateObject("Keeper");
    world.DontDestroyOnLoad(keeper);
    SceneObject& sceneRoot = world.CreateObject("SceneRoot");
    SceneObject& moved = world.CreateObject("Moved", &keeper);
    moved.SetParent(&sceneRoot);
    SceneObject& rootAgain = world.CreateObject("RootAgain", &keeper);
    rootAgain.SetParent(nullptr);  // was in the persistent tree: stays persistent
    SceneObject& dropped = world.CreateObject("Dropped");
    world.DontDestroyOnLoad(dropped);
    dropped.SetParent(&sceneRoot);  // a persistent root put into the scene
    // All taken before the load, since two of these references are dead after the step.
    Handle<SceneObject> movedH = moved.GetHandle(), rootAgainH = rootAgain.GetHandle(), droppedH = dropped.GetHandle();

    world.LoadScene(1);
    world.Step(0.01f);
    EXPECT_FALSE(movedH);
    EXPECT_FALSE(droppedH);
    // ASSERT rather than EXPECT, because the next line dereferences the handle and must not run
    // when it is empty.
    ASSERT_TRUE(rootAgainH);
    EXPECT_TRUE(rootAgainH->IsPersistent());
}

// An index counts positions after the object has been taken out of the list: moving c to 0 turns
// abc into cab, and moving it to 99 puts it at the end again. Reading a child outside 0 to
// ChildCount() - 1 gives null instead of failing.
TEST_F(WorldTest, ChildrenKeepTheirOrderAndSiblingIndex) {
    SceneObject& p = world.CreateObject("P");
    SceneObject& a = world.CreateObject("a", &p);
    SceneObject& b = world.CreateObject("b", &p);
    SceneObject& c = world.CreateObject("c", &p);
    auto names = [&] {
        std::string s;
        for (int i = 0; i < p.ChildCount(); ++i) s += p.GetChild(i)->name();
        return s;
    };
    EXPECT_EQ(names(), "abc");
    EXPECT_EQ(b.GetSiblingIndex(), 1);
    a.SetAsLastSibling();
    EXPECT_EQ(names(), "bca");
    a.SetAsFirstSibling();
    EXPECT_EQ(names(), "abc");
    c.SetSiblingIndex(0);
    EXPECT_EQ(names(), "cab");
    c.SetSiblingIndex(99);  // clamped
    EXPECT_EQ(names(), "abc");
    EXPECT_EQ(p.GetChild(3), nullptr);
    EXPECT_EQ(p.GetChild(-1), nullptr);

    // A cycle is refused.
    {
        // Collects the log output for the length of this block, so that the refusal can be
        // recognised by its message. The parent stays as it was, here none.
        log::Capture capture;
        p.SetParent(&b);
        EXPECT_EQ(p.parent(), nullptr);
        EXPECT_TRUE(capture.Contains("descendant"));
    }
}

// P sits at (10, 0), scales by 2 and turns by 90 degrees, so that a mix-up in the order of
// scaling, turning and moving changes the results.
TEST_F(WorldTest, SetParentKeepsWorldPlacementOrLocalPlacement) {
    SceneObject& p = world.CreateObject("P");
    p.SetLocalPosition({10, 0, 0});
    p.SetLocalScale({2, 2, 1});
    p.SetLocalEulerAngles({0, 0, 90});
    SceneObject& kept = world.CreateObject("kept");
    kept.SetLocalPosition({10, 4, 0});
    kept.SetLocalScale({4, 4, 1});
    // The local values are recomputed to hold the world placement. The offset from P is (0, 4);
    // turned back by 90 degrees it is (4, 0), and halved it gives a local position of (2, 0). The
    // world scale stays 4 although P doubles it.
    kept.SetParent(&p, /*worldPositionStays=*/true);
    const Vec3 w = kept.position();
    EXPECT_NEAR(w.x, 10, 1e-4);
    EXPECT_NEAR(w.y, 4, 1e-4);
    EXPECT_NEAR(kept.lossyScale().x, 4, 1e-5);
    EXPECT_NEAR(kept.eulerAngles().z, 0, 1e-5);
    // Local (0, 2) scaled by 2 and turned by 90 degrees: (-4, 0) from the parent.
    EXPECT_NEAR(kept.localPosition().x, 2, 1e-4);
    EXPECT_NEAR(kept.localPosition().y, 0, 1e-4);

    SceneObject& local = world.CreateObject("local");
    local.SetLocalPosition({1, 0, 0});
    // The local values are kept and the world placement changes: (1, 0) doubled is (2, 0), turned
    // it is (0, 2), and added to P's position it is (10, 2).
    local.SetParent(&p, /*worldPositionStays=*/false);
    EXPECT_EQ(local.localPosition(), (Vec3{1, 0, 0}));
    EXPECT_NEAR(local.position().x, 10, 1e-4);
    EXPECT_NEAR(local.position().y, 2, 1e-4);

    // On the way out (3, -7) becomes (6, -14), then (14, 6), then (24, 6); the inverse has to undo
    // these in reverse order.
    const Vec3 back = p.InverseTransformPoint(p.TransformPoint({3, -7, 0}));
    EXPECT_NEAR(back.x, 3, 1e-4);
    EXPECT_NEAR(back.y, -7, 1e-4);
    // Sets a world position on a child, so the parent's transform has to be undone: the world
    // origin is (0, 5) in P's local space.
    local.SetPosition({0, 0, 0});
    EXPECT_NEAR(local.position().x, 0, 1e-4);
    EXPECT_NEAR(local.position().y, 0, 1e-4);
}

// A bare name is matched at any depth, whereas a name with slashes is followed step by step, from
// a root for the world and from the children for an object. Inactive objects are skipped unless
// the extra argument is true.
TEST_F(WorldTest, LookUpsByNamePathTagAndComponent) {
    SceneObject& canvas = world.CreateObject("DialogCanvas");
    SceneObject& panel = world.CreateObject("Panel", &canvas);
    SceneObject& title = world.CreateObject("Title", &panel);
    title.SetTag("ProfileCanvasTag");
    title.AddComponent<Marker>();
    SceneObject& hidden = world.CreateObject("Hidden", &canvas);
    hidden.SetTag("ProfileCanvasTag");
    hidden.AddComponent<OtherMarker>();
    hidden.SetActive(false);

    EXPECT_EQ(world.Find("Title"), &title);
    EXPECT_EQ(world.Find("DialogCanvas/Panel/Title"), &title);
    EXPECT_EQ(world.Find("Panel/Title"), nullptr) << "a path starts at a root";
    EXPECT_EQ(canvas.Find("Panel/Title"), &title);
    EXPECT_EQ(canvas.FindDeep("Title"), &title);
    EXPECT_EQ(world.Find("Hidden"), nullptr);
    EXPECT_EQ(world.Find("Hidden", true), &hidden);
    EXPECT_EQ(world.Find("DialogCanvas/Hidden"), nullptr);
    EXPECT_EQ(world.Find("DialogCanvas/Hidden", true), &hidden);

    EXPECT_EQ(world.FindWithTag("ProfileCanvasTag"), &title);
    // Two objects carry the tag, but Hidden is inactive, so only one is counted.
    EXPECT_EQ(world.FindObjectsWithTag("ProfileCanvasTag").size(), 1u);
    EXPECT_TRUE(title.CompareTag("ProfileCanvasTag"));

    EXPECT_EQ(world.FindObjectOfType<Marker>(), title.GetComponent<Marker>());
    EXPECT_EQ(world.FindObjectOfType<OtherMarker>(), nullptr);
    EXPECT_NE(world.FindObjectOfType<OtherMarker>(true), nullptr);
    EXPECT_EQ(canvas.GetComponentInChildren<Marker>(), title.GetComponent<Marker>());
    EXPECT_EQ(canvas.GetComponentInChildren<OtherMarker>(), nullptr);
    EXPECT_NE(canvas.GetComponentInChildren<OtherMarker>(true), nullptr);
    // Added only now: until here the one on Hidden was the only OtherMarker, which the lookups
    // above depend on.
    auto& onCanvas = canvas.AddComponent<OtherMarker>();
    EXPECT_EQ(title.GetComponentInParent<OtherMarker>(), &onCanvas);
    EXPECT_EQ(title.GetComponent<Marker>()->GetComponentInParent<OtherMarker>(), &onCanvas);
}

// Covers conversions between handle types and what a handle answers after its target died.
// Converting to the base type keeps the target, and As gives an empty handle when the target is
// not of the type asked for.
TEST_F(WorldTest, HandlesReadEmptyOnceTheirObjectIsGone) {
    SceneObject& o = world.CreateObject("A");
    auto& m = o.AddComponent<Marker>();
    Handle<Marker> typed = m.HandleAs<Marker>();
    Handle<Component> base = typed;
    EXPECT_TRUE(base == typed);
    EXPECT_TRUE(base.As<Marker>());
    EXPECT_FALSE(base.As<OtherMarker>());
    EXPECT_EQ(o.GetComponentHandle<Marker>().Get(), &m);
    Handle<Marker> empty;
    EXPECT_TRUE(empty == nullptr);

    world.Destroy(m);
    EXPECT_TRUE(typed) << "until the end of the frame";
    world.Step(0.01f);
    EXPECT_FALSE(typed);
    EXPECT_TRUE(typed == nullptr);
    // Called by its full name to read the raw pointer; writing typed-> would need a member behind
    // it and would dereference null.
    EXPECT_EQ(typed.operator->(), nullptr);
    EXPECT_TRUE(o.GetHandle()) << "only the component went";
}

// The scale is set after the timer and still counts, so time is measured as it passes. Each step
// is worth 0.1 * 0.5 = 0.05 s: 19 steps make 0.95 s, and the twentieth reaches the full second.
TEST_F(WorldTest, DestroyAfterCountsScaledSeconds) {
    SceneObject& o = world.CreateObject("A");
    Handle<SceneObject> h = o.GetHandle();
    world.DestroyAfter(o, 1.0f);
    world.SetTimeScale(0.5f);
    for (int i = 0; i < 19; ++i) world.Step(0.1f);
    EXPECT_TRUE(h);
    world.Step(0.1f);
    EXPECT_FALSE(h);
}

TEST_F(WorldTest, PauseAndQuitReachActiveComponentsOnly) {
    world.CreateObject("A").AddComponent<Recorder>(&journal, "A");
    SceneObject& b = world.CreateObject("B");
    b.AddComponent<Recorder>(&journal, "B");
    // B has already woken by now, so it is its inactive state that keeps the hooks from it.
    b.SetActive(false);
    journal.clear();
    world.SetApplicationPaused(true);
    world.SetApplicationPaused(false);
    world.Quit();
    // A second request is ignored: the expected list holds one Quit entry.
    world.Quit();
    EXPECT_THAT(journal, ElementsAre("A:Pause(true)", "A:Pause(false)", "A:Quit"));
    EXPECT_TRUE(world.quitRequested());
}

// Uses plain TEST because the fixture would already hold a live world, and the first expectation
// needs there to be none.
TEST(WorldCurrentTest, FallsBackToALiveWorldWhicheverOrderWorldsGo) {
    EXPECT_EQ(World::Current(), nullptr);
    auto a = std::make_unique<World>(std::make_shared<ManualClock>());
    EXPECT_EQ(World::Current(), a.get());
    auto b = std::make_unique<World>(std::make_shared<ManualClock>());
    EXPECT_EQ(World::Current(), b.get());
    a->Step(0.01f);
    EXPECT_EQ(World::Current(), b.get()) << "a step hands back the world that was current";
    // Removing a world that is not current must leave the current one alone, while c further down
    // is current when it goes and the choice has to fall back to b.
    a.reset();  // not the newest one
    EXPECT_EQ(World::Current(), b.get());
    auto c = std::make_unique<World>(std::make_shared<ManualClock>());
    c.reset();
    EXPECT_EQ(World::Current(), b.get()) << "never a destroyed world";
    b.reset();
    EXPECT_EQ(World::Current(), nullptr);
}

// Being marked as persistent does not spare an object here. All OnDisable hooks run before the
// first OnDestroy, parent before child in both rounds, so a destroy hook sees the other components
// disabled but not yet destroyed. No step was taken, so no Start is involved.
TEST_F(WorldTest, DestroyingTheWorldRunsEveryDestroyHook) {
    auto w = std::make_unique<World>(clock);
    SceneObject& keeper = w->CreateObject("Keeper");
    w->DontDestroyOnLoad(keeper);
    keeper.AddComponent<Recorder>(&journal, "Keeper");
    w->CreateObject("Child", &keeper).AddComponent<Recorder>(&journal, "Child");
    journal.clear();
    w.reset();
    EXPECT_THAT(journal, ElementsAre("Keeper:OnDisable", "Child:OnDisable", "Keeper:OnDestroy", "Child:OnDestroy"));
}

TEST_F(WorldTest, ServicesCanBeReplacedWithArguments) {
    struct Configured final : Service {
        Configured(World&, int v) : value(v) {}
        // The form that Service<T>() uses when it creates a missing service. The value 1 tells a
        // service made this way from the one emplaced with 7.
        explicit Configured(World& w) : Configured(w, 1) {}
        int value;
    };
    EXPECT_EQ(world.Service<Configured>().value, 1);
    // Replaces the existing instance, so a reference obtained from an earlier Service call must
    // not be kept across this line.
    EXPECT_EQ(world.EmplaceService<Configured>(world, 7).value, 7);
    EXPECT_EQ(world.Service<Configured>().value, 7);
    EXPECT_EQ(world.FindService<Configured>()->value, 7);
}

}  // namespace
}  // namespace engine
