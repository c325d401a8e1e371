/*
 * Checks ParseLanguage in two ways: against the shipped language.json and against small inline
 * resources. ShippedLanguageTest reads the file and parses its three lists once per suite into
 * shared static maps, which its tests then read, mostly through Text and ExpectEveryKeyHasText.
 * One test parses the raw text again, because repeated keys are already gone from the maps. The
 * ParseLanguageTest cases need no file and cover list choice, repeated keys, unknown codes,
 * tolerated input and refused input.
 */
#include "core/app/localization_data.hpp"

#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

namespace {

using Localization::Lang;
using Localization::ParseLanguage;

// Every key that code looks up by name. Kept here as well as in the shared key
// list so that a clone without that list still checks the shipped texts.
const std::vector<std::string> kLookedUpKeys = {
    "MinimumLevelRequiredDialog_buttonText",
    "MinimumLevelRequiredDialog_message",
    "ReportUserDialog_message",
    "blockUserDialog_buttonText",
    "blockUserDialog_message",
    "unBlockUserDialog_message",
    "button_cancel",
    "button_close",
    "button_leave",
    "button_ok",
    "chat_congratulations",
    "chat_elNasil",
    "chat_fastPlease",
    "chat_goodLuck",
    "chat_hello",
    "chat_sansimYok",
    "chat_thankYou",
    "collect",
    "el",
    "estimated_time",
    "friendDialogMessage",
    "friendNotOnlineDialog_message",
    "game_101aldi",
    "game_eliniAciyor",
    "game_gameOverCountDown",
    "invitePopup_acceptButtonText",
    "invitePopup_inviteMessage",
    "invitePopup_rejectButtonText",
    "katlamasiz",
    "leaveTableDialog_message1",
    "leaveTableDialog_message2",
    "leaveTableDialog_message3",
    "leaveTableDialog_message4",
    "notification_101cezapuanialdin",
    "notification_messageError",
    "notification_messageError2",
    "notification_onlineError",
    "notification_pickedUpTileFromDeck",
    "notification_siraSendeDegil",
    "notification_sirasanagecti",
    "onlineCount",
    "opponentprofile-add",
    "opponentprofile_remove",
    "opponentprofile-block",
    "opponentprofile_unblock",
    "paired",
    "single",
    "raisable",
    "withHelp",
    "yardimsiz",
    "penaltyText",
    "purchase_message1",
    "purchase_message2",
    "purchase_message3",
    "purchase_message4",
    "purchase_message5",
    "store",
    "waiting_opponent",
    "deleteFriendDialog_message",
    "friendHasBeenAcceptedRejectedDialog_message",
    "friendHasBeenAcceptedRejectedDialog_yesButton",
    "friendHasBeenAcceptedRejectedDialog_noButton",
    "friendRequestHasBeenSent_message",
};

// tr stands first on purpose for the key comparison below, which takes the first list as its
// reference and names tr in its message.
constexpr std::array<std::pair<Lang, const char*>, 3> kLangs = {
    {{Lang::tr, "tr"}, {Lang::en, "en"}, {Lang::de, "de"}}};

// Gives nullopt only when the file cannot be opened; an empty file gives an empty string. Binary
// mode keeps the bytes as they are on every platform, so a CRLF file still has its '\r'
// characters.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    return std::nullopt;
  }
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// OKEY_ASSETS overrides the asset directory; unset or empty falls back to the source tree. With
// OKEY_ASSETS=/tmp/a the result is /tmp/a/language.json.
std::string ShippedPath() {
  const char* assets = std::getenv("OKEY_ASSETS");
  return std::string(assets != nullptr && *assets != '\0' ? assets : OKEY_SOURCE_DIR "/assets") +
         "/language.json";
}

int Code(Lang lang) { return static_cast<int>(lang); }

