// Labels that fit text from outside into their rectangle: cut with an
// ellipsis, or drawn smaller down to a minimum size, measured and drawn the
// same way headless and on screen.
#include <gtest/gtest.h>

#include <string>

#include "engine/time/clock.hpp"
#include "engine/ui/draw_list.hpp"
#include "engine/ui/font.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_factory.hpp"

namespace engine {
namespace {

// U+2026 as three UTF-8 bytes, so stripping it from a string takes off size() bytes, not one.
const std::string kEllipsis = "\xE2\x80\xA6";

std::string Repeat(const std::string& s, size_t n) {
    std::string out;
    for (size_t i = 0; i < n; ++i) out += s;
    return out;
}

bool EndsWith(const std::string& s, const std::string& end) { return s.size() >= end.size() && s.ends_with(end); }

// Steps from one sequence to the next and takes a decoded U+FFFD as the sign of a broken one. A
// text that holds U+FFFD itself would fail as well.
bool ValidUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size(); i += utf8::SequenceLength(s, i))
        if (utf8::Decode(s, i) == U'\uFFFD') return false;
    return true;
}

// root refers into world, so world has to stay declared first: members are initialised in that
// order. gtest builds a new fixture for each test, so labels of one test are not seen by another.
class LabelFitTest : public ::testing::Test {
protected:
    World world{std::make_shared<ManualClock>()};
    SceneObject& root = ui::CreateCanvas(world, "Canvas").sceneObject();

    // The label hangs under root until the test destroys it, so several can exist side by side.
    // The box is its size; wrap and the fit mode are set after creation, before anything is
    // measured.
    Label& Make(std::string text, float size, Vec2 box, bool wrap, TextOverflow mode, float minimum = 10,
                TextAnchor anchor = TextAnchor::MiddleLeft) {
        auto& l = ui::CreateLabel(root, "Label", std::move(text), size, box, {0, 0}, Color::White(), anchor);
        l.wrap = wrap;
        l.Fit(mode, minimum);
        return l;
    }
    // Every drawn run lies inside the label's rectangle.
    static void ExpectInside(Label& l, const char* what) {
        // Checks the layout's total size as well as the left and right edge of each run, since a
        // right-aligned or centred line could have a fitting width and still stick out. Half a
        // unit of slack absorbs float rounding.
        const Rect r = l.rectTransform().rect();
        const TextLayout& t = l.Layout();
        EXPECT_LE(t.width, r.width + 0.5f) << what;
        EXPECT_LE(t.height, r.height + 0.5f) << what;
        for (const auto& run : t.runs) {
            EXPECT_GE(run.x, r.xMin() - 0.5f) << what;
            EXPECT_LE(run.x + run.width, r.xMax() + 0.5f) << what;
        }
    }
};

// With room to spare the three modes must give the same result: full text, full size, not
// truncated.
TEST_F(LabelFitTest, TextThatFitsIsShownWhole) {
    for (TextOverflow mode : {TextOverflow::Overflow, TextOverflow::Ellipsis, TextOverflow::Shrink}) {
        auto& l = Make("Ayşe", 30, {190, 40}, false, mode);
        EXPECT_EQ(l.ShownText(), "Ayşe");
        EXPECT_FLOAT_EQ(l.ShownFontSize(), 30);
        EXPECT_FALSE(l.IsTruncated());
        world.Destroy(l.sceneObject());
    }
}

TEST_F(LabelFitTest, EllipsisCutsEveryOverflowingTextToItsBox) {
    const std::string name20k = Repeat("Ab", 10000);
    struct Case {
        const char* what;
        std::string text;
        Vec2 box;
        bool wrap;
        TextAnchor anchor;
    } cases[] = {
        {"a 20,000-character name on one line", name20k, {190, 40}, false, TextAnchor::MiddleLeft},
        {"the same name in a wrapping label", name20k, {190, 40}, true, TextAnchor::MiddleLeft},
        {"words over three wrapped lines in a box of two", Repeat("sözcük ", 30), {300, 80}, true, TextAnchor::UpperLeft},
        {"right-aligned", Repeat("W", 60), {200, 40}, false, TextAnchor::MiddleRight},
        {"centred", Repeat("W", 60), {200, 40}, false, TextAnchor::MiddleCenter},
        {"Turkish letters cut between code points", Repeat("ŞğüİöçĞ", 40), {150, 40}, false, TextAnchor::MiddleLeft},
        {"rich text keeps its styles, not its tags", "<b>" + Repeat("kalın ", 10) + "</b><color=#ff0000>kırmızı</color>",
         {220, 40}, false, TextAnchor::MiddleLeft},
        {"several lines of a label that does not wrap", "first line\n" + Repeat("x", 200) + "\nthird\nfourth",
         {160, 70}, false, TextAnchor::UpperLeft},
    };
    // The same checks hold for all cases, whatever the anchor, wrapping or markup.
    for (const auto& c : cases) {
        auto& l = Make(c.text, 30, c.box, c.wrap, TextOverflow::Ellipsis, 10, c.anchor);
        const std::string shown = l.ShownText();
        EXPECT_TRUE(l.IsTruncated()) << c.what;
        EXPECT_TRUE(EndsWith(shown, kEllipsis)) << c.what << ": " << shown;
        // Sizes are in bytes of the source text, so in the rich text case the tags count towards
        // the larger side.
        EXPECT_LT(shown.size(), c.text.size()) << c.what;
        // The Turkish letters take two bytes each, so a cut at an odd byte offset would leave half
        // a letter and fail here.
        EXPECT_TRUE(ValidUtf8(shown)) << c.what;
        EXPECT_EQ(shown.find('<'), std::string::npos) << c.what;
        // Ellipsis mode must leave the size at 30 even though a minimum of 10 was passed to Fit.
        EXPECT_FLOAT_EQ(l.ShownFontSize(), 30) << c.what;
        ExpectInside(l, c.what);
        world.Destroy(l.sceneObject());
    }
}

