/*
 * Builds a deal either from JSON text or from a seeded shuffle. Load fetches the text and hands it
 * to Parse, which first reads the lists and the okey tile by tile and then checks what holds
 * between them, such as no tile in two places. The first fault stops the reading, and its text
 * travels up through the error strings to the log line in Load. Shuffled does not pass through
 * Parse.
 */
#include "tutorial/server/test_hands.hpp"

#include <random>
#include <set>
#include <tuple>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "engine/io/resources.hpp"
#include "rules/hand_rules.hpp"

namespace Tutorial {

namespace {

using Json = nlohmann::json;

bool ReadTile(const Json& j, Tile& out, std::string& error) {
    if (!j.is_object()) {
        error = "a tile that is not an object";
        return false;
    }
    auto integer = [&](const char* key, int& value) {
        auto it = j.find(key);
        if (it == j.end() || !it->is_number_integer()) return false;
        const auto v = it->get<int64_t>();
        // The range is tested before the narrowing cast; 4294967297 could otherwise turn into 1
        // and pass as a tile number.
        if (v < -1000 || v > 1000) return false;
        value = static_cast<int>(v);
        return true;
    };
    int number = 0, bucket = 0, type = 0;
    if (!integer("number", number) || !integer("bucket", bucket) || !integer("type", type)) {
        error = "a tile without number, bucket and type";
        return false;
    }
    const bool colour = type >= 0 && type <= 3;
    // Type 4 is neither a colour nor the false okey, so it is refused with the other values
    // outside the set.
    const bool falseOkey = type == static_cast<int>(TileType::FALSE_OKEY);
    if ((!colour && !falseOkey) || number < 1 || number > 13 || (bucket != 0 && bucket != 1)) {
        error = "a tile outside the set";
        return false;
    }
    out = Tile(number, bucket, static_cast<TileType>(type));
    return true;
}

// Tiles are appended as they are read, so after a failure out may hold the first part of the list.
// Parse then drops the whole deal.
bool ReadTiles(const Json& root, const char* key, std::vector<Tile>& out, std::string& error) {
    auto it = root.find(key);
    if (it == root.end() || !it->is_array()) {
        error = std::string("no list \"") + key + "\"";
        return false;
    }
    for (const auto& j : *it) {
        Tile t;
        if (!ReadTile(j, t, error)) return false;
        out.push_back(t);
    }
    return true;
}

}  // namespace

const std::vector<Tile>& TestData::Hand(int seat) const {
    switch (seat) {
        case 0: return hand1;
        case 1: return hand2;
        case 2: return hand3;
        default: return hand4;
    }
}

Tile TestData::Indicator() const { return Tile(HandRules::IndicatorNumber(okey.number), okey.bucket, okey.type); }

std::optional<TestData> TestData::Parse(std::string_view json, std::string* error) {
    std::string why;
    auto fail = [&](std::string text) -> std::optional<TestData> {
        if (error) *error = std::move(text);
        return std::nullopt;
    };
    // The last argument turns exceptions off: text that does not parse comes back as a discarded
    // value.
    Json root = Json::parse(json.begin(), json.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) return fail("not a JSON object");
    TestData d;
    if (!ReadTiles(root, "hand1", d.hand1, why) || !ReadTiles(root, "hand2", d.hand2, why) ||
        !ReadTiles(root, "hand3", d.hand3, why) || !ReadTiles(root, "hand4", d.hand4, why) ||
        !ReadTiles(root, "remTiles", d.remTiles, why))
        return fail(why);
    auto okey = root.find("okey");
    // The lists were read without a fault, so why is still empty if the key is missing and the
    // answer is "no okey". If the okey was found but malformed, why holds the text from ReadTile.
    if (okey == root.end() || !ReadTile(*okey, d.okey, why)) return fail(why.empty() ? "no okey" : why);
    if (d.okey.type == TileType::FALSE_OKEY) return fail("the okey is a false okey");
    for (int seat = 0; seat < 4; ++seat)
        if (d.Hand(seat).empty()) return fail("an empty hand");
    // A false okey carries the okey's number; every tile at most once.
    std::set<std::tuple<int, int, int>> seen;
    for (const auto* list : {&d.hand1, &d.hand2, &d.hand3, &d.hand4, &d.remTiles}) {
        for (const Tile& t : *list) {
            if (t.type == TileType::FALSE_OKEY && t.number != d.okey.number)
                return fail("a false okey without the okey's number");
            const int face = t.type == TileType::FALSE_OKEY ? 0 : t.number;
            // seen spans all five lists, so a tile in hand1 and again in the deck is caught.
            // insert gives false in second when the key is already there.
            if (!seen.insert({face, static_cast<int>(t.type), t.bucket}).second) return fail("a tile twice");
        }
    }
    return d;
}

std::optional<TestData> TestData::Load() {
    const auto text = engine::Resources::LoadText(kResourceName);
    if (!text) {
        spdlog::error("the tutorial deal \"{}\" is missing", kResourceName);
        return std::nullopt;
    }
    std::string error;
    auto deal = Parse(*text, &error);
    if (!deal) spdlog::error("the tutorial deal \"{}\" is broken: {}", kResourceName, error);
    return deal;
}

TestData TestData::Shuffled(std::uint32_t seed) {
    std::mt19937 rng(seed);
    TestData d;
    d.okey = Tile(1 + static_cast<int>(rng() % 13), static_cast<int>(rng() % 2), static_cast<TileType>(rng() % 4));
    // Needs d.okey, so it comes after the draw above. Leaving this one tile out gives 104 - 1
    // numbered tiles and 2 false okeys, 105 in all.
    const Tile indicator = d.Indicator();
    std::vector<Tile> set;
    for (int bucket = 0; bucket < 2; ++bucket) {
        for (int colour = 0; colour < 4; ++colour)
            for (int number = 1; number <= 13; ++number) {
                Tile t(number, bucket, static_cast<TileType>(colour));
                if (!(t.number == indicator.number && t.type == indicator.type && t.bucket == indicator.bucket))
                    set.push_back(t);
            }
        set.emplace_back(d.okey.number, bucket, TileType::FALSE_OKEY);
    }
    // A Fisher-Yates shuffle from the back: place i - 1 swaps with one of the places 0 to i - 1,
    // itself included.
    for (std::size_t i = set.size(); i > 1; --i) std::swap(set[i - 1], set[rng() % i]);
    std::size_t next = 0;
    // The hands take 4 * 21 = 84 tiles in blocks, which leaves 105 - 84 = 21 for the deck.
    for (auto* hand : {&d.hand1, &d.hand2, &d.hand3, &d.hand4})
        for (int i = 0; i < 21; ++i) hand->push_back(set[next++]);
    d.remTiles.assign(set.begin() + static_cast<std::ptrdiff_t>(next), set.end());
    return d;
}

}  // namespace Tutorial
