/*
 * Runs the text helpers over tables of awkward input: tags, broken UTF-8, very long lines, emoji
 * and Turkish letters. ShownText is checked through StripRichText, which gives back what a label
 * would show, and the other helpers are compared with their result directly. The two constants for
 * invalid text pair a broken string with its expected replacement and are shared between tests.
 */
#include "social/social_text.hpp"

#include <gtest/gtest.h>

#include "engine/ui/rich_text.hpp"

namespace Chat {
namespace {

const std::string kLong(10'000, 'y');
// The literals are split because a hex escape takes in all hex digits after it: "\xC3b" would be
// read as one escape, not as a byte and the letter b.
const std::string kInvalid = std::string("a\xC3") + "b\xFF" + "\xED\xA0\x80" + "\xC0\xAF" + "c";  // cut, stray, surrogate, overlong
// One replacement stands for each refused byte: one for the cut lead, one for the stray byte,
// three for the surrogate, two for the overlong form.
const std::string kReplaced = "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "\xEF\xBF\xBD\xEF\xBF\xBD" "c";

TEST(SocialText, HostileTextsShowExactlyAsTyped) {
    struct Case {
        const char* what;
        std::string in, shown;
    } cases[] = {
        {"rich-text tags", "<color=red>Boss</color><b>", "<color=red>Boss</color><b>"},
        {"noparse escape attempt", "</noparse><size=300>x", "</noparse><size=300>x"},
        {"10,000 characters", kLong, kLong},
        {"invalid UTF-8", kInvalid, kReplaced},
        {"Turkish letters", "İĞÜŞÖÇığüşöç", "İĞÜŞÖÇığüşöç"},
    };
    // The trace names the failing row, which the compared texts alone may not show.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(engine::StripRichText(ShownText(c.in)), c.shown);
    }
}

TEST(SocialText, SeatCutCountsUtf16UnitsAndNeverSplitsACharacter) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {"12345678901", "12345678901"},                  // 11 units: whole
        {"123456789012", "123456789012..."},             // 12 units: cut marker
        {"ğğğğğğğğğğğğğ", "ğğğğğğğğğğğğ..."},              // two bytes each, one unit each
        {"12345678901😀", "12345678901..."},              // the pair would straddle unit 12
        {"1234567890😀", "1234567890😀..."},             // the pair ends exactly at 12
        {"😀😀😀😀😀😀😀", "😀😀😀😀😀😀..."},
        {kInvalid, "a\xEF\xBF\xBD" "b\xEF\xBF\xBD" "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "\xEF\xBF\xBD\xEF\xBF\xBD" "c"},
        {kLong, std::string(12, 'y') + "..."},
    };
    // The broken text is 10 units after replacement, so it comes back whole. The message is
    // shortened to 20 bytes because one input has 10,000.
    for (const auto& c : cases) EXPECT_EQ(CutForSeat(c.in), c.out) << c.in.substr(0, 20);
}

TEST(SocialText, StripRemovesOnlyCharactersOutsideTheBasicPlane) {
    // The thumb and its skin tone are two characters outside the plane; both go, and the spaces on
    // either side of the first emoji stay.
    EXPECT_EQ(StripOutsideBmp("tamam 😀 👍🏽!"), "tamam  !");
    EXPECT_EQ(StripOutsideBmp("😀"), "");
    EXPECT_EQ(StripOutsideBmp("çok güzel €"), "çok güzel €");
    EXPECT_EQ(StripOutsideBmp("x\xF0\x9F"), "x\xEF\xBF\xBD\xEF\xBF\xBD");  // a cut emoji is invalid bytes, replaced
}

TEST(SocialText, TurkishLowerCasing) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"I", "ı"}, {"İ", "i"}, {"ı", "ı"}, {"i", "i"}, {"IŞIK", "ışık"}, {"İSTANBUL", "istanbul"},
        {"ÇĞÖŞÜ", "çğöşü"}, {"ÄÖÜß", "äöüß"}, {"Mehmet ALİ", "mehmet ali"},
    };
    for (const auto& c : cases) EXPECT_EQ(TurkishLower(c.in), c.out) << c.in;
    EXPECT_TRUE(NameMatches("Işıl", "IŞI"));
    EXPECT_TRUE(NameMatches("İpek", "ipe"));
    EXPECT_FALSE(NameMatches("Işıl", "isi"));  // dotted and dotless i are different letters
    // Broken bytes in a name do not stop the letters around them from matching.
    EXPECT_TRUE(NameMatches(kInvalid, "c"));
}

// Outside Turkish the capital I is the small i; the rest follows the same rules.
TEST(SocialText, LowerCasingByTheShownLanguage) {
    struct Case {
        const char* in;
        bool turkish;
        const char* out;
    } cases[] = {
        {"IVAN", true, "ıvan"}, {"IVAN", false, "ivan"}, {"İpek", false, "ipek"}, {"ÇĞÖŞÜ", false, "çğöşü"},
        {"Jürgen ÄÖÜ", false, "jürgen äöü"},
    };
    // The flag is printed because the same input appears with both values.
    for (const auto& c : cases) EXPECT_EQ(LanguageLower(c.in, c.turkish), c.out) << c.in << " " << c.turkish;
}

}  // namespace
}  // namespace Chat
