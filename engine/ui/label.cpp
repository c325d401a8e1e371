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
    size_t span = 0;
    float width = 0;
};

struct Line {
    std::vector<Piece> pieces;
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
        const bool joinable = !out.empty() && out.back().kind == kind && kind != TokenKind::Newline;
        if (!joinable) out.push_back({kind, {}});
        auto& pieces = out.back().pieces;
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

TextLayout Label::Measure(float wrapWidth) const {
    const FontMetrics& fm = fonts::Metrics();
    const float size = std::max(1.f, fontSize);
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
    auto finishLine = [&](bool wrapped) {
        lines.emplace_back();
        pendingSpaces.clear();
        lineFromWrap = wrapped;
    };
    const bool wraps = wrapWidth > 0;
    constexpr float kSlack = 0.5f;

    for (Token& t : Tokenize(spans)) {
        if (t.kind == TokenKind::Newline) {
            for (size_t i = 0; i < t.pieces.front().text.size(); ++i) finishLine(false);
            continue;
        }
        for (Piece& p : t.pieces) p.width = width(p);
        if (t.kind == TokenKind::Space) {
            Line& line = lines.back();
            if (!line.pieces.empty()) {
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
        if (wraps && !line->pieces.empty() && line->width + spaceWidth + wordWidth > wrapWidth + kSlack) {
            finishLine(true);
            line = &lines.back();
        }
        for (Piece& p : pendingSpaces) {
            line->width += p.width;
            line->pieces.push_back(std::move(p));
        }
        pendingSpaces.clear();
        if (wraps && line->width + wordWidth > wrapWidth + kSlack) {
            // A word longer than the line: break it between characters.
            for (const Piece& p : t.pieces) {
                const RichSpan& s = spans[p.span];
                size_t i = 0;
                while (i < p.text.size()) {
                    const size_t n = utf8::SequenceLength(p.text, i);
                    const std::string ch = p.text.substr(i, n);
                    const float cw = fm.Width(ch, s.size, s.bold);
                    line = &lines.back();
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
    float y = 0;
    const float baseLine = fm.LineHeight(size, bold) * lineSpacing;
    for (size_t li = 0; li < lines.size(); ++li) {
        Line& line = lines[li];
        // Merge neighbours of one style into runs and measure them whole.
        std::vector<Piece> runs;
        for (Piece& p : line.pieces) {
            if (!runs.empty() && spans[runs.back().span].SameStyle(spans[p.span]))
                runs.back().text += p.text;
            else
                runs.push_back(std::move(p));
        }
        float lineHeight = 0, ascent = 0;
        for (const Piece& r : runs) {
            const RichSpan& s = spans[r.span];
            lineHeight = std::max(lineHeight, fm.LineHeight(s.size, s.bold) * lineSpacing);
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
        const float visible = line.width;
        out.lineWidths.push_back(visible);
        out.width = std::max(out.width, visible);
        y -= lineHeight;
    }
    out.height = -y;
    out.lineCount = static_cast<int>(lines.size());
    if (text.empty()) {
        out.width = 0;
        out.height = 0;
        out.lineCount = 0;
        out.lineWidths.clear();
        out.runs.clear();
    }
    return out;
}

bool Label::Matches(const Key& k, float wrapWidth) const {
    return k.wrapWidth == wrapWidth && k.fontSize == fontSize && k.lineSpacing == lineSpacing && k.bold == bold &&
           k.richText == richText && k.fontRevision == fonts::Revision() && k.text == text;
}

const TextLayout& Label::MeasureCached(float wrapWidth) const {
    if (!hasMeasured_ || !Matches(measuredKey_, wrapWidth)) {
        measured_ = Measure(wrapWidth);
        measuredKey_ = MakeKey(wrapWidth);
        hasMeasured_ = true;
    }
    return measured_;
}

float Label::preferredWidth() const {
    if (!hasUnwrapped_ || !Matches(unwrappedKey_, 0)) {
        unwrappedWidth_ = Measure(0).width;
        unwrappedKey_ = MakeKey(0);
        hasUnwrapped_ = true;
    }
    return unwrappedWidth_;
}

float Label::PreferredHeightAt(float width) const { return MeasureCached(wrap ? std::max(0.001f, width) : 0).height; }

float Label::preferredHeight() const {
    const RectTransform* rt = rectTransformIfAny();
    return PreferredHeightAt(rt ? rt->width() : 0);
}

const TextLayout& Label::Layout() const {
    const RectTransform* rt = rectTransformIfAny();
    const Rect r = rt ? rt->rect() : Rect{};
    const float wrapWidth = wrap ? std::max(0.001f, r.width) : 0;
    const TextLayout& m = MeasureCached(wrapWidth);
    if (hasPlaced_ && placedKey_ == measuredKey_ && placedRect_ == r && placedAlignment_ == alignment) return placed_;
    placed_ = m;
    const int a = static_cast<int>(alignment);
    const float ax = (a % 3) * 0.5f;
    const float ay = (a / 3) * 0.5f;
    const float top = r.yMax() - (r.height - m.height) * ay;
    for (TextRunLayout& run : placed_.runs) {
        const float lw = run.line < static_cast<int>(m.lineWidths.size()) ? m.lineWidths[static_cast<size_t>(run.line)] : 0;
        run.x += r.x + (r.width - lw) * ax;
        run.y += top;
    }
    placedKey_ = measuredKey_;
    placedRect_ = r;
    placedAlignment_ = alignment;
    hasPlaced_ = true;
    return placed_;
}

LayoutValues Label::LayoutInput() const {
    LayoutValues v;
    v.minWidth = 0;
    v.preferredWidth = preferredWidth();
    v.flexibleWidth = -1;
    v.minHeight = 0;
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
        if (run.text.find_first_not_of(' ') == std::string::npos) continue;
        DrawItem item;
        item.kind = DrawKind::Text;
        item.run = &run;
        item.textOrigin = o.TransformPoint({run.x, run.y, 0}).xy();
        item.textScale = std::abs(scale.y);
        item.angle = angle;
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
