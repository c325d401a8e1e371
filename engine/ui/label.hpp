#pragma once
// Text labels: a text with a font size, colour, alignment and optional
// wrapping at the rectangle's width, measured with the installed font metrics
// (engine/ui/font.hpp). Rich text (engine/ui/rich_text.hpp) is on by default.
//
// The preferred width is the widest line without wrapping; the preferred
// height is the height of the text wrapped at the current width (or
// unwrapped when wrapping is off).
//
// Text that does not fit the rectangle runs over it unless the label says
// otherwise (`overflow`): it can be cut to what fits, the cut marked with an
// ellipsis, or drawn smaller down to a minimum size (and cut there if it
// still does not fit). Text from outside (a player's name, a chat line, an
// amount) takes one of these, so that no text can cover the screen. The
// fitted text is what Layout() gives and what is drawn; ShownText() and
// ShownFontSize() read it.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

// One run of one style on one line, in the label's own space.
struct TextRunLayout {
    std::string text;
    float x = 0, y = 0;  // top-left corner of the run's line box (y up)
    float width = 0;
    float size = 0;        // font size
    float lineHeight = 0;  // of its line
    float baseline = 0;    // distance from the line's top to its baseline
    Color color;           // a tag's colour, or (-1,-1,-1,-1) for the label's own
    bool bold = false;
    int line = 0;
};

struct TextLayout {
    std::vector<TextRunLayout> runs;
    std::vector<float> lineWidths;
    std::vector<float> lineHeights;
    float width = 0;   // widest line
    float height = 0;  // all lines
    int lineCount = 0;
    // Fitting: the factor the text was drawn smaller by, and whether some of
    // it was cut.
    float scale = 1;
    bool truncated = false;
    // A word longer than the wrapping width was broken between characters.
    bool brokeWord = false;
};

// What a label does with text too big for its rectangle.
enum class TextOverflow : uint8_t {
    Overflow,  // drawn whole, running over the rectangle
    Ellipsis,  // lines below the rectangle dropped, lines wider than it cut; a cut ends in "…"
    Shrink,    // drawn smaller until it fits with whole words, down to minFontSize; cut as Ellipsis if it
               // still does not fit there
};

class Label : public Graphic {
public:
    std::string text;
    float fontSize = 36;
    TextAnchor alignment = TextAnchor::UpperLeft;
    // Wrap at the rectangle's width (otherwise lines run over).
    bool wrap = true;
    bool richText = true;
    bool bold = false;
    float lineSpacing = 1;
    TextOverflow overflow = TextOverflow::Overflow;
    // The smallest size Shrink draws at (rich-text sizes shrink in step).
    float minFontSize = 10;

    void SetText(std::string t) { text = std::move(t); }
    // Overflow mode in one call: `Fit(TextOverflow::Shrink, 18)`.
    Label& Fit(TextOverflow mode, float minimumSize = 10) {
        overflow = mode;
        minFontSize = minimumSize;
        return *this;
    }

    // The text as drawn after fitting, lines joined by '\n' (rich-text tags
    // gone), and the size it is drawn at.
    std::string ShownText() const;
    float ShownFontSize() const;
    bool IsTruncated() const { return Layout().truncated; }

    float preferredWidth() const;
    float preferredHeight() const;
    // The height of the text wrapped at `width`.
    float PreferredHeightAt(float width) const;
    // The distance between two lines of the label's own style (a box of n
    // lines is n times this high).
    float LineHeight() const;

    // The text laid out in the current rectangle (cached until something
    // that affects it changes).
    const TextLayout& Layout() const;
    // The text laid out without a rectangle: lines broken at `wrapWidth`
    // (<= 0: only at line breaks), left-aligned, top at y = 0.
    TextLayout Measure(float wrapWidth) const;
    // The text laid out for `box` under `overflow` (not yet aligned in it).
    TextLayout Fitted(Rect box) const;

    void Populate(DrawContext& ctx) const override;
    LayoutValues LayoutInput() const override;

private:
    struct Key {
        std::string text;
        float fontSize = 0, lineSpacing = 0, wrapWidth = 0;
        bool bold = false, richText = false;
        uint64_t fontRevision = 0;
        bool operator==(const Key&) const = default;
    };
    Key MakeKey(float wrapWidth) const;
    bool Matches(const Key& k, float wrapWidth) const;
    const TextLayout& MeasureCached(float wrapWidth) const;
    TextLayout MeasureAt(float wrapWidth, float size) const;

    mutable Key measuredKey_;
    mutable TextLayout measured_;
    mutable bool hasMeasured_ = false;
    // The measurement placed in the rectangle.
    mutable Key placedKey_;
    mutable Rect placedRect_;
    mutable TextAnchor placedAlignment_ = TextAnchor::UpperLeft;
    mutable TextOverflow placedOverflow_ = TextOverflow::Overflow;
    mutable float placedMinFontSize_ = 0;
    mutable TextLayout placed_;
    mutable bool hasPlaced_ = false;
    // Unwrapped width, for the preferred width.
    mutable Key unwrappedKey_;
    mutable float unwrappedWidth_ = 0;
    mutable bool hasUnwrapped_ = false;
};

}  // namespace engine
