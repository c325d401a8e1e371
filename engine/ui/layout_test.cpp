#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

class LayoutTest : public ::testing::Test {
protected:
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    SceneObject& root = canvas.sceneObject();

    void Step() { world.Step(1.f / 60.f); }
    static Vec2 Pos(SceneObject& o) { return RectTransform::Of(o)->anchoredPosition(); }
    // Centre of a child in its parent's space.
    static Vec2 Centre(SceneObject& o) { return o.localPosition().xy(); }
};

TEST(RectTransformTest, AnchorsPivotAndWorldCorners) {
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    SceneObject& panel = ui::CreateRect(canvas.sceneObject(), "Panel", {400, 200}, {100, 50});
    RectTransform* rt = RectTransform::Of(panel);
    EXPECT_EQ(rt->rect(), Rect(-200, -100, 400, 200));
    const auto c = rt->WorldCorners();
    EXPECT_EQ(c[0], Vec3(-100, -50, 0));
    EXPECT_EQ(c[2], Vec3(300, 150, 0));

    // A pivot change keeps the anchored position: the rectangle moves.
    rt->SetPivot({0, 1});
    EXPECT_EQ(rt->anchoredPosition(), Vec2(100, 50));
    EXPECT_EQ(rt->WorldCorners()[1], Vec3(100, 50, 0));

    // Anchored to the canvas's top-right corner.
    SceneObject& badge = ui::CreateRect(canvas.sceneObject(), "Badge", {80, 80});
    RectTransform* brt = RectTransform::Of(badge);
    brt->SetAnchors({1, 1}, {1, 1});
    brt->SetAnchoredPosition({-40, -40});
    EXPECT_EQ(badge.position(), Vec3(960 - 40, 540 - 40, 0));
}

TEST(RectTransformTest, StretchedChildFollowsItsParentsSize) {
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    SceneObject& panel = ui::CreateRect(canvas.sceneObject(), "Panel", {400, 200});
    SceneObject& fill = ui::CreateStretched(panel, "Fill");
    RectTransform::Of(fill)->SetOffsetMin({10, 10});
    RectTransform::Of(fill)->SetOffsetMax({-10, -10});
    SceneObject& corner = ui::CreateRect(panel, "Corner", {20, 20});
    RectTransform::Of(corner)->SetAnchors({0, 0}, {0, 0});
    RectTransform::Of(corner)->SetAnchoredPosition({10, 10});

    RectTransform::Of(panel)->SetSizeDelta({600, 300});
    EXPECT_EQ(RectTransform::Of(fill)->size(), Vec2(580, 280));
    EXPECT_EQ(corner.position(), Vec3(-300 + 10, -150 + 10, 0));

    // A new parent of another size is picked up when the tree is next laid out.
    SceneObject& other = ui::CreateRect(canvas.sceneObject(), "Other", {100, 100});
    fill.SetParent(&other, false);
    RectTransform::Of(fill)->Validate();
    EXPECT_EQ(RectTransform::Of(fill)->size(), Vec2(80, 80));
}

// A rectangle asked for again after any change up its parent chain, or of
// its chain itself, is the new one (rectangles are kept between changes).
TEST(RectTransformTest, ARectangleReadBeforeAChangeUpItsChainFollowsIt) {
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    SceneObject& outer = ui::CreateRect(canvas.sceneObject(), "Outer", {400, 200});
    SceneObject& inner = ui::CreateStretched(outer, "Inner");
    SceneObject& leaf = ui::CreateStretched(inner, "Leaf");
    RectTransform& leafRt = *RectTransform::Of(leaf);
    EXPECT_EQ(leafRt.size(), Vec2(400, 200));

    RectTransform::Of(outer)->SetSizeDelta({600, 300});  // two levels up
    EXPECT_EQ(leafRt.size(), Vec2(600, 300));
    RectTransform::Of(inner)->SetAnchors({0, 0}, {0.5f, 1});
    EXPECT_EQ(leafRt.size(), Vec2(300, 300));
    RectTransform::Of(inner)->SetPivot({0, 0});
    EXPECT_EQ(leafRt.rect().x, -150.f);  // the leaf's own pivot stays in the middle
    EXPECT_EQ(RectTransform::Of(inner)->rect().x, 0.f);

    SceneObject& other = ui::CreateRect(canvas.sceneObject(), "Other", {100, 50});
    leaf.SetParent(&other, false);
    EXPECT_EQ(leafRt.size(), Vec2(100, 50));
    world.Destroy(*RectTransform::Of(other));
    world.Step(0.016f);
    EXPECT_EQ(leafRt.size(), Vec2(0, 0));  // no parent rectangle any more
}

