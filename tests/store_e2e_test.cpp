// The store end to end on loopback: the client logs in as a guest against
// the REST fake and the scripted game server, loads the catalogues, and
// buys through the scripted in-app store; every verification goes to the
// REST fake, whose requests are checked field by field. The shop is opened
// from the main menu's shop button, from the bus event the not-enough-money
// dialog posts, and at the table; the table's deal starts the in-game
// offer (through the core's IngameBanner service).
//
// The conversations with the servers are the data below (catalogues,
// verification answers, login), so that later tests reuse them.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>

#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/constants.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/time/clock.hpp"
#include "platform/platform.hpp"
#include "core/app/localization_manager.hpp"
#include "core/session/session_ui.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "store/ingame_banner.hpp"
#include "store/push_notifications.hpp"
#include "store/purchase_assistant.hpp"
#include "store/shop.hpp"
#include "lobby/lobby_scenes.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "tests/e2e_fixture.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/fake_rest_api.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using okeytest::FakeGameServer;
using okeytest::FakeRestApi;
using okeytest::RestAnswer;
using okeytest::RestRequest;
using platform::ScriptedInAppStore;
namespace Events = Observer::CustomEvents;

// ------------------------------------------------------------ scripts

constexpr const char* kSalt = "5b2f9c1e-3a7d-4e6b-8c0f-1d2e3f4a5b6c";
// The fake connection record hands this token out, and the tests expect it back as field "t" of
// the verification, attribution, push and rate-us requests. It also must not turn up in the event
// log.
constexpr const char* kSessionToken = "session-token-1";
// AuthorizeAnswer gives the user this id. The LEVEL_UP message in SessionMomentsReachTheEventLog
// spells the same id out as text, so the two must be changed together.
constexpr const char* kUserId = "user-42";
// The in-game offer tests are built on this balance. With a bet of 1000, 400 + 500 falls short and
// 400 + 600 just reaches it, while a bet of 400 equals the money and brings no offer. Changing it
// means choosing the packets and bets anew.
constexpr int64_t kStartMoney = 400;

// The chip-packet catalogue: three listed packets (one the advantage row),
// a hidden one, one of another type and one sold only outside the stores.
const char* kPackets = R"({
  "types": [{"name": "kq_pack"}, {"name": "gift"}],
  "items": [
    {"id": "kq_500", "type": "kq_pack", "google_play_sku": "gp.kq500", "apple_sku": "as.kq500",
     "text": "500", "img": "chips_small", "amount_kq": "500", "is_hidden": "0"},
    {"id": "kq_600", "type": "kq_pack", "google_play_sku": "gp.kq600", "apple_sku": "as.kq600",
     "text": "600", "img": "chips_medium", "amount_kq": "600", "the_most": "advantage"},
    {"id": "kq_2000", "type": "kq_pack", "google_play_sku": "gp.kq2000", "apple_sku": "as.kq2000",
     "text": "2.000", "img": "chips_large", "amount_kq": "2000"},
    {"id": "kq_hidden", "type": "kq_pack", "google_play_sku": "gp.kq10", "amount_kq": "10", "is_hidden": "1"},
    {"id": "gift_1", "type": "gift", "google_play_sku": "gp.gift", "amount_kq": "20"},
    {"id": "kq_web", "type": "kq_pack", "notInListedStore": true, "text": "Web", "amount_kq": "50"}
  ]})";

// The ids are numbers here, but the store, the offers in SetUp and the receipts use them as the
// strings "7" and "8". A row's object is named after its "text", which is how tests find "Haftalık
// VIP". The "{price}" in the terms is replaced by the store's price text: "Haftalık {price}" with
// ₺49 becomes "Haftalık ₺49".
const char* kSubscriptions = R"({
  "items": [
    {"google_play_sku": "gp.vip.week", "apple_sku": "as.vip.week", "text": "Haftalık VIP",
     "description_text": "7 gün VIP", "id": 7, "period": "1 week", "price": "?"},
    {"google_play_sku": "gp.vip.month", "apple_sku": "as.vip.month", "text": "Aylık VIP",
     "description_text": "30 gün VIP", "id": 8, "period": "1 month", "price": "?"}
  ],
  "descriptions": ["Masa kurabilirsin", "Profil rozeti seçebilirsin", "VIP çerçeve"],
  "weeklyTerms": "Haftalık {price}", "monthlyTerms": "Aylık {price}",
  "footerText": "İstediğin zaman iptal edebilirsin."})";

// The balance after a purchase: more than 32 bits hold.
constexpr int64_t kMoneyAfterPurchase = 5'000'000'000'400LL;

// Builds the server's yes to a purchase. The money is the whole new balance, not an addition:
// after kMoneyAfterPurchase the user holds exactly that, without the 400 from before. A money of 0
// credits nothing, which the VIP test relies on.
std::string VerifiedAnswer(int64_t money, const std::string& message) {
    return json{{"success", true}, {"amount", 19.99}, {"money", money}, {"packetTitle", "500 Çip"},
                {"message", message}, {"vip", false}, {"id", 1}}
        .dump();
}

// The login answer as the game server sends it. AnswerAuthorize gives it at login, and two tests
// send it once more over the open connection to act out a repeated login answer.
std::string AuthorizeAnswer() {
    Records::AuthorizeResponse a;
    a.user.id = kUserId;
    a.user.name = "Misafir 42";
    a.user.money = kStartMoney;
    a.userCount = 10;
    Records::Room room;
    room.id = 3;
    room.name = "Acemi";
    a.rooms.push_back(room);
    return Records::WriteRecord(a);
}

using okeytest::BusRecorder;

// An attribution SDK whose tracked start the test reports when it likes.
class ScriptedAttribution final : public platform::AttributionSdk {
public:
    // Keeps the callback instead of calling it, so that a test decides when the id is reported. A
    // test must wait until onSessionSuccess is set before calling it, because calling an empty
    // std::function throws.
    void Start(const platform::AttributionConfig& config, std::function<void(const std::string&)> cb) override {
        appToken = config.appToken;
        onSessionSuccess = std::move(cb);
    }
    // Records the token alone; the revenue and the last argument are dropped, so tests using this
    // SDK can check which events went out and how often, but not their amounts.
    void TrackEvent(const std::string& token, std::optional<platform::AttributionRevenue>, const std::string&) override {
        std::lock_guard lock(mutex);
        tokens.push_back(token);
    }
    void SetDeviceToken(const std::string&) override {}
    // Takes the same lock as TrackEvent. The mutex is not recursive, so this must not be called
    // while it is held.
    size_t Count(const std::string& token) {
        std::lock_guard lock(mutex);
        return static_cast<size_t>(std::count(tokens.begin(), tokens.end(), token));
    }
    std::string appToken;
    std::function<void(const std::string&)> onSessionSuccess;
    std::mutex mutex;
    std::vector<std::string> tokens;
};

// Wraps the data in a notification the way a tapped push delivers it. Both outer levels are filled
// first because the inner ones can't be reached otherwise. With nullopt the payload exists but
// carries no additional data. The ordered JSON type keeps the keys in the order written.
platform::OpenedNotification Opened(std::optional<nlohmann::ordered_json> data) {
    platform::OpenedNotification n;
    n.notification.emplace();
    n.notification->payload.emplace();
    n.notification->payload->additionalData = std::move(data);
    return n;
}

// ------------------------------------------------------------ fixture

