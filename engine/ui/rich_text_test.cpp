/*
 * Checks that markup turns into styled runs, that escaped text survives inside a label, and that
 * labels wrap, align and measure as expected. The parser tests flatten runs into one string with
 * Describe, so a single comparison covers text, colour, size and weight. The label tests share a
 * fixture that switches to the estimated font metrics, and they take most expected widths and
 * heights from those same metrics.
 */
#include <gtest/gtest.h>

#include "engine/time/clock.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

const Color kWhite = Color::White();

// Writes each run as [text|rrggbbaa|size], with |b added for bold, so a wrong split or merge gives
// a different string. A run's output is cut at 95 bytes, so case texts have to stay short.
std::string Describe(const std::vector<RichSpan>& spans) {
    std::string out;
    for (const auto& s : spans) {
        char buf[96];
        // Adding 0.5 before the cast rounds to the nearest byte; plain truncation could turn a
        // channel that lands just under 128 into 7f.
        std::snprintf(buf, sizeof buf, "[%s|%02x%02x%02x%02x|%g%s]", s.text.c_str(), static_cast<int>(s.color.r * 255 + 0.5f),
                      static_cast<int>(s.color.g * 255 + 0.5f), static_cast<int>(s.color.b * 255 + 0.5f),
                      static_cast<int>(s.color.a * 255 + 0.5f), static_cast<double>(s.size), s.bold ? "|b" : "");
        out += buf;
    }
    return out;
}

TEST(RichTextTest, ParsesTheSubsetTheScreensUse) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // The base style is white, size 30, not bold, so 50% gives 15 and +10 gives 40. In the last
    // case the first angle bracket opens no tag and is kept, while the bold tag right after it
    // still works.
    const Case cases[] = {
        {"plain", "[plain|ffffffff|30]"},
        {"Tecrübe Puanı: <#df2c60>120</color>/<#444444>500</color>",
         "[Tecrübe Puanı: |ffffffff|30][120|df2c60ff|30][/|ffffffff|30][500|444444ff|30]"},
        {"geri <#ffff><size=85>5</size></color> saniye", "[geri |ffffffff|30][5|ffffffff|85][ saniye|ffffffff|30]"},
        {"<#f00>r</color>", "[r|ff0000ff|30]"},
        {"<color=#00ff0080>half</color>", "[half|00ff0080|30]"},
        {"<color=red>named</color>", "[named|ff0000ff|30]"},
        {"<COLOR=#0000FF>up</COLOR>", "[up|0000ffff|30]"},
        {"<b>bold</b> not", "[bold|ffffffff|30|b][ not|ffffffff|30]"},
        {"<size=50%>half</size><size=+10>more</size>", "[half|ffffffff|15][more|ffffffff|40]"},
        // Unclosed tags last to the end; stray closers change nothing.
        {"<b>open", "[open|ffffffff|30|b]"},
        {"</color></b>x", "[x|ffffffff|30]"},
        // What is not a tag of the subset shows as written.
        {"a < b > c", "[a < b > c|ffffffff|30]"},
        {"<i>x</i>", "[<i>x</i>|ffffffff|30]"},
        {"<color=nonsense>x", "[<color=nonsense>x|ffffffff|30]"},
        {"<size=abc>x", "[<size=abc>x|ffffffff|30]"},
        {"<#12345>x", "[<#12345>x|ffffffff|30]"},
        {"<noparse><b></noparse>", "[<b>|ffffffff|30]"},
        {"<<b>x", "[<|ffffffff|30][x|ffffffff|30|b]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Describe(ParseRichText(c.text, kWhite, 30, false)), c.expected);
    }
    EXPECT_EQ(Describe(ParseRichText("<b>x</b>", kWhite, 30, false, false)), "[<b>x</b>|ffffffff|30]");
    EXPECT_EQ(StripRichText("Puan: <#df2c60>120</color>"), "Puan: 120");
}

TEST(RichTextTest, EscapedTextShowsAsWritten) {
    const char* names[] = {
        "<color=red>Ali</color>", "<b>", "</noparse><b>x", "<noparse>", "<size=200>Big", "a<b", "<<>>", "<#f00>", "düz",
    };
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // The name sits between a closed bold tag and a coloured one, so a style leaking out of it
        // would alter the plain runs or the final mark.
        const std::string label = "<b>Oyuncu:</b> " + EscapeRichText(name) + " <#df2c60>!</color>";
        const auto spans = ParseRichText(label, kWhite, 30, false);
        std::string shown;
        for (const auto& s : spans) {
            shown += s.text;
            // The name cannot restyle what follows it: only the label's own tags apply.
            if (s.text.find('!') == std::string::npos && s.text != "Oyuncu:") {
                EXPECT_EQ(s.color, kWhite);
                EXPECT_FALSE(s.bold);
                EXPECT_EQ(s.size, 30);
            }
        }
        EXPECT_EQ(shown, std::string("Oyuncu: ") + name + " !");
        // An unclosed noparse in the name would swallow the label's own colour tag and leave the
        // last run white.
        EXPECT_EQ(spans.back().color, *ParseColor("#df2c60"));
    }
}

class LabelTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order and the canvas is created in this world, so
    // world has to stay first.
    World world{std::make_shared<ManualClock>()};
    Canvas& canvas = ui::CreateCanvas(world, "Canvas");
    // The estimate, so that sizes do not depend on the installed font.
    void SetUp() override { fonts::SetMetrics(nullptr); }
};

TEST_F(LabelTest, WrapsAtTheWidthAndMeasuresPreferredSizes) {
    Label& l = ui::CreateLabel(canvas.sceneObject(), "L", "one two three four five six", 20, {120, 50});
    l.alignment = TextAnchor::UpperLeft;
    const FontMetrics& fm = fonts::Metrics();
    EXPECT_FLOAT_EQ(l.preferredWidth(), fm.Width("one two three four five six", 20, false));
    const TextLayout& layout = l.Layout();
    EXPECT_GT(layout.lineCount, 1);
    for (float w : layout.lineWidths) EXPECT_LE(w, 120.5f);
    EXPECT_FLOAT_EQ(l.preferredHeight(), static_cast<float>(layout.lineCount) * fm.LineHeight(20, false));
    // Lines start at the left edge and run downwards from the top.
    EXPECT_FLOAT_EQ(layout.runs.front().x, -60);
    EXPECT_FLOAT_EQ(layout.runs.front().y, 25);

    l.wrap = false;
    EXPECT_EQ(l.Layout().lineCount, 1);
    // The empty line between the two adjacent newlines counts too, which makes four.
    l.text = "a\nb\n\nc";
    EXPECT_EQ(l.Layout().lineCount, 4);

    // A word longer than the line breaks between letters.
    l.wrap = true;
    l.text = "abcdefghijklmnopqrstuvwxyzabcdefghijklmnop";
    for (float w : l.Layout().lineWidths) EXPECT_LE(w, 120.5f);
    EXPECT_GT(l.Layout().lineCount, 2);
}

TEST_F(LabelTest, AlignmentPlacesLinesInTheRectangle) {
    // The 200 by 100 rectangle spans -100 to 100 and -50 to 50 about its centre, with y upwards. A
    // run's position is its top left corner, hence h / 2 for a centred line and -50 + h for one
    // resting on the bottom edge.
    Label& l = ui::CreateLabel(canvas.sceneObject(), "L", "hi", 20, {200, 100});
    const float w = fonts::Metrics().Width("hi", 20, false);
    const float h = fonts::Metrics().LineHeight(20, false);
    l.alignment = TextAnchor::MiddleCenter;
    EXPECT_FLOAT_EQ(l.Layout().runs[0].x, -w / 2);
    EXPECT_FLOAT_EQ(l.Layout().runs[0].y, h / 2);
    l.alignment = TextAnchor::LowerRight;
    EXPECT_FLOAT_EQ(l.Layout().runs[0].x, 100 - w);
    EXPECT_FLOAT_EQ(l.Layout().runs[0].y, -50 + h);
    // Runs of other sizes share the line; the line is as tall as its largest run.
    l.text = "a<size=40>B</size>c";
    l.alignment = TextAnchor::UpperLeft;
    EXPECT_EQ(l.Layout().runs.size(), 3u);
    EXPECT_FLOAT_EQ(l.Layout().runs[1].lineHeight, fonts::Metrics().LineHeight(40, false));
    EXPECT_FLOAT_EQ(l.Layout().runs[2].x, -100 + fonts::Metrics().Width("a", 20, false) + fonts::Metrics().Width("B", 40, false));
}

TEST_F(LabelTest, EstimatedMetricsAreDeterministic) {
    EstimatedFontMetrics m;
    EXPECT_FLOAT_EQ(m.Width("", 30, false), 0);
    // Each 0 is 0.636 of the font size wide, so 6.36 at size 10.
    EXPECT_NEAR(m.Width("0000", 10, false), 4 * 6.36f, 1e-4);
    EXPECT_GT(m.Width("W", 10, true), m.Width("W", 10, false));
    // Turkish letters count as one character each.
    EXPECT_FLOAT_EQ(m.Width("ş", 10, false), m.Width("ğ", 10, false));
    // The word takes 7 bytes in UTF-8 but has 4 characters. Prefix counts characters as well, so 2
    // keeps the first 4 bytes.
    EXPECT_EQ(utf8::CountCodepoints("İşçi"), 4u);
    EXPECT_EQ(utf8::Prefix("İşçi", 2), "İş");
}

}  // namespace
}  // namespace engine