// The shipped resource, read once for all of its checks.
class ShippedLanguageTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // An unreadable file becomes "" here, so the parsing below still runs and merely records
    // errors. SetUp then reports the cause for each test.
    raw = new std::string(ReadFile(ShippedPath()).value_or(""));
    texts = new std::map<std::string, Localization::TextMap>();
    errors = new std::map<std::string, std::string>();
    for (const auto& [lang, name] : kLangs) {
      auto result = ParseLanguage(*raw, Code(lang));
      (*errors)[name] = result.error;
      (*texts)[name] = std::move(result.texts);
    }
  }
  // Resetting the pointers after the deletes lets a repeated run of the suite start from the same
  // state as the first.
  static void TearDownTestSuite() {
    delete raw;
    delete texts;
    delete errors;
    raw = nullptr;
    texts = nullptr;
    errors = nullptr;
  }

  // A fatal failure in SetUp keeps the test body from running, so no test goes on to check empty
  // maps. An empty file is reported the same way as an unreadable one.
  void SetUp() override { ASSERT_FALSE(raw->empty()) << "cannot read " << ShippedPath(); }

  // Returns a reference into the shared maps, or to a static empty string when the key is absent,
  // so it stays valid after the arguments are gone. A missing text and an empty text look alike to
  // the caller. An unknown language name throws from at().
  static const std::string& Text(const std::string& lang, const std::string& key) {
    static const std::string none;
    const auto& map = texts->at(lang);
    const auto it = map.find(key);
    return it == map.end() ? none : it->second;
  }

  static void ExpectEveryKeyHasText(const std::vector<std::string>& keys) {
    for (const auto& [lang, name] : kLangs) {
      for (const auto& key : keys) {
        const auto& map = texts->at(name);
        const auto it = map.find(key);
        // ASSERT_NE guards the dereference of it below. It returns from this helper only: the
        // first missing key ends the check of the remaining keys and languages, but the calling
        // test carries on.
        ASSERT_NE(it, map.end()) << name << " has no text for " << key;
        EXPECT_FALSE(it->second.empty()) << name << " text of " << key << " is empty";
      }
    }
  }

  static inline std::string* raw = nullptr;
  static inline std::map<std::string, Localization::TextMap>* texts = nullptr;
  static inline std::map<std::string, std::string>* errors = nullptr;
};

TEST_F(ShippedLanguageTest, ReadsInEveryLanguage) {
  for (const auto& [lang, name] : kLangs) {
    EXPECT_EQ(errors->at(name), "") << name;
  }
}

// Goes through the parsed maps, so it checks what a lookup would find and not just what the file
// contains.
TEST_F(ShippedLanguageTest, EveryLookedUpKeyHasTextInEveryLanguage) {
  ExpectEveryKeyHasText(kLookedUpKeys);
}

// The shared key list (key, parts, quoted text, note) lives beside the source
// tree in a full checkout; a clone without it relies on kLookedUpKeys above.
TEST_F(ShippedLanguageTest, EveryKeyOfTheSharedKeyListHasText) {
  // The path leads out of the source tree, so the file may well be absent; that skips the test
  // instead of failing it.
  const auto tsv = ReadFile(OKEY_SOURCE_DIR "/../shared/text-keys.tsv");
  if (!tsv) {
    GTEST_SKIP() << "no shared key list in this checkout";
  }
  std::vector<std::string> keys;
  std::map<std::string, std::string> quoted;
  std::istringstream lines(*tsv);
  std::string line;
  std::getline(lines, line);  // header
  while (std::getline(lines, line)) {
    // ReadFile keeps CRLF endings and getline removes only '\n'. Without this step the '\r' would
    // stay in the last cell and spoil an exact comparison.
    if (!line.empty() && line.back() == '\r') {
      line.pop_back();
    }
    std::vector<std::string> cells;
    std::istringstream row(line);
    // Empty cells in the middle are kept, so columns do not shift: "a", tab, tab, "b" gives three
    // cells. An empty cell at the end of the row is not produced, which is why the size is tested
    // before cells[2] is read.
    for (std::string cell; std::getline(row, cell, '\t');) {
      cells.push_back(cell);
    }
    if (cells.empty() || cells[0].empty()) {
      continue;
    }
    keys.push_back(cells[0]);
    if (cells.size() > 2 && !cells[2].empty()) {
      // A key listed on several rows keeps the last non-empty quoted text.
      quoted[cells[0]] = cells[2];
    }
  }
  // A file with nothing but a header would otherwise pass without checking anything.
  ASSERT_FALSE(keys.empty());
  ExpectEveryKeyHasText(keys);
  // A quoted text stands in the language it was written in, so one of the
  // three lists must hold it exactly.
  for (const auto& [key, text] : quoted) {
    EXPECT_TRUE(Text("tr", key) == text || Text("en", key) == text || Text("de", key) == text)
        << key << " should read \"" << text << "\" in one language";
  }
}