class StoreE2ETest : public okeytest::LoopbackClientTest {
protected:
    // Sets up the platform services and the default answers of the servers but does not start the
    // client. Tests can therefore replace an answer, the store or the device platform first and
    // then call StartClient. The base SetUp has to run before the rest, which uses what it
    // prepares, such as dir_.
    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
        store_ = std::make_shared<ScriptedInAppStore>("GooglePlay");
        // The first entry names std::pair so that the type of the braced list can be deduced from
        // it. The shown price is cut to whole units, not rounded: 19.99 becomes "₺19", the text
        // the chip packet test expects on the row, while the numeric price stays 19.99.
        for (auto [id, price] : {std::pair{"kq_500", 19.99}, {"kq_600", 22.99}, {"kq_2000", 59.99}, {"7", 49.99},
                                 {"8", 149.99}})
            store_->SetOffer(id, {"₺" + std::to_string(static_cast<int>(price)), price, "TRY", true});
        platform::Platform::SetStore(store_);
        platform::Platform::SetPush(push_);

        Records::Gateway g = Gateway(kSessionToken);
        g.sp = true;
        // Lets a deal start the check for the in-game offer. WithoutTheBannerFlagADealShowsNoOffer
        // answers again with false before it starts the client.
        g.jackpotBanner = true;
        AnswerGateway(g);
        rest_.Answer("/api/purchase/packets/", RestAnswer{200, kPackets});
        rest_.Answer("/api/purchase/subscriptions/", RestAnswer{200, kSubscriptions});
        AnswerVerification(VerifiedAnswer(kMoneyAfterPurchase, "Satın alma başarılı!"));
        // The money of 0 here is on purpose: the VIP test then expects no UPDATE_MONEY event after
        // a verified subscription.
        rest_.Answer("/api/purchase/verify/subscription/", RestAnswer{200, VerifiedAnswer(0, "VIP oldun!")});
        AnswerAuthorize(AuthorizeAnswer());
    }

    // Replaces the answer for chip packets. The status stays 200 even for a refusal, because the
    // server says no through "success": false in the body and not through the HTTP status.
    void AnswerVerification(std::string body) { rest_.Answer("/api/purchase/verify/", RestAnswer{200, std::move(body)}); }

    // The shipped configuration, its REST base and salt pointed at the fakes.
    void StartClient() {
        // The changed configuration is written to the test's own directory, so the shipped file is
        // read but not touched.
        const fs::path config = dir_ / "client.json";
        json c = json::parse(std::ifstream(fs::path(OKEY_SOURCE_DIR) / "assets" / "config" / "client.json"));
        c["BASE_DOMAIN"] = rest_.BaseUrl();
        c["SECRET_KEY"] = kSalt;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the client opens it. A named stream would still be open, and its text
        // possibly unwritten, when the client starts.
        std::ofstream(config) << c.dump();
        Client::StartOptions options;
        options.configPath = config.string();
        // The base method has to be named in full because this class's StartClient hides it. The
        // macro is needed because a fatal failure inside a helper returns from that helper only;
        // without it the lines below would go on with a client that did not start.
        ASSERT_NO_FATAL_FAILURE(okeytest::LoopbackClientTest::StartClient(options, /*frames=*/1));
        auto& o = world_->CreateObject("BusRecorder");
        // Logging in and going to the rooms or the table load other scenes. The recorder has to
        // outlive those loads, or its counts would be lost and recorder_ would dangle.
        world_->DontDestroyOnLoad(o);
        recorder_ = &o.AddComponent<BusRecorder>();
        // Tests can ask the recorder about these events; a test that wants to count a further one
        // has to add its key here.
        recorder_->keys = {std::string(Events::ON_PURCHASE_SUCCESS), std::string(Events::ON_PURCHASE_SUCCESS_ADJUST),
                           std::string(Events::UPDATE_MONEY), std::string(Events::CLOSE_PURCHASE_PANEL_EVENT),
                           std::string(Events::ON_PURCHASE_USER_CANCELLED)};
        Frame();
    }

    // Logs in as a guest and waits for the main menu and a ready store.
    void LogIn() {
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
        // Waits until both kinds of products are there, not just the menu. It therefore can't
        // succeed when a catalogue fails to load; the test of the failed chip catalogue presses
        // the guest button itself for that reason. The assistant is looked up anew on every pass
        // because it may not exist yet.
        ASSERT_TRUE(RunUntil([&] {
            auto* m = Store::PurchaseAssistant::main();
            return m && m->GetProducts() && m->GetSubscriptionProducts();
        }));
    }

    // The user at a table of `bet` chips, where the game server deals (the
    // user's tiles do not matter here); runs until the table has taken the
    // deal.
    void DealAtTheTable(int64_t bet) {
        SceneLoad::SceneLoaderManager::Get()->GoToGameSCENE();
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME"; }));
        RunFrames(2);
        // The bet is what the in-game offer compares the user's money with, so it has to be in
        // place before the deal is sent and the check begins.
        Game::GameState::Instance()->Bet = bet;
        Records::StartGameResponse deal;
        deal.hand = {Records::Tile(5, 0, TileType::RED), Records::Tile(9, 1, TileType::BLUE)};
        deal.okey = Records::Tile(3, 0, TileType::BLACK);
        deal.remainingCardCount = 48;
        deal.gameNumber = 1;
        SendFromServer(Network::Commands::START_GAME, Records::WriteRecord(deal));
        // The deal arrives over a real connection, so its arrival is waited for in frames. If the
        // helper returned earlier, a following RunGameSeconds could use up its time before the
        // offer's check had even started.
        ASSERT_TRUE(RunUntil([&] { return Game::GameState::Instance()->_State == Game::GameState::State::PLAYING; }));
    }

    // Presses the button once it is there and usable.
    bool PressWhenUsable(std::string_view name) {
        // The condition itself does the pressing: it is tried until one press succeeds, and
        // RunUntil ends there, so the button is pressed successfully once. Buttons that take no
        // presses at first, or that appear later, need this instead of a plain PressButton.
        return RunUntil([&] { return Client::PressButton(*world_, name); });
    }
    // To the rooms and back by the menus' buttons: the menu loads again (its
    // second load asks whether to show the rate-us dialog).
    void VisitTheRoomsAndComeBack() {
        // Both presses go through PressWhenUsable because a freshly loaded scene may not accept
        // them yet. Waiting for the scene's name after each press keeps the second press from
        // hitting the old scene.
        ASSERT_TRUE(PressWhenUsable(Lobby::Ui::Names::kRoomsButton));
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_ROOM"; }));
        ASSERT_TRUE(PressWhenUsable(Lobby::Ui::Names::kBackButton));
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; }));
    }

    // Game time without moving the connection's clock (no keep-alive or
    // drop is due meanwhile).
    void RunGameSeconds(float seconds, float step = 0.25f) {
        // Steps the world in fixed steps, so the time is rounded up to a whole step: 1.5 s makes 6
        // steps of 0.25 s, and 1.6 s would make 7. A quarter is exact in a float, so even the 480
        // steps of 120 s add up without drift. Use RunUntil to wait for a server, since these
        // steps take hardly any real time.
        for (float t = 0; t < seconds; t += step) world_->Step(step);
    }

    engine::SceneObject* Find(std::string_view name) const { return world_->Find(name); }
    // Asks for the panel even if it is switched off and then looks at its own active flag. A scene
    // without a shop panel counts as not shown instead of failing.
    bool ShopShown() const {
        auto* p = world_->Find(Store::kShopPanel, true);
        return p && p->activeSelf();
    }
    // Texts of the purchase popups that are open.
    std::vector<std::string> Popups() const {
        // Popups that are closing still exist for some frames and are left out, so a dismissed one
        // does not disturb a later check. A popup without a label adds an empty text, which keeps
        // the number of entries equal to the number of open popups.
        std::vector<std::string> texts;
        for (auto* p : world_->FindObjectsOfType<Store::UIPurchaseNotify>(true))
            if (!p->IsDestroyed() && !p->IsClosing()) texts.push_back(p->textMsg ? p->textMsg->text : "");
        return texts;
    }
    std::vector<json> EventLog() const { return platform::EventLogFile::ReadAll(dir_ / "analytics.jsonl"); }
    // Reads the log file again on each call, so it can serve as the condition of a RunUntil for
    // events that are written later. A line lacking one of the two keys counts as an empty value
    // and does not throw.
    bool Logged(const std::string& sdk, const std::string& event) const {
        for (const auto& l : EventLog())
            if (l.value("sdk", "") == sdk && l.value("event", "") == event) return true;
        return false;
    }
    // Looks up the token the configuration holds for an event name. A name missing there throws,
    // which fails the test at once; otherwise a search for an empty token could mislead.
    std::string Token(const char* name) const { return DataHolders::Constants::Configuration().attributionEventTokens.at(name); }

    std::shared_ptr<ScriptedInAppStore> store_;
    // Shared with the platform, so that a test can inject an opened notification into the very
    // service the client listens to.
    std::shared_ptr<platform::DesktopPushService> push_ = std::make_shared<platform::DesktopPushService>();
    // Owned by its scene object in world_, not by the fixture. It is null until StartClient has
    // run.
    BusRecorder* recorder_ = nullptr;
};

