/*
 * Turns a label's text into positioned, coloured runs for drawing. Spans from the rich-text parser
 * are split into words, spaces and breaks, packed into lines at the wrap width, then merged into
 * runs that are measured whole. The result is cut or scaled to the rectangle if the overflow mode
 * asks for it, shifted by the alignment and handed to the draw list. Three mutable caches (wrapped
 * measurement, unwrapped width, placed layout) sit behind the const getters and are compared with
 * the current fields when read, so changing a field needs no invalidation call.
 */
#include "engine/ui/label.hpp"

#include <algorithm>
#include <cmath>

#include "engine/ui/font.hpp"
#include "engine/ui/rich_text.hpp"

namespace engine {

namespace {
// Runs without a colour tag carry this and take the label's colour when drawn,
// so a fade does not measure the text again.
constexpr Color kBaseColor{-1, -1, -1, -1};

struct Piece {
    std::string text;
    // Index into the span list given to Tokenize; style is looked up there, so pieces are
    // meaningless without that same list.
    size_t span = 0;
    // Left at 0 by Tokenize; MeasureAt fills it in.
    float width = 0;
};

struct Line {
    std::vector<Piece> pieces;
    // Running sum of the piece widths, used to decide where to wrap. The width reported in the
    // layout is measured again from the merged runs.
    float width = 0;
};

enum class TokenKind { Word, Space, Newline };
struct Token {
    TokenKind kind;
    std::vector<Piece> pieces;
};

// Splits the spans into words (which may cross style changes), runs of
// spaces and line breaks.
std::vector<Token> Tokenize(const std::vector<RichSpan>& spans) {
    std::vector<Token> out;
    auto append = [&](TokenKind kind, size_t span, char c) {
        // Newlines never join, so two in a row give two tokens and the blank line between them
        // survives.
        const bool joinable = !out.empty() && out.back().kind == kind && kind != TokenKind::Newline;
        if (!joinable) out.push_back({kind, {}});
        auto& pieces = out.back().pieces;
        // A word such as "ab" with only "b" in a tag stays one token with two pieces, so it wraps
        // as a unit while each half keeps its style.
        if (pieces.empty() || pieces.back().span != span) pieces.push_back({{}, span, 0});
        pieces.back().text.push_back(c);
    };
    for (size_t s = 0; s < spans.size(); ++s) {
        for (char c : spans[s].text) {
            if (c == '\n')
                append(TokenKind::Newline, s, c);
            else if (c == ' ' || c == '\t')
                append(TokenKind::Space, s, c);
            else if (c == '\r')
                continue;
            else
                append(TokenKind::Word, s, c);
        }
    }
    return out;
}
}  // namespace

// Snapshot of the inputs that affect measuring. Colour and alignment are left out, since neither
// changes a width or a line break.
Label::Key Label::MakeKey(float wrapWidth) const {
    Key k;
    k.text = text;
    k.fontSize = fontSize;
    k.lineSpacing = lineSpacing;
    k.wrapWidth = wrapWidth;
    k.bold = bold;
    k.richText = richText;
    k.fontRevision = fonts::Revision();
    return k;
}

TextLayout Label::Measure(float wrapWidth) const { return MeasureAt(wrapWidth, fontSize); }

TextLayout Label::MeasureAt(float wrapWidth, float fontSizeToUse) const {
    const FontMetrics& fm = fonts::Metrics();
    const float size = std::max(1.f, fontSizeToUse);
    const auto spans = ParseRichText(text, kBaseColor, size, bold, richText);
    auto width = [&](const Piece& p) {
        const RichSpan& s = spans[p.span];
        return fm.Width(p.text, s.size, s.bold);
    };

    std::vector<Line> lines(1);
    std::vector<Piece> pendingSpaces;
    // Spaces at the start of a line are kept, except on a line that began
    // because the text wrapped.
    bool lineFromWrap = false;
    // Spaces waiting at the end of the finished line are discarded here, so trailing spaces never
    // count towards a line's width or shift its alignment.
    auto finishLine = [&](bool wrapped) {
        lines.emplace_back();
        pendingSpaces.clear();
        lineFromWrap = wrapped;
    };
    const bool wraps = wrapWidth > 0;
    // Tolerance for rounding: at a wrap width of 100, content 100.4 wide stays on the line and 101
    // wraps.
    constexpr float kSlack = 0.5f;
    bool brokeWord = false;

    for (Token& t : Tokenize(spans)) {
        if (t.kind == TokenKind::Newline) {
            for (size_t i = 0; i < t.pieces.front().text.size(); ++i) finishLine(false);
            continue;
        }
        for (Piece& p : t.pieces) p.width = width(p);
        if (t.kind == TokenKind::Space) {
            Line& line = lines.back();
            if (!line.pieces.empty()) {
                // Held back until a word follows on the same line; spaces at the very end of the
                // text are therefore dropped too.
                for (Piece& p : t.pieces) pendingSpaces.push_back(p);
            } else if (!lineFromWrap) {
                for (Piece& p : t.pieces) {
                    line.width += p.width;
                    line.pieces.push_back(std::move(p));
                }
            }
            continue;
        }
        float wordWidth = 0, spaceWidth = 0;
        for (const Piece& p : t.pieces) wordWidth += p.width;
        for (const Piece& p : pendingSpaces) spaceWidth += p.width;
        Line* line = &lines.back();
        // An empty line is never wrapped, otherwise a word too long for the width would leave a
        // blank line before it.
        if (wraps && !line->pieces.empty() && line->width + spaceWidth + wordWidth > wrapWidth + kSlack) {
            finishLine(true);
            // finishLine grows the vector and may move its elements, so the pointer has to be
            // taken again.
            line = &lines.back();
        }
        // Empty if the line has just wrapped, because finishLine cleared it; otherwise the spaces
        // now count as part of the line.
        for (Piece& p : pendingSpaces) {
            line->width += p.width;
            line->pieces.push_back(std::move(p));
        }
        pendingSpaces.clear();
        if (wraps && line->width + wordWidth > wrapWidth + kSlack) {
            // A word longer than the line: break it between characters.
            brokeWord = true;
            for (const Piece& p : t.pieces) {
                const RichSpan& s = spans[p.span];
                size_t i = 0;
                while (i < p.text.size()) {
                    // Steps by whole UTF-8 sequences so that a multi-byte character is never split
                    // across lines.
                    const size_t n = utf8::SequenceLength(p.text, i);
                    const std::string ch = p.text.substr(i, n);
                    const float cw = fm.Width(ch, s.size, s.bold);
                    line = &lines.back();
                    // The emptiness test puts at least one character on a line even when that
                    // character alone is too wide, so a tiny wrap width still makes progress.
                    if (!line->pieces.empty() && line->width + cw > wrapWidth + kSlack) {
                        finishLine(true);
                        line = &lines.back();
                    }
                    if (line->pieces.empty() || line->pieces.back().span != p.span) line->pieces.push_back({{}, p.span, 0});
                    line->pieces.back().text += ch;
                    line->pieces.back().width += cw;
                    line->width += cw;
                    i += n;
                }
            }
            continue;
        }
        for (Piece& p : t.pieces) {
            line->width += p.width;
            line->pieces.push_back(std::move(p));
        }
    }

    TextLayout out;
    out.brokeWord = brokeWord;
    float y = 0;
    // Height for lines with no runs, such as the middle one of "a\n\nb", which have no style of
    // their own to take it from.
    const float baseLine = fm.LineHeight(size, bold) * lineSpacing;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& line = lines[li];
        // Merge neighbours of one style into runs and measure them whole.
        std::vector<Piece> runs;
        for (Piece& p : line.pieces) {
            // Compares styles rather than span indices, so adjacent spans that look alike become
            // one run. The merged run keeps the index of its first piece.
            if (!runs.empty() && spans[runs.back().span].SameStyle(spans[p.span]))
                runs.back().text += p.text;
            else
                runs.push_back(std::move(p));
        }
        float lineHeight = 0, ascent = 0;
        for (const Piece& r : runs) {
            const RichSpan& s = spans[r.span];
            lineHeight = std::max(lineHeight, fm.LineHeight(s.size, s.bold) * lineSpacing);
            // The tallest ascent is shared by all runs of the line, so mixed font sizes rest on
            // one baseline.
            ascent = std::max(ascent, fm.Ascent(s.size, s.bold));
        }
        if (runs.empty()) {
            lineHeight = baseLine;
            ascent = fm.Ascent(size, bold);
        }
        float x = 0;
        for (Piece& r : runs) {
            const RichSpan& s = spans[r.span];
            TextRunLayout run;
            run.width = fm.Width(r.text, s.size, s.bold);
            run.text = std::move(r.text);
            run.x = x;
            run.y = y;
            run.size = s.size;
            run.lineHeight = lineHeight;
            run.baseline = ascent;
            run.color = s.color;
            run.bold = s.bold;
            run.line = static_cast<int>(li);
            x += run.width;
            out.runs.push_back(std::move(run));
        }
        // What is drawn: the runs as measured whole (a word broken between
        // characters was measured piece by piece).
        const float visible = x;
        out.lineWidths.push_back(visible);
        out.lineHeights.push_back(lineHeight);
        out.width = std::max(out.width, visible);
        y -= lineHeight;
    }
    out.height = -y;
    out.lineCount = static_cast<int>(lines.size());
    // The line list starts with one entry, so without this reset an empty label would report one
    // line of height.
    if (text.empty()) {
        out.width = 0;
        out.height = 0;
        out.lineCount = 0;
        out.lineWidths.clear();
        out.lineHeights.clear();
        out.runs.clear();
    }
    return out;
}

