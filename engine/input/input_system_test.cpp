/*
 * Drives the input system with scripted events in a small canvas scene and checks which objects
 * hear what, and in which order. Recorder and Clicker components write into one shared log, so a
 * single expected list also covers the order between objects. Injected events wait in the queue
 * until Step, which lets a test decide what falls into the same frame. The hit-test case instead
 * calls Raycast directly and needs no step.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

// Writes every event it gets into a shared journal, as "<name>:<event>".
class Recorder : public Component,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IInitializePotentialDragHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler,
                 public IDropHandler {
public:
    // With drags false the log keeps only down, up and click.
    Recorder(std::vector<std::string>* log, bool drags = true) : log_(log), drags_(drags) {}
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnInitializePotentialDrag(PointerEventData&) override { Add("potential"); }
    void OnBeginDrag(PointerEventData& e) override {
        Add("begin");
        // Runs inside the begin-drag call, so a test can change the scene or the event data in the
        // middle of a gesture.
        if (onBegin) onBegin(e);
    }
    void OnDrag(PointerEventData&) override { Add("drag"); }
    void OnEndDrag(PointerEventData&) override { Add("end"); }
    void OnDrop(PointerEventData& e) override {
        Add("drop");
        // Read during the call, while pointerDrag is set; no dragged object gives an empty name.
        dropped = e.pointerDrag ? e.pointerDrag->name() : "";
    }
    std::function<void(PointerEventData&)> onBegin;
    std::string dropped;

private:
    void Add(const char* what) {
        // This filters the log, not the events: the component still implements the drag interfaces
        // and is still chosen as drag target.
        if (!drags_ && std::string(what) != "down" && std::string(what) != "up" && std::string(what) != "click") return;
        log_->push_back(sceneObject().name() + ":" + what);
    }
    std::vector<std::string>* log_;
    bool drags_;
};

// Only presses and clicks.
class Clicker : public Component, public IPointerDownHandler, public IPointerUpHandler, public IPointerClickHandler {
public:
    // With no drag interface here, the search for a drag handler passes this object and goes on to
    // its parents, which a Recorder would stop.
    explicit Clicker(std::vector<std::string>* log) : log_(log) {}
    void OnPointerDown(PointerEventData&) override { log_->push_back(sceneObject().name() + ":down"); }
    void OnPointerUp(PointerEventData&) override { log_->push_back(sceneObject().name() + ":up"); }
    void OnPointerClick(PointerEventData&) override { log_->push_back(sceneObject().name() + ":click"); }

private:
    std::vector<std::string>* log_;
};

// The order of the members matters: canvas, input and system are built from world, so it is
// declared before them. The log comes first and is destroyed last, because components in the world
// keep a pointer to it.
class InputTest : public ::testing::Test {
protected:
    std::vector<std::string> log;
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    InputInjector input{world};
    InputSystem& system = world.Service<InputSystem>();

    void Step() { world.Step(1.f / 60.f); }
    Image& Box(SceneObject& parent, const std::string& name, Vec2 size, Vec2 pos) {
        return ui::CreateImage(parent, name, "", size, pos);
    }
    Vec2 At(SceneObject& o) { return input.CenterOf(*RectTransform::Of(o)); }
};

TEST_F(InputTest, HitTestTakesTheLastDrawnTargetAndRespectsGroupsAndMasks) {
    Image& back = Box(canvas.sceneObject(), "Back", {400, 400}, {0, 0});
    Image& front = Box(canvas.sceneObject(), "Front", {100, 100}, {0, 0});
    // Child spans 100 to 200 from the middle of Back, clear of the shared centre, where Back and
    // Front alone overlap.
    Image& child = Box(back.sceneObject(), "Child", {100, 100}, {150, 0});
    const Vec2 centre = At(front.sceneObject());
    EXPECT_EQ(system.Raycast(centre).object, &front.sceneObject());
    // Not a raycast target: the hit goes through.
    front.raycastTarget = false;
    EXPECT_EQ(system.Raycast(centre).object, &back.sceneObject());
    front.raycastTarget = true;
    // A group that does not block raycasts lets hits through its subtree.
    auto& group = front.sceneObject().AddComponent<CanvasGroup>();
    group.blocksRaycasts = false;
    EXPECT_EQ(system.Raycast(centre).object, &back.sceneObject());
    group.blocksRaycasts = true;
    EXPECT_EQ(system.Raycast(centre).object, &front.sceneObject());
    // A canvas of a higher sorting order lies on top.
    Canvas& overlay = ui::CreateCanvas(world, "Overlay", 10);
    Image& cover = Box(overlay.sceneObject(), "Cover", {50, 50}, {0, 0});
    EXPECT_EQ(system.Raycast(centre).object, &cover.sceneObject());
    // Switched off so that Cover does not hide the boxes from the checks at the centre below.
    overlay.sceneObject().SetActive(false);
    // A mask hides the parts of its children outside it from hits too.
    back.sceneObject().AddComponent<Mask>();
    RectTransform::Of(child.sceneObject())->SetAnchoredPosition({230, 0});  // half outside the 400-wide mask
    // Child now spans 180 to 280 and the mask ends at 200, so the point at 190 is inside it and
    // the one at 270 outside. Back itself ends at 200 too, which leaves nothing to hit at 270.
    const Vec2 inside = input.ScreenPoint(child.sceneObject().TransformPoint({-40, 0, 0}));
    const Vec2 outside = input.ScreenPoint(child.sceneObject().TransformPoint({40, 0, 0}));
    EXPECT_EQ(system.Raycast(inside).object, &child.sceneObject());
    EXPECT_EQ(system.Raycast(outside).object, nullptr);
    // Inactive objects are not hit.
    front.sceneObject().SetActive(false);
    EXPECT_EQ(system.Raycast(centre).object, &back.sceneObject());
}

// Runs one gesture over several frames, so that the per-frame flags and the merging of moves are
// checked along with the event order.
TEST_F(InputTest, DragSendsItsEventsInOrderWithDropBeforeEndDrag) {
    Image& slot = Box(canvas.sceneObject(), "Slot", {150, 150}, {400, 0});
    Image& tile = Box(canvas.sceneObject(), "Tile", {98, 132}, {0, 0});
    auto& tileRec = tile.sceneObject().AddComponent<Recorder>(&log);
    auto& slotRec = slot.sceneObject().AddComponent<Recorder>(&log);
    // The dragged tile lets hits pass while it travels, so the slot gets the drop.
    auto& group = tile.sceneObject().AddComponent<CanvasGroup>();
    tileRec.onBegin = [&](PointerEventData&) { group.blocksRaycasts = false; };
    (void)slotRec;

    const Vec2 start = At(tile.sceneObject());
    const Vec2 target = At(slot.sceneObject());
    input.Press(start);
    Step();
    EXPECT_TRUE(system.PointerWentDownThisFrame());
    EXPECT_EQ(log, (std::vector<std::string>{"Tile:down", "Tile:potential"}));
    // An empty frame: the down flag must not last beyond the frame of the press.
    Step();
    EXPECT_FALSE(system.PointerWentDownThisFrame());
    // Below the drag threshold nothing happens.
    input.Move(start + Vec2{4, 0});
    Step();
    // Four pixels give 16 against the squared threshold of 100, so the log still holds just the
    // two entries from the press.
    EXPECT_EQ(log.size(), 2u);
    // Both moves fall into one frame and merge, giving one begin and one drag. The move to the
    // slot adds the second drag, and the release at that same point adds none.
    input.Move(start + Vec2{50, 0}).Move(start + Vec2{100, 0});
    Step();
    input.Move(target);
    Step();
    input.Release(target);
    Step();
    // The tile is both pressed and dragged, so its up comes at the release and not at the start of
    // the drag. There is no click, because the slot is what lies under the release.
    EXPECT_EQ(log, (std::vector<std::string>{"Tile:down", "Tile:potential", "Tile:begin", "Tile:drag", "Tile:drag",
                                             "Tile:up", "Slot:drop", "Tile:end"}));
    EXPECT_EQ(slotRec.dropped, "Tile");
    EXPECT_TRUE(system.PointerWentUpThisFrame());
    EXPECT_FALSE(system.IsDragging());
}

TEST_F(InputTest, ClickNeedsTheReleaseOverThePressedObjectAndNoDrag) {
    Image& a = Box(canvas.sceneObject(), "A", {100, 100}, {-300, 0});
    Image& b = Box(canvas.sceneObject(), "B", {100, 100}, {300, 0});
    a.sceneObject().AddComponent<Clicker>(&log);
    b.sceneObject().AddComponent<Clicker>(&log);
    input.Tap(At(a.sceneObject()));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:up", "A:click"}));
    log.clear();
    // Released elsewhere: no click.
    input.Press(At(a.sceneObject())).Release(At(b.sceneObject()));
    Step();
    // The up goes to the pressed object wherever the release happens. B hears nothing, as it was
    // never pressed.
    EXPECT_EQ(log, (std::vector<std::string>{"A:down", "A:up"}));
}

TEST_F(InputTest, DragStartingElsewhereCancelsTheClickOfThePress) {
    // A button inside a scroll list: the press goes to the button, the drag
    // to the list; the button hears pointer up at the drag's start and no click.
    Image& list = Box(canvas.sceneObject(), "List", {600, 600}, {0, 0});
    auto& listRec = list.sceneObject().AddComponent<Recorder>(&log);
    Image& row = Box(list.sceneObject(), "Row", {500, 100}, {0, 0});
    row.sceneObject().AddComponent<Clicker>(&log);
    (void)listRec;
    const Vec2 p = At(row.sceneObject());
    // All three events run in one step. The 80 pixels pass the threshold of 10, and the release
    // repeats the move's point, so it adds no further drag.
    input.Press(p).Move(p + Vec2{0, 80}).Release(p + Vec2{0, 80});
    Step();
    // Row hears its up between the list's begin and first drag. The list is also the nearest drop
    // handler under the release, so it receives the drop of its own drag.
    EXPECT_EQ(log, (std::vector<std::string>{"Row:down", "List:potential", "List:begin", "Row:up", "List:drag",
                                             "List:drop", "List:end"}));
}

TEST_F(InputTest, ADisabledHandlerPassesTheEventToItsParents) {
    Image& parent = Box(canvas.sceneObject(), "Parent", {300, 300}, {0, 0});
    Image& child = Box(parent.sceneObject(), "Child", {100, 100}, {0, 0});
    // Without false the press would also log Parent:potential, since this Recorder is the nearest
    // drag handler too.
    parent.sceneObject().AddComponent<Recorder>(&log, false);
    auto& childRec = child.sceneObject().AddComponent<Recorder>(&log, false);
    // Just the handler is disabled. The child's image is still the topmost hit, and the search for
    // a handler starts there and goes up to Parent.
    childRec.SetEnabled(false);
    input.Tap(At(child.sceneObject()));
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Parent:down", "Parent:up", "Parent:click"}));
}

TEST_F(InputTest, ThresholdCanBeSwitchedOffByThePotentialDragHandler) {
    Image& knob = Box(canvas.sceneObject(), "Knob", {100, 100}, {0, 0});
    struct Eager : Recorder {
        using Recorder::Recorder;
        // Replaces the logging version, which is why no Knob:potential appears below. The flag
        // lasts for this press, as the next one sets it back to true.
        void OnInitializePotentialDrag(PointerEventData& e) override { e.useDragThreshold = false; }
    };
    knob.sceneObject().AddComponent<Eager>(&log);
    const Vec2 p = At(knob.sceneObject());
    // One pixel is far below the threshold of 10, so the drag can begin only because the flag was
    // switched off.
    input.Press(p).Move(p + Vec2{1, 0});
    Step();
    EXPECT_EQ(log, (std::vector<std::string>{"Knob:down", "Knob:begin", "Knob:drag"}));
}

TEST_F(InputTest, BackKeyAndEscape) {
    input.Back();
    Step();
    EXPECT_TRUE(system.BackKeyPressedThisFrame());
    // A frame without input clears the flag.
    Step();
    EXPECT_FALSE(system.BackKeyPressedThisFrame());
    // Nothing is selected, so no text handler can use the Escape and it counts as the back key.
    input.Key(KeyCode::Escape);
    Step();
    EXPECT_TRUE(system.BackKeyPressedThisFrame());
}

TEST_F(InputTest, ObjectDestroyedDuringTheDragEndsItQuietly) {
    Image& tile = Box(canvas.sceneObject(), "Tile", {100, 100}, {0, 0});
    tile.sceneObject().AddComponent<Recorder>(&log);
    const Vec2 p = At(tile.sceneObject());
    // Forty pixels start the drag, so the last entry before the destroy is Tile:drag.
    input.Press(p).Move(p + Vec2{40, 0});
    Step();
    world.Destroy(tile.sceneObject());
    // Destruction is deferred to the end of the frame, so this step completes it before more input
    // arrives.
    Step();
    input.Move(p + Vec2{80, 0}).Release(p + Vec2{80, 0});
    Step();
    // The press and drag handles no longer resolve, so the move and the release send no further
    // drag, up, drop or end. The release still clears the dragging flag.
    EXPECT_EQ(log.back(), "Tile:drag");
    EXPECT_FALSE(system.IsDragging());
}

}  // namespace
}  // namespace engine
