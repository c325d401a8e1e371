// The store's decisions that need no screen: which receipts the
// subscription reader may read, which packet the in-game offer picks, and
// what an opened notification sends.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "store/ingame_banner.hpp"
#include "store/purchase_assistant.hpp"
#include "store/push_notifications.hpp"

namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// Builds a receipt with JSON nested as text: developerPayload is a string inside the "json"
// string, which is itself inside the "Payload" string. Each level is dumped separately, so the
// reader has to parse again at each step down.
std::string GoogleReceipt(const json& developerPayload) {
    json inner = {{"developerPayload", developerPayload.dump()}};
    json payload = {{"json", inner.dump()}};
    return json{{"Store", "GooglePlay"}, {"TransactionID", "t"}, {"Payload", payload.dump()}}.dump();
}

// The first three stores need only a non-null payload, whose content "x" is not JSON. A GooglePlay
// receipt must also carry both trial flags in developerPayload; their values may be false, since
// presence is what counts.
TEST(PurchaseReceipts, SubscriptionReaderTakesOnlyReceiptsItCanRead) {
    struct Case {
        const char* what;
        std::string receipt;
        bool readable;
    } cases[] = {
        {"apple", R"({"Store":"AppleAppStore","Payload":"x"})", true},
        {"amazon", R"({"Store":"AmazonApps","Payload":"x"})", true},
        {"mac", R"({"Store":"MacAppStore","Payload":"x"})", true},
        {"google with both flags", GoogleReceipt({{"is_free_trial", false}, {"has_introductory_price_trial", false}}), true},
        {"google without one flag", GoogleReceipt({{"is_free_trial", false}}), false},
        {"google without developerPayload",
         json{{"Store", "GooglePlay"}, {"Payload", json{{"json", "{}"}}.dump()}}.dump(), false},
        {"null payload", R"({"Store":"AppleAppStore","Payload":null})", false},
        {"no store", R"({"Payload":"x"})", false},
        {"other store", R"({"Store":"WebStore","Payload":"x"})", false},
        {"not json", "receipt", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Store::PurchaseAssistant::CheckIfProductIsAvailableForSubscriptionManager(c.receipt), c.readable)
            << c.what;
}

// Amounts are passed as text, which lets a case hold one that is not a number, such as "6x0". The
// is_hidden key is added only when given, so ordinary packets lack it altogether.
json Packet(const char* id, const char* amount, const char* type = "kq_pack", const char* hidden = nullptr) {
    json p = {{"id", id}, {"amount_kq", amount}, {"type", {{"name", type}}}, {"text", amount}};
    if (hidden) p["is_hidden"] = hidden;
    return p;
}

// An offer must satisfy money + amount >= bet. With 400 chips and a bet of 1000, 500 reaches only
// 900 while 600 reaches exactly 1000; "b" wins over "d" by its earlier place. In the last row a
// plain 64-bit sum would overflow, yet the cheapest packet is still expected.
TEST(InGameOffer, TheCheapestListedPacketThatCoversTheBet) {
    const json catalogue = json::array({Packet("a", "500"), Packet("b", "600"), Packet("c", "2000"),
                                        Packet("d", "600"), Packet("hidden", "700", "kq_pack", "1"),
                                        Packet("gift", "700", "gift"), Packet("bad", "6x0")});
    struct Case {
        int64_t money, bet;
        const char* offered;  // nullptr: none
    } cases[] = {
        {400, 1000, "b"},         // 400 + 500 < 1000; the first of the two 600s
        {400, 900, "a"},          // exactly covers
        {0, 2000, "c"},
        {0, 2001, nullptr},       // nothing covers; the hidden and the gift are never offered
        {INT64_MAX, INT64_MAX, "a"},
    };
    for (const auto& c : cases) {
        const auto offer = Store::IngameBanner::ChooseOffer(catalogue, c.money, c.bet);
        if (!c.offered) {
            EXPECT_FALSE(offer) << c.money << " " << c.bet;
            continue;
        }
        // ASSERT leaves the test when there is no offer, because the next line dereferences it.
        ASSERT_TRUE(offer) << c.money << " " << c.bet;
        EXPECT_EQ((*offer)["id"], c.offered) << c.money << " " << c.bet;
    }
    // A catalogue that is not an array gives no offer.
    EXPECT_FALSE(Store::IngameBanner::ChooseOffer(json::object(), 0, 1));
}

// ordered_json keeps the keys in written order, so the expected list can fix the order of the
// fields too; plain json would sort "amount" before "campaign".
TEST(PushAward, FormIsTheTokenThenTheDataWithoutReservedNames) {
    const auto data = ordered_json::parse(R"({"campaign": "winter", "t": "forged", "amount": 500,
                                              "token": "forged", "vip": true, "extra": {"a": 1}, "none": null})");
    // Of the seven members three survive: "t" and "token" are reserved, and the object and the
    // null are skipped. With the session token in front, that makes four fields.
    const auto form = Store::PushNotificationController::AwardForm("session", data);
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& f : form) fields.emplace_back(f.name, f.value);
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{
                          {"t", "session"}, {"campaign", "winter"}, {"amount", "500"}, {"vip", "true"}}));
}

}  // namespace