// ------------------------------------------------------------------ fitting

namespace {

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // …
constexpr float kFitSlack = 0.5f;

bool FitsBox(const TextLayout& m, float w, float h) { return m.width <= w + kFitSlack && m.height <= h + kFitSlack; }

// Scales positions and sizes together, which keeps the line breaks as they were. The factor is
// also accumulated in `scale`, from which ShownFontSize derives the drawn size.
void ScaleLayout(TextLayout& m, float k) {
    for (TextRunLayout& r : m.runs) {
        r.x *= k;
        r.y *= k;
        r.width *= k;
        r.size *= k;
        r.lineHeight *= k;
        r.baseline *= k;
    }
    for (float& w : m.lineWidths) w *= k;
    for (float& h : m.lineHeights) h *= k;
    m.width *= k;
    m.height *= k;
    m.scale *= k;
}

void TrimTrailingSpaces(std::string& s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.pop_back();
}

// The longest prefix of `text` (whole code points) at most `room` wide.
std::string PrefixWithin(const std::string& text, float room, float size, bool bold, const FontMetrics& fm) {
    std::vector<size_t> ends;  // byte end of each code point
    for (size_t i = 0; i < text.size(); i += utf8::SequenceLength(text, i)) ends.push_back(i + utf8::SequenceLength(text, i));
    // Binary search that relies on the width not shrinking as the prefix grows. If even one code
    // point is too wide, or `room` is negative, lo stays 0 and the result is empty.
    size_t lo = 0, hi = ends.size();  // lo code points always fit
    while (lo < hi) {
        // Rounds up so that `lo = mid` always advances: with lo 0 and hi 1, rounding down would
        // give 0 and index before the start of `ends`.
        const size_t mid = (lo + hi + 1) / 2;
        if (fm.Width(std::string_view(text).substr(0, ends[mid - 1]), size, bold) <= room + kFitSlack)
            lo = mid;
        else
            hi = mid - 1;
    }
    return lo == 0 ? std::string() : text.substr(0, ends[lo - 1]);
}

// Cuts line `li` to `w`, ending it with an ellipsis in the style of the run
// the cut falls in.
void CutLine(TextLayout& m, int li, float w, const FontMetrics& fm) {
    std::vector<size_t> line;
    for (size_t i = 0; i < m.runs.size(); ++i)
        if (m.runs[i].line == li) line.push_back(i);
    // A blank line has no run to carry an ellipsis, and `keep - 1` below would underflow.
    if (line.empty()) return;
    size_t keep = line.size();  // runs of the line kept
    for (size_t j = 0; j < line.size(); ++j) {
        TextRunLayout& r = m.runs[line[j]];
        // Recomputed for each run because the ellipsis takes that run's size and weight. With w
        // 200 and an ellipsis 20 wide, room is 180: a run ending at 150 is kept, and a next one
        // reaching 230 is cut to a prefix of 30.
        const float room = w - fm.Width(kEllipsis, r.size, r.bold);
        const bool last = j + 1 == line.size();
        // The last run never passes here, so the loop always places an ellipsis, also on a line
        // that fits but is followed by dropped lines.
        if (r.x + r.width <= room + kFitSlack && !last) continue;
        if (r.x + r.width > room + kFitSlack) r.text = PrefixWithin(r.text, room - r.x, r.size, r.bold, fm);
        TrimTrailingSpaces(r.text);
        r.text += kEllipsis;
        r.width = fm.Width(r.text, r.size, r.bold);
        keep = j + 1;
        break;
    }
    // Erases from the back so that the remaining indices in `line` stay valid; the index of the
    // last kept run is below all erased ones.
    for (size_t j = line.size(); j-- > keep;) m.runs.erase(m.runs.begin() + static_cast<std::ptrdiff_t>(line[j]));
    const TextRunLayout& end = m.runs[line[keep - 1]];
    m.lineWidths[static_cast<size_t>(li)] = end.x + end.width;
    m.truncated = true;
}

// Drops the lines below `h` (the first line always stays) and cuts every
// line wider than `w`; the last line kept ends in an ellipsis when lines
// were dropped.
void CutToBox(TextLayout& m, float w, float h, const FontMetrics& fm) {
    int keep = m.lineCount;
    float used = 0;
    for (int i = 0; i < m.lineCount; ++i) {
        const float lh = m.lineHeights[static_cast<size_t>(i)];
        if (i > 0 && used + lh > h + kFitSlack) {
            keep = i;
            break;
        }
        used += lh;
    }
    const bool dropped = keep < m.lineCount;
    if (dropped) {
        std::erase_if(m.runs, [keep](const TextRunLayout& r) { return r.line >= keep; });
        m.lineWidths.resize(static_cast<size_t>(keep));
        m.lineHeights.resize(static_cast<size_t>(keep));
        m.lineCount = keep;
        m.height = used;
        m.truncated = true;
    }
    for (int i = 0; i < m.lineCount; ++i)
        if (m.lineWidths[static_cast<size_t>(i)] > w + kFitSlack || (dropped && i == m.lineCount - 1)) CutLine(m, i, w, fm);
    // Cutting changes line widths, so the widest has to be found again.
    m.width = 0;
    for (float lw : m.lineWidths) m.width = std::max(m.width, lw);
}

}  // namespace

