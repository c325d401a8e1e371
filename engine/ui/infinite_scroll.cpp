/*
 * Fills a scroll area with copies of a few template items and keeps it filled as it moves. Init
 * hides the template children and makes the first copies; after that each Update adds an item at
 * an end that runs short or, if neither does, destroys items that are far out. itemTypeStart_ and
 * itemTypeEnd_ keep the place in the template cycle at either end and must move with the items
 * there. When a change at the start shifts the content, dragOffset_ records it for OnDrag.
 */
#include "engine/ui/infinite_scroll.hpp"

#include "engine/io/resources.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

RectTransform* InfiniteScroll::Frame() const { return sceneObject().GetComponent<RectTransform>(); }

void InfiniteScroll::Awake() {
    if (initOnAwake && content.Get()) Init();
}

int InfiniteScroll::Next(int i) const {
    const int n = static_cast<int>(templates_.size());
    return n == 0 ? 0 : (i + 1) % n;
}

// Adding n keeps the remainder from going negative: with 3 templates, 0 steps back to 2.
int InfiniteScroll::Previous(int i) const {
    const int n = static_cast<int>(templates_.size());
    return n == 0 ? 0 : (i - 1 + n) % n;
}

void InfiniteScroll::Init() {
    auto* c = Content();
    if (init_ || !c) return;
    // Set before the work, so Init does not run again even if it finds no templates.
    init_ = true;
    std::vector<Handle<RectTransform>> stack;
    for (const auto& child : c->sceneObject().children()) {
        if (!child->activeSelf() || child->IsDestroyed()) continue;
        if (!Resources::HasTemplate(child->name())) continue;  // nothing to copy it from
        if (auto* rt = child->GetComponent<RectTransform>()) stack.push_back(rt->HandleAs<RectTransform>());
    }
    for (auto& h : stack) h->sceneObject().SetActive(false);
    // Stored last child first: children A, B, C become C, B, A, and Next steps through them in
    // that order.
    templates_.assign(stack.rbegin(), stack.rend());
    if (templates_.empty()) return;
    auto* frame = Frame();
    const float want = frame ? GetDimension(frame->size()) : 0;
    float filled = 0;
    while (filled < want) {
        auto* item = Copy(itemTypeEnd_);
        if (!item) break;
        itemTypeEnd_ = Next(itemTypeEnd_);
        const float s = GetSize(*item);
        if (s <= 0) break;  // an empty template cannot fill anything
        filled += s;
    }
}

RectTransform* InfiniteScroll::Copy(int templateIndex) {
    auto* c = Content();
    if (!c || templates_.empty()) return nullptr;
    auto* t = templates_[static_cast<size_t>(templateIndex)].Get();
    if (!t) return nullptr;
    SceneObject* copy = Resources::Instantiate(t->sceneObject().name(), &c->sceneObject());
    if (!copy) return nullptr;
    copy->SetName(t->sceneObject().name());
    copy->SetActive(true);
    return copy->GetComponent<RectTransform>();
}

void InfiniteScroll::AddAtEnd() {
    if (Copy(itemTypeEnd_)) itemTypeEnd_ = Next(itemTypeEnd_);
}

void InfiniteScroll::AddAtStart() {
    itemTypeStart_ = Previous(itemTypeStart_);
    auto* item = Copy(itemTypeStart_);
    auto* c = Content();
    if (!item || !c) return;
    item->sceneObject().SetAsFirstSibling();
    const Vec2 shift = GetVector(GetSize(*item));
    // Moves the content by the new item's extent, so that the items already visible keep their
    // place.
    c->SetAnchoredPosition(c->anchoredPosition() + shift);
    dragOffset_ = dragOffset_ + shift;
}

void InfiniteScroll::Update() {
    // Catches content assigned after Awake, and also runs Init when initOnAwake is off.
    if (!init_ && content.Get()) Init();
    auto* c = Content();
    auto* frame = Frame();
    if (!init_ || !c || !frame || templates_.empty()) return;
    const float d = GetDimension(frame->size());
    const float size = GetDimension(c->size());
    const float p = GetDimension(c->anchoredPosition());
    const float s = static_cast<float>(OneOrMinusOne());
    // With a frame of 400 and content of 900, a p * s of 600 leaves 300, so an item is added at
    // the end; at 150 it is below half the frame and one is added at the start.
    if (d > size - p * s) {
        AddAtEnd();
    } else if (p * s < d * 0.5f) {
        AddAtStart();
    } else {
        // Collected first, so that Destroy cannot disturb a loop over the child list. Hidden
        // templates are inactive and therefore left out.
        std::vector<SceneObject*> items;
        for (const auto& child : c->sceneObject().children())
            if (child->activeSelf() && !child->IsDestroyed()) items.push_back(child.get());
        for (auto* o : items) {
            auto* item = o->GetComponent<RectTransform>();
            if (!item) continue;
            const float pos = GetPos(*item);
            const float extent = GetSize(*item);
            if (pos > d) {
                world().Destroy(*o);
                const Vec2 shift = GetVector(extent);
                c->SetAnchoredPosition(c->anchoredPosition() - shift);
                dragOffset_ = dragOffset_ - shift;
                itemTypeStart_ = Next(itemTypeStart_);
            } else if (pos < -(d + extent)) {
                world().Destroy(*o);
                itemTypeEnd_ = Previous(itemTypeEnd_);
            }
        }
    }
}

void InfiniteScroll::OnBeginDrag(PointerEventData& e) {
    dragOffset_ = {0, 0};
    ScrollRect::OnBeginDrag(e);
}

void InfiniteScroll::OnDrag(PointerEventData& e) {
    // The content was shifted during this drag. Restarting it lets the base class begin from the
    // new position; OnBeginDrag clears the offset, so one shift causes one restart.
    if (dragOffset_.x != 0 || dragOffset_.y != 0) {
        ScrollRect::OnEndDrag(e);
        OnBeginDrag(e);
    }
    ScrollRect::OnDrag(e);
}

float InfiniteVerticalScroll::GetSize(RectTransform& item) const {
    float spacing = 0;
    if (auto* c = Content())
        if (auto* layout = c->sceneObject().GetComponent<VerticalLayoutGroup>()) spacing = layout->spacing;
    return item.height() + spacing;
}

float InfiniteVerticalScroll::GetPos(RectTransform& item) const {
    auto* c = Content();
    // Adding the content's own offset makes the value change as the content scrolls.
    return item.sceneObject().localPosition().y + (c ? c->sceneObject().localPosition().y : 0);
}

}  // namespace engine