// Pins one text literally, without needing the shared key list.
TEST_F(ShippedLanguageTest, QuotedTextsAreKeptExactly) {
  EXPECT_EQ(Text("en", "button_cancel"), "Cancel");
}

TEST_F(ShippedLanguageTest, EveryListHoldsEachKeyOnceAndTheSameKeys) {
  // Works on the raw JSON because ParseLanguage drops repeated keys, which would hide the
  // duplicates this test looks for.
  const auto root = nlohmann::json::parse(*raw);
  std::set<std::string> first;
  for (const auto& [lang, name] : kLangs) {
    ASSERT_TRUE(root.contains(name)) << name;
    std::set<std::string> seen;
    for (const auto& entry : root.at(name)) {
      const auto key = entry.at("key").get<std::string>();
      // insert gives false in its second member when the key is already in the set, so each
      // repetition is reported by name.
      EXPECT_TRUE(seen.insert(key).second) << name << " lists " << key << " twice";
    }
    // The first pass stores the keys of tr as the reference; the passes for en and de compare with
    // it. Comparing sets ignores the order of the entries.
    if (first.empty()) {
      first = seen;
    } else {
      EXPECT_EQ(seen, first) << name << " has other keys than tr";
    }
  }
}

// The letters are strings, not chars, because letters such as "ğ" take more than one byte in
// UTF-8. An empty text contains none of them.
bool Contains(const std::string& text, const std::vector<std::string>& letters) {
  for (const auto& letter : letters) {
    if (text.find(letter) != std::string::npos) {
      return true;
    }
  }
  return false;
}

// A text copied into the wrong list shows up as the same text under two
// languages, or as letters that the language does not use.
TEST_F(ShippedLanguageTest, NoTextIsLeftInAnotherLanguage) {
  // Words that read the same in English and German.
  const std::set<std::string> sharedWords = {"OK"};
  // ö and ü belong to both Turkish and German, so they appear in neither of the two exclusive
  // lists. English uses none of these letters, so it is checked against the full umlaut list as
  // well. A German text with "ş" fails, while one with "ü" passes.
  const std::vector<std::string> turkishOnly = {"ğ", "Ğ", "ı", "İ", "ş", "Ş", "ç", "Ç"};
  const std::vector<std::string> germanOnly = {"ä", "Ä", "ß"};
  const std::vector<std::string> umlauts = {"ä", "Ä", "ö", "Ö", "ü", "Ü", "ß"};
  for (const auto& key : kLookedUpKeys) {
    const auto& tr = Text("tr", key);
    const auto& en = Text("en", key);
    const auto& de = Text("de", key);
    // Text gives "" for a missing key, so a key absent from both lists compares equal and fails
    // here too.
    EXPECT_NE(tr, en) << key;
    EXPECT_NE(tr, de) << key;
    // Only the English and German pair is excused for a shared word: with "OK" in both, this check
    // is skipped, yet the Turkish text must still differ from each.
    if (sharedWords.count(en) == 0) {
      EXPECT_NE(en, de) << key;
    }
    EXPECT_FALSE(Contains(en, turkishOnly)) << key << " en: " << en;
    EXPECT_FALSE(Contains(de, turkishOnly)) << key << " de: " << de;
    EXPECT_FALSE(Contains(en, umlauts)) << key << " en: " << en;
    EXPECT_FALSE(Contains(tr, germanOnly)) << key << " tr: " << tr;
  }
}

// The empty test comes first because front() and back() are undefined on an empty string. An empty
// or missing text therefore counts as having no blank, which passes the EXPECT_FALSE checks below
// but fails the EXPECT_TRUE ones.
bool StartsWithBlank(const std::string& s) { return !s.empty() && (s.front() == ' ' || s.front() == '\n'); }
bool EndsWithBlank(const std::string& s) { return !s.empty() && (s.back() == ' ' || s.back() == '\n'); }