TextLayout Label::Fitted(Rect box) const {
    const FontMetrics& fm = fonts::Metrics();
    const float w = std::max(0.f, box.width), h = std::max(0.f, box.height);
    // MeasureAt reads 0 as "do not wrap", so a wrapping label in a box without width gets a tiny
    // positive value instead.
    const float wrapWidth = wrap ? std::max(0.001f, w) : 0;
    // A copy, because the cutting and scaling below must not alter the cached measurement.
    TextLayout m = MeasureCached(wrapWidth);
    if (overflow == TextOverflow::Overflow) return m;
    // Shrink also rejects a layout that fits only by breaking a word, since a smaller size may
    // keep the word whole. Ellipsis accepts it.
    if (FitsBox(m, w, h) && (overflow == TextOverflow::Ellipsis || !m.brokeWord)) return m;
    if (overflow == TextOverflow::Ellipsis) {
        CutToBox(m, w, h, fm);
        return m;
    }
    // Shrink: the largest factor k (down to the minimum size) at which the
    // text, laid out in the box seen k times larger, fits it.
    const float full = std::max(1.f, fontSize);
    // A font size of 36 with a minimum of 10 gives about 0.28. The upper bound of 1 means a
    // minimum above the font size never enlarges the text, and the lower bound keeps the divisions
    // by k finite.
    const float kMin = std::clamp(minFontSize / full, 0.01f, 1.f);
    // Lays the text out at full size in a box enlarged by 1/k; ScaleLayout brings it back at the
    // end. Sizes set by rich text thus shrink in the same proportion.
    auto at = [&](float k) { return wrap ? MeasureAt(std::max(0.001f, w / k), full) : m; };
    float k;
    TextLayout out;  // the text laid out at k
    if (!wrap) {
        // Without wrapping the line breaks do not depend on k, so one division is enough: text 300
        // wide in a box of 200 gives about 0.67.
        k = 1;
        if (m.width > 0) k = std::min(k, w / m.width);
        if (m.height > 0) k = std::min(k, h / m.height);
        k = std::max(k, kMin);
        out = m;
    } else {
        const auto whole = [&](float f, const TextLayout& t) { return !t.brokeWord && FitsBox(t, w / f, h / f); };
        k = kMin;
        out = at(kMin);
        if (whole(kMin, out)) {
            // Size 1 is known to fail, because the early return above did not take it. Twelve
            // halvings narrow the gap to 1/4096 of its starting width.
            float hi = 1;  // fits at k, not at hi
            for (int i = 0; i < 12; ++i) {
                const float mid = (k + hi) / 2;
                if (TextLayout t = at(mid); whole(mid, t)) {
                    k = mid;
                    // Kept in step with k, so the chosen layout need not be measured again after
                    // the search.
                    out = std::move(t);
                } else {
                    hi = mid;
                }
            }
        }
    }
    // Reached with an overfull layout only when the minimum size is still too large. The cut is
    // made before scaling, hence the enlarged box: at k 0.5 a box of 200 is cut at 400. A layout
    // that fits but breaks a word is left uncut.
    if (!FitsBox(out, w / k, h / k)) CutToBox(out, w / k, h / k, fm);
    ScaleLayout(out, k);
    return out;
}

