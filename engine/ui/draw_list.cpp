/*
 * Turns the active canvases of a world into an ordered list of graphics, and that into draw items.
 * FindBatches collects the canvases that draw on their own, CollectGraphics sorts them, and a
 * Walker goes down each one depth first, carrying alpha, clip and raycast permission by value so
 * that siblings do not affect each other. Clips are passed as indices into one shared vector,
 * which stay valid while it grows. BuildDrawList runs layout first, because mask rectangles are
 * read during the walk.
 */
#include "engine/ui/draw_list.hpp"

#include <algorithm>

#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

namespace {
struct Batch {
    Canvas* canvas;
    int order;
    // Number of batches found before this one; it breaks ties between equal sorting orders, so the
    // canvas met first in the hierarchy is drawn first.
    size_t discovery;
};

// Goes on below a canvas it has found, so that nested canvases get batches of their own; an
// inactive object ends the search for its whole subtree.
void FindBatches(SceneObject& o, std::vector<Batch>& out) {
    if (!o.activeInHierarchy()) return;
    const RectTransform* rt = RectTransform::Of(o);
    Canvas* canvas = rt ? rt->Components().canvas : o.GetComponent<Canvas>();
    if (canvas && canvas->IsActiveAndEnabled() && canvas->DrawsSeparately())
        out.push_back({canvas, canvas->sortingOrder, out.size()});
    for (const auto& ch : o.children()) FindBatches(*ch, out);
}

bool IsSeparateCanvas(const SceneObject& o) {
    const RectTransform* rt = RectTransform::Of(o);
    const Canvas* canvas = rt ? rt->Components().canvas : o.GetComponent<Canvas>();
    if (canvas && canvas->enabled() && !canvas->IsDestroyed()) return canvas->overrideSorting || canvas->IsRootCanvas();
    return false;
}

struct Walker {
    std::vector<OrderedGraphic>& out;
    std::vector<Rect>& clips;
    bool canvasRaycasts = true;

    void Visit(SceneObject& o, float alpha, int clip, bool raycasts, bool isBatchRoot) {
        if (!o.activeInHierarchy() || o.IsDestroyed()) return;
        // A nested canvas has its own batch, so its subtree is left out here. The batch root can
        // pass this test too and must be exempt, or its walk would end at once.
        if (!isBatchRoot && IsSeparateCanvas(o)) return;
        RectTransform* rt = RectTransform::Of(o);
        if (!rt) {
            // A plain object draws nothing itself; what is below it still draws.
            const auto& kids = o.children();
            for (size_t i = 0; i < kids.size(); ++i) Visit(*kids[i], alpha, clip, raycasts, false);
            return;
        }
        rt->Validate();
        const UiComponents& ui = rt->Components();
        bool hasMask = false, showMask = true;
        // Groups affect this object and what is below it. With 0.8 inherited, a group of 0.5 gives
        // 0.4; one that ignores its parents gives 0.5.
        for (const CanvasGroup* g : ui.groups) {
            if (g->IsDestroyed() || !g->enabled()) continue;
            if (g->ignoreParentGroups) {
                alpha = g->alpha;
                raycasts = g->blocksRaycasts;
            } else {
                alpha *= g->alpha;
                raycasts = raycasts && g->blocksRaycasts;
            }
        }
        if (ui.mask && !ui.mask->IsDestroyed() && ui.mask->enabled()) {
            hasMask = true;
            showMask = ui.mask->showMaskGraphic;
        }
        for (Graphic* g : ui.graphics) {
            if (g->IsDestroyed() || !g->enabled()) continue;
            OrderedGraphic og;
            og.graphic = g;
            // A hidden mask graphic stays in the list with alpha 0: BuildDrawList skips it, but
            // the entry and its raycast flag remain.
            og.alpha = (hasMask && !showMask) ? 0.f : alpha;
            og.clip = clip;
            og.raycastable = raycasts && canvasRaycasts;
            out.push_back(og);
        }
        int childClip = clip;
        if (hasMask) {
            Rect r = rt->WorldRect();
            if (clip >= 0) r = r.Intersect(clips[static_cast<size_t>(clip)]);
            clips.push_back(r);
            childClip = static_cast<int>(clips.size()) - 1;
        }
        // Index loop: children are not changed while drawing, but be safe.
        const auto& kids = o.children();
        for (size_t i = 0; i < kids.size(); ++i) Visit(*kids[i], alpha, childClip, raycasts, false);
    }
};

// Alpha, raycast permission and clip that a nested canvas inherits.
void Inherited(const SceneObject& o, float& alpha, bool& raycasts, Rect& clip, bool& hasClip) {
    alpha = 1;
    raycasts = true;
    hasClip = false;
    // Starts at the parent because Visit applies the canvas object's own groups and mask; counting
    // a 0.5 group here as well would give 0.25.
    if (const SceneObject* p = o.parent()) {
        alpha = CanvasGroup::EffectiveAlpha(*p);
        raycasts = CanvasGroup::AllowsRaycasts(*p);
    }
    for (const SceneObject* p = o.parent(); p; p = p->parent()) {
        auto* m = p->GetComponent<Mask>();
        const RectTransform* rt = RectTransform::Of(*p);
        if (!m || !m->enabled() || !rt) continue;
        const Rect r = rt->WorldRect();
        clip = hasClip ? clip.Intersect(r) : r;
        hasClip = true;
    }
}
}  // namespace

// Empties out but only appends to clips; indices are taken from the current size, so they fit even
// if the vector already holds entries.
void CollectGraphics(World& world, std::vector<OrderedGraphic>& out, std::vector<Rect>& clips) {
    out.clear();
    std::vector<Batch> batches;
    for (const auto& r : world.roots()) FindBatches(*r, batches);
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        if (a.order != b.order) return a.order < b.order;
        return a.discovery < b.discovery;
    });
    for (const Batch& b : batches) {
        SceneObject& o = b.canvas->sceneObject();
        float alpha = 1;
        bool raycasts = true, hasClip = false;
        Rect clip;
        int clipIndex = -1;
        if (!b.canvas->IsRootCanvas()) {
            Inherited(o, alpha, raycasts, clip, hasClip);
            if (hasClip) {
                clips.push_back(clip);
                clipIndex = static_cast<int>(clips.size()) - 1;
            }
        }
        Walker w{out, clips, b.canvas->raycastEnabled};
        w.Visit(o, alpha, clipIndex, raycasts, true);
    }
}

void BuildDrawList(World& world, DrawList& out) {
    out.Clear();
    world.Service<LayoutService>().Run(Phase::Layout, world);
    std::vector<OrderedGraphic> graphics;
    CollectGraphics(world, graphics, out.clips);
    for (const OrderedGraphic& og : graphics) {
        if (og.alpha <= 0) continue;
        DrawContext ctx{out, og.alpha, og.clip};
        og.graphic->Populate(ctx);
    }
}

}  // namespace engine