// Callers put these texts together with names, counts and bets; the texts
// must fit the joins the callers make.
TEST_F(ShippedLanguageTest, TextsFitTheJoinsAroundThem) {
  // Joined after a name, a count or a bet and a blank.
  const std::vector<std::string> afterBlank = {
      "friendDialogMessage", "friendNotOnlineDialog_message", "game_101aldi", "game_eliniAciyor",
      "invitePopup_inviteMessage", "onlineCount", "penaltyText", "deleteFriendDialog_message",
      "friendHasBeenAcceptedRejectedDialog_message", "leaveTableDialog_message3"};
  // Followed by a blank and a bet, a time or the seconds.
  const std::vector<std::string> beforeBlank = {"leaveTableDialog_message2", "estimated_time",
                                                "game_gameOverCountDown"};
  for (const auto& [lang, name] : kLangs) {
    for (const auto& key : afterBlank) {
      // The caller already supplies the blank, so a text that began with one would show two in a
      // row.
      EXPECT_FALSE(StartsWithBlank(Text(name, key))) << name << " " << key;
    }
    for (const auto& key : beforeBlank) {
      EXPECT_FALSE(EndsWithBlank(Text(name, key))) << name << " " << key;
    }
    // message4 is appended to message3 with no separator of its own.
    EXPECT_TRUE(StartsWithBlank(Text(name, "leaveTableDialog_message4"))) << name;
    // Exactly one side may bring the blank: message4 starts with it, so a message3 ending in one
    // would double it.
    EXPECT_FALSE(EndsWithBlank(Text(name, "leaveTableDialog_message3"))) << name;
    // The score table ("1." + text) and the invitation (count + text) join the
    // hand word straight to a number.
    EXPECT_TRUE(StartsWithBlank(Text(name, "el"))) << name;
  }
}

// --- Reading a resource -----------------------------------------------------

const char* const kSmall = R"({
  "en": [{"key": "hello", "value": "Hello"}, {"key": "only_en", "value": "English"}],
  "tr": [{"key": "hello", "value": "Merhaba"}, {"key": "çip", "value": "Çip ğüşıöç"}],
  "de": [{"key": "hello", "value": "Hallo"}]
})";

// The expected sizes differ from list to list where they can: en and tr hold two entries and de
// holds one, so merged lists would show up as a wrong count.
TEST(ParseLanguageTest, EachCodePicksItsOwnList) {
  struct Case {
    Lang lang;
    std::string hello;
    std::size_t size;
  };
  for (const auto& c : {Case{Lang::tr, "Merhaba", 2}, Case{Lang::en, "Hello", 2},
                        Case{Lang::de, "Hallo", 1}}) {
    const auto result = ParseLanguage(kSmall, Code(c.lang));
    // Must be fatal, since at("hello") would throw on the empty map that a failed parse returns.
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(result.texts.size(), c.size);
    EXPECT_EQ(result.texts.at("hello"), c.hello);
  }
  EXPECT_EQ(ParseLanguage(kSmall, Code(Lang::tr)).texts.at("çip"), "Çip ğüşıöç");
}

// Four entries hold two distinct keys, so the size is 2. The last entry shows that an empty text
// does not replace the first one either.
TEST(ParseLanguageTest, FirstTextOfARepeatedKeyWins) {
  const auto result = ParseLanguage(R"({"tr": [
      {"key": "a", "value": "first"}, {"key": "b", "value": "bee"},
      {"key": "a", "value": "second"}, {"key": "a", "value": ""}]})",
                                    Code(Lang::tr));
  ASSERT_TRUE(result.Ok()) << result.error;
  EXPECT_EQ(result.texts.size(), 2u);
  EXPECT_EQ(result.texts.at("a"), "first");
  EXPECT_EQ(result.texts.at("b"), "bee");
}

