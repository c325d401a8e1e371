/*
 * Builds ready-made UI objects out of a few small steps. Nearly every builder starts from
 * CreateRect, directly or through CreateImage and CreatePanel, then adds its components and child
 * objects, and last links the parts to the main component through handles. Invisible images are
 * added where a control must take taps or drags over an area that shows nothing. The insets and
 * font sizes of the controls are worked out from the size passed in, so a control keeps its
 * proportions at other heights.
 */
#include "engine/ui/ui_factory.hpp"

namespace engine::ui {

Canvas& CreateCanvas(World& world, std::string name, int sortingOrder) {
    SceneObject& o = world.CreateObject(std::move(name));
    RectTransform::Ensure(o);
    Canvas& c = o.AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    c.FitToScreen();
    return c;
}

SceneObject& CreateRect(SceneObject& parent, std::string name, Vec2 size, Vec2 position) {
    SceneObject& o = parent.world().CreateObject(std::move(name), &parent);
    RectTransform& rt = RectTransform::Ensure(o);
    rt.SetSizeDelta(size);
    rt.SetAnchoredPosition(position);
    return o;
}

SceneObject& CreateStretched(SceneObject& parent, std::string name) {
    SceneObject& o = CreateRect(parent, std::move(name), {0, 0});
    // CreateRect gave the rectangle zero size around the parent's middle; the stretch replaces
    // that with the parent's full area.
    RectTransform::Of(o)->StretchToParent();
    return o;
}

Image& CreateImage(SceneObject& parent, std::string name, std::string_view sprite, Vec2 size, Vec2 position,
                   Color color) {
    SceneObject& o = CreateRect(parent, std::move(name), size, position);
    Image& img = o.AddComponent<Image>();
    if (!sprite.empty()) img.SetSprite(sprite);
    img.color = color;
    return img;
}

Image& CreatePanel(SceneObject& parent, std::string name, std::string_view sprite, Vec2 size, Vec2 position) {
    Image& img = CreateImage(parent, std::move(name), sprite, size, position);
    img.type = ImageType::Sliced;
    return img;
}

RawImage& CreateRawImage(SceneObject& parent, std::string name, Vec2 size, Vec2 position) {
    SceneObject& o = CreateRect(parent, std::move(name), size, position);
    return o.AddComponent<RawImage>();
}

Label& CreateLabel(SceneObject& parent, std::string name, std::string text, float fontSize, Vec2 size, Vec2 position,
                   Color color, TextAnchor alignment) {
    SceneObject& o = CreateRect(parent, std::move(name), size, position);
    Label& l = o.AddComponent<Label>();
    l.text = std::move(text);
    l.fontSize = fontSize;
    l.color = color;
    l.alignment = alignment;
    // Labels let taps through, so one lying on a button or a row does not take the tap from the
    // control under it.
    l.raycastTarget = false;
    return l;
}

Button& CreateButton(SceneObject& parent, std::string name, std::string text, Vec2 size, std::string_view sprite,
                     Vec2 position) {
    Image& img = CreatePanel(parent, std::move(name), sprite, size, position);
    // The button sits on the panel's own object, so the object's name, its picture and its tap
    // area belong together.
    SceneObject& o = img.sceneObject();
    Button& b = o.AddComponent<Button>();
    b.targetGraphic = img.HandleAs<Graphic>();
    // The font follows the height up to a cap: a button 60 high gets 27, and from about 89 on it
    // stays at 40.
    Label& l = CreateLabel(o, "Text", std::move(text), std::min(40.f, size.y * 0.45f), size, {0, 0},
                           Color::White(), TextAnchor::MiddleCenter);
    l.bold = true;
    RectTransform::Of(l.sceneObject())->StretchToParent();
    return b;
}

Toggle& CreateToggle(SceneObject& parent, std::string name, std::string text, Vec2 size, Vec2 position) {
    SceneObject& o = CreateRect(parent, std::move(name), size, position);
    o.AddComponent<Image>().color = Color::Clear();  // the whole row takes the tap
    const float box = size.y;
    Image& bg = CreateImage(o, "Background", "toggle_box", {box, box});
    RectTransform* brt = RectTransform::Of(bg.sceneObject());
    // Anchored to the middle of the row's left edge; with the pivot in its centre, the box needs
    // an offset of half its width to sit flush with that edge.
    brt->SetAnchors({0, 0.5f}, {0, 0.5f});
    brt->SetAnchoredPosition({box / 2, 0});
    Image& mark = CreateImage(bg.sceneObject(), "Checkmark", "checkmark", {box * 0.8f, box * 0.8f});
    mark.raycastTarget = false;
    Label& l = CreateLabel(o, "Label", std::move(text), box * 0.55f, {size.x - box - 12, size.y}, {0, 0},
                           Color::White(), TextAnchor::MiddleLeft);
    RectTransform* lrt = RectTransform::Of(l.sceneObject());
    lrt->SetAnchors({0, 0}, {1, 1});
    // The label fills the row except for the box and a gap of 12. In a row of 300 x 40 it loses 52
    // in width, and moving its centre right by 26 makes it run from 52 to 300.
    lrt->SetSizeDelta({-(box + 12), 0});
    lrt->SetAnchoredPosition({(box + 12) / 2, 0});
    Toggle& t = o.AddComponent<Toggle>();
    t.targetGraphic = bg.HandleAs<Graphic>();
    t.graphic = mark.HandleAs<Graphic>();
    // Only the image component is switched off, not its object, so the mark starts undrawn while
    // the toggle's handle to it still works.
    mark.SetEnabled(false);
    return t;
}

Slider& CreateSlider(SceneObject& parent, std::string name, Vec2 size, float min, float max, Vec2 position) {
    SceneObject& o = CreateRect(parent, std::move(name), size, position);
    Image& track = CreatePanel(o, "Background", "slider_track", size);
    RectTransform::Of(track.sceneObject())->StretchToParent();
    SceneObject& fillArea = CreateStretched(o, "Fill Area");
    Image& fill = CreatePanel(fillArea, "Fill", "slider_fill", {0, 0});
    // A rectangle's size is its anchor span plus the size delta, so with a zero delta the anchors
    // alone decide how much of the area the fill covers.
    RectTransform::Of(fill.sceneObject())->SetSizeDelta({0, 0});
    fill.raycastTarget = false;
    SceneObject& handleArea = CreateStretched(o, "Handle Slide Area");
    Image& handle = CreateImage(handleArea, "Handle", "slider_handle", {size.y * 1.6f, size.y * 1.6f});
    RectTransform* hrt = RectTransform::Of(handle.sceneObject());
    // The height here is an addition to the anchor span. Over anchors that span the full height,
    // 0.6 more gives 1.6, as much as the width: for a slider 40 high, 64 wide and 40 + 24 high.
    hrt->SetSizeDelta({size.y * 1.6f, size.y * 0.6f});
    Slider& s = o.AddComponent<Slider>();
    s.fillRect = RectTransform::Of(fill.sceneObject())->HandleAs<RectTransform>();
    s.handleRect = hrt->HandleAs<RectTransform>();
    s.targetGraphic = handle.HandleAs<Graphic>();
    // The limits go in before the value, so that min is set as the value of a slider that already
    // has its final range. Setting it this way raises no change event.
    s.SetMinValue(min);
    s.SetMaxValue(max);
    s.SetValueWithoutNotify(min);
    return s;
}

InputField& CreateInputField(SceneObject& parent, std::string name, Vec2 size, std::string placeholder,
                             Vec2 position) {
    Image& bg = CreatePanel(parent, std::move(name), "input_field", size, position);
    SceneObject& o = bg.sceneObject();
    const float fs = std::min(36.f, size.y * 0.5f);
    Label& ph = CreateLabel(o, "Placeholder", std::move(placeholder), fs, size, {0, 0},
                            Color::FromRgba8(120, 120, 128), TextAnchor::MiddleLeft);
    RectTransform* prt = RectTransform::Of(ph.sceneObject());
    prt->StretchToParent();
    // Stretched and 32 narrower about its centre, the text keeps 16 free on each side. The typed
    // text below gets the same inset, so it starts where the placeholder did.
    prt->SetSizeDelta({-32, 0});
    ph.wrap = false;
    Label& text = CreateLabel(o, "Text", "", fs, size, {0, 0}, Color::FromRgba8(30, 30, 36), TextAnchor::MiddleLeft);
    RectTransform* trt = RectTransform::Of(text.sceneObject());
    trt->StretchToParent();
    trt->SetSizeDelta({-32, 0});
    // What the user types is shown as it is; markup in it must not be read as formatting.
    text.richText = false;
    text.wrap = false;
    InputField& f = o.AddComponent<InputField>();
    f.targetGraphic = bg.HandleAs<Graphic>();
    f.textComponent = text.HandleAs<Label>();
    f.placeholder = ph.HandleAs<Graphic>();
    return f;
}

Dropdown& CreateDropdown(SceneObject& parent, std::string name, Vec2 size, Vec2 position) {
    Image& bg = CreatePanel(parent, std::move(name), "dropdown", size, position);
    SceneObject& o = bg.sceneObject();
    Label& caption = CreateLabel(o, "Label", "", std::min(36.f, size.y * 0.5f), size, {0, 0},
                                 Color::FromRgba8(30, 30, 36), TextAnchor::MiddleLeft);
    RectTransform* crt = RectTransform::Of(caption.sceneObject());
    crt->StretchToParent();
    // Leaves 16 free on the left, and room for the arrow plus 16 on the right. At 300 x 40 the
    // width is 300 - 72 = 228 and the centre moves left by 20, so the caption runs from 16 to 244.
    crt->SetSizeDelta({-(size.y + 32), 0});
    crt->SetAnchoredPosition({-size.y / 2, 0});
    caption.richText = false;
    Image& arrow = CreateImage(o, "Arrow", "dropdown_arrow", {size.y * 0.5f, size.y * 0.5f});
    RectTransform* art = RectTransform::Of(arrow.sceneObject());
    art->SetAnchors({1, 0.5f}, {1, 0.5f});
    // Centres the arrow in a square as wide as the dropdown is high, at its right end; at height
    // 40 the arrow is 20 wide and takes up 10 to 30 from the right edge.
    art->SetAnchoredPosition({-size.y / 2, 0});
    arrow.raycastTarget = false;
    Dropdown& d = o.AddComponent<Dropdown>();
    d.targetGraphic = bg.HandleAs<Graphic>();
    d.captionText = caption.HandleAs<Label>();
    return d;
}

ScrollRect& CreateScrollView(SceneObject& parent, std::string name, Vec2 size, bool horizontal, bool vertical,
                             Vec2 position) {
    SceneObject& o = CreateRect(parent, std::move(name), size, position);
    Image& hit = o.AddComponent<Image>();
    hit.color = Color::Clear();  // catches drags over empty parts
    SceneObject& viewport = CreateStretched(o, "Viewport");
    Image& vimg = viewport.AddComponent<Image>();
    vimg.color = Color::Clear();
    // The mask takes its shape from the image on the same object, so that image must be there even
    // though it is not shown itself.
    viewport.AddComponent<Mask>().showMaskGraphic = false;
    SceneObject& content = CreateRect(viewport, "Content", size);
    RectTransform* crt = RectTransform::Of(content);
    // With the pivot in the top left corner, content that gets longer or wider grows down and to
    // the right, and its start stays where it is.
    crt->SetPivot({0, 1});
    if (vertical && !horizontal) {
        crt->SetAnchors({0, 1}, {1, 1});
        // The anchors span the viewport's width, so a zero delta means exactly as wide as the
        // viewport; the height is only a starting value for whoever fills the content.
        crt->SetSizeDelta({0, size.y});
    } else if (horizontal && !vertical) {
        crt->SetAnchors({0, 0}, {0, 1});
        crt->SetSizeDelta({size.x, 0});
    } else {
        // Scrolling both ways, or neither: the content is pinned to the top left corner with a
        // fixed size and follows the viewport on neither axis.
        crt->SetAnchors({0, 1}, {0, 1});
        crt->SetSizeDelta(size);
    }
    crt->SetAnchoredPosition({0, 0});
    ScrollRect& s = o.AddComponent<ScrollRect>();
    s.horizontal = horizontal;
    s.vertical = vertical;
    s.viewport = RectTransform::Of(viewport)->HandleAs<RectTransform>();
    s.content = crt->HandleAs<RectTransform>();
    return s;
}

PageView& CreatePageView(SceneObject& parent, std::string name, Vec2 size, Vec2 position) {
    SceneObject& o = CreateRect(parent, std::move(name), size, position);
    Image& hit = o.AddComponent<Image>();
    hit.color = Color::Clear();
    SceneObject& viewport = CreateStretched(o, "Viewport");
    Image& vimg = viewport.AddComponent<Image>();
    vimg.color = Color::Clear();
    viewport.AddComponent<Mask>().showMaskGraphic = false;
    // Unlike a scroll view's content, this one keeps the anchors and pivot that CreateRect gives
    // it and starts at the size of one page.
    SceneObject& content = CreateRect(viewport, "Content", size);
    PageView& p = o.AddComponent<PageView>();
    p.viewport = RectTransform::Of(viewport)->HandleAs<RectTransform>();
    p.content = RectTransform::Of(content)->HandleAs<RectTransform>();
    return p;
}

}  // namespace engine::ui