// ------------------------------------------------------------ purchases

TEST_F(StoreE2ETest, ChipPacketBoughtFromTheMainMenuIsVerifiedCreditedFromTheAnswerAndClosesTheShop) {
    StartClient();
    LogIn();
    ASSERT_TRUE(Client::PressButton(*world_, Store::kShopButton));
    RunFrames(2);
    ASSERT_TRUE(ShopShown());
    EXPECT_TRUE(Logged("app", "view_store"));

    // Listed rows only, the advantage row first; the hidden packet and the
    // other type get no row; the packet sold outside the stores keeps its
    // row (without a price) at its index among what the store offers.
    auto* container = Store::PurchaseCanvas::main()->containerKq.Get();
    ASSERT_TRUE(container);
    // A row's number is its place among the listed packets: 0 for kq_500, 1 for kq_600, 2 for
    // kq_2000 and 3 for kq_web. The advantage row kq_pack_1 sits beside the container under the
    // same parent, which is why the second list jumps from 0 to 2.
    std::vector<std::string> names;
    for (const auto& c : container->parent()->children()) names.push_back(c->name());
    EXPECT_EQ(names.front(), "kq_pack_1");
    names.clear();
    for (const auto& c : container->children()) names.push_back(c->name());
    EXPECT_EQ(names, (std::vector<std::string>{"kq_pack_0", "kq_pack_2", "kq_pack_3"}));
    auto* web = world_->Find("kq_pack_3")->GetComponent<Store::PurchaseItemInScroll>();
    EXPECT_EQ(web->textItem->text, "Web");
    EXPECT_EQ(web->priceText->text, "SATIN AL") << "no price: the template's text stays";
    EXPECT_EQ(world_->Find("kq_pack_0")->GetComponent<Store::PurchaseItemInScroll>()->priceText->text, "₺19");
    // The store does not sell it: refused at once, the manager not left busy.
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_3"));
    EXPECT_FALSE(Store::PurchaseAssistant::main()->m_PurchaseInProgress);
    EXPECT_TRUE(store_->purchasesStarted().empty());
    // The refusal opened a popup of its own. It is dismissed and given 40 frames to go away, so
    // that the list of popups at the end holds nothing but the success message.
    for (auto* p : world_->FindObjectsOfType<Store::UIPurchaseNotify>(true)) p->Dismiss();
    RunFrames(40);

    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_0"));
    // Waits for the credit and for the shop to close, as both follow from the server's answer. The
    // balance must equal the answer's money exactly; a 32-bit field on the way would cut it.
    ASSERT_TRUE(RunUntil([&] { return Variables::Get().user->money == kMoneyAfterPurchase && !ShopShown(); }));

    auto verify = RequestsTo("/api/purchase/verify/");
    ASSERT_EQ(verify.size(), 1u);
    std::vector<std::string> fields;
    for (const auto& [k, v] : verify[0].fields) fields.push_back(k);
    // The order of the fields is compared too, so adding, renaming or moving a field of the
    // verification request fails here.
    EXPECT_EQ(fields, (std::vector<std::string>{"store", "userId", "androidReceipt", "t"}));
    EXPECT_EQ(verify[0].Field("store"), "GooglePlay");
    EXPECT_EQ(verify[0].Field("userId"), kUserId);
    // The scripted store makes the receipt from the product's id, so this also shows that the
    // packet verified is the one in the pressed row.
    EXPECT_EQ(verify[0].Field("androidReceipt"), "payload-of-kq_500");
    EXPECT_EQ(verify[0].Field("t"), kSessionToken);
    // The catalogue requests carry the version and no token.
    ASSERT_FALSE(RequestsTo("/api/purchase/packets/").empty());
    EXPECT_EQ(RequestsTo("/api/purchase/packets/")[0].fields,
              (std::vector<std::pair<std::string, std::string>>{{"version", "1"}}));

    ASSERT_TRUE(RunUntil([&] { return recorder_->Count(Events::CLOSE_PURCHASE_PANEL_EVENT) == 1; }));
    ASSERT_TRUE(recorder_->Last<std::string>(Events::ON_PURCHASE_SUCCESS));
    EXPECT_EQ(*recorder_->Last<std::string>(Events::ON_PURCHASE_SUCCESS), "kq_500");
    auto* money = recorder_->Last<Records::MoneyResponse>(Events::UPDATE_MONEY);
    ASSERT_TRUE(money);
    // The event carries the balance from the answer as an award, so its listeners get the same
    // number that the user record holds.
    EXPECT_EQ(money->money, kMoneyAfterPurchase);
    EXPECT_TRUE(money->isAward);
    EXPECT_EQ(money->type, Records::AwardType::GENERAL);
    auto* adjust = recorder_->Last<Records::AdjustPurchaseEvent>(Events::ON_PURCHASE_SUCCESS_ADJUST);
    ASSERT_TRUE(adjust);
    EXPECT_DOUBLE_EQ(adjust->amount, 19.99);
    EXPECT_EQ(adjust->isoCurrencyCode, "TRY");
    // The purchase is confirmed to the store after the server's yes. The refused case below shows
    // the other half of the rule: it stays unconfirmed.
    EXPECT_EQ(store_->confirmed(), (std::vector<std::string>{"kq_500"}));
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Satın alma başarılı!"}));
    // The shop's chip counter rolled to the new balance.
    auto* counter = world_->FindObjectsOfType<Store::ShopChipCounter>(true).front();
    EXPECT_EQ(counter->shownMoney, kMoneyAfterPurchase);
    // One roll means that the credit reached the counter once; a second one would point to the
    // same purchase being counted twice.
    EXPECT_EQ(counter->rolls, 1);

    ASSERT_TRUE(RunUntil([&] { return Logged("attribution", Token("PurchaseComplete")); }));
    EXPECT_TRUE(Logged("app", "PURCHASE_BUTTON_CLICK"));
    EXPECT_TRUE(Logged("attribution", Token("IAPPackageClick")));
    EXPECT_TRUE(Logged("app", "purchase"));
    // No receipt, token or id reaches the event log.
    for (const auto& l : EventLog()) {
        // Searches the whole line as text, so that a secret nested somewhere in an event's
        // parameters is found as well.
        const auto text = l.dump();
        EXPECT_EQ(text.find("payload-of"), std::string::npos) << text;
        EXPECT_EQ(text.find(kSessionToken), std::string::npos) << text;
        EXPECT_EQ(text.find("txn-"), std::string::npos) << text;
    }
}