TEST_F(LabelFitTest, AnEllipsisCutKeepsAsMuchOfTheTextAsFits) {
    auto& l = Make("Mehmet Ali Yılmazoğlu Büyükşehir", 30, {260, 40}, false, TextOverflow::Ellipsis);
    const std::string shown = l.ShownText();
    const std::string kept = shown.substr(0, shown.size() - kEllipsis.size());
    // rfind with position 0 can match only at the very start, so a result of 0 means that kept is
    // a prefix; otherwise it is npos.
    EXPECT_EQ(l.text.rfind(kept, 0), 0u) << "a prefix of the text: " << shown;
    EXPECT_NE(kept.back(), ' ') << "no space before the ellipsis";
    // One more character of the text would not have fitted.
    const auto& fm = fonts::Metrics();
    // Advances by a whole code point, because the next letter may take two bytes.
    const size_t next = kept.size() + utf8::SequenceLength(l.text, kept.size());
    // The longer string has to measure more than 256, so a cut that leaves much of the 260 wide
    // box empty fails.
    EXPECT_GT(fm.Width(l.text.substr(0, next) + kEllipsis, 30, false), 260 - 4.f);
}

TEST_F(LabelFitTest, ShrinkDrawsSmallerDownToItsMinimumThenCuts) {
    // A balance of -10^15 on a plate made for ordinary amounts.
    auto& amount = Make("-1.000.000.000.000.000", 28, {200, 40}, false, TextOverflow::Shrink, 12);
    EXPECT_FALSE(amount.IsTruncated());
    EXPECT_EQ(amount.ShownText(), "-1.000.000.000.000.000");
    EXPECT_LT(amount.ShownFontSize(), 28);
    EXPECT_GE(amount.ShownFontSize(), 12);
    ExpectInside(amount, "amount");
    // The runs are what gets drawn, so their size has to agree with the reported one.
    for (const auto& run : amount.Layout().runs) EXPECT_FLOAT_EQ(run.size, amount.ShownFontSize());

    // Too long even at the minimum: drawn at the minimum and cut.
    auto& name = Make(Repeat("Ab", 10000), 30, {190, 40}, true, TextOverflow::Shrink, 14);
    EXPECT_FLOAT_EQ(name.ShownFontSize(), 14);
    EXPECT_TRUE(name.IsTruncated());
    EXPECT_TRUE(EndsWith(name.ShownText(), kEllipsis));
    ExpectInside(name, "name");

    // A number in a wrapping label shrinks rather than break between digits.
    auto& points = Make("-2000000000", 40, {170, 60}, true, TextOverflow::Shrink, 12);
    // One line shows that the size gave way before the wrapping did, although wrap is on.
    EXPECT_EQ(points.Layout().lineCount, 1);
    EXPECT_EQ(points.ShownText(), "-2000000000");
    ExpectInside(points, "points");

    // A wrapping paragraph shrinks until its lines fit the box's height.
    auto& chat = Make(Repeat("merhaba ", 12), 30, {300, 120}, true, TextOverflow::Shrink, 10);
    EXPECT_FALSE(chat.IsTruncated());
    EXPECT_LT(chat.ShownFontSize(), 30);
    // More than one line shows that the paragraph still wraps at its smaller size and was not
    // squeezed onto a single line.
    EXPECT_GT(chat.Layout().lineCount, 1);
    ExpectInside(chat, "chat");
    EXPECT_EQ(chat.ShownText().find(kEllipsis), std::string::npos);
}

// Joins the text runs that the draw list holds for this label, in list order, and expects exactly
// what ShownText reports.
TEST_F(LabelFitTest, TheDrawListCarriesTheFittedText) {
    auto& l = Make(Repeat("Zeynep", 500), 30, {190, 40}, false, TextOverflow::Ellipsis);
    DrawList list;
    BuildDrawList(world, list);
    std::string drawn;
    for (const auto& item : list.items)
        if (item.kind == DrawKind::Text && item.source == &l) drawn += item.run->text;
    EXPECT_EQ(drawn, l.ShownText());
    // A change of text or box is fitted again.
    l.SetText("Ece");
    EXPECT_EQ(l.ShownText(), "Ece");
    l.SetText(Repeat("Zeynep", 500));
    l.rectTransform().SetSizeDelta({400, 40});
    // drawn was cut for a width of 190; at 400 the same text must keep more bytes, so a fit
    // remembered from the old box would fail.
    EXPECT_GT(l.ShownText().size(), drawn.size());
    // Written straight to the field, without Fit or a setter, and the next ShownText must still
    // notice it.
    l.overflow = TextOverflow::Overflow;
    EXPECT_EQ(l.ShownText(), l.text);
}

// Not even the ellipsis fits a box of 0 by 0, yet it is shown, so ExpectInside is not used here.
// Shrink first goes down to its minimum of 8 and then cuts in the same way.
TEST_F(LabelFitTest, ABoxTooSmallForAnythingShowsOnlyTheEllipsis) {
    auto& l = Make("Ayşe Yılmaz", 30, {0, 0}, true, TextOverflow::Ellipsis);
    EXPECT_EQ(l.ShownText(), kEllipsis);
    auto& s = Make("Ayşe Yılmaz", 30, {0, 0}, false, TextOverflow::Shrink, 8);
    EXPECT_FLOAT_EQ(s.ShownFontSize(), 8);
    EXPECT_EQ(s.ShownText(), kEllipsis);
}

}  // namespace
}  // namespace engine
