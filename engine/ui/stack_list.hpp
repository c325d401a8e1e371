#pragma once
// A list that stacks its items top down at their own heights and keeps them
// where they were put: appending places one item under the last, dropping
// the oldest moves the whole stack up by that item's extent in one step. So
// an append or a drop costs the same for a list of 10 items or of 1000,
// unlike a layout group, which places every child again on each change.
// Chat views use it for their bubbles.
//
// The component sits on the scroll view's content. Items live under its
// child "Items", which the list shifts; the content's height follows the
// stack, so the scroll view scrolls it as usual.

#include <deque>

#include "engine/scene/world.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class StackList final : public Component {
public:
    float spacing = 0;
    float paddingTop = 0, paddingBottom = 0;

    // The parent to create items under.
    SceneObject& ItemsParent();
    // Places an item (a child of ItemsParent, its height final) under the last.
    void Append(SceneObject& item);
    // Destroys the oldest item; false when the list is empty.
    bool DropOldest();
    size_t Count() const { return items_.size(); }
    // The items, oldest first.
    std::vector<SceneObject*> Items() const;
    // Destroys every item.
    void Clear();
    // The stack's height (padding included).
    float Height() const;

protected:
    void Awake() override;

private:
    struct Entry {
        Handle<SceneObject> object;
        float extent = 0;  // height plus spacing
    };
    void Resize();
    Handle<SceneObject> itemsParent_;
    std::deque<Entry> items_;
    float cursor_ = 0;  // where the next item's top goes, from the stack's origin
    float front_ = 0;   // how far the stack has moved up
};

}  // namespace engine