TEST_F(StoreE2ETest, CancelledPurchaseShowsItsTextPostsTheEventAndFreesTheManager) {
    StartClient();
    LogIn();
    ASSERT_TRUE(Client::PressButton(*world_, Store::kShopButton));
    RunFrames(2);
    ScriptedInAppStore::Outcome cancel;
    cancel.kind = ScriptedInAppStore::Outcome::Kind::Fail;
    cancel.reason = platform::PurchaseFailureReason::UserCancelled;
    // Each purchase takes one outcome from the queue, and with an empty queue the store sells
    // normally. Two presses follow, so two cancellations are queued; with one, the second press
    // would go through and be verified.
    store_->QueueOutcome(cancel);
    store_->QueueOutcome(cancel);
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_0"));
    ASSERT_TRUE(RunUntil([&] { return recorder_->Count(Events::ON_PURCHASE_USER_CANCELLED) == 1; }));
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Satın alma işlemini iptal ettin."}));
    EXPECT_FALSE(Store::PurchaseAssistant::main()->m_PurchaseInProgress);

    // The same reason again while its popup is open: one popup.
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_2"));
    ASSERT_TRUE(RunUntil([&] { return recorder_->Count(Events::ON_PURCHASE_USER_CANCELLED) == 2; }));
    // Both presses reached the store, so the single popup comes from the popups being limited and
    // not from the second purchase being turned away.
    EXPECT_EQ(store_->purchasesStarted().size(), 2u);
    EXPECT_EQ(Popups().size(), 1u);
    EXPECT_TRUE(RequestsTo("/api/purchase/verify/").empty());
    EXPECT_EQ(Variables::Get().user->money, kStartMoney);
    ASSERT_TRUE(RunUntil([&] { return Logged("attribution", Token("PurchaseCancelled")); }));
}

TEST_F(StoreE2ETest, RefusedVerificationShowsTheServersTextAndLeavesTheTransactionOpen) {
    // The refusal carries a tempting balance on purpose. The client has to ignore the money of an
    // answer without success: the user still has 400 afterwards.
    AnswerVerification(R"({"success": false, "message": "Makbuz doğrulanamadı", "money": 999999})");
    StartClient();
    LogIn();
    ASSERT_TRUE(Client::PressButton(*world_, Store::kShopButton));
    RunFrames(2);
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_0"));
    // The panel's close event comes after a refusal too, so it can be waited for as the end of the
    // whole flow before checking what did not happen.
    ASSERT_TRUE(RunUntil([&] { return recorder_->Count(Events::CLOSE_PURCHASE_PANEL_EVENT) == 1; }));
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Makbuz doğrulanamadı"}));
    EXPECT_EQ(recorder_->Count(Events::ON_PURCHASE_SUCCESS), 0u);
    EXPECT_EQ(recorder_->Count(Events::UPDATE_MONEY), 0u);
    EXPECT_EQ(Variables::Get().user->money, kStartMoney);
    EXPECT_TRUE(store_->confirmed().empty());
    // An unconfirmed purchase stays pending with the store, which can hand it over again in a
    // later run. Confirming it here would lose a purchase the player may have paid for.
    EXPECT_EQ(store_->pending(), (std::vector<std::string>{"kq_500"}));
}

TEST_F(StoreE2ETest, SecondPurchaseWhileOneRunsIsRefusedAndAStoreThatNeverAnswersIsReleased) {
    StartClient();
    LogIn();
    ASSERT_TRUE(Client::PressButton(*world_, Store::kShopButton));
    RunFrames(2);
    ScriptedInAppStore::Outcome silent;
    silent.kind = ScriptedInAppStore::Outcome::Kind::Silent;
    store_->QueueOutcome(silent);
    auto* manager = Store::PurchaseAssistant::main();
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_0"));
    // The flag is up directly after the press, with no frame in between. A second tap in the same
    // frame is therefore refused already.
    ASSERT_TRUE(manager->m_PurchaseInProgress);
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_2"));
    EXPECT_EQ(store_->purchasesStarted(), (std::vector<std::string>{"kq_500"}));
    // The refused press still changes this field: it names the packet pressed last, not the one
    // whose purchase is running. Code that needs the running purchase must not rely on it.
    EXPECT_EQ(manager->currentPacketId, "kq_2000");

    // The store never answers: the purchase is let go with a message.
    RunGameSeconds(Store::PurchaseAssistant::kPurchaseTimeoutSeconds - 1);
    EXPECT_TRUE(manager->m_PurchaseInProgress);
    RunGameSeconds(2);
    EXPECT_FALSE(manager->m_PurchaseInProgress);
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Mağaza yanıt vermedi. Lütfen daha sonra tekrar dene."}));
    // The silent outcome is used up, so this purchase runs normally. It shows that the manager
    // takes a new purchase after the timeout.
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_2"));
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/api/purchase/verify/").size() == 1; }));
    EXPECT_EQ(RequestsTo("/api/purchase/verify/")[0].Field("androidReceipt"), "payload-of-kq_2000");
}

TEST_F(StoreE2ETest, TransactionPendingFromAnEarlierRunIsVerifiedOnlyAfterTheFirstLogin) {
    // Has to be added before the client starts, so that the store already holds it when it is
    // initialised.
    store_->AddPendingFromEarlierRun("kq_2000", "earlier-payload");
    StartClient();
    // The store hands it over as soon as the catalogues are in, before any
    // login: nothing is verified yet.
    ASSERT_TRUE(RunUntil([&] { return store_->initializeCount() >= 1; }));
    // These frames give a verification sent too early the time to show up; checking right after
    // the initialisation would prove little.
    RunFrames(30);
    EXPECT_TRUE(RequestsTo("/api/purchase/verify/").empty());

    LogIn();
    ASSERT_TRUE(RunUntil([&] { return store_->confirmed().size() == 1; }));
    auto verify = RequestsTo("/api/purchase/verify/");
    ASSERT_EQ(verify.size(), 1u);
    // The receipt is the one from the earlier run, but the user and the token are those of the
    // login just made, since the server needs a session to credit.
    EXPECT_EQ(verify[0].Field("androidReceipt"), "earlier-payload");
    EXPECT_EQ(verify[0].Field("userId"), kUserId);
    EXPECT_EQ(verify[0].Field("t"), kSessionToken);
    ASSERT_TRUE(RunUntil([&] { return recorder_->Count(Events::ON_PURCHASE_SUCCESS) == 1; }));
    EXPECT_EQ(*recorder_->Last<std::string>(Events::ON_PURCHASE_SUCCESS), "kq_2000");
}

