/*
 * Finds which box volumes overlap and tells the components on both sides when a contact starts or
 * ends. Volumes register with Physics2D when enabled and leave when disabled; each step, Simulate
 * builds a fresh sorted contact list, compares it with the stored one and reports the differences
 * through Tell. Handlers run in the middle of this and may switch volumes off or destroy them, so
 * contacts hold handles, and the stored list is brought up to date before anyone is told.
 */
#include "engine/physics/trigger.hpp"

#include <algorithm>
#include <iterator>
#include <limits>

#include <spdlog/spdlog.h>

namespace engine {

// ----------------------------------------------------------- BoxCollider2D

Rect BoxCollider2D::WorldBounds() const {
    const SceneObject& o = sceneObject();
    const float hx = size.x / 2, hy = size.y / 2;
    // Offset and size apply before the object's transform: width 100 at offset 100 spans x 50 to
    // 150, and a scale of 2 makes that 100 to 300.
    const Vec3 corners[4] = {o.TransformPoint({offset.x - hx, offset.y - hy, 0}), o.TransformPoint({offset.x - hx, offset.y + hy, 0}),
                             o.TransformPoint({offset.x + hx, offset.y + hy, 0}), o.TransformPoint({offset.x + hx, offset.y - hy, 0})};
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    // All four corners count because rotation can make any of them the outermost. A 100 by 100 box
    // turned by 45 degrees gets bounds about 141 wide.
    for (const Vec3& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

// Without a RectTransform, size and offset stay as they are.
void BoxCollider2D::FitToRect() {
    if (const RectTransform* rt = RectTransform::Of(sceneObject())) {
        const Rect r = rt->rect();
        size = r.size();
        offset = r.center();
    }
}

// The nearest body wins, starting with the volume's own object; null if no ancestor has one.
Rigidbody2D* BoxCollider2D::attachedRigidbody() const {
    for (const SceneObject* o = &sceneObject(); o; o = o->parent())
        if (auto* rb = o->GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

void BoxCollider2D::OnEnable() { world().Service<Physics2D>().Add(this); }

void BoxCollider2D::OnDisable() {
    if (auto* p = world().FindService<Physics2D>()) p->Remove(this);
}

std::vector<BoxCollider2D*> BoxCollider2D::Contacts() const {
    std::vector<BoxCollider2D*> out;
    auto* p = world().FindService<Physics2D>();
    if (!p) return out;
    for (const auto& c : p->contacts_) {
        // Serials start at 1, so a volume that was never enabled, with serial 0, matches nothing.
        // Partners that no longer exist are skipped.
        if (c.a == serial_)
            if (auto* o = c.cb.Get()) out.push_back(o);
        if (c.b == serial_)
            if (auto* o = c.ca.Get()) out.push_back(o);
    }
    return out;
}

bool BoxCollider2D::IsTouching(const BoxCollider2D& other) const {
    auto* p = world().FindService<Physics2D>();
    if (!p || serial_ == 0 || other.serial_ == 0) return false;
    // Contacts are stored with the smaller serial first, so the pair has to be put in that order
    // for the lookup.
    return p->HasContact(std::min(serial_, other.serial_), std::max(serial_, other.serial_));
}

// --------------------------------------------------------------- Physics2D

Physics2D::Physics2D(World&) {}

void Physics2D::Add(BoxCollider2D* c) {
    // The serial is given once and kept when the volume is enabled again, which keeps the
    // reporting order stable.
    if (c->serial_ == 0) c->serial_ = nextSerial_++;
    for (const auto& h : colliders_)
        if (h.Get() == c) return;
    colliders_.push_back(c->HandleAs<BoxCollider2D>());
    // A volume that comes back is appended last, so 1, 3 and a returning 2 must be sorted into 1,
    // 2, 3. Handles to vanished volumes count as 0 and move to the front.
    std::sort(colliders_.begin(), colliders_.end(), [](const Handle<BoxCollider2D>& x, const Handle<BoxCollider2D>& y) {
        const auto* a = x.Get();
        const auto* b = y.Get();
        return (a ? a->serial_ : 0) < (b ? b->serial_ : 0);
    });
}

void Physics2D::Remove(BoxCollider2D* c) {
    std::erase_if(colliders_, [c](const Handle<BoxCollider2D>& h) { return !h.Get() || h.Get() == c; });
    // Its contacts end now, in order; both parties hear of it.
    std::vector<Contact> ended;
    for (auto it = contacts_.begin(); it != contacts_.end();) {
        if (it->a == c->serial_ || it->b == c->serial_) {
            // Contacts are moved to a local list before anyone is told. Handlers then see them as
            // ended already, and may change contacts_ without disturbing the loop below.
            ended.push_back(*it);
            it = contacts_.erase(it);
        } else {
            ++it;
        }
    }
    // While the world shuts down, contacts are dropped silently, since handlers could reach
    // objects that are half torn down.
    if (c->world().IsShuttingDown()) return;
    for (const Contact& k : ended) {
        Tell(k.ca, k.cb, false);
        Tell(k.cb, k.ca, false);
    }
}

bool Physics2D::HasContact(uint64_t a, uint64_t b) const {
    // The handles can stay empty because the ordering compares serials only.
    Contact key{a, b, {}, {}};
    return std::binary_search(contacts_.begin(), contacts_.end(), key);
}

bool Physics2D::CanTouch(const BoxCollider2D& x, const BoxCollider2D& y) {
    if (!x.isTrigger && !y.isTrigger) return false;
    const Rigidbody2D* bx = x.attachedRigidbody();
    const Rigidbody2D* by = y.attachedRigidbody();
    const bool movingX = bx && bx->simulated, movingY = by && by->simulated;
    if (!movingX && !movingY) return false;
    // Two volumes under the same body move together and do not report each other. Two different
    // bodies may.
    if (bx && bx == by) return false;
    return true;
}

void Physics2D::Tell(const Handle<BoxCollider2D>& self, const Handle<BoxCollider2D>& other, bool enter) {
    BoxCollider2D* s = self.Get();
    BoxCollider2D* o = other.Get();
    if (!s || !o) return;
    SceneObject& obj = s->sceneObject();
    // An object that is going away or switched off hears nothing.
    if (obj.IsDestroyed() || !obj.activeInHierarchy()) return;
    const auto comps = obj.components();
    for (const auto& c : comps) {
        if (c->IsDestroyed()) continue;
        auto* h = dynamic_cast<ITriggerHandler*>(c.get());
        if (!h) continue;
        // Looked up again for each component, because the handler before may have destroyed the
        // other volume.
        BoxCollider2D* otherNow = other.Get();
        if (!otherNow) return;
        // A handler that throws a std::exception is logged, and the remaining components are still
        // told.
        try {
            if (enter)
                h->OnTriggerEnter2D(*otherNow);
            else
                h->OnTriggerExit2D(*otherNow);
        } catch (const std::exception& e) {
            spdlog::error("trigger handler on '{}' failed: {}", obj.name(), e.what());
        }
    }
}

void Physics2D::Run(Phase, World&) { Simulate(); }

void Physics2D::Simulate() {
    struct Entry {
        BoxCollider2D* c;
        Rect box;
    };
    std::vector<Entry> live;
    live.reserve(colliders_.size());
    for (const auto& h : colliders_) {
        BoxCollider2D* c = h.Get();
        if (!c || !c->IsActiveAndEnabled() || c->sceneObject().IsDestroyed()) continue;
        live.push_back({c, c->WorldBounds()});
    }
    // Sweep along x: only boxes whose x ranges meet are compared.
    std::vector<size_t> byX(live.size());
    // Sorts indices instead of entries, so live keeps its order and the boxes are not moved about.
    for (size_t i = 0; i < byX.size(); ++i) byX[i] = i;
    std::sort(byX.begin(), byX.end(), [&](size_t a, size_t b) { return live[a].box.xMin() < live[b].box.xMin(); });
    std::vector<Contact> now;
    for (size_t i = 0; i < byX.size(); ++i) {
        const Entry& a = live[byX[i]];
        for (size_t j = i + 1; j < byX.size(); ++j) {
            const Entry& b = live[byX[j]];
            // Boxes are ordered by left edge, so no later one can reach a either. Sharing just an
            // edge is no contact: with a spanning 0 to 50, a box starting at 50 ends the search.
            if (b.box.xMin() >= a.box.xMax()) break;
            if (!a.box.Overlaps(b.box) || !CanTouch(*a.c, *b.c)) continue;
            // Keeps a < b in every contact, whichever box lies further left, so a pair has the
            // same key in each step.
            const bool aFirst = a.c->serial_ < b.c->serial_;
            BoxCollider2D* first = aFirst ? a.c : b.c;
            BoxCollider2D* second = aFirst ? b.c : a.c;
            now.push_back({first->serial_, second->serial_, first->HandleAs<BoxCollider2D>(), second->HandleAs<BoxCollider2D>()});
        }
    }
    // The set differences below and the binary search in HasContact both need this order.
    std::sort(now.begin(), now.end());

    std::vector<Contact> ended, started;
    // If the old list is 1-2, 1-3 and the new one 1-3, 2-3, then 1-2 has ended, 2-3 has started
    // and 1-3 is not reported.
    std::set_difference(contacts_.begin(), contacts_.end(), now.begin(), now.end(), std::back_inserter(ended));
    std::set_difference(now.begin(), now.end(), contacts_.begin(), contacts_.end(), std::back_inserter(started));
    // Stored before the calls below, so that handlers query the new state and a volume disabled by
    // a handler can take its contacts out of this list.
    contacts_ = now;
    for (const Contact& k : ended) {
        Tell(k.ca, k.cb, false);
        Tell(k.cb, k.ca, false);
    }
    for (const Contact& k : started) {
        // A handler may have ended this contact already (by switching a volume off).
        if (!HasContact(k.a, k.b)) continue;
        Tell(k.ca, k.cb, true);
        // Checked again because the first party's handler may have ended the contact; the second
        // must not hear of a start after the end.
        if (!HasContact(k.a, k.b)) continue;
        Tell(k.cb, k.ca, true);
    }
}

// Works from the current positions, not those of the last step, and ignores bodies and isTrigger.
// Results come in serial order.
std::vector<BoxCollider2D*> Physics2D::OverlapPoint(Vec2 p) const {
    std::vector<BoxCollider2D*> out;
    for (const auto& h : colliders_)
        if (BoxCollider2D* c = h.Get(); c && c->IsActiveAndEnabled() && c->WorldBounds().Contains(p)) out.push_back(c);
    return out;
}

}  // namespace engine
