#pragma once
// Pulsing tips for a new player at the online table: the own discard area
// (where to throw), the left neighbour's pile (the tile to take when
// opening), the deck counter (where to draw) and a free-standing tip for
// the take-back control. Scene events call Show(kind); a tip is a
// "lightboxImage" made from the "Lightbox" template with a tooltip bubble,
// living until a Clear. Once kinds 0 to 3 were all shown and a finish check
// ran, only the finish check and Clear act.
//
// Anchors are the table's (through the facade) and the deck cover, found by
// its scene name "numberOfTilesLeftOnDeckDisplayer".

#include <array>

#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

namespace Tips {

class Tutorial : public engine::Component {
public:
    enum class TabType : int {
        ThrowCard = 0,
        PullCardFromPlayer = 1,
        PullCardFromDeck = 2,
        SortButton = 3,
        HandOutTypeButton = 4,
        returnTiles = 5,
        isFinish = 6,
        Clear = 7
    };
    static constexpr const char* kTemplate = "Lightbox";
    static constexpr const char* kTipName = "lightboxImage";

    static Tutorial* instance() { return slot.Get(); }
    // Registers the "Lightbox" template (once).
    static void RegisterTemplates();

    // Kinds 0 to 3 shown.
    std::array<bool, 4> check{};
    // Kind 4 was asked for; it has its own flag, outside the four the finish
    // check needs.
    bool handOutTypeShown = false;
    static inline bool isFinish = false;
    static inline bool returntiles = false;
    static inline bool isreturntiles = false;

    void Show(int val);

protected:
    void Awake() override;
    void Start() override;

private:
    static inline engine::SingletonSlot<Tutorial> slot;
    void CreateTip(TabType kind);
    void ClearTips();
};

}  // namespace Tips