TEST_F(StoreE2ETest, VipPackIsVerifiedAsSubscriptionAndVipComesOnlyFromTheServer) {
    StartClient();
    LogIn();
    // Opens the shop on the VIP tab directly, without the menu's button, and so without the chip
    // tab first.
    Shop::PurchasePanel::instance().ShowOnTab(Shop::ShopTab::Vip);
    RunFrames(2);
    ASSERT_TRUE(ShopShown());
    ASSERT_TRUE(world_->Find("VIPArea")) << "the VIP tab is shown";
    ASSERT_TRUE(RunUntil([&] { return world_->Find("Haftalık VIP") != nullptr; }));
    EXPECT_EQ(world_->Find("Description0")->GetComponent<engine::Label>()->text, "Masa kurabilirsin");

    ASSERT_TRUE(Client::PressButton(*world_, "Haftalık VIP"));
    ASSERT_TRUE(RunUntil([&] { return recorder_->Count(Events::CLOSE_PURCHASE_PANEL_EVENT) == 1; }));
    auto verify = RequestsTo("/api/purchase/verify/subscription/");
    ASSERT_EQ(verify.size(), 1u);
    EXPECT_EQ(verify[0].Field("androidReceipt"), "payload-of-7");
    EXPECT_EQ(recorder_->Count(Events::ON_PURCHASE_SUCCESS), 1u);
    // A subscription posts no attribution purchase; money 0 credits nothing.
    EXPECT_EQ(recorder_->Count(Events::ON_PURCHASE_SUCCESS_ADJUST), 0u);
    EXPECT_EQ(recorder_->Count(Events::UPDATE_MONEY), 0u);
    EXPECT_FALSE(Variables::Get().user->isVip) << "the client does not make itself VIP";

    // The server says so: the welcome dialog, once; the rows grey out.
    ASSERT_TRUE(RunUntil([&] { return !ShopShown(); }));
    Shop::PurchasePanel::instance().ShowOnTab(Shop::ShopTab::Vip);
    RunFrames(2);
    SendFromServer(Network::Commands::VIP_STATUS_UPDATE, R"({"badgeID": 3, "isVip": true})");
    ASSERT_TRUE(RunUntil([&] { return Variables::Get().user->isVip; }));
    RunFrames(20);
    // The same status a second time: the user is VIP already, so no second welcome dialog may
    // open. The 20 frames before it let the first message take full effect.
    SendFromServer(Network::Commands::VIP_STATUS_UPDATE, R"({"badgeID": 3, "isVip": true})");
    RunFrames(40);
    // Adds one for each dialog that is not destroyed, so leftovers waiting for removal don't
    // count.
    size_t welcome = 0;
    for (auto* d : world_->FindObjectsOfType<Store::WelcomeVipDialog>(true)) welcome += !d->IsDestroyed();
    EXPECT_EQ(welcome, 1u);
    EXPECT_TRUE(ShopShown());
    auto* rowObject = world_->Find("Haftalık VIP", true);
    ASSERT_TRUE(rowObject);
    auto* row = rowObject->GetComponent<Store::PurchaseItemInScroll>();
    EXPECT_TRUE(row->disableImage->activeSelf());
    EXPECT_FALSE(row->button->interactable);
}

TEST_F(StoreE2ETest, RefusedSubscriptionVerificationSaysSoAndLeavesTheTransactionOpen) {
    // This refusal brings no message, so the client has to show a text of its own. The refused
    // chip packet above covers the case where the server's text is shown.
    rest_.Answer("/api/purchase/verify/subscription/", RestAnswer{200, R"({"success": false})"});
    StartClient();
    LogIn();
    Shop::PurchasePanel::instance().ShowOnTab(Shop::ShopTab::Vip);
    ASSERT_TRUE(RunUntil([&] { return world_->Find("Haftalık VIP") != nullptr; }));
    ASSERT_TRUE(Client::PressButton(*world_, "Haftalık VIP"));
    ASSERT_TRUE(RunUntil([&] { return recorder_->Count(Events::CLOSE_PURCHASE_PANEL_EVENT) == 1; }));
    // The store may have charged: the player is told, and the store hands
    // the purchase over again to be verified later.
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Satın alma tamamlanamadı. Lütfen daha sonra tekrar dene."}));
    EXPECT_EQ(recorder_->Count(Events::ON_PURCHASE_SUCCESS), 0u);
    EXPECT_TRUE(store_->confirmed().empty());
    EXPECT_EQ(store_->pending(), (std::vector<std::string>{"7"}));
}

TEST_F(StoreE2ETest, ShopOpensFromTheNotEnoughMoneyEventAndAtTheTableCountsTheGameplayButton) {
    StartClient();
    LogIn();
    // The event carries no data. Opening is waited for and not checked at once, because the scene
    // has to handle the post first.
    Observer::ObserverCenter::Post(Events::OPEN_PURCHASE_PANEL_EVENT);
    ASSERT_TRUE(RunUntil([&] { return ShopShown(); }));
    Observer::ObserverCenter::Post(Events::OPEN_PURCHASE_PANEL_EVENT);
    RunFrames(3);
    EXPECT_TRUE(ShopShown()) << "opening an open shop leaves it open";

    // Loading the table scene leaves the open shop behind, so the close event below meets a shop
    // that is not shown.
    SceneLoad::SceneLoaderManager::Get()->GoToGameSCENE();
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_GAME"; }));
    Observer::ObserverCenter::Post(Events::CLOSE_PURCHASE_PANEL_EVENT);
    RunFrames(3);
    EXPECT_FALSE(ShopShown()) << "closing a closed shop does nothing";
    ASSERT_TRUE(Client::PressButton(*world_, Store::kShopButton));
    RunFrames(2);
    EXPECT_TRUE(ShopShown());
    // At the table the gameplay count comes first, then the store view.
    std::vector<std::string> order;
    for (const auto& l : EventLog())
        if (l.value("sdk", "") == "app") order.push_back(l.value("event", ""));
    // The search for the store view starts at the button's count. A view_store logged earlier,
    // when the shop was opened at the menu, would otherwise satisfy the check without saying
    // anything about the order.
    const auto market = std::find(order.begin(), order.end(), "MARKET_BUTTON_PRESSED");
    ASSERT_NE(market, order.end());
    EXPECT_NE(std::find(market, order.end(), "view_store"), order.end());
}

// ------------------------------------------------------------ in-game offer

TEST_F(StoreE2ETest, InGameOfferShowsTheCheapestCoveringPacketForTwoMinutes) {
    StartClient();
    LogIn();
    // The table starts the check at its game start.
    ASSERT_NO_FATAL_FAILURE(DealAtTheTable(1000));
    auto* banner = Store::IngameBanner::instance();
    ASSERT_TRUE(banner);
    // 1.5 s lies before the check's 2 s and the next 1.5 s pass them, 3 s in all. The banner is
    // then down for about a second, so its two minutes read "01:59".
    RunGameSeconds(1.5f);
    EXPECT_FALSE(banner->IsDown()) << "the check waits 2 s";
    RunGameSeconds(1.5f);
    ASSERT_TRUE(banner->IsDown());
    // 400 + 500 < 1000; the 600-chip packet is the cheapest that covers.
    EXPECT_EQ(banner->offeredId(), "kq_600");
    EXPECT_EQ(banner->packet->text, "600 Çip");
    EXPECT_TRUE(world_->Find("BannerHandle") != nullptr);
    EXPECT_EQ(banner->timerText->text, "01:59");

    // About 119 s were left, so another 120 s take the timer past its end. It must stop at "00:00"
    // and not run below zero.
    RunGameSeconds(120);
    EXPECT_EQ(banner->timerText->text, "00:00");
    EXPECT_FALSE(banner->IsDown());
    EXPECT_EQ(world_->Find("BannerHandle"), nullptr) << "the handle hides";

    // The buy button buys what the banner shows.
    Client::PressButton(*world_, "OfferBuyButton");
    EXPECT_EQ(store_->purchasesStarted(), (std::vector<std::string>{"kq_600"}));
}

