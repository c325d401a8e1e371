/*
 * Drives the controls and the page view as a player would: a test builds a widget in a fresh
 * world, injects taps, drags or keys, steps the world and compares values and recorded callbacks.
 * Delegates write to logs, so the order and number of callbacks are checked along with the final
 * state. PageViewTest adds a four-page view and a swipe helper to the shared fixture.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_system.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

class ControlsTest : public ::testing::Test {
protected:
    // The order of these members matters: the canvas needs the world, root needs the canvas, and
    // the injector needs the world.
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    SceneObject& root = canvas.sceneObject();
    InputInjector input{world};

    void Step(int n = 1) {
        // A fixed step of one sixtieth of a second, so Step(120) stands for two seconds.
        for (int i = 0; i < n; ++i) world.Step(1.f / 60.f);
    }
    Vec2 At(Component& c) { return input.CenterOf(*RectTransform::Of(c.sceneObject())); }
};

TEST_F(ControlsTest, ButtonClicksOnlyWhileInteractable) {
    Button& b = ui::CreateButton(root, "Ok", "OK", {300, 100});
    int clicks = 0;
    b.onClick.Add([&] { ++clicks; });
    input.Tap(At(b));
    Step();
    EXPECT_EQ(clicks, 1);
    // Written straight to the field, which is enough because the state is worked out at each
    // query.
    b.interactable = false;
    input.Tap(At(b));
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(b.state(), SelectionState::Disabled);
    // A canvas group that is not interactable locks the controls below it.
    b.interactable = true;
    auto& group = root.AddComponent<CanvasGroup>();
    group.interactable = false;
    input.Tap(At(b));
    Step();
    EXPECT_EQ(clicks, 1);
    // Unlocking the group alone brings the button back; nothing on the button itself has to be
    // reset.
    group.interactable = true;
    input.Tap(At(b));
    Step();
    EXPECT_EQ(clicks, 2);
    // The target graphic is tinted by state (the pointer still rests on it).
    EXPECT_EQ(b.state(), SelectionState::Highlighted);
    EXPECT_EQ(b.targetGraphic->stateTint, b.colors.highlighted);
}

TEST_F(ControlsTest, ToggleReportsChangesAndGroupKeepsOneOn) {
    Toggle& a = ui::CreateToggle(root, "A", "a", {300, 60}, {0, 100});
    Toggle& b = ui::CreateToggle(root, "B", "b", {300, 60}, {0, -100});
    std::vector<std::string> log;
    a.onValueChanged.Add([&](bool on) { log.push_back(std::string("a") + (on ? "1" : "0")); });
    b.onValueChanged.Add([&](bool on) { log.push_back(std::string("b") + (on ? "1" : "0")); });
    input.Tap(At(a));
    Step();
    EXPECT_TRUE(a.isOn());
    EXPECT_TRUE(a.graphic->enabled());
    input.Tap(At(a));
    Step();
    EXPECT_FALSE(a.isOn());
    EXPECT_FALSE(a.graphic->enabled());
    // The silent setter adds nothing to the log, which still holds just the two taps.
    a.SetIsOnWithoutNotify(true);
    EXPECT_EQ(log, (std::vector<std::string>{"a1", "a0"}));

    auto& group = root.AddComponent<ToggleGroup>();
    // Toggle a joins while on and b joins while off, so neither has to change.
    a.SetGroup(&group);
    b.SetGroup(&group);
    log.clear();
    b.SetIsOn(true);
    EXPECT_FALSE(a.isOn());
    // The toggle that goes off reports before the one that goes on.
    EXPECT_EQ(log, (std::vector<std::string>{"a0", "b1"}));
    // The last one on stays on.
    input.Tap(At(b));
    Step();
    EXPECT_TRUE(b.isOn());
    group.allowSwitchOff = true;
    // With switching off allowed, the same last toggle can now be turned off, leaving none on.
    b.SetIsOn(false);
    EXPECT_TRUE(group.ActiveToggles().empty());
}

TEST_F(ControlsTest, SliderClampsRoundsAndFollowsThePointer) {
    Slider& s = ui::CreateSlider(root, "Bet", {1000, 40}, 0, 20);
    s.SetWholeNumbers(true);
    std::vector<float> values;
    s.onValueChanged.Add([&](float v) { values.push_back(v); });
    s.SetValue(7.6f);
    EXPECT_EQ(s.value(), 8);
    s.SetValue(99);
    EXPECT_EQ(s.value(), 20);
    s.SetValue(20);  // unchanged: no callback
    s.SetValueWithoutNotify(3);
    // Five sets lead to two callbacks: 7.6 rounds to 8, 99 clamps to 20, the repeat is no change
    // and the last one is silent.
    EXPECT_EQ(values, (std::vector<float>{8, 20}));
    // 3 in a range of 0 to 20 is 0.15.
    EXPECT_FLOAT_EQ(s.normalizedValue(), 0.15f);
    // The fill follows the value.
    EXPECT_FLOAT_EQ(s.fillRect->anchorMax().x, 0.15f);

    // A press at three quarters of the track jumps there; a drag follows.
    const Vec2 left = input.ScreenPoint(s.sceneObject().TransformPoint({-500, 0, 0}));
    input.Press(left + Vec2{750 * ScreenOf(world).scaleFactor(), 0});
    Step();
    // 750 of 1000 units is 0.75 of the range 0 to 20.
    EXPECT_EQ(s.value(), 15);
    input.Move(left + Vec2{100 * ScreenOf(world).scaleFactor(), 0}).Release();
    Step();
    // 100 of 1000 units is 0.1 of the range, so 2.
    EXPECT_EQ(s.value(), 2);
    // Shrinking the range clamps the value and reports it.
    s.SetValue(18);
    // Cleared after the set to 18, so that only the clamping to the new maximum is recorded.
    values.clear();
    s.SetMaxValue(10);
    EXPECT_EQ(s.value(), 10);
    EXPECT_EQ(values, (std::vector<float>{10}));
}

TEST_F(ControlsTest, InputFieldTypingLimitSubmitAndEndEdit) {
    InputField& f = ui::CreateInputField(root, "Chat", {600, 80}, "Yaz...");
    f.characterLimit = 5;
    std::vector<std::string> log;
    f.onValueChanged.Add([&](const std::string& t) { log.push_back("value:" + t); });
    f.onSubmit.Add([&](const std::string& t) { log.push_back("submit:" + t); });
    f.onEndEdit.Add([&](const std::string& t) { log.push_back("end:" + t); });

    // Typing before the field has the focus does nothing.
    input.Type("x");
    Step();
    EXPECT_EQ(f.text(), "");
    input.Tap(At(f));
    Step();
    EXPECT_TRUE(f.isFocused());
    // The first text fills the limit of five, so the second changes nothing and causes no
    // callback.
    input.Type("Şeker").Type("ler");
    Step();
    EXPECT_EQ(f.text(), "Şeker");  // five code points, the rest cut
    input.Key(KeyCode::Backspace);
    Step();
    // One Backspace removes one code point.
    EXPECT_EQ(f.text(), "Şeke");
    input.Key(KeyCode::Return);
    Step();
    EXPECT_FALSE(f.isFocused());
    // Return submits first and then ends the edit, both with the same text.
    EXPECT_EQ(log, (std::vector<std::string>{"value:Şeker", "value:Şeke", "submit:Şeke", "end:Şeke"}));

    // Escape restores the text from before the edit and is not the back key.
    log.clear();
    input.Tap(At(f));
    // The text has four code points here, so the exclamation mark still fits the limit.
    input.Type("!");
    input.Key(KeyCode::Escape);
    Step();
    EXPECT_EQ(f.text(), "Şeke");
    EXPECT_FALSE(world.Service<InputSystem>().BackKeyPressedThisFrame());
    // Restoring the old text counts as a change and is reported before the end of the edit.
    EXPECT_EQ(log, (std::vector<std::string>{"value:Şeke!", "value:Şeke", "end:Şeke"}));

    // A press elsewhere ends the edit; the label shows the typed text, not markup.
    log.clear();
    input.Tap(At(f));
    Step();
    input.Type("<b");
    Step();
    input.Tap(input.ScreenPoint({800, 500, 0}));
    Step();
    // Four code points plus "<" reach the limit, so the "b" is dropped.
    EXPECT_EQ(log.back(), "end:Şeke<");
    // With the focus gone, the label no longer carries the caret that is appended during an edit.
    EXPECT_EQ(f.textComponent->text, "Şeke<");
    EXPECT_FALSE(f.textComponent->richText);

    // Not interactable: no focus, no typing; code may still set the text (cut to the limit).
    f.interactable = false;
    input.Tap(At(f));
    input.Type("zz");
    Step();
    EXPECT_FALSE(f.isFocused());
    f.SetText("1234567");
    EXPECT_EQ(f.text(), "12345");
}

TEST_F(ControlsTest, NumberFieldsFilterWhatIsTyped) {
    InputField& f = ui::CreateInputField(root, "Code", {600, 80}, "");
    f.contentType = InputField::ContentType::IntegerNumber;
    // Focus taken by code works like a tap, so typing is accepted straight away.
    f.ActivateInputField();
    input.Type("-12a3-4");
    Step();
    // The letter is refused, and so is the second minus, because the text is no longer empty.
    EXPECT_EQ(f.text(), "-1234");
}

TEST_F(ControlsTest, DropdownOpensAListAndPicksAnOption) {
    Dropdown& d = ui::CreateDropdown(root, "Subjects", {500, 80}, {0, 200});
    d.AddOptions({"Hile", "Küfür", "Diğer"});
    std::vector<int> picked;
    d.onValueChanged.Add([&](int v) { picked.push_back(v); });
    // The value is 0 from the start, so the first option added becomes the caption without a
    // callback.
    EXPECT_EQ(d.captionText->text, "Hile");
    input.Tap(At(d));
    Step();
    ASSERT_TRUE(d.IsExpanded());
    Step();  // layout of the list
    // Rows are named by their index when the list opens, so this is the third option.
    SceneObject* item = d.listObject()->FindDeep("Item 2");
    ASSERT_NE(item, nullptr);
    input.Tap(input.CenterOf(*RectTransform::Of(*item)));
    Step();
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(d.value(), 2);
    EXPECT_EQ(d.captionText->text, "Diğer");
    EXPECT_EQ(picked, (std::vector<int>{2}));
    // A press outside the list closes it without a choice.
    input.Tap(At(d));
    Step();
    // This point lies outside the list, so the press lands on the full-screen blocker, which
    // closes it.
    input.Tap(input.ScreenPoint({-900, -500, 0}));
    Step();
    EXPECT_FALSE(d.IsExpanded());
    EXPECT_EQ(picked.size(), 1u);
    d.SetValue(7);
    // With three options, 7 is clamped to the last index, which is already selected.
    EXPECT_EQ(d.value(), 2);
}

class PageViewTest : public ControlsTest {
protected:
    PageView* view = nullptr;
    std::vector<std::string> events;
    void SetUp() override {
        view = &ui::CreatePageView(root, "Rooms", {800, 400});
        // The images are created far smaller than a page, so the positions checked later come from
        // the view's layout and not from their own size.
        for (int i = 0; i < 4; ++i) ui::CreateImage(view->content->sceneObject(), "Page" + std::to_string(i), "", {10, 10});
        view->onPageChangeStarted.Add([this](int p) { events.push_back("start:" + std::to_string(p)); });
        view->onPageChanged.Add([this](int p) { events.push_back("page:" + std::to_string(p)); });
        view->onPageChangeEnded.Add([this](int p) { events.push_back("end:" + std::to_string(p)); });
        // Gives the view a frame to lay out its pages before a test reads positions.
        Step();
    }
    float ContentX() const { return view->content->anchoredPosition().x; }
    void Swipe(float dx, int frames) {
        const Vec2 p = At(*view);
        input.Press(p);
        // The pointer moves in equal parts, one per frame, so dx and frames together set the
        // speed: -300 over 10 is 30 units a frame, -60 over 30 only 2.
        for (int i = 1; i <= frames; ++i) {
            input.Move(p + Vec2{dx * static_cast<float>(i) / static_cast<float>(frames) * ScreenOf(world).scaleFactor(), 0});
            Step();
        }
        input.Release();
        Step();
    }
};

TEST_F(PageViewTest, PagesAreLaidSideBySide) {
    EXPECT_EQ(view->pageCount(), 4);
    EXPECT_FLOAT_EQ(view->pageWidth(), 800);
    // The third page starts at 2 * 800, and its centre is another 400 along.
    EXPECT_FLOAT_EQ(RectTransform::Of(*view->content->sceneObject().GetChild(2))->anchoredPosition().x, 2 * 800 + 400);
    EXPECT_FLOAT_EQ(ContentX(), 0);
}

TEST_F(PageViewTest, ASwipeSnapsToTheNextPageAndReportsTheChange) {
    Swipe(-300, 10);
    // Two seconds of frames let the snapping finish before the position is compared.
    Step(120);
    EXPECT_EQ(view->currentPage(), 1);
    EXPECT_FLOAT_EQ(ContentX(), -800);
    EXPECT_FALSE(view->IsMoving());
    // The start event names the page being left, the end event the page the view settles on.
    EXPECT_EQ(events, (std::vector<std::string>{"start:0", "page:1", "end:1"}));
}

TEST_F(PageViewTest, AShortSlowDragSpringsBack) {
    Swipe(-60, 30);
    Step(120);
    EXPECT_EQ(view->currentPage(), 0);
    EXPECT_FLOAT_EQ(ContentX(), 0);
    // A drag that returns still reports a start and an end, with the same page and no page change
    // between them.
    EXPECT_EQ(events, (std::vector<std::string>{"start:0", "end:0"}));
}

TEST_F(PageViewTest, GoAndJumpToPages) {
    view->GoToPage(3);
    Step(5);
    // Five frames in, the scroll is still under way, so GoToPage animates.
    EXPECT_TRUE(view->IsMoving());
    Step(120);
    EXPECT_EQ(view->currentPage(), 3);
    // Three pages of 800 units, negative because the content moves left.
    EXPECT_FLOAT_EQ(ContentX(), -2400);
    // Passing pages on the way are reported as they become the nearest.
    EXPECT_EQ(events, (std::vector<std::string>{"start:0", "page:1", "page:2", "page:3", "end:3"}));
    events.clear();
    view->JumpToPage(1);
    // No step comes before this check: a jump moves the content and sends its events within the
    // call.
    EXPECT_FLOAT_EQ(ContentX(), -800);
    EXPECT_EQ(events, (std::vector<std::string>{"start:3", "page:1", "end:1"}));
    events.clear();
    view->JumpToPage(1);  // the page already shown
    view->NextPage();
    // Called twice without a step between, and the view ends two pages on, so the second call
    // counts from the first one's target.
    view->NextPage();
    Step(120);
    EXPECT_EQ(view->currentPage(), 3);
    // An index past the end leaves the view on the last page.
    view->JumpToPage(99);
    EXPECT_EQ(view->currentPage(), 3);
}

}  // namespace
}  // namespace engine
