/*
 * Turns text with inline tags for bold, color, size and no-parse regions into a list of styled
 * spans. ParseRichText() scans from left to right and gathers characters in a pending buffer. A
 * '<' with a matching '>' sends the text between them to ReadTag(); a recognized tag first flushes
 * the buffer under the style so far, then changes the bold depth, a color or size stack, or the
 * no-parse flag. Anything that is not a valid tag stays visible as text, so no input is rejected.
 */
#include "engine/ui/rich_text.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

namespace engine {

namespace {
std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, which bytes above 127 become
    // where char is signed; hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The whole text has to be one finite number: "12" passes, "12a" and "inf" do not. from_chars
// accepts a leading '-' but no '+', so ReadTag() strips the plus beforehand.
std::optional<float> ParseNumber(std::string_view s) {
    if (s.empty()) return std::nullopt;
    float v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

enum class TagKind { None, Bold, BoldEnd, Color, ColorEnd, Size, SizeEnd, NoParse, NoParseEnd };

struct Tag {
    TagKind kind = TagKind::None;
    Color color;
    float size = 0;        // absolute or relative
    bool relative = false; // +N / -N
    bool percent = false;  // N%
};

// The tag in `body` (the text between '<' and '>'), or kind None.
Tag ReadTag(std::string_view body) {
    Tag t;
    // Lowercasing keeps the length, so offsets found in this copy also hold in `body`, from which
    // the values are cut.
    const std::string low = Lower(body);
    if (low == "b") t.kind = TagKind::Bold;
    else if (low == "/b") t.kind = TagKind::BoldEnd;
    else if (low == "/color") t.kind = TagKind::ColorEnd;
    else if (low == "/size") t.kind = TagKind::SizeEnd;
    else if (low == "noparse") t.kind = TagKind::NoParse;
    else if (low == "/noparse") t.kind = TagKind::NoParseEnd;
    else if (!low.empty() && low[0] == '#') {
        // A color that cannot be read leaves the kind at None, and the parser then shows the tag
        // as text.
        if (auto c = ParseColor(body)) {
            t.kind = TagKind::Color;
            t.color = *c;
        }
    } else if (low.rfind("color=", 0) == 0) {
        std::string_view v = body.substr(6);
        // Quotes are removed only as a matching pair; the length test keeps a single quote
        // character from counting as both ends.
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        if (auto c = ParseColor(v)) {
            t.kind = TagKind::Color;
            t.color = *c;
        }
    } else if (low.rfind("size=", 0) == 0) {
        std::string_view v = body.substr(5);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
            v = v.substr(1, v.size() - 2);
        bool percent = false, relative = false;
        if (!v.empty() && v.back() == '%') {
            percent = true;
            v.remove_suffix(1);
        } else if (v.size() > 2 && Lower(v.substr(v.size() - 2)) == "px") {
            v.remove_suffix(2);
        }
        // A sign means an offset from the current size: "+4" gives 4 and "-4" gives -4, both
        // relative. With a percent sign it does not: "+50%" is simply 50 percent.
        if (!v.empty() && (v.front() == '+' || v.front() == '-') && !percent) relative = true;
        std::string_view digits = v;
        if (!digits.empty() && digits.front() == '+') digits.remove_prefix(1);
        if (auto n = ParseNumber(digits)) {
            t.kind = TagKind::Size;
            t.size = *n;
            t.percent = percent;
            t.relative = relative;
        }
    }
    return t;
}
}  // namespace

std::optional<Color> ParseColor(std::string_view text) {
    if (text.empty()) return std::nullopt;
    if (text[0] == '#') {
        std::string_view h = text.substr(1);
        // Checking all digits first means the two lambdas below never compute with the -1 that
        // Hex() returns for a bad character.
        for (char c : h)
            if (Hex(c) < 0) return std::nullopt;
        auto byte = [&](size_t i) { return static_cast<uint8_t>(Hex(h[i]) * 16 + Hex(h[i + 1])); };
        // Multiplying by 17 doubles the digit: '8' gives 136, the same as "88", and 'f' gives 255.
        auto nib = [&](size_t i) { return static_cast<uint8_t>(Hex(h[i]) * 17); };
        switch (h.size()) {
            case 3: return Color::FromRgba8(nib(0), nib(1), nib(2));
            case 4: return Color::FromRgba8(nib(0), nib(1), nib(2), nib(3));
            case 6: return Color::FromRgba8(byte(0), byte(2), byte(4));
            case 8: return Color::FromRgba8(byte(0), byte(2), byte(4), byte(6));
            default: return std::nullopt;
        }
    }
    const std::string n = Lower(text);
    if (n == "black") return Color::FromRgba8(0, 0, 0);
    if (n == "blue") return Color::FromRgba8(0, 0, 255);
    if (n == "green") return Color::FromRgba8(0, 128, 0);
    if (n == "orange") return Color::FromRgba8(255, 128, 0);
    if (n == "purple") return Color::FromRgba8(160, 32, 240);
    if (n == "red") return Color::FromRgba8(255, 0, 0);
    if (n == "white") return Color::FromRgba8(255, 255, 255);
    if (n == "yellow") return Color::FromRgba8(255, 255, 0);
    if (n == "grey" || n == "gray") return Color::FromRgba8(128, 128, 128);
    if (n == "cyan") return Color::FromRgba8(0, 255, 255);
    if (n == "magenta") return Color::FromRgba8(255, 0, 255);
    return std::nullopt;
}

std::vector<RichSpan> ParseRichText(std::string_view text, Color baseColor, float baseSize, bool baseBold,
                                    bool richText) {
    std::vector<RichSpan> out;
    // Each stack starts with the base value, and the closing tags never pop that last entry, so
    // back() is valid throughout.
    std::vector<Color> colors{baseColor};
    std::vector<float> sizes{baseSize};
    int boldDepth = baseBold ? 1 : 0;
    bool noparse = false;
    std::string pending;

    auto style = [&] {
        RichSpan s;
        s.color = colors.back();
        s.size = sizes.back();
        s.bold = boldDepth > 0;
        return s;
    };
    // Empty text makes no span, and equal neighbors are joined: "a<b></b>c" ends up as the single
    // span "ac".
    auto flush = [&] {
        if (pending.empty()) return;
        RichSpan s = style();
        s.text = std::move(pending);
        pending.clear();
        if (!out.empty() && out.back().SameStyle(s))
            out.back().text += s.text;
        else
            out.push_back(std::move(s));
    };

    if (!richText) {
        pending.assign(text);
        flush();
        return out;
    }

    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c != '<') {
            pending.push_back(c);
            ++i;
            continue;
        }
        const size_t close = text.find('>', i + 1);
        const size_t nextOpen = text.find('<', i + 1);
        // A '<' without a '>', or with another '<' before it, is plain text. In "1 < 2 <b>x" the
        // first one is kept and the second still opens the tag.
        if (close == std::string_view::npos || (nextOpen != std::string_view::npos && nextOpen < close)) {
            pending.push_back(c);
            ++i;
            continue;
        }
        const Tag tag = ReadTag(text.substr(i + 1, close - i - 1));
        // Inside a no-parse region only its closing tag has an effect; other tags are kept as
        // written.
        if (noparse && tag.kind != TagKind::NoParseEnd) {
            pending.push_back(c);
            ++i;
            continue;
        }
        if (tag.kind == TagKind::None) {
            // Only the '<' is consumed, and the rest of the unknown tag follows as ordinary
            // characters.
            pending.push_back(c);
            ++i;
            continue;
        }
        // Has to come before the switch, because flush() reads the style at the time of the call
        // and the gathered text belongs to the old one.
        flush();
        switch (tag.kind) {
            case TagKind::Bold: ++boldDepth; break;
            // Bold tags nest by count, and the floor keeps base bold text bold whatever closing
            // tags it contains.
            case TagKind::BoldEnd: boldDepth = std::max(baseBold ? 1 : 0, boldDepth - 1); break;
            case TagKind::Color: colors.push_back(tag.color); break;
            case TagKind::ColorEnd:
                if (colors.size() > 1) colors.pop_back();
                break;
            case TagKind::Size: {
                float s = tag.size;
                if (tag.percent)
                    s = sizes.back() * tag.size / 100.f;
                else if (tag.relative)
                    s = sizes.back() + tag.size;
                // The stack holds resolved sizes, so nested percentages multiply: from 20, two
                // nested "50%" tags give 10 and then 5. The clamp also catches offsets that would
                // go to zero or below.
                sizes.push_back(std::clamp(s, 1.f, 1000.f));
                break;
            }
            case TagKind::SizeEnd:
                if (sizes.size() > 1) sizes.pop_back();
                break;
            case TagKind::NoParse: noparse = true; break;
            case TagKind::NoParseEnd:
                if (!noparse) {
                    // A stray closing tag shows as written.
                    pending.append(text.substr(i, close - i + 1));
                }
                noparse = false;
                break;
            case TagKind::None: break;
        }
        i = close + 1;
    }
    flush();
    return out;
}

std::string StripRichText(std::string_view text) {
    std::string out;
    // The base style has no influence on the result, since only the text of the spans is used.
    for (const auto& s : ParseRichText(text, Color::White(), 1, false)) out += s.text;
    return out;
}

std::string EscapeRichText(std::string_view text) {
    // Every '<' becomes a one-character no-parse region, which no following
    // text can reopen or close.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // The middle '<' stays text because the '<' of the closing tag comes before the next '>',
        // so the parser gives back exactly one '<'.
        if (c == '<')
            out += "<noparse><</noparse>";
        else
            out.push_back(c);
    }
    return out;
}

}  // namespace engine
