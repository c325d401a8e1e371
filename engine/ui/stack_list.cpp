/*
 * Keeps a running cursor and a running front offset instead of laying the items out again. Append
 * places an item at the cursor and moves the cursor on; DropOldest adds the dropped extent to the
 * front, and Resize shifts the shared parent up by it. Both offsets only grow until Clear sets
 * them back to zero.
 */
#include "engine/ui/stack_list.hpp"

namespace engine {

void StackList::Awake() { ItemsParent(); }

SceneObject& StackList::ItemsParent() {
    if (auto* p = itemsParent_.Get()) return *p;
    SceneObject& p = world().CreateObject("Items", &sceneObject());
    auto& rt = RectTransform::Ensure(p);
    rt.SetAnchors({0, 1}, {1, 1});
    rt.SetPivot({0.5f, 1});
    rt.SetSizeDelta({0, 0});
    rt.SetAnchoredPosition({0, 0});
    itemsParent_ = p.GetHandle();
    return p;
}

void StackList::Append(SceneObject& item) {
    auto* rt = RectTransform::Of(item);
    if (!rt) return;
    const float h = rt->height();
    rt->SetAnchors({0.5f, 1}, {0.5f, 1});
    const Vec2 piv = rt->pivot();
    // Turns the wanted top edge into a pivot position: with paddingTop 10, cursor 0, height 40 and
    // pivot 0.5, y is -10 - 20 = -30, which puts the top at -10.
    rt->SetAnchoredPosition({0, -(paddingTop + cursor_) - h * (1 - piv.y)});
    cursor_ += h + spacing;
    items_.push_back({item.GetHandle(), h + spacing});
    Resize();
}

bool StackList::DropOldest() {
    while (!items_.empty()) {
        Entry e = items_.front();
        items_.pop_front();
        // An entry whose object is already gone still gives up its space; the loop then goes on to
        // the next one.
        front_ += e.extent;
        if (auto* o = e.object.Get()) {
            if (!o->IsDestroyed()) world().Destroy(*o);
            Resize();
            return true;
        }
    }
    return false;
}

std::vector<SceneObject*> StackList::Items() const {
    std::vector<SceneObject*> out;
    for (const auto& e : items_)
        if (auto* o = e.object.Get(); o && !o->IsDestroyed()) out.push_back(o);
    return out;
}

void StackList::Clear() {
    while (DropOldest()) {
    }
    cursor_ = front_ = 0;
    Resize();
}

float StackList::Height() const { return paddingTop + (cursor_ - front_) + paddingBottom; }

void StackList::Resize() {
    if (auto* p = itemsParent_.Get())
        if (auto* rt = RectTransform::Of(*p)) rt->SetAnchoredPosition({0, front_});
    if (auto* rt = RectTransform::Of(sceneObject())) {
        Vec2 sd = rt->sizeDelta();
        rt->SetSizeDelta({sd.x, Height()});
    }
}

}  // namespace engine
