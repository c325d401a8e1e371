#include "engine/ui/infinite_scroll.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/io/resources.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

// A 400-high frame whose content stacks the items of the templates
// "ItemA", "ItemB", "ItemC" (each `itemHeight` high) top down.
class InfiniteScrollTest : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"ItemA", "ItemB", "ItemC"})
            Resources::RegisterTemplate(name, [this, name](World&, SceneObject* parent) -> SceneObject* {
                return &ui::CreateRect(*parent, name, {600, itemHeight});
            });
    }
    void TearDown() override {
        for (const char* name : {"ItemA", "ItemB", "ItemC"}) Resources::UnregisterTemplate(name);
    }
    InfiniteVerticalScroll& Make(std::vector<std::string> children) {
        auto& frame = ui::CreateRect(canvas.sceneObject(), "Frame", {600, 400});
        auto& content = ui::CreateRect(frame, "Content", {600, 0});
        auto* rt = content.GetComponent<RectTransform>();
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        rt->SetSizeDelta({0, 0});
        auto& layout = content.AddComponent<VerticalLayoutGroup>();
        layout.childForceExpandHeight = false;
        content.AddComponent<ContentSizeFitter>().verticalFit = ContentSizeFitter::FitMode::PreferredSize;
        for (const auto& c : children) Resources::Instantiate(c, &content);
        auto& s = frame.AddComponent<InfiniteVerticalScroll>();
        s.content = rt->HandleAs<RectTransform>();
        return s;
    }
    std::vector<std::string> Items(InfiniteScroll& s) {
        std::vector<std::string> out;
        for (const auto& c : s.content->sceneObject().children())
            if (c->activeSelf() && !c->IsDestroyed()) out.push_back(c->name());
        return out;
    }
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) world.Step(1.f / 60.f);
    }

    float itemHeight = 100;
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
};

TEST_F(InfiniteScrollTest, CopiesCycleThroughTheTemplatesLastChildFirst) {
    auto& s = Make({"ItemA", "ItemB", "ItemC"});
    s.Init();
    EXPECT_EQ(s.templates().size(), 3u);
    EXPECT_EQ(Items(s), (std::vector<std::string>{"ItemC", "ItemB", "ItemA", "ItemC"}));
    EXPECT_EQ(s.itemTypeEnd(), 1);
}

TEST_F(InfiniteScrollTest, FillsBothWaysInCycleAndKeepsTheVisibleItemsInPlace) {
    auto& s = Make({"ItemA", "ItemB", "ItemC"});
    Step(30);
    const auto items = Items(s);
    ASSERT_GE(items.size(), 6u);
    // One unbroken cycle C, B, A, C, B, A... read top down.
    const std::vector<std::string> cycle{"ItemC", "ItemB", "ItemA"};
    size_t k = 0;
    while (cycle[k] != items[0]) ++k;
    for (size_t i = 0; i < items.size(); ++i) EXPECT_EQ(items[i], cycle[(k + i) % 3]) << i;
    // The copies put in front moved the content up by their height, so the
    // first copies made still sit at the frame's top.
    const float y = s.content->anchoredPosition().y;
    EXPECT_GE(y, 200.f);
    EXPECT_FLOAT_EQ(std::fmod(y, itemHeight), 0.f);
}

TEST_F(InfiniteScrollTest, AFrameTallerThanAllTemplatesIsFilledWithRepeats) {
    itemHeight = 50;
    auto& s = Make({"ItemA", "ItemB"});
    s.Init();
    EXPECT_EQ(Items(s).size(), 8u);  // 400 / 50
    // A child without a registered template is not taken.
    auto& t = Make({"Unknown", "ItemA"});
    t.Init();
    EXPECT_EQ(t.templates().size(), 1u);
}

}  // namespace
}  // namespace engine