TEST_F(StoreE2ETest, MoneyEqualToTheBetShowsNoOffer) {
    StartClient();
    LogIn();
    // The bet equals the balance of 400. The user can still pay it, so the comparison must be a
    // strict one for no offer to appear.
    ASSERT_NO_FATAL_FAILURE(DealAtTheTable(kStartMoney));
    RunGameSeconds(3);
    EXPECT_FALSE(Store::IngameBanner::instance()->IsDown());
    EXPECT_EQ(world_->Find("BannerHandle"), nullptr);
}

// Without the connection record's banner flag a deal starts no check.
TEST_F(StoreE2ETest, WithoutTheBannerFlagADealShowsNoOffer) {
    // Replaces the record from SetUp. This has to happen before the client starts, because the
    // login reads the flag from it.
    Records::Gateway g = Gateway(kSessionToken);
    g.sp = true;
    g.jackpotBanner = false;
    AnswerGateway(g);
    StartClient();
    LogIn();
    ASSERT_NO_FATAL_FAILURE(DealAtTheTable(1000));
    RunGameSeconds(3);
    // Makes sure the banner is there at all, so that the next check fails if the offer shows and
    // not merely passes on a table without a banner.
    ASSERT_NE(Store::IngameBanner::instance(), nullptr);
    EXPECT_FALSE(Store::IngameBanner::instance()->IsDown());
}

// ------------------------------------------------------------ moments of the session

TEST_F(StoreE2ETest, SessionMomentsReachTheEventLog) {
    StartClient();
    LogIn();
    SendFromServer(Network::Commands::LEVEL_UP, R"({"id": "user-42", "level": 2, "nextLevelExp": 100, "experience": 10})");
    SendFromServer(Network::Commands::UPDATE_MONEY, R"({"isAward": true, "type": 1, "money": 1500})");
    // Both messages travel over the same connection in order, so once the money has arrived the
    // level-up before it has been received too.
    ASSERT_TRUE(RunUntil([&] { return Variables::Get().user->money == 1500; }));

    const std::vector<std::pair<std::string, std::string>> expected = {
        {"app", "guest_login"},
        {"attribution", Token("LoginGuest")},
        {"analytics", "login"},
        {"analytics", "level_up"},
        {"attribution", Token("LevelAchieved")},
        {"analytics", "earn_virtual_currency"},
    };
    for (const auto& [sdk, event] : expected) EXPECT_TRUE(Logged(sdk, event)) << sdk << " " << event;
    for (const auto& l : EventLog()) {
        if (l.value("event", "") == "earn_virtual_currency") {
            // The event reports the new balance and not the gain: the user went from 400 to 1500,
            // which would be 1100.
            EXPECT_EQ(l["params"]["Chips"], 1500);
        }
    }
}

// ------------------------------------------------------------ attribution, push, rate-us

TEST_F(StoreE2ETest, AttributionIdReportedBeforeTheLoginGoesOutAtEveryLoginAnswer) {
    auto attribution = std::make_shared<ScriptedAttribution>();
    // Has to be set before the client starts, because the start is when the client hands its
    // callback to the SDK.
    platform::Platform::SetAttribution(attribution);
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return static_cast<bool>(attribution->onSessionSuccess); }));
    EXPECT_EQ(attribution->appToken, DataHolders::Constants::Configuration().attributionAppToken);
    // Reported while nobody is logged in. The client must remember the id, since the request needs
    // the session's token, and send it after the login.
    attribution->onSessionSuccess("adid-1");
    RunFrames(5);
    EXPECT_TRUE(RequestsTo("/api/adid/").empty()) << "not connected yet";

    LogIn();
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/api/adid/").size() == 1; }));
    EXPECT_EQ(RequestsTo("/api/adid/")[0].fields,
              (std::vector<std::pair<std::string, std::string>>{{"t", kSessionToken}, {"a", "adid-1"}}));
    // A second login answer on the open connection, as after a reconnect. The id goes out again
    // because it is sent per login answer and not once per run.
    SendFromServer(Network::Commands::AUTHORIZE, AuthorizeAnswer());
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/api/adid/").size() == 2; }));

    // Bus moments: only an ended game and level 2 count.
    Records::GameOverResponse notEnded;
    Observer::ObserverCenter::Post(Events::GAME_OVER, Observer::EventData::Of(notEnded));
    Records::LevelUpResponse level3;
    level3.level = 3;
    // The two events that must not count are posted ahead of the one that does. By the time
    // "GameEnd" has been counted they have had their turn, and the 10 frames after it leave room
    // for a late extra one.
    Observer::ObserverCenter::Post(Events::LEVEL_UP, Observer::EventData::Of(level3));
    Records::GameOverResponse ended;
    ended.isGameEnded = true;
    Observer::ObserverCenter::Post(Events::GAME_OVER, Observer::EventData::Of(ended));
    ASSERT_TRUE(RunUntil([&] { return attribution->Count(Token("GameEnd")) == 1; }));
    RunFrames(10);
    EXPECT_EQ(attribution->Count(Token("GameEnd")), 1u);
    EXPECT_EQ(attribution->Count(Token("LevelAchieved")), 0u);
    // The login answer came twice, but the guest login is counted once.
    EXPECT_EQ(attribution->Count(Token("LoginGuest")), 1u);
}

TEST_F(StoreE2ETest, NotificationOpenedBeforeTheLoginAsksForItsAwardOnceAfterIt) {
    rest_.Answer("/api/push/open/", RestAnswer{200, R"({"msg": "Hediye çipin hesabında!"})"});
    StartClient();
    // Nothing without additional data.
    push_->InjectOpened(Opened(std::nullopt));
    // The data brings a "t" of its own. The request below has to carry the session's token in that
    // field instead, with the rest of the data after it, so a notification can't choose the token.
    push_->InjectOpened(Opened(nlohmann::ordered_json::parse(R"({"campaign": "kis", "t": "forged"})")));
    RunFrames(5);
    EXPECT_TRUE(RequestsTo("/api/push/open/").empty());

    LogIn();
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/api/push/open/").size() == 1; }));
    EXPECT_EQ(RequestsTo("/api/push/open/")[0].fields,
              (std::vector<std::pair<std::string, std::string>>{{"t", kSessionToken}, {"campaign", "kis"}}));
    ASSERT_TRUE(RunUntil([&] {
        auto* toast = NotifyMessage::Get();
        return toast && toast->msgText && toast->msgText->text.find("Hediye çipin hesabında!") != std::string::npos;
    }));
    // The payload is kept until the server has answered. Without this wait the second login answer
    // could find it still there and ask for the award again, and the count of 1 below would fail.
    ASSERT_TRUE(RunUntil([&] { return !Store::PushNotificationController::sharedInstance()->cachedPayload; }));
    SendFromServer(Network::Commands::AUTHORIZE, AuthorizeAnswer());
    RunFrames(30);
    EXPECT_EQ(RequestsTo("/api/push/open/").size(), 1u) << "answered: not asked again";

    // Opened while connected: asked at once.
    push_->InjectOpened(Opened(nlohmann::ordered_json::parse(R"({"campaign": "yaz"})")));
    // This time there is a session, so the request goes out without another login answer.
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/api/push/open/").size() == 2; }));
}