std::string Label::ShownText() const {
    const TextLayout& l = Layout();
    std::string out;
    int line = 0;
    for (const TextRunLayout& r : l.runs) {
        for (; line < r.line; ++line) out += '\n';
        out += r.text;
    }
    return out;
}

float Label::ShownFontSize() const { return std::max(1.f, fontSize) * Layout().scale; }

// Equivalent to comparing with MakeKey(wrapWidth), but without copying the text; the string
// comparison comes last as the costliest. A field added to Key must be added here as well, or
// stale layouts would be returned.
bool Label::Matches(const Key& k, float wrapWidth) const {
    return k.wrapWidth == wrapWidth && k.fontSize == fontSize && k.lineSpacing == lineSpacing && k.bold == bold &&
           k.richText == richText && k.fontRevision == fonts::Revision() && k.text == text;
}

// Holds one measurement, so the returned reference shows different content after a call with
// another width or changed text.
const TextLayout& Label::MeasureCached(float wrapWidth) const {
    if (!hasMeasured_ || !Matches(measuredKey_, wrapWidth)) {
        measured_ = Measure(wrapWidth);
        measuredKey_ = MakeKey(wrapWidth);
        hasMeasured_ = true;
    }
    return measured_;
}

float Label::preferredWidth() const {
    // Has its own slot: sharing the one in MeasureCached would make the unwrapped and wrapped
    // measurements evict each other on every layout pass.
    if (!hasUnwrapped_ || !Matches(unwrappedKey_, 0)) {
        unwrappedWidth_ = Measure(0).width;
        unwrappedKey_ = MakeKey(0);
        hasUnwrapped_ = true;
    }
    return unwrappedWidth_;
}