TEST_F(LayoutTest, HorizontalRowPlacesChildrenInChildOrder) {
    SceneObject& row = ui::CreateRect(root, "Row", {700, 132});
    auto& h = row.AddComponent<HorizontalLayoutGroup>();
    h.spacing = 10;
    h.padding.left = 20;
    h.childForceExpandWidth = false;
    h.childForceExpandHeight = false;
    h.childAlignment = TextAnchor::MiddleLeft;
    std::vector<SceneObject*> tiles;
    for (int i = 0; i < 4; ++i) tiles.push_back(&ui::CreateRect(row, "Tile" + std::to_string(i), {98, 132}));
    // An ignored child keeps its place and takes no slot.
    auto& ignored = ui::CreateRect(row, "Flying", {98, 132}, {999, 999});
    ignored.AddComponent<LayoutElement>().ignoreLayout = true;
    tiles[1]->SetSiblingIndex(0);
    Step();

    // Row space: x from -350; first slot at padding 20; children centred (pivot 0.5).
    EXPECT_FLOAT_EQ(Centre(*tiles[1]).x, -350 + 20 + 49);
    EXPECT_FLOAT_EQ(Centre(*tiles[0]).x, -350 + 20 + 108 + 49);
    EXPECT_FLOAT_EQ(Centre(*tiles[2]).x, -350 + 20 + 2 * 108 + 49);
    EXPECT_FLOAT_EQ(Centre(*tiles[3]).x, -350 + 20 + 3 * 108 + 49);
    for (SceneObject* t : tiles) EXPECT_FLOAT_EQ(Centre(*t).y, 0);
    EXPECT_EQ(Pos(ignored), Vec2(999, 999));

    // Until something feeding the row changes, a child moved by code stays.
    tiles[2]->SetLocalPosition({0, -300, 0});
    Step();
    EXPECT_FLOAT_EQ(Centre(*tiles[2]).y, -300);
    // Deactivating a tile closes the gap.
    tiles[1]->SetActive(false);
    Step();
    EXPECT_FLOAT_EQ(Centre(*tiles[0]).x, -350 + 20 + 49);
    EXPECT_FLOAT_EQ(Centre(*tiles[2]).y, 0);
}

TEST_F(LayoutTest, ControlledWidthsShareTheRow) {
    SceneObject& row = ui::CreateRect(root, "Row", {600, 100});
    auto& h = row.AddComponent<HorizontalLayoutGroup>();
    h.childControlWidth = true;
    h.childControlHeight = true;
    h.childForceExpandWidth = true;
    SceneObject& a = ui::CreateRect(row, "A", {10, 10});
    SceneObject& b = ui::CreateRect(row, "B", {10, 10});
    a.AddComponent<LayoutElement>().preferredWidth = 100;
    Step();
    // 100 preferred + 0, the 500 left split evenly by the forced flexibility.
    EXPECT_FLOAT_EQ(RectTransform::Of(a)->width(), 350);
    EXPECT_FLOAT_EQ(RectTransform::Of(b)->width(), 250);
    EXPECT_FLOAT_EQ(RectTransform::Of(a)->height(), 100);
}

