#pragma once
// Tween shortcuts for UI elements (on top of engine/tween): fades of images,
// labels and canvas groups, anchored moves and sizes of rectangles, fill
// amounts of images. Each tween dies with the element it moves.

#include "engine/tween/tween.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine::tween {

// The alpha of a graphic's colour (images, raw images, labels).
inline Tween Fade(Graphic& g, float to, float duration) {
    Graphic* p = &g;
    return To(TweenTarget(g), [p] { return p->color.a; }, [p](float a) { p->color.a = a; }, to, duration);
}
inline Tween FadeColor(Graphic& g, Color to, float duration) {
    Graphic* p = &g;
    return To(TweenTarget(g), [p] { return p->color; }, [p](Color c) { p->color = c; }, to, duration);
}
inline Tween Fade(CanvasGroup& g, float to, float duration) {
    CanvasGroup* p = &g;
    return To(TweenTarget(g), [p] { return p->alpha; }, [p](float a) { p->alpha = a; }, to, duration);
}
inline Tween FillAmount(Image& img, float to, float duration) {
    Image* p = &img;
    return To(TweenTarget(img), [p] { return p->fillAmount; }, [p](float f) { p->fillAmount = f; }, to, duration);
}
inline Tween AnchorPos(RectTransform& rt, Vec2 to, float duration) {
    RectTransform* p = &rt;
    return To(TweenTarget(rt), [p] { return p->anchoredPosition(); }, [p](Vec2 v) { p->SetAnchoredPosition(v); }, to,
              duration);
}
inline Tween AnchorPosX(RectTransform& rt, float to, float duration) {
    RectTransform* p = &rt;
    return To(TweenTarget(rt), [p] { return p->anchoredPosition().x; },
              [p](float x) { p->SetAnchoredPosition({x, p->anchoredPosition().y}); }, to, duration);
}
inline Tween AnchorPosY(RectTransform& rt, float to, float duration) {
    RectTransform* p = &rt;
    return To(TweenTarget(rt), [p] { return p->anchoredPosition().y; },
              [p](float y) { p->SetAnchoredPosition({p->anchoredPosition().x, y}); }, to, duration);
}
inline Tween SizeDelta(RectTransform& rt, Vec2 to, float duration) {
    RectTransform* p = &rt;
    return To(TweenTarget(rt), [p] { return p->sizeDelta(); }, [p](Vec2 v) { p->SetSizeDelta(v); }, to, duration);
}

}  // namespace engine::tween
