#pragma once
// 2D box trigger volumes.
//
// A BoxCollider2D is a box (size, centre offset) in its object's space; its
// world box follows the object's position, rotation and scale (as the
// axis-aligned box around the turned corners). Two volumes touch when their
// world boxes overlap, both are enabled on active objects, at least one is a
// trigger, and at least one of them belongs to a Rigidbody2D (on its object
// or a parent) — two resting volumes never report each other, and volumes
// of one body do not either.
//
// The Physics2D service settles contacts in every fixed step (Phase::
// FixedStep at kPhysicsOrder, before the routines waiting for the physics
// step): contacts that ended are reported first, then new ones, each in a
// fixed order (by the order the volumes were first enabled), each to both
// parties: first the older volume's object, then the other's. A volume that
// is disabled, deactivated or destroyed reports the end of its contacts at
// once. Every component of the object that implements ITriggerHandler is
// told, enabled or not (so a handler may enable itself on contact); an
// object that is inactive or being destroyed is not told.

#include <cstdint>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/ui/rect_transform.hpp"

namespace engine {

class BoxCollider2D;

class ITriggerHandler {
public:
    virtual ~ITriggerHandler() = default;
    virtual void OnTriggerEnter2D(BoxCollider2D& other) { (void)other; }
    virtual void OnTriggerExit2D(BoxCollider2D& other) { (void)other; }
};

// Marks an object (and its child volumes) as a moving body.
class Rigidbody2D final : public Component {
public:
    bool simulated = true;
};

class BoxCollider2D final : public Component {
public:
    Vec2 size{100, 100};
    Vec2 offset{0, 0};
    bool isTrigger = true;

    // The box around the volume in world units.
    Rect WorldBounds() const;
    // The box of the object's rectangle (size and centre from it).
    void FitToRect();
    Rigidbody2D* attachedRigidbody() const;
    bool CompareTag(std::string_view tag) const { return sceneObject().CompareTag(tag); }
    // The volumes this one touches now (as of the last physics step).
    std::vector<BoxCollider2D*> Contacts() const;
    bool IsTouching(const BoxCollider2D& other) const;

    uint64_t serial() const { return serial_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class Physics2D;
    uint64_t serial_ = 0;
};

class Physics2D final : public Service {
public:
    explicit Physics2D(World& world);
    int Order() const override { return kPhysicsOrder; }
    bool RunsIn(Phase p) const override { return p == Phase::FixedStep; }
    void Run(Phase phase, World& world) override;

    // Settles contacts now (the fixed step does it by itself).
    void Simulate();
    // Volumes whose world box holds the point.
    std::vector<BoxCollider2D*> OverlapPoint(Vec2 worldPoint) const;
    size_t ContactCount() const { return contacts_.size(); }
    size_t ColliderCount() const { return colliders_.size(); }

private:
    friend class BoxCollider2D;
    struct Contact {
        uint64_t a, b;  // serials, a < b
        Handle<BoxCollider2D> ca, cb;
        bool operator<(const Contact& o) const { return a != o.a ? a < o.a : b < o.b; }
    };
    void Add(BoxCollider2D* c);
    void Remove(BoxCollider2D* c);
    bool HasContact(uint64_t a, uint64_t b) const;
    static bool CanTouch(const BoxCollider2D& x, const BoxCollider2D& y);
    static void Tell(const Handle<BoxCollider2D>& self, const Handle<BoxCollider2D>& other, bool enter);

    std::vector<Handle<BoxCollider2D>> colliders_;  // by serial
    std::vector<Contact> contacts_;                 // sorted
    uint64_t nextSerial_ = 1;
};

}  // namespace engine
