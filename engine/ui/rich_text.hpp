#pragma once
// The rich-text subset of the labels:
//   <b>...</b>                      bold
//   <color=#RGB|#RGBA|#RRGGBB|#RRGGBBAA|name>...</color>
//   <#RGB> <#RGBA> <#RRGGBB> <#RRGGBBAA>   short colour tags, closed by </color>
//   <size=N> <size=N%> <size=+N> <size=-N>...</size>
//   <noparse>...</noparse>          everything inside is shown as written
// Tags are case-insensitive and may stay unclosed (they then last to the
// end); a closing tag pops the innermost tag of its kind. Anything else that
// looks like a tag is shown as written.
//
// EscapeRichText makes any text (a player's name, a chat line) show exactly
// as written inside a rich-text label, whatever tags it carries.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/vec.hpp"

namespace engine {

struct RichSpan {
    std::string text;
    Color color;
    float size = 0;
    bool bold = false;
    constexpr bool SameStyle(const RichSpan& o) const { return color == o.color && size == o.size && bold == o.bold; }
};

// Splits `text` into runs of one style each (adjacent runs of equal style
// are merged). Without richText the whole text is one run.
std::vector<RichSpan> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold,
                                    bool richText = true);

// The text as shown: tags removed.
std::string StripRichText(std::string_view text);

// Shows `text` as written inside a rich-text label.
std::string EscapeRichText(std::string_view text);

// "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or a colour name (black, blue,
// green, orange, purple, red, white, yellow, grey/gray, cyan, magenta).
std::optional<Color> ParseColor(std::string_view text);

}  // namespace engine