TEST_F(StoreE2ETest, TheMainMenuAsksForPushPermissionAndTagsTheDeviceWithTheUser) {
    StartClient();
    auto* settings = engine::Settings::Current();
    // Both values are read before the login to show that it is the visit to the main menu that
    // writes them.
    EXPECT_EQ(settings->GetInt(platform::DesktopPushService::kPromptedKey), 0);
    EXPECT_EQ(settings->GetString("PUSH_TAG_user_id"), "");
    LogIn();
    EXPECT_EQ(settings->GetInt(platform::DesktopPushService::kPromptedKey), 1);
    EXPECT_EQ(settings->GetString("PUSH_TAG_user_id"), kUserId);
}

// The rate-us check of the second main-menu visit: a "showPopup" answer
// shows the dialog, whose rate button marks the session, opens the store
// page and closes the dialog.
class RateUsE2ETest : public StoreE2ETest, public ::testing::WithParamInterface<platform::RuntimePlatform> {
protected:
    // Collects the dialogs that still exist, including switched-off ones. The pointers belong to
    // the world and should not be kept over further frames.
    std::vector<Store::RateUsDialog*> Dialogs() const {
        std::vector<Store::RateUsDialog*> out;
        for (auto* d : world_->FindObjectsOfType<Store::RateUsDialog>(true))
            if (!d->IsDestroyed()) out.push_back(d);
        return out;
    }
};

TEST_P(RateUsE2ETest, TheCheckShowsTheDialogAndItsRateButtonOpensTheStorePage) {
    // Set before the start, so the client sees the platform from its first frame on.
    device_->platform = GetParam();
    rest_.Answer("/api/rate/check", RestAnswer{200, R"({"showPopup": true})"});
    StartClient();
    LogIn();
    RunFrames(30);
    EXPECT_TRUE(RequestsTo("/api/rate/check").empty()) << "not on the first visit";
    EXPECT_TRUE(Dialogs().empty());
    ASSERT_NO_FATAL_FAILURE(VisitTheRoomsAndComeBack());
    ASSERT_TRUE(RunUntil([&] { return Dialogs().size() == 1; }));
    EXPECT_EQ(RequestsTo("/api/rate/check").at(0).Field("t"), kSessionToken);
    // Lets the dialog finish opening before its button is pressed.
    RunFrames(40);
    ASSERT_TRUE(Client::PressButton(*world_, "RateButton"));
    EXPECT_TRUE(Game::GameState::Instance()->rateClicked);
    // Android gets the address of its store app, other platforms the web page. Both name the same
    // package.
    const std::string expected = GetParam() == platform::RuntimePlatform::Android
                                     ? "market://details?id=com.okey101.example"
                                     : "https://play.google.com/store/apps/details?id=com.okey101.example";
    EXPECT_EQ(device_->openedStorePages, std::vector<std::string>{expected});
    ASSERT_TRUE(RunUntil([&] { return Dialogs().empty(); }));
}

// Without a name function the cases are numbered in this order: 0 is Android and 1 is the desktop.
INSTANTIATE_TEST_SUITE_P(Platforms, RateUsE2ETest,
                         ::testing::Values(platform::RuntimePlatform::Android, platform::RuntimePlatform::Desktop));

TEST_F(StoreE2ETest, AStorePageTheDeviceCannotOpenIsSaidInADialog) {
    // The device refuses to open pages, so the rate button's attempt fails and the client has to
    // say so.
    device_->opens = false;
    rest_.Answer("/api/rate/check", RestAnswer{200, R"({"showPopup": true})"});
    StartClient();
    LogIn();
    ASSERT_NO_FATAL_FAILURE(VisitTheRoomsAndComeBack());
    ASSERT_TRUE(PressWhenUsable("RateButton"));
    RunFrames(20);
    std::vector<std::string> texts;
    // Takes the open dialogs' texts as a list, so that a second dialog would fail the check as
    // well as a wrong text.
    for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true))
        if (!d->IsDismissing()) texts.push_back(d->messageString);
    EXPECT_EQ(texts, std::vector<std::string>{"Bu sayfa bu cihazda açılamıyor."});
}

// ------------------------------------------------------------ screens for review

// With OKEY_SCREENSHOT_DIR set, writes the store's screens as PNG in
// Turkish, English and German (shop, VIP panel, in-game offer, rate-us,
// welcome-VIP); skipped otherwise.
TEST_F(StoreE2ETest, ScreensForReview) {
    const char* out = std::getenv("OKEY_SCREENSHOT_DIR");
    // A variable that is set but empty counts as not set; otherwise the pictures would land in the
    // working directory.
    if (!out || !*out) GTEST_SKIP() << "set OKEY_SCREENSHOT_DIR to write the screens";
    StartClient();
    LogIn();
    const fs::path dir(out);
    fs::create_directories(dir);
    auto shot = [&](const std::string& name) {
        // 90 frames let panels finish sliding and counters finish rolling, so the pictures show a
        // screen at rest.
        RunFrames(90);
        EXPECT_TRUE(engine::sdl::RenderToPng(*world_, (dir / (name + ".png")).string())) << name;
    };
    const std::pair<int, const char*> languages[] = {{1, "tr"}, {2, "en"}, {3, "de"}};
    for (auto [code, lang] : languages) {
        LocalizationManager::Get()->ChangeLang(code);
        const std::string suffix = std::string("_") + lang;
        Shop::PurchasePanel::instance().ShowOnTab(Shop::ShopTab::Chips);
        shot("shop_chips" + suffix);
        ASSERT_TRUE(Client::PressButton(*world_, Store::kVipTab));
        shot("shop_vip" + suffix);
        // The shop is closed before the popups are shown, so it does not fill the background of
        // their pictures.
        ASSERT_TRUE(Client::PressButton(*world_, Store::kCloseShopButton));
        SessionUi::ShowPopUpTemplate("RateUsDialog");
        shot("rate_us" + suffix);
        Client::PressButton(*world_, "CloseButton");
        SessionUi::ShowPopUpTemplate("WelcomeVipDialog");
        shot("welcome_vip" + suffix);
        Client::PressButton(*world_, "OkButton");
        RunFrames(60);
    }
    // Back to the first language: the in-game offer is taken once, in Turkish, and its file name
    // has no language suffix.
    LocalizationManager::Get()->ChangeLang(1);
    ASSERT_NO_FATAL_FAILURE(DealAtTheTable(1000));
    RunGameSeconds(3);
    shot("ingame_offer");
}

// ------------------------------------------------------------ iPhone