TEST_F(LayoutTest, TwelveCellGridFillsRowsThenColumns) {
    // Three rows of four cells, like one grid of a pairs board.
    SceneObject& grid = ui::CreateRect(root, "Grid", {4 * 100 + 3 * 10, 3 * 130 + 2 * 10});
    auto& g = grid.AddComponent<GridLayoutGroup>();
    g.cellSize = {100, 130};
    g.spacing = {10, 10};
    g.constraint = GridLayoutGroup::Constraint::FixedColumnCount;
    g.constraintCount = 4;
    std::vector<SceneObject*> cells;
    for (int i = 0; i < 12; ++i) cells.push_back(&ui::CreateRect(grid, "Cell" + std::to_string(i), {1, 1}));
    Step();
    const float left = -215, top = 205;
    for (int i = 0; i < 12; ++i) {
        const int col = i % 4, rowIndex = i / 4;
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(Centre(*cells[static_cast<size_t>(i)]).x, left + col * 110.f + 50);
        EXPECT_FLOAT_EQ(Centre(*cells[static_cast<size_t>(i)]).y, top - rowIndex * 140.f - 65);
        EXPECT_EQ(RectTransform::Of(*cells[static_cast<size_t>(i)])->size(), Vec2(100, 130));
    }
    // The preferred height counts the rows the children need.
    EXPECT_FLOAT_EQ(LayoutPreferredSize(grid, RectAxis::Vertical), 410);

    // Starting from the lower right corner, column by column.
    g.startCorner = GridLayoutGroup::Corner::LowerRight;
    g.startAxis = GridLayoutGroup::Axis::Vertical;
    g.constraint = GridLayoutGroup::Constraint::FixedRowCount;
    g.constraintCount = 3;
    Step();
    EXPECT_FLOAT_EQ(Centre(*cells[0]).x, left + 3 * 110.f + 50);
    EXPECT_FLOAT_EQ(Centre(*cells[0]).y, top - 2 * 140.f - 65);
    EXPECT_FLOAT_EQ(Centre(*cells[1]).y, top - 1 * 140.f - 65);
    EXPECT_FLOAT_EQ(Centre(*cells[3]).x, left + 2 * 110.f + 50);
}

TEST_F(LayoutTest, ContentSizeFitterAndWidthCapOnAWrappedLabel) {
    // A toast-like banner: the label's preferred size sizes it; a layout
    // element caps the width so that the text wraps.
    Label& label = ui::CreateLabel(root, "Toast", "short", 40, {10, 10});
    auto& fitter = label.sceneObject().AddComponent<ContentSizeFitter>();
    fitter.horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
    fitter.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    Step();
    const float oneLine = RectTransform::Of(label.sceneObject())->height();
    EXPECT_NEAR(RectTransform::Of(label.sceneObject())->width(), label.preferredWidth(), 0.01f);
    EXPECT_GT(oneLine, 40);

    label.text = "a much longer text that will certainly not fit into three hundred units";
    auto& cap = label.sceneObject().AddComponent<LayoutElement>();
    cap.preferredWidth = 300;
    Step();
    EXPECT_FLOAT_EQ(RectTransform::Of(label.sceneObject())->width(), 300);
    EXPECT_GT(RectTransform::Of(label.sceneObject())->height(), 2 * oneLine);
    EXPECT_LE(label.Layout().width, 300.01f);

    cap.SetEnabled(false);
    Step();
    EXPECT_GT(RectTransform::Of(label.sceneObject())->width(), 300);
    EXPECT_FLOAT_EQ(RectTransform::Of(label.sceneObject())->height(), oneLine);
}

TEST_F(LayoutTest, NestedGroupsSettleInOneFrame) {
    SceneObject& column = ui::CreateRect(root, "Column", {400, 10});
    auto& v = column.AddComponent<VerticalLayoutGroup>();
    v.childControlWidth = true;
    v.childControlHeight = true;
    v.childForceExpandHeight = false;
    v.spacing = 5;
    auto& fit = column.AddComponent<ContentSizeFitter>();
    fit.verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 3; ++i) {
        SceneObject& row = ui::CreateRect(column, "Row" + std::to_string(i), {10, 10});
        auto& h = row.AddComponent<HorizontalLayoutGroup>();
        h.childControlHeight = true;
        h.childControlWidth = true;
        ui::CreateRect(row, "Item", {10, 10}).AddComponent<LayoutElement>().preferredHeight = 50;
    }
    Step();
    EXPECT_FLOAT_EQ(RectTransform::Of(column)->height(), 3 * 50 + 2 * 5);
    EXPECT_FLOAT_EQ(RectTransform::Of(*column.GetChild(2))->width(), 400);
    EXPECT_FLOAT_EQ(Centre(*column.GetChild(2)).y, 80 - 2 * 55 - 25);
}

}  // namespace
}  // namespace engine