TEST(ParseLanguageTest, UnknownCodeLoadsNothingWithoutError) {
  // The codes lie around the valid range 1 to 3: 0 and 4 are its direct neighbours, -1 is negative
  // and 99 is far outside.
  for (int code : {0, 4, -1, 99}) {
    const auto result = ParseLanguage(kSmall, code);
    EXPECT_TRUE(result.Ok()) << code << ": " << result.error;
    EXPECT_TRUE(result.texts.empty()) << code;
  }
  EXPECT_TRUE(Localization::ListName(0).empty());
  EXPECT_EQ(Localization::ListName(3), "de");
}

// The first input has no "en" or "de" list, which is accepted because only the chosen list is
// required.
TEST(ParseLanguageTest, ToleratesWhatASerialiserWouldAccept) {
  // Extra fields, a byte-order mark, other lists absent, an empty list.
  const auto withExtras = ParseLanguage(
      "\xEF\xBB\xBF{\"version\": 2, \"tr\": [{\"key\": \"a\", \"value\": \"b\", \"note\": 1}]}",
      Code(Lang::tr));
  ASSERT_TRUE(withExtras.Ok()) << withExtras.error;
  EXPECT_EQ(withExtras.texts.at("a"), "b");

  // A list that is present but empty is a success with no texts, unlike an absent list, which is
  // an error.
  const auto empty = ParseLanguage(R"({"de": []})", Code(Lang::de));
  EXPECT_TRUE(empty.Ok()) << empty.error;
  EXPECT_TRUE(empty.texts.empty());
}

TEST(ParseLanguageTest, BadResourceGivesNoTextsAndAnError) {
  struct Case {
    const char* what;
    std::string text;
    Lang lang;
  };
  // Several rows fail at different stages. "blank" is not empty, so the JSON parser refuses it.
  // "chosen list null" passes the shape check and fails at the later lookup. "other list broken"
  // fails although tr itself is sound. In the UTF-8 row, byte C3 needs a continuation byte, but 28
  // is a plain "(". The nested row is balanced JSON whose root is an array, so it must end in an
  // error and not exhaust the stack.
  const std::vector<Case> cases = {
      {"empty", "", Lang::tr},
      {"blank", "  \n", Lang::tr},
      {"not JSON", "language", Lang::tr},
      {"cut short", R"({"tr": [{"key": "a", "value": "b"})", Lang::tr},
      {"trailing garbage", R"({"tr": []} x)", Lang::tr},
      {"array root", R"([{"key": "a", "value": "b"}])", Lang::tr},
      {"text root", R"("tr")", Lang::tr},
      {"list is an object", R"({"tr": {"a": "b"}})", Lang::tr},
      {"entry is a number", R"({"tr": [1]})", Lang::tr},
      {"key is a number", R"({"tr": [{"key": 1, "value": "b"}]})", Lang::tr},
      {"value is null", R"({"tr": [{"key": "a", "value": null}]})", Lang::tr},
      {"value missing", R"({"tr": [{"key": "a"}]})", Lang::tr},
      {"key missing", R"({"tr": [{"value": "b"}]})", Lang::tr},
      {"chosen list missing", R"({"tr": [{"key": "a", "value": "b"}]})", Lang::de},
      {"chosen list null", R"({"en": null, "tr": []})", Lang::en},
      {"other list broken", R"({"tr": [{"key": "a", "value": "b"}], "de": "x"})", Lang::tr},
      {"ill-formed UTF-8", "{\"tr\": [{\"key\": \"a\", \"value\": \"\xC3\x28\"}]}", Lang::tr},
      {"deeply nested", std::string(100000, '[') + std::string(100000, ']'), Lang::tr},
  };
  for (const auto& c : cases) {
    const auto result = ParseLanguage(c.text, Code(c.lang));
    EXPECT_FALSE(result.Ok()) << c.what;
    EXPECT_TRUE(result.texts.empty()) << c.what;
  }
  // The message has to name the faulty list in quotes. Here it reads: entry 0 of list "tr" is not
  // an object with text "key" and "value".
  EXPECT_NE(ParseLanguage(R"({"tr": [{"key": "a"}]})", Code(Lang::tr)).error.find("\"tr\""),
            std::string::npos);
}

}  // namespace