float Label::LineHeight() const { return fonts::Metrics().LineHeight(std::max(1.f, fontSize), bold) * lineSpacing; }

float Label::PreferredHeightAt(float width) const { return MeasureCached(wrap ? std::max(0.001f, width) : 0).height; }

float Label::preferredHeight() const {
    const RectTransform* rt = rectTransformIfAny();
    return PreferredHeightAt(rt ? rt->width() : 0);
}

const TextLayout& Label::Layout() const {
    const RectTransform* rt = rectTransformIfAny();
    const Rect r = rt ? rt->rect() : Rect{};
    const float wrapWidth = wrap ? std::max(0.001f, r.width) : 0;
    // Alignment, rectangle and fitting settings are compared apart from the key because they
    // affect placing and fitting, not the plain measurement.
    if (hasPlaced_ && Matches(placedKey_, wrapWidth) && placedRect_ == r && placedAlignment_ == alignment &&
        placedOverflow_ == overflow && placedMinFontSize_ == minFontSize)
        return placed_;
    placed_ = overflow == TextOverflow::Overflow ? MeasureCached(wrapWidth) : Fitted(r);
    const TextLayout& m = placed_;
    const int a = static_cast<int>(alignment);
    // Relies on TextAnchor being numbered row by row, three to a row: value 5 is column 2, row 1,
    // giving ax 1 (right) and ay 0.5 (middle).
    const float ax = (a % 3) * 0.5f;
    const float ay = (a / 3) * 0.5f;
    // A text 40 high in a rectangle 100 high starts 30 below the top when centred. If the text is
    // taller than the rectangle the difference is negative and it spills over both edges equally.
    const float top = r.yMax() - (r.height - m.height) * ay;
    for (TextRunLayout& run : placed_.runs) {
        const float lw = run.line < static_cast<int>(m.lineWidths.size()) ? m.lineWidths[static_cast<size_t>(run.line)] : 0;
        // Aligned line by line with that line's own width, so short lines are centred or pushed
        // right independently.
        run.x += r.x + (r.width - lw) * ax;
        run.y += top;
    }
    placedKey_ = MakeKey(wrapWidth);
    placedRect_ = r;
    placedAlignment_ = alignment;
    placedOverflow_ = overflow;
    placedMinFontSize_ = minFontSize;
    hasPlaced_ = true;
    return placed_;
}