TEST_F(StoreE2ETest, OnAnIPhoneAVipRowFirstShowsItsTermsAndBuysWithTheAppleReceipt) {
    device_->platform = platform::RuntimePlatform::IPhonePlayer;
    // Replaces the store from SetUp, before the client starts. It offers id "7" alone, which is
    // why the monthly pack gets no row.
    store_ = std::make_shared<ScriptedInAppStore>("AppleAppStore");
    store_->SetOffer("7", {"₺49", 49, "TRY", true});
    platform::Platform::SetStore(store_);
    StartClient();
    LogIn();
    EXPECT_EQ(RequestsTo("/api/purchase/subscriptions/").at(0).Field("platform"), "ios");
    Shop::PurchasePanel::instance().ShowOnTab(Shop::ShopTab::Vip);
    ASSERT_TRUE(RunUntil([&] { return world_->Find("Haftalık VIP") != nullptr; }));
    // Only the pack the store sells is listed, with the Apple id registered.
    EXPECT_EQ(world_->Find("Aylık VIP"), nullptr);
    ASSERT_TRUE(Client::PressButton(*world_, "Haftalık VIP"));
    // Pressed twice with no frame between, the quickest double tap there is. The count of dialogs
    // below shows that the second one was ignored.
    ASSERT_TRUE(Client::PressButton(*world_, "Haftalık VIP"));
    RunFrames(40);
    auto dialogs = world_->FindObjectsOfType<Store::ConfirmSubscriptionDialog>(true);
    ASSERT_EQ(dialogs.size(), 1u) << "a second tap while the terms are open does nothing";
    EXPECT_EQ(dialogs[0]->text->text, "Haftalık ₺49");
    // Showing the terms has not started a purchase yet; that waits for the confirm button.
    EXPECT_TRUE(store_->purchasesStarted().empty());

    ASSERT_TRUE(Client::PressButton(*world_, "ConfirmButton"));
    ASSERT_TRUE(RunUntil([&] { return RequestsTo("/api/purchase/verify/subscription/").size() == 1; }));
    const auto verify = RequestsTo("/api/purchase/verify/subscription/")[0];
    EXPECT_EQ(verify.Field("store"), "AppleAppStore");
    // On this store the receipt travels in "iosReceipt", and "androidReceipt" stays without a
    // value.
    EXPECT_EQ(verify.Field("iosReceipt"), "payload-of-7");
    EXPECT_EQ(verify.Field("androidReceipt"), "");
    for (const auto& d : store_->registered()) {
        if (d.id == "7") {
            // The registered id must come from the catalogue's "apple_sku"; the entry's
            // "google_play_sku" would be unknown to this store.
            EXPECT_EQ(d.storeSpecificIds.at("AppleAppStore"), "as.vip.week");
        }
    }
}

// ------------------------------------------------------------ catalogues

TEST_F(StoreE2ETest, ChipCatalogueFailingAfterTheSubscriptionsCameStillStartsTheStore) {
    // The two catalogue answers come in either order; here the failing one is last.
    rest_.Answer("/api/purchase/packets/", [&](const RestRequest&) {
        // Holds the failure back for 200 ms, so that the subscriptions are there first. The store
        // may start once both answers are in, whichever is last and even if it failed.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        return RestAnswer{500, "oops"};
    });
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return store_->initializeCount() == 1; }));
    std::vector<std::string> ids;
    for (const auto& d : store_->registered()) ids.push_back(d.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"7", "8"}));
}

TEST_F(StoreE2ETest, FailedChipCatalogueLeavesTheSubscriptionsAloneAndLoadsAgainWhenTheShopOpens) {
    std::atomic<int> asked{0};
    rest_.Answer("/api/purchase/packets/", [&](const RestRequest&) {
        // The first request fails and later ones get the real catalogue. The counter is atomic
        // because the fake may answer on another thread than the one that reads it below.
        return ++asked == 1 ? RestAnswer{500, "oops"} : RestAnswer{200, kPackets};
    });
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return store_->initializeCount() == 1; }));
    std::vector<std::string> ids;
    for (const auto& d : store_->registered()) ids.push_back(d.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"7", "8"})) << "the SDK starts with the subscriptions alone";
    auto* manager = Store::PurchaseAssistant::main();
    // FINISHED says that the request has ended, not that it worked. Whether there is anything to
    // sell is told by GetProducts, which is still empty here.
    EXPECT_EQ(manager->KQstatus, Store::PurchaseAssistant::Status::FINISHED);
    EXPECT_FALSE(manager->GetProducts());

    // Logs in by hand because LogIn waits for the chip products, which are missing until the shop
    // has been opened.
    ASSERT_TRUE(Client::PressButton(*world_, Client::kGuestButton));
    ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_MAINMENU"; }));
    ASSERT_TRUE(Client::PressButton(*world_, Store::kShopButton));
    ASSERT_TRUE(RunUntil([&] { return world_->Find("kq_pack_0") != nullptr; }));
    // One failed request and one good one: opening the shop asked again exactly once.
    EXPECT_EQ(asked.load(), 2);
    EXPECT_EQ(store_->initializeCount(), 2) << "registered and initialised again";
    // Each item's type name became its type object.
    const auto items = *manager->itemsAsJsonArray;
    EXPECT_EQ(items[0]["type"], (json{{"name", "kq_pack"}}));
}

TEST_F(StoreE2ETest, OnTheDesktopTheShopListsThePacketsAndBuyingSaysItIsNotAvailableHere) {
    // The desktop's own store replaces the scripted one before the client starts.
    platform::Platform::SetStore(std::make_shared<platform::DesktopInAppStore>());
    StartClient();
    LogIn();
    ASSERT_TRUE(Client::PressButton(*world_, Store::kShopButton));
    ASSERT_TRUE(RunUntil([&] { return world_->Find("kq_pack_0") != nullptr; }));
    ASSERT_TRUE(Client::PressButton(*world_, "kq_pack_0"));
    // Checked right after the press, with no frames between: the refusal comes from the client at
    // once and does not wait for a store.
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Bu cihazda satın alma yapılamıyor."}));
    EXPECT_FALSE(Store::PurchaseAssistant::main()->m_PurchaseInProgress);
    RunFrames(20);
    EXPECT_TRUE(RequestsTo("/api/purchase/verify/").empty());
    EXPECT_EQ(Variables::Get().user->money, kStartMoney);
}

TEST_F(StoreE2ETest, ExpiredSubscriptionHandedOverIsLeftPendingAndOneThatRunsIsVerified) {
    const json developer = {{"is_free_trial", false}, {"has_introductory_price_trial", false}};
    // The receipt is JSON inside JSON: "json" holds a text, and in it "developerPayload" holds a
    // text again. Each level therefore has its own dump(); nesting the objects directly would give
    // a different format.
    const json payload = {{"json", json{{"developerPayload", developer.dump()}}.dump()}};
    store_->AddPendingFromEarlierRun("7", payload.dump());
    store_->AddPendingFromEarlierRun("8", payload.dump());
    // Both purchases carry the same receipt, so the state set here is the one thing that can make
    // the client treat them differently.
    store_->SetSubscriptionState("7", platform::SubscriptionState::Expired);
    store_->SetSubscriptionState("8", platform::SubscriptionState::NotExpired);
    StartClient();
    LogIn();
    ASSERT_TRUE(RunUntil([&] { return store_->confirmed().size() == 1; }));
    // "8" is confirmed by now. The extra frames give the expired "7" the chance to be sent by
    // mistake before the requests are counted.
    RunFrames(30);
    EXPECT_EQ(RequestsTo("/api/purchase/verify/subscription/").size(), 1u);
    EXPECT_EQ(store_->confirmed(), (std::vector<std::string>{"8"}));
    EXPECT_EQ(store_->pending(), (std::vector<std::string>{"7"}));
}

TEST_F(StoreE2ETest, StoreWithPurchasingSwitchedOffSaysSo) {
    // Set before the start, since the client initialises the store once its catalogues are in. No
    // login is needed: the popup appears without one.
    store_->FailInitialization(platform::InitializationFailureReason::PurchasingUnavailable);
    StartClient();
    ASSERT_TRUE(RunUntil([&] { return !Popups().empty(); }));
    EXPECT_EQ(Popups(), (std::vector<std::string>{"Cihazınızın ayarlarından satın almayı aktif etmeniz gerekmektedir."}));
    EXPECT_FALSE(Store::PurchaseAssistant::main()->GetProducts()) << "nothing to sell";
}

}  // namespace
