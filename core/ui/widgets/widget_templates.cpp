/*
 * Draws the widgets' pictures from shape recipes and builds their object trees in code, then
 * registers both by name. Each builder creates a root under the given parent, sizes the rects,
 * adds images and labels through shared helpers, stores handles to the parts in the component that
 * drives them, and returns the root. Pictures and builders meet only through the sprite names, and
 * the pictures are registered first, since an image looks at its sprite's border to decide how it
 * is drawn. Several sizes are derived from one another, so a change to one usually has to be
 * followed through the whole builder.
 */
#include "core/ui/widgets/widget_templates.hpp"

#include <cmath>
#include <numbers>

#include "core/ui/widgets/coin_spawner.hpp"
#include "core/ui/widgets/loading.hpp"
#include "core/ui/widgets/money_animated_text.hpp"
#include "core/ui/widgets/on_off_switch.hpp"
#include "core/ui/widgets/split_flap_display.hpp"
#include "core/ui/widgets/tooltips.hpp"
#include "engine/io/resources.hpp"
#include "engine/physics/trigger.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/sprite.hpp"

namespace Widgets {

namespace {

using engine::Color;
using engine::SceneObject;
using engine::SpriteRecipe;
using engine::SpriteShape;
using engine::Vec2;
using engine::Vec3;
using engine::World;

// The casts keep the low byte after each shift, so 0x33457A splits into 0x33, 0x45 and 0x7A. Alpha
// must lie within 0 to 1 to fit its byte, and it is cut, not rounded: 0.07 becomes 17.
constexpr Color Hex(uint32_t rgb, float a = 1) {
    return Color::FromRgba8(static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                            static_cast<uint8_t>(rgb), static_cast<uint8_t>(a * 255));
}

// Picture names.
constexpr const char* kFlapTile = "WidgetFlapTile";
constexpr const char* kCoin = "WidgetCoin";
constexpr const char* kBubble = "WidgetTooltipBubble";
constexpr const char* kArrow = "WidgetTooltipArrow";
constexpr const char* kBanner = "WidgetChipBanner";
constexpr const char* kSpinner = "WidgetSpinner";
constexpr const char* kLoadingCard = "WidgetLoadingCard";
constexpr const char* kSwitchTrack = "WidgetSwitchTrack";
constexpr const char* kSwitchKnob = "WidgetSwitchKnob";

// The corners are fractions of the picture, with y growing upwards, so {0, 0.5} to {1, 1} is the
// top half. Equal colours choose a solid fill, different ones a vertical blend.
SpriteShape RoundRect(Vec2 minFrac, Vec2 maxFrac, float radius, Color top, Color bottom) {
    SpriteShape s;
    s.kind = SpriteShape::Kind::RoundRect;
    s.minFrac = minFrac;
    s.maxFrac = maxFrac;
    s.radius = radius;
    s.fill = top == bottom ? SpriteShape::Fill::Solid : SpriteShape::Fill::Vertical;
    s.color = top;
    s.color2 = bottom;
    return s;
}

// Works on a copy and keeps only its geometry. The fill and both colours are overwritten, which is
// why callers pass plain white for the shape they outline.
SpriteShape Stroke(SpriteShape s, float width, Color c) {
    s.strokeWidth = width;
    s.fill = SpriteShape::Fill::Solid;
    s.color = c;
    s.color2 = c;
    return s;
}

// The two corners bound the ellipse. Different colours blend from the centre outwards, so an edge
// colour with zero alpha gives a soft spot that fades away.
SpriteShape Ellipse(Vec2 minFrac, Vec2 maxFrac, Color centre, Color edge) {
    SpriteShape s;
    s.kind = SpriteShape::Kind::Ellipse;
    s.minFrac = minFrac;
    s.maxFrac = maxFrac;
    s.fill = centre == edge ? SpriteShape::Fill::Solid : SpriteShape::Fill::Radial;
    s.color = centre;
    s.color2 = edge;
    return s;
}

SpriteShape Polygon(std::vector<Vec2> points, Color c) {
    SpriteShape s;
    s.kind = SpriteShape::Kind::Polygon;
    s.points = std::move(points);
    s.color = c;
    s.color2 = c;
    return s;
}

// Outer and inner points alternate, starting with a spike straight up. Five spikes give ten points
// 36 degrees apart: an outer one at 90 degrees, an inner one at 126, and so on. The radii are
// fractions of the picture, so the star is regular only in a square one.
std::vector<Vec2> Star(Vec2 centre, float outer, float inner, int spikes) {
    std::vector<Vec2> points;
    for (int i = 0; i < spikes * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        const float angle = std::numbers::pi_v<float> / 2 + static_cast<float>(i) * std::numbers::pi_v<float> / spikes;
        points.push_back({centre.x + r * std::cos(angle), centre.y + r * std::sin(angle)});
    }
    return points;
}

// A thick arc from `from` to `to` degrees (counter-clockwise from +x).
std::vector<Vec2> Arc(float from, float to, float outer, float inner) {
    std::vector<Vec2> points;
    // Gives 25 points on each edge. An arc from 20 to 140 degrees advances 5 degrees a step, a
    // full ring 15; more steps make a smoother curve.
    constexpr int kSteps = 24;
    for (int i = 0; i <= kSteps; ++i) {
        const float a = (from + (to - from) * static_cast<float>(i) / kSteps) * std::numbers::pi_v<float> / 180;
        points.push_back({0.5f + outer * std::cos(a), 0.5f + outer * std::sin(a)});
    }
    // The inner edge is walked backwards so that the outline turns round at the end of the arc and
    // closes without crossing itself.
    for (int i = kSteps; i >= 0; --i) {
        const float a = (from + (to - from) * static_cast<float>(i) / kSteps) * std::numbers::pi_v<float> / 180;
        points.push_back({0.5f + inner * std::cos(a), 0.5f + inner * std::sin(a)});
    }
    return points;
}

// The border applies equally to all four sides. A positive one also makes AddImage draw the
// picture sliced; zero leaves the sprite's border as it was made.
void RegisterPicture(const char* name, Vec2 size, SpriteRecipe recipe, float border = 0) {
    auto sprite = engine::Sprite::FromRecipe(name, size, std::move(recipe));
    if (border > 0)
        for (float& b : sprite->border) b = border;
    engine::SpriteLibrary::Instance().Register(sprite);
}

void RegisterPictures() {
    // A split-flap tile: deep navy with a lighter top half, a hairline
    // highlight and the dark split across the middle.
    {
        SpriteRecipe r;
        r.shapes.push_back(RoundRect({0, 0}, {1, 1}, 9, Hex(0x33457A), Hex(0x121A38)));
        r.shapes.push_back(RoundRect({0, 0.5f}, {1, 1}, 9, Hex(0xFFFFFF, 0.07f), Hex(0xFFFFFF, 0.02f)));
        r.shapes.push_back(Stroke(RoundRect({0, 0}, {1, 1}, 9, Color::White(), Color::White()), 1.5f,
                                  Hex(0x8FA6E8, 0.45f)));
        // The rectangle itself has no height, as both corners lie at 0.5. The offsets open it by
        // 1.2 each way into a band 2.4 thick, whose thickness does not depend on a fraction of the
        // tile.
        SpriteShape split = RoundRect({0, 0.5f}, {1, 0.5f}, 0, Hex(0x05070F, 0.85f), Hex(0x05070F, 0.85f));
        split.minOff = {0, -1.2f};
        split.maxOff = {0, 1.2f};
        r.shapes.push_back(split);
        RegisterPicture(kFlapTile, {60, 80}, std::move(r));
    }
    // A gold chip coin: warm radial gold, a darker rim, an inner ring and a star.
    {
        SpriteRecipe r;
        r.shapes.push_back(Ellipse({0, 0}, {1, 1}, Hex(0xFFE27A), Hex(0xD9951A)));
        r.shapes.push_back(Stroke(Ellipse({0, 0}, {1, 1}, Color::White(), Color::White()), 3.5f, Hex(0x9C6508)));
        r.shapes.push_back(
            Stroke(Ellipse({0.17f, 0.17f}, {0.83f, 0.83f}, Color::White(), Color::White()), 2, Hex(0xFFF4C2, 0.9f)));
        r.shapes.push_back(Polygon(Star({0.5f, 0.5f}, 0.24f, 0.1f, 5), Hex(0xC07E0E)));
        // A glint in the upper left: white at its centre and fully transparent at its edge, so it
        // leaves no outline on the gold.
        r.shapes.push_back(Ellipse({0.2f, 0.58f}, {0.52f, 0.86f}, Hex(0xFFFFFF, 0.55f), Hex(0xFFFFFF, 0)));
        RegisterPicture(kCoin, {64, 64}, std::move(r));
    }
    // The tooltip bubble: a soft white card with a cool outline.
    {
        SpriteRecipe r;
        r.shapes.push_back(RoundRect({0, 0}, {1, 1}, 22, Hex(0xFFFFFF), Hex(0xE9EEF8)));
        r.shapes.push_back(
            Stroke(RoundRect({0, 0}, {1, 1}, 22, Color::White(), Color::White()), 2.5f, Hex(0xB8C4DE)));
        // The border of 30 is larger than the corner radius of 22, so the round corners and the
        // outline stay undistorted when the bubble grows to fit its text.
        RegisterPicture(kBubble, {160, 96}, std::move(r), 30);
    }
    // The arrow pointing up at the element.
    {
        SpriteRecipe r;
        // The tip is at the top middle. The fill is the same white as the bubble's top colour, so
        // the two join without a visible change of shade.
        r.shapes.push_back(Polygon({{0, 0}, {1, 0}, {0.5f, 1}}, Hex(0xFFFFFF)));
        RegisterPicture(kArrow, {34, 20}, std::move(r));
    }
    // The chip-change banner: a green pill with a gold rim.
    {
        SpriteRecipe r;
        r.shapes.push_back(RoundRect({0, 0}, {1, 1}, 40, Hex(0x3FD45E), Hex(0x15862E)));
        r.shapes.push_back(Ellipse({0.08f, 0.5f}, {0.92f, 0.94f}, Hex(0xFFFFFF, 0.16f), Hex(0xFFFFFF, 0.16f)));
        r.shapes.push_back(
            Stroke(RoundRect({0, 0}, {1, 1}, 40, Color::White(), Color::White()), 4, Hex(0xFFD54A)));
        // No border here: the banner is built at this same size of 340 by 84, so nothing has to
        // stretch.
        RegisterPicture(kBanner, {340, 84}, std::move(r));
    }
    // The loading spinner: a faint ring with a bright gold arc.
    {
        SpriteRecipe r;
        r.shapes.push_back(Polygon(Arc(0, 360, 0.48f, 0.38f), Hex(0xFFFFFF, 0.18f)));
        // Same radii as the faint ring, so the bright arc covers a third of it exactly.
        r.shapes.push_back(Polygon(Arc(20, 140, 0.48f, 0.38f), Hex(0xFFD54A)));
        RegisterPicture(kSpinner, {120, 120}, std::move(r));
    }
    // The card the spinner turns on.
    {
        SpriteRecipe r;
        r.shapes.push_back(RoundRect({0, 0}, {1, 1}, 36, Hex(0x1E2A52, 0.92f), Hex(0x0E1530, 0.92f)));
        r.shapes.push_back(
            Stroke(RoundRect({0, 0}, {1, 1}, 36, Color::White(), Color::White()), 2, Hex(0x8FA6E8, 0.35f)));
        RegisterPicture(kLoadingCard, {200, 200}, std::move(r));
    }
    // The switch: a white pill tinted green or blue by its image colour, and
    // a white knob.
    {
        SpriteRecipe r;
        r.shapes.push_back(RoundRect({0, 0}, {1, 1}, 30, Hex(0xFFFFFF), Hex(0xD8D8D8)));
        r.shapes.push_back(
            Stroke(RoundRect({0, 0}, {1, 1}, 30, Color::White(), Color::White()), 2, Hex(0x000000, 0.18f)));
        // The border equals both the corner radius and half the height, so the round ends keep
        // their form and only the straight part between them can stretch.
        RegisterPicture(kSwitchTrack, {128, 60}, std::move(r), 30);
    }
    {
        SpriteRecipe r;
        // The shadow has the knob's size but sits 0.06 of the picture lower, about 3 units, so it
        // shows as a soft rim below.
        r.shapes.push_back(Ellipse({0.04f, 0}, {0.96f, 0.92f}, Hex(0x000000, 0.25f), Hex(0x000000, 0)));
        r.shapes.push_back(Ellipse({0.06f, 0.06f}, {0.94f, 0.98f}, Hex(0xFFFFFF), Hex(0xE4E8EF)));
        r.shapes.push_back(
            Stroke(Ellipse({0.06f, 0.06f}, {0.94f, 0.98f}, Color::White(), Color::White()), 1.5f, Hex(0xB9C0CC)));
        RegisterPicture(kSwitchKnob, {52, 52}, std::move(r));
    }
}

// The size delta equals the real size only while the anchors coincide. The rect is returned so
// that a caller can anchor or stretch it afterwards.
engine::RectTransform& Rect(SceneObject& o, Vec2 size) {
    engine::RectTransform& rt = engine::RectTransform::Ensure(o);
    rt.SetSizeDelta(size);
    return rt;
}

// Images ignore the pointer by default here, so decoration does not take taps from what lies
// below; a builder that needs a tap target switches raycastTarget on again.
engine::Image& AddImage(SceneObject& o, const char* sprite, Color color = Color::White()) {
    auto& image = o.AddComponent<engine::Image>();
    image.SetSprite(sprite);
    image.color = color;
    image.raycastTarget = false;
    // Has to follow SetSprite, since it reads the sprite just set. With no sprite the image keeps
    // its default type.
    if (image.sprite && image.sprite->HasBorder()) image.type = engine::ImageType::Sliced;
    return image;
}

engine::Label& AddLabel(SceneObject& o, float size, Color color, bool bold) {
    auto& label = o.AddComponent<engine::Label>();
    label.fontSize = size;
    label.color = color;
    label.bold = bold;
    label.alignment = engine::TextAnchor::MiddleCenter;
    // Without wrapping, a long text widens the label, and the tooltip bubble takes its width from
    // that.
    label.wrap = false;
    label.raycastTarget = false;
    return label;
}

// One digit of the rolling counter: a tile that masks two number labels, the
// incoming one a step above the shown one.
SceneObject* BuildDigit(World& world, SceneObject* parent) {
    const float step = FallingDigit::StepDistance(world);
    const Vec2 cell{std::round(step * 0.74f), step};
    SceneObject& container = world.CreateObject("DigitContainer", parent);
    Rect(container, cell);
    AddImage(container, kFlapTile);
    container.AddComponent<engine::Mask>();
    auto& element = container.AddComponent<engine::LayoutElement>();
    // Repeats the cell size for a parent layout, which would otherwise have no preferred size to
    // reserve for the digit.
    element.preferredWidth = cell.x;
    element.preferredHeight = cell.y;

    SceneObject& digits = world.CreateObject("Digits", &container);
    Rect(digits, cell);
    auto& digit = digits.AddComponent<FallingDigit>();

    const float fontSize = std::round(step * 0.78f);
    SceneObject& showing = world.CreateObject("ShowingNumber", &digits);
    Rect(showing, cell);
    auto& showingLabel = AddLabel(showing, fontSize, Hex(0xFFF3C4), true);
    SceneObject& incoming = world.CreateObject("IncomingNumber", &digits);
    Rect(incoming, cell);
    // One whole cell up, so the incoming number lies just outside the mask until the digits slide
    // down. A smaller offset would let it show at rest.
    incoming.SetLocalPosition({0, step, 0});
    auto& incomingLabel = AddLabel(incoming, fontSize, Hex(0xFFF3C4), true);
    digit.showingNumberText = showingLabel.HandleAs<engine::Label>();
    digit.incomingNumberText = incomingLabel.HandleAs<engine::Label>();

    // The split line stays over the sliding numbers.
    SceneObject& split = world.CreateObject("Split", &container);
    // The minimum keeps the line visible on small counters: a step of 20 would give 1, so 1.5 is
    // used. It takes effect for steps below 30.
    Rect(split, {cell.x, std::max(1.5f, step * 0.05f)});
    auto& line = split.AddComponent<engine::Image>();
    line.color = Hex(0x05070F, 0.8f);
    line.raycastTarget = false;
    return &container;
}

// Uses the same step as the digits so that both have the same height in a row; the width is a
// fifth of it, 16 for a step of 80.
SceneObject* BuildGap(World& world, SceneObject* parent) {
    const float step = FallingDigit::StepDistance(world);
    SceneObject& gap = world.CreateObject("SplitFlapSpacingNew", parent);
    gap.SetTag(SplitFlapDisplay::kGapTag);
    Rect(gap, {std::round(step * 0.2f), step});
    auto& element = gap.AddComponent<engine::LayoutElement>();
    element.preferredWidth = std::round(step * 0.2f);
    element.preferredHeight = step;
    return &gap;
}

// The chip-change banner: a canvas of its own over every screen (so that it
// can outlive the scene as a root object), with the banner resting, transparent, under
// the top bar (hidden: transparent) until a change drops it in by 105 units.
SceneObject* BuildBanner(World& world, SceneObject* parent) {
    SceneObject& root = world.CreateObject("MoneyAnimatedText", parent);
    Rect(root, engine::kReferenceResolution);
    auto& canvas = root.AddComponent<engine::Canvas>();
    // A high order draws the banner over canvases with a lower one. As it covers the whole screen,
    // raycasts are switched off so that the screens below still get their taps.
    canvas.sortingOrder = 900;
    canvas.raycastEnabled = false;
    auto& banner = root.AddComponent<MoneyAnimatedText>();
    SceneObject& body = world.CreateObject("Banner", &root);
    engine::RectTransform& rt = Rect(body, {340, 84});
    // Both anchors are at the top centre, so the offset of -70 is measured down from the top edge
    // and holds at other screen heights.
    rt.SetAnchors({0.5f, 1}, {0.5f, 1});
    rt.SetAnchoredPosition({0, -70});
    auto& bg = AddImage(body, kBanner);
    // The background and the text each have their own alpha, and both start at 0. The object
    // itself stays active, so hiding it depends on the two together.
    bg.color.a = 0;
    SceneObject& text = world.CreateObject("ChangeText", &body);
    Rect(text, {320, 80});
    auto& label = AddLabel(text, 46, Hex(0xFFFFFF), true);
    label.color.a = 0;
    banner.animatedText = label.HandleAs<engine::Label>();
    banner.bg = bg.HandleAs<engine::Image>();
    banner.ease = engine::Ease::OutQuad;
    return &root;
}

SceneObject* BuildCoin(World& world, SceneObject* parent) {
    SceneObject& coin = world.CreateObject("Coin", parent);
    coin.SetTag("Coin");
    Rect(coin, {56, 56});
    AddImage(coin, kCoin);
    // A moving body, so that the chip icon's trigger volume sees it arrive.
    coin.AddComponent<engine::Rigidbody2D>();
    auto& volume = coin.AddComponent<engine::BoxCollider2D>();
    // Smaller than the 56 unit picture, so the coin overlaps its target by 8 units before the
    // trigger reports it. As a trigger it passes through without being pushed.
    volume.size = {40, 40};
    volume.isTrigger = true;
    world.CreateObject("Seq", &coin).AddComponent<Seq>();
    return &coin;
}

// A tooltip's container: the bubble (child 0, sized by its text) and the
// arrow (child 1). Starts hidden.
SceneObject* BuildTooltip(World& world, SceneObject* parent) {
    SceneObject& con = world.CreateObject("TooltipNew", parent);
    // Without a size the container is just a point, from which the positions of the bubble and the
    // arrow are measured.
    Rect(con, {0, 0});
    // Creation order matters: the bubble must come first to be child 0. The arrow then also draws
    // over it and covers the outline where they overlap.
    SceneObject& bubble = world.CreateObject("Bubble", &con);
    Rect(bubble, {160, 96});
    AddImage(bubble, kBubble);
    // The bubble's size flows upwards from the text: the label reports its preferred size, the
    // group adds the padding, and the fitter applies the sum to the bubble. A text 200 wide gives
    // a bubble of 256, so the sizes set on the bubble and the text are only starting values.
    auto& group = bubble.AddComponent<engine::HorizontalLayoutGroup>();
    group.padding = {28, 28, 18, 20};
    group.childAlignment = engine::TextAnchor::MiddleCenter;
    group.childControlWidth = true;
    group.childControlHeight = true;
    auto& fitter = bubble.AddComponent<engine::ContentSizeFitter>();
    fitter.horizontalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    fitter.verticalFit = engine::ContentSizeFitter::FitMode::PreferredSize;
    SceneObject& text = world.CreateObject("Text", &bubble);
    Rect(text, {100, 40});
    auto& label = AddLabel(text, 30, Hex(0x26304D), false);
    label.alignment = engine::TextAnchor::MiddleLeft;
    SceneObject& arrow = world.CreateObject("Arrow", &con);
    Rect(arrow, {34, 20});
    AddImage(arrow, kArrow);
    con.SetActive(false);
    return &con;
}

// The full-screen loading overlay: a dim veil over everything, a turning
// spinner, and the timeout that takes it down.
SceneObject* BuildLoading(World& world, SceneObject* parent) {
    SceneObject& root = world.CreateObject("Loading", parent);
    engine::RectTransform& rt = Rect(root, engine::kReferenceResolution);
    // The reference resolution remains as the size when there is no parent, or one without a rect
    // to stretch to.
    if (parent && engine::RectTransform::Of(*parent)) rt.StretchToParent();
    auto& veil = root.AddComponent<engine::Image>();
    veil.color = Hex(0x070B1A, 0.62f);
    veil.raycastTarget = true;  // the screen below waits
    root.AddComponent<Loading>();
    SceneObject& card = world.CreateObject("Card", &root);
    Rect(card, {200, 200});
    AddImage(card, kLoadingCard);
    SceneObject& spinner = world.CreateObject("Spinner", &card);
    Rect(spinner, {120, 120});
    AddImage(spinner, kSpinner);
    // A relative turn of -360 degrees is needed, as an absolute one would end at the angle it
    // started from. Linear easing and incremental loops join the turns without a pause or a jump,
    // and -1 repeats them without end.
    engine::tween::LocalRotate(spinner, {0, 0, -360}, 1.1f)
        .SetRelative()
        .SetEase(engine::Ease::Linear)
        .SetLoops(-1, engine::LoopType::Incremental);
    return &root;
}

// The spinner on one table card of the room selection while its room's
// tables are on the way: the loading overlay fitted to the card, with the
// same timeout so that a lost answer cannot leave it up.
SceneObject* BuildTableLoading(World& world, SceneObject* parent) {
    // Takes over the whole overlay, veil and timeout included, so a change in BuildLoading also
    // shows on the table cards.
    SceneObject* root = BuildLoading(world, parent);
    // BuildLoading has named the root "Loading"; the new name tells a card's spinner from the
    // full-screen overlay in a search by name.
    root->SetName("TableLoading");
    if (auto* rt = engine::RectTransform::Of(*root); rt && parent && engine::RectTransform::Of(*parent))
        rt->StretchToParent();
    return root;
}

// The settings switch: a tinted track, and a knob riding a two-page snapping
// slider whose pages are as wide as the knob's travel (page 0 puts it at the
// right end: on; page 1 at the left end: off).
SceneObject* BuildSwitch(World& world, SceneObject* parent) {
    const Vec2 size{128, 60};
    const float knob = 52, inset = 4;
    // The way the knob's centre can move: 128 - 52 - 2 * 4 = 68. The slider and both pages take
    // this width, so turning one page moves the knob from one end to the other.
    const float travel = size.x - knob - 2 * inset;
    SceneObject& root = world.CreateObject("OnOffSwitch", parent);
    Rect(root, size);
    auto& track = AddImage(root, kSwitchTrack, OnOffSwitch::GREEN);
    track.raycastTarget = true;
    auto& onOff = root.AddComponent<OnOffSwitch>();
    onOff.image = track.HandleAs<engine::Image>();
    // The state, the green tint and the starting page 0 all say "on" and have to be changed
    // together.
    onOff.State = true;

    SceneObject& sliderObject = world.CreateObject("Slider", &root);
    Rect(sliderObject, {travel, size.y});
    // A fully transparent image: it gives the slider a surface for drags without hiding the track.
    auto& hit = sliderObject.AddComponent<engine::Image>();
    hit.color = Color::Clear();
    SceneObject& content = world.CreateObject("Content", &sliderObject);
    Rect(content, {travel, size.y});
    // The order of the pages is their number: this one is page 0, and the next one, "off", is page
    // 1.
    SceneObject& on = world.CreateObject("PageOn", &content);
    Rect(on, {travel, size.y});
    SceneObject& off = world.CreateObject("PageOff", &content);
    Rect(off, {travel, size.y});
    SceneObject& knobObject = world.CreateObject("Knob", &on);
    Rect(knobObject, {knob, knob});
    // Half the travel, 34, puts the knob's right edge at 60, 4 short of the track's end at 64. The
    // knob belongs to this page, so turning to page 1 shifts it by 68 to -34, the mirrored place
    // on the left.
    knobObject.SetLocalPosition({travel / 2, 0, 0});
    AddImage(knobObject, kSwitchKnob);

    auto& pages = sliderObject.AddComponent<engine::PageView>();
    pages.content = engine::RectTransform::Of(content)->HandleAs<engine::RectTransform>();
    pages.horizontal = true;
    pages.vertical = false;
    pages.startingPage = 0;
    onOff.slider = pages.HandleAs<engine::PageView>();

    // The whole switch is the tap target.
    auto& button = root.AddComponent<engine::Button>();
    // The callback holds a handle and not a pointer, so a click that arrives after the switch
    // component is gone finds null and does nothing.
    button.onClick.Add([h = onOff.HandleAs<OnOffSwitch>()] {
        if (OnOffSwitch* s = h.Get()) s->OnClick();
    });
    return &root;
}

}  // namespace

// A builder's name here must match the one its users ask for. Most come from a constant of the
// widget's class; the banner and the table spinner use plain strings, which have to be kept equal
// by hand.
void RegisterWidgetTemplates() {
    RegisterPictures();
    engine::Resources::RegisterTemplate(SplitFlapDisplay::kDigitTemplate, BuildDigit);
    engine::Resources::RegisterTemplate(SplitFlapDisplay::kGapTemplate, BuildGap);
    engine::Resources::RegisterTemplate("MoneyAnimatedText", BuildBanner);
    engine::Resources::RegisterTemplate(CoinSpawner::kCoinTemplate, BuildCoin);
    engine::Resources::RegisterTemplate(Tooltips::kTemplate, BuildTooltip);
    engine::Resources::RegisterTemplate(Loading::kTemplate, BuildLoading);
    engine::Resources::RegisterTemplate("TableLoading", BuildTableLoading);
    engine::Resources::RegisterTemplate(OnOffSwitch::kTemplate, BuildSwitch);
}

}  // namespace Widgets