LayoutValues Label::LayoutInput() const {
    LayoutValues v;
    v.minWidth = 0;
    v.preferredWidth = preferredWidth();
    v.flexibleWidth = -1;
    v.minHeight = 0;
    // Depends on the rectangle's current width, so a wrapping label's width must be settled before
    // this value is final.
    v.preferredHeight = preferredHeight();
    v.flexibleHeight = -1;
    return v;
}

void Label::Populate(DrawContext& ctx) const {
    if (text.empty()) return;
    const TextLayout& layout = Layout();
    const SceneObject& o = sceneObject();
    const Vec3 scale = o.lossyScale();
    if (scale.x == 0 || scale.y == 0) return;
    const float angle = o.eulerAngles().z;
    const float groupAlpha = ctx.alpha;
    for (const TextRunLayout& run : layout.runs) {
        // Runs of nothing but spaces have already taken their room in the layout and need no draw
        // item.
        if (run.text.find_first_not_of(' ') == std::string::npos) continue;
        DrawItem item;
        item.kind = DrawKind::Text;
        // Points into the cached layout, so the label must stay alive and must not be laid out
        // anew until the draw list has been used.
        item.run = &run;
        item.textOrigin = o.TransformPoint({run.x, run.y, 0}).xy();
        item.textScale = std::abs(scale.y);
        item.angle = angle;
        // A tag's colour replaces the label's, but its alpha is multiplied by the label's, so
        // fading the label to 0.5 also fades tagged text.
        Color c = run.color == kBaseColor ? color : Color{run.color.r, run.color.g, run.color.b, run.color.a * color.a};
        c.r *= stateTint.r;
        c.g *= stateTint.g;
        c.b *= stateTint.b;
        c.a *= stateTint.a * groupAlpha;
        item.color = c;
        item.clip = ctx.clip;
        item.source = this;
        if (c.a <= 0) continue;
        ctx.list.items.push_back(item);
    }
}

}  // namespace engine
