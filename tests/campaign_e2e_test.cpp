// Campaigns and the cross-promotion end to end on loopback: the client logs
// in as a guest against the REST fake and the scripted game server; the
// main menu's campaign manager fetches its campaign, lays it out, loads its
// pictures from the fake and counts down on the manual clock; a player's
// taps run each kind of action; campaign pages open in the web view double,
// whose page then posts an action (or, from another origin, is ignored).
//
// The server's side is the data below: campaign records, pictures, the
// claim answer and the cross-promotion record.

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/rect_transform.hpp"
#include "lobby/lobby_scene_controller.hpp"
#include "lobby/options_dialog.hpp"
#include "platform/platform.hpp"
#include "social/leaderboards.hpp"
#include "store/campaigns.hpp"
#include "store/cross_promotion.hpp"
#include "store/purchase_assistant.hpp"
#include "store/shop.hpp"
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
using platform::ScriptedWebView;
using platform::ScriptedWebViews;
using CampaignUi = Store::CampaignManager;

// ------------------------------------------------------------ scripts

constexpr const char* kSessionToken = "session-token-7";
// The main menu's manager fetches from this path and the rooms' special offer from the next one.
// The two are scripted separately, so a test can tell which screen asked by counting the requests
// to each path.
constexpr const char* kCampaignPath = "/api/campaigns/v2/get/";
constexpr const char* kSpecialOfferPath = "/api/campaigns/specialoffer/";
constexpr const char* kClaimPath = "/api/campaigns/claimoffer/";
constexpr const char* kImpressionPath = "/gosterim/843";
constexpr const char* kCrossPath = "/new/crosspromo/index.php";
// Scheme and host with no trailing slash, because the string is used in two ways: as the prefix of
// page addresses ("/c?lang=tr" is appended) and as the exact origin that a page message is posted
// from.
constexpr const char* kPagesOrigin = "https://kampanya.okey101.example";

// Reads in binary so that PNG bytes reach the fake unchanged. A file that cannot be opened gives
// an empty string rather than an error, and a test then fails later, when it waits for the picture
// to show.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

fs::path Picture(const char* name) { return fs::path(OKEY_SOURCE_DIR) / "tests" / "data" / "campaign" / name; }

// A complete campaign: button, popup and purchase pictures on the fake,
// every element placed, both countdown labels shown.
json CampaignRecord(const std::string& base) {
    // expireTime is in milliseconds: 3661000 is 3661 s, or 1 h 1 min 1 s, so hours, minutes and
    // seconds each show a 1 on the labels. Tests take this record and change single fields, so a
    // new default here reaches nearly all of them; packetId 7 has to stay one of the store's
    // scripted products.
    return json{
        {"active", true},
        {"id", 77},
        {"name", "yilbasi"},
        {"crossType", 0},
        {"openUrl", std::string(kPagesOrigin) + "/c?lang=tr"},
        {"actionType", 2},
        {"packetId", 7},
        {"actions", json::array()},
        {"noPopup", false},
        {"popupIsOpen", false},
        {"buttonIsOpen", true},
        {"afterClickPopupIsClose", true},
        {"requestAgain", false},
        {"expireTime", 3661000},
        {"campaignButtonImageUrl", base + "/pics/button.png"},
        {"backgroundImageUrl", base + "/pics/popup.png"},
        {"purchaseButtonImageUrl", base + "/pics/purchase.png"},
        {"campaignButtonPosition", {{"posX", -760}, {"posY", 160}}},
        {"campaignButtonSize", {{"width", 240}, {"height", 240}}},
        {"backgroundImagePosition", {{"posX", 0}, {"posY", 20}}},
        {"backgroundImageSize", {{"width", 1000}, {"height", 600}}},
        {"purchaseButtonPosition", {{"posX", 0}, {"posY", -220}}},
        {"purchaseButtonSize", {{"width", 400}, {"height", 120}}},
        {"closeButtonPosition", {{"posX", 470}, {"posY", 280}}},
        {"counterTextActive", true},
        {"counterTextPosition", {{"posX", 0}, {"posY", -140}}},
        {"counterTextSize", 34},
        {"counterTextColor", "#FFD65C"},
        {"counterPopupTextActive", true},
        {"counterPopupTextPosition", {{"posX", 0}, {"posY", 200}}},
        {"counterPopupTextSize", 44},
        {"counterPopupTextColor", "white"},
    };
}

// Written with the client's own record writer instead of as literal JSON, so the field names
// follow the Records types. One room is enough here, since the tests only need the login to pass
// and the room scene to load.
std::string AuthorizeAnswer() {
    Records::AuthorizeResponse a;
    a.user.id = "user-77";
    a.user.name = "Misafir 77";
    a.user.money = 1500;
    a.userCount = 10;
    Records::Room room;
    room.id = 3;
    room.name = "Acemi";
    a.rooms.push_back(room);
    return Records::WriteRecord(a);
}

// ------------------------------------------------------------ fixture

class CampaignE2ETest : public okeytest::LoopbackClientTest {
protected:
    void SetUp() override {
        // The base fixture goes first, since the lines below already use its directory and its
        // REST fake.
        okeytest::LoopbackClientTest::SetUp();
        engine::sdl::InstallFontsAndImages();
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
        store_ = std::make_shared<ScriptedInAppStore>("GooglePlay");
        // The offer keys are the packet ids as text. "7" is the campaign record's own packet; "8"
        // is the other product, which the tests use to show that a purchase or a page action is
        // matched by id and not just by its happening.
        store_->SetOffer("7", {"₺49", 49.99, "TRY", true});
        store_->SetOffer("8", {"₺149", 149.99, "TRY", true});
        store_->SetDeferred(true);
        platform::Platform::SetStore(store_);
        // The factory is taken from the object webViews_ points to at this moment. A test that
        // puts another ScriptedWebViews there must register its factory again before the client
        // starts, or the client keeps using the earlier one.
        platform::Platform::SetWebViews(webViews_->Factory());

        // The token handed out here is the one the tests expect back in the campaign fetch and in
        // the claim.
        AnswerGateway(Gateway(kSessionToken));
        AnswerAuthorize(AuthorizeAnswer());
        rest_.Answer("/api/purchase/packets/", RestAnswer{200, R"({"types":[],"items":[]})"});
        rest_.Answer("/api/purchase/subscriptions/",
                     RestAnswer{200, R"({"items":[{"google_play_sku":"gp.vip.week","text":"VIP","id":7},
                                                   {"google_play_sku":"gp.vip.month","text":"VIP+","id":8}]})"});
        for (const char* name : {"button.png", "popup.png", "purchase.png", "cross.png"})
            rest_.Answer(std::string("/pics/") + name, RestAnswer{200, ReadFile(Picture(name)), "image/png"});
        rest_.Answer(kImpressionPath, RestAnswer{200, "ok", "text/plain"});
        rest_.Answer(kClaimPath, RestAnswer{200, R"({"msg":"500 çip hesabına eklendi"})"});
        // Without a record from SetCross the cross-promotion answers 404, so its panel stays out
        // of the campaign tests. A test that wants it calls SetCross before logging in, because
        // the menu fetches it then.
        rest_.Answer(kCrossPath, RestAnswer{404, ""});
        // An inactive campaign is the default: the first fetch still completes and is counted, but
        // nothing is shown. Tests that fetch case by case use this to begin with a running manager
        // and an empty menu.
        SetCampaign(json{{"active", false}});
    }

    // What the campaign path answers from now on.
    void SetCampaign(const json& record) { rest_.Answer(kCampaignPath, RestAnswer{200, record.dump()}); }
    // The record is encoded twice: it is dumped to text and that text becomes the string value of
    // "message". A record {"initOpen":true} thus travels as {"message":"{\"initOpen\":true}"}, and
    // the reader has to parse the outer object first and then the string.
    void SetCross(const json& record) {
        rest_.Answer(kCrossPath, RestAnswer{200, json{{"message", record.dump()}}.dump()});
    }

    // The client on the loopback fakes, with the impression counter and the
    // cross-promotion service on the REST fake too.
    void StartClient() {
        // Adds the two hosts to the config file the base fixture prepared, and only then starts
        // the client on it. The stream objects are temporaries, so the reading one is closed
        // before the file is rewritten, and the writing one is flushed and closed before the
        // start.
        auto options = ConfigFor(rest_);
        json c = json::parse(std::ifstream(options.configPath));
        c["IMPRESSION_COUNTER_HOST"] = rest_.BaseUrl();
        c["CROSS_PROMOTION_HOST"] = rest_.BaseUrl();
        std::ofstream(options.configPath) << c.dump();
        ASSERT_NO_FATAL_FAILURE(okeytest::LoopbackClientTest::StartClient(std::move(options)));
    }

    void LogIn() { ASSERT_NO_FATAL_FAILURE(LogInAsGuest()); }

    // Logs in and waits until the main menu's campaign is shown (its
    // popup, or its button) or, for an inactive one, fetched.
    void LogInAndWaitForCampaign() {
        ASSERT_NO_FATAL_FAILURE(LogIn());
        // Manager() is tested first because there is no manager until the menu exists. An applied
        // count of 1 means the first answer has been processed, which is also reached by an
        // inactive campaign that shows nothing.
        ASSERT_TRUE(RunUntil([&] { return Manager() && Manager()->appliedRequest() >= 1; }));
        RunFrames(10);
        // The result is dropped on purpose: for an inactive campaign neither ever shows and the
        // wait simply runs out. A test that needs the button or the popup therefore asserts it
        // itself after this call.
        RunUntil([&] { return ButtonShown() || PopupShown(); }, 3);
    }

    // Game time without moving the connection's clock.
    void RunGameSeconds(float seconds, float step = 0.1f) {
        // Steps the world directly, so labels, animations and the countdown advance while
        // RunUntil's network waiting is not involved. The last step may overshoot: 0.25 s at the
        // default step runs three steps, 0.3 s in all.
        for (float t = 0; t < seconds; t += step) world_->Step(step);
    }

    // Looked up on each call instead of being kept, because tests change scenes and a stored
    // pointer could belong to the scene that was left. It can be null, so waits that start before
    // the menu is up check it first.
    CampaignUi* Manager() const { return CampaignUi::sharedInstance(); }
    engine::SceneObject* Find(std::string_view name) const { return world_->Find(name, true); }
    // A missing object and a hidden one both give false, also when only a parent is inactive. To
    // prove that an object was never made, use Find, as the special offer test does for the
    // button.
    bool Shown(std::string_view name) const {
        auto* o = world_->Find(name, true);
        return o && o->activeInHierarchy();
    }
    bool ButtonShown() const { return Shown(CampaignUi::kButtonName); }
    bool PopupShown() const { return Shown(CampaignUi::kDialogName); }
    bool ShopShown() const { return Shown(Store::kShopPanel); }
    engine::RectTransform* Rect(std::string_view name) const {
        auto* o = Find(name);
        return o ? o->GetComponent<engine::RectTransform>() : nullptr;
    }
    std::string LabelText(std::string_view name) const {
        auto* o = Find(name);
        auto* l = o ? o->GetComponent<engine::Label>() : nullptr;
        return l ? l->text : "<none>";
    }
    // Runs until the requests of a path reach `n`.
    bool WaitForRequests(const std::string& path, size_t n) {
        // Waits for at least n, not exactly n. Where one request too many would be an error, the
        // test has to compare the exact count afterwards.
        return RunUntil([&] { return RequestsTo(path).size() >= n; }, 5);
    }
    // The OK dialogs shown, by their message.
    std::vector<std::string> OkDialogTexts() const {
        std::vector<std::string> out;
        // Dialogs that are destroyed or hidden but still found are filtered out, so the list holds
        // what the player sees. Tests compare the whole list, so a second copy of the same dialog
        // fails as surely as a missing one.
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true))
            if (!d->IsDestroyed() && d->sceneObject().activeInHierarchy()) out.push_back(d->messageString);
        return out;
    }

    std::shared_ptr<ScriptedInAppStore> store_;
    std::shared_ptr<ScriptedWebViews> webViews_ = std::make_shared<ScriptedWebViews>();
};

// ------------------------------------------------------------ layout and countdown

TEST_F(CampaignE2ETest, CampaignIsLaidOutFromItsRecordAndCountsDownToItsEnd) {
    StartClient();
    // Set after the start but before the login: the base address is known by then, and the menu's
    // fetch, which comes after the login, must already find this record.
    SetCampaign(CampaignRecord(rest_.BaseUrl()));
    LogInAndWaitForCampaign();
    ASSERT_TRUE(ButtonShown());
    EXPECT_FALSE(PopupShown());

    // The fetch: platform, version and token, and no last bet at all.
    auto fetch = RequestsTo(kCampaignPath);
    ASSERT_EQ(fetch.size(), 1u);
    std::vector<std::string> keys;
    for (const auto& [k, v] : fetch[0].fields) keys.push_back(k);
    // The whole key list is compared, order included, so an extra field such as lastBetSt with an
    // empty value fails here too.
    EXPECT_EQ(keys, (std::vector<std::string>{"platform", "version", "token"}));
    EXPECT_EQ(fetch[0].Field("platform"), "android");
    EXPECT_EQ(fetch[0].Field("version"), "1.13.0");
    EXPECT_EQ(fetch[0].Field("token"), kSessionToken);
    // Each picture downloaded once.
    for (const char* p : {"/pics/button.png", "/pics/popup.png", "/pics/purchase.png"})
        EXPECT_EQ(RequestsTo(p).size(), 1u) << p;

    // Every element where the record puts it.
    struct Placed {
        const char* name;
        engine::Vec2 position;
        // Empty for the two countdown texts, where the record gives a position and a font size but
        // no width and height.
        std::optional<engine::Vec2> size;
    };
    // The expected numbers repeat those of CampaignRecord and have to change with them. The
    // exception is the close button's 148 x 119: the record gives it only a position, so its size
    // must come from the client.
    for (const Placed& p : std::vector<Placed>{
             {CampaignUi::kButtonName, {-760, 160}, engine::Vec2{240, 240}},
             {"CounterText", {0, -140}, std::nullopt},
             {"CampaignPicture", {0, 20}, engine::Vec2{1000, 600}},
             {CampaignUi::kCloseButtonName, {470, 280}, engine::Vec2{148, 119}},
             {CampaignUi::kPurchaseButtonName, {0, -220}, engine::Vec2{400, 120}},
             {"CounterPopupText", {0, 200}, std::nullopt},
         }) {
        auto* rt = Rect(p.name);
        ASSERT_TRUE(rt) << p.name;
        EXPECT_EQ(rt->anchoredPosition(), p.position) << p.name;
        if (p.size) {
            EXPECT_EQ(rt->sizeDelta(), *p.size) << p.name;
        }
    }
    auto* state = Game::GameState::Instance();
    ASSERT_TRUE(state);
    auto* img = Find(CampaignUi::kButtonName)->GetComponent<engine::Image>();
    // Compares the sprite itself with the cache entry under the picture's full address, which
    // shows that the button uses the downloaded picture and that the cache is keyed by address. A
    // missing entry makes at() throw, and the test fails.
    EXPECT_EQ(img->sprite, state->temporaryImageCache.at(rest_.BaseUrl() + "/pics/button.png"));
    EXPECT_TRUE(Shown(CampaignUi::kPurchaseButtonName) || !PopupShown());

    // The countdown: 3 661 s settle on 01:01:01 within 0.2 s and count
    // down on game time.
    RunGameSeconds(0.3f);
    // The text starts with the record's size and colour as tags, followed by the clock: 3661 s = 1
    // x 3600 + 1 x 60 + 1, shown as 01:01:01. The popup's label has its own size and colour but
    // the same time.
    EXPECT_EQ(LabelText("CounterText"), "<size=34><color=#FFD65C>01:01:01");
    EXPECT_EQ(LabelText("CounterPopupText"), "<size=44><color=white>01:01:01");
    // With the 0.3 s before it, at least 61.8 s have passed, so at most 3599.2 s of the 3661
    // remain. 3599 s is 59 x 60 + 59, and the label has crossed from the hour into 00:59:59.
    RunGameSeconds(61.5f);
    EXPECT_EQ(LabelText("CounterText"), "<size=34><color=#FFD65C>00:59:59");

    // The button opens the popup (an impression counted); the countdown
    // runs out: zeros, the button gone, the popup stays.
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
    EXPECT_TRUE(PopupShown());
    EXPECT_TRUE(Shown(CampaignUi::kPurchaseButtonName));
    // The impression goes out over HTTP and arrives some time after the tap, so the request is
    // awaited before element 0 is read.
    ASSERT_TRUE(WaitForRequests(kImpressionPath, 1));
    const auto impression = RequestsTo(kImpressionPath)[0];
    EXPECT_EQ(impression.method, "GET");
    // Less than 3600 s are left at this point, so this run passes the end for certain, and the
    // labels must stop at zero instead of going negative.
    RunGameSeconds(3600);
    EXPECT_EQ(LabelText("CounterText"), "<size=34><color=#FFD65C>00:00:00");
    EXPECT_EQ(LabelText("CounterPopupText"), "<size=44><color=white>00:00:00");
    EXPECT_FALSE(ButtonShown());
    EXPECT_TRUE(PopupShown());
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kCloseButtonName));
    EXPECT_FALSE(PopupShown());
}

// Two fields are taken away separately: an empty picture address must hide the button without any
// request for it, and a missing expireTime must leave the labels empty rather than at 00:00:00.
// The fetch count of 1 shows that a campaign with no expiry is not taken for an expired one and
// fetched again.
TEST_F(CampaignE2ETest, EmptyPurchasePictureHidesThePurchaseButtonAndNoExpiryLeavesTheLabels) {
    StartClient();
    json record = CampaignRecord(rest_.BaseUrl());
    record["purchaseButtonImageUrl"] = "";
    record.erase("expireTime");
    record["popupIsOpen"] = true;
    SetCampaign(record);
    LogInAndWaitForCampaign();
    ASSERT_TRUE(PopupShown());
    EXPECT_FALSE(Shown(CampaignUi::kPurchaseButtonName));
    EXPECT_EQ(RequestsTo("/pics/purchase.png").size(), 0u);
    EXPECT_EQ(LabelText("CounterText"), "");
    EXPECT_EQ(Manager()->fetchesStarted(), 1);
}

// ------------------------------------------------------------ actions

TEST_F(CampaignE2ETest, AnOpenCampaignWithoutPopupRunsItsActionAsSoonAsItsPicturesAreIn) {
    StartClient();
    json record = CampaignRecord(rest_.BaseUrl());
    record["popupIsOpen"] = true;
    record["noPopup"] = true;
    record["actionType"] = 1;
    SetCampaign(record);
    LogIn();
    // The shop is awaited directly because nothing is tapped here: noPopup together with
    // popupIsOpen makes the campaign run action 1 by itself. The canvas and its VIP area are
    // checked for null first, as the condition is polled from before the shop exists.
    ASSERT_TRUE(RunUntil([&] {
        auto* c = Store::PurchaseCanvas::main();
        return ShopShown() && c && c->areaVip.Get() && c->areaVip->activeSelf();
    }));
    EXPECT_FALSE(PopupShown());
}


// Each action kind, from the popup's purchase button. The record asks for
// the popup at once; each case fetches its campaign anew.
TEST_F(CampaignE2ETest, EachActionKindDoesWhatItNames) {
    StartClient();
    LogInAndWaitForCampaign();
    auto* lobby = Lobby::Ui::LobbySceneController::Active();
    ASSERT_TRUE(lobby);
    struct Case {
        int action;
        const char* what;
        // done is polled until it holds, and undo puts back what the action opened. Most
        // conditions compare a complete list or an exact count, so an action that ran twice does
        // not pass.
        std::function<bool()> done;
        std::function<void()> undo;
    };
    // The frames after Hide let the shop go away before the next case. If it were still up,
    // ShopShown() would already be true there and could pass without the new action having opened
    // anything.
    auto closeShop = [&] {
        if (auto* t = Store::TogglePurchasePanel::instance()) t->Hide();
        RunFrames(60);
    };
    auto vipTab = [] {
        auto* c = Store::PurchaseCanvas::main();
        return c && c->areaVip.Get() && c->areaVip->activeSelf();
    };
    const std::vector<Case> cases = {
        {1, "the shop on its VIP tab", [&] { return ShopShown() && vipTab(); }, closeShop},
        {2, "the shop on its chip tab", [&] { return ShopShown() && !vipTab(); }, closeShop},
        {3, "the page in the device's browser",
         [&] { return device_->openedUrls == std::vector<std::string>{std::string(kPagesOrigin) + "/c?lang=tr"}; }, [] {}},
        {4, "the free offer claimed",
         [&] {
             // Exactly one claim, carrying the session token and the campaign's name, and the
             // button gone as well: a claimed offer must not be left on the menu to be claimed
             // again.
             auto claims = RequestsTo(kClaimPath);
             return claims.size() == 1 && claims[0].Field("token") == kSessionToken &&
                    claims[0].Field("name") == "yilbasi" && !ButtonShown();
         },
         [] {}},
        {5, "the packet bought through the store",
         [&] { return store_->purchasesStarted() == std::vector<std::string>{"7"}; }, [] {}},
        {8, "the options on the messages page",
         [&] { return lobby->optionsDialog.Get() && lobby->optionsDialog->sceneObject().activeInHierarchy(); },
         [&] {
             lobby->optionsDialog->sceneObject().SetActive(false);
             RunFrames(5);
         }},
        {14, "the daily leaderboard",
         [&] {
             auto* board = Social::FindLeaderboardPanel();
             return board && board->sceneObject().activeInHierarchy();
         },
         [&] {
             if (auto* board = Social::FindLeaderboardPanel()) board->Close();
             RunFrames(60);
         }},
        {19, "nothing", [] { return true; }, [] {}},
        {99, "nothing (unknown)", [] { return true; }, [] {}},
    };
    // Counts along with the manager so each case can wait for its own answer. With one fetch from
    // the login, the first case waits for request 2 and the ninth for request 10; a popup left
    // from an earlier answer cannot satisfy the wait.
    int fetches = Manager()->fetchesStarted();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        json record = CampaignRecord(rest_.BaseUrl());
        record["actionType"] = c.action;
        record["popupIsOpen"] = true;
        record["buttonIsOpen"] = true;
        SetCampaign(record);
        Manager()->FetchSpecialOffer("");  // a refetch on the menu's own path
        ++fetches;
        ASSERT_TRUE(RunUntil([&] { return Manager()->appliedRequest() == fetches && PopupShown(); }));
        ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kPurchaseButtonName));
        // An expectation and not an assertion, so a failing action still reaches its undo and the
        // later cases run. For 19 and 99 the condition holds at once, and the check that counts is
        // the closing popup below.
        EXPECT_TRUE(RunUntil(c.done, 5));
        // After every action the popup closes (afterClickPopupIsClose).
        EXPECT_TRUE(RunUntil([&] { return !PopupShown(); }, 3));
        c.undo();
    }
    // The claim's text came as a toast.
    EXPECT_TRUE(RunUntil([&] {
        for (auto* t : world_->FindObjectsOfType<engine::Label>(true))
            if (t->text == "500 çip hesabına eklendi") return true;
        return false;
    }, 3));
}

// "Open in the browser" where the device has none to hand the page to,
// or the campaign names no web page: a dialog says so.
TEST_F(CampaignE2ETest, ALinkThatCannotBeOpenedHereIsSaidInADialog) {
    struct Case {
        const char* what;
        std::string openUrl;
        bool deviceOpens;
        // Tells apart the two ways to fail. A device without a browser is still given the address
        // once and refuses it; an address that is no web page is held back before the device sees
        // it, although that device would open it. Both end in the same dialog.
        size_t handedToTheDevice;
    } cases[] = {
        {"a device without a browser", std::string(kPagesOrigin) + "/c?lang=tr", false, 1},
        {"an address that is no web page", "javascript:alert(1)", true, 0},
    };
    StartClient();
    LogInAndWaitForCampaign();
    int fetches = Manager()->fetchesStarted();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        device_->opens = c.deviceOpens;
        device_->openedUrls.clear();
        json record = CampaignRecord(rest_.BaseUrl());
        record["actionType"] = 3;
        record["openUrl"] = c.openUrl;
        record["popupIsOpen"] = true;
        SetCampaign(record);
        Manager()->FetchSpecialOffer("");
        ++fetches;
        ASSERT_TRUE(RunUntil([&] { return Manager()->appliedRequest() == fetches && PopupShown(); }));
        ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kPurchaseButtonName));
        RunFrames(3);
        EXPECT_EQ(device_->openedUrls.size(), c.handedToTheDevice);
        EXPECT_EQ(OkDialogTexts(), (std::vector<std::string>{"Bu sayfa bu cihazda açılamıyor."}));
        // Closes the dialog and gives it frames to go away, since the next case expects exactly
        // one dialog in the list.
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true)) d->OkButton();
        RunFrames(40);
    }
}

TEST_F(CampaignE2ETest, BuyingTheCampaignsPacketHidesItAnotherProductDoesNot) {
    StartClient();
    json record = CampaignRecord(rest_.BaseUrl());
    record["popupIsOpen"] = true;
    SetCampaign(record);
    LogInAndWaitForCampaign();
    ASSERT_TRUE(PopupShown());
    ASSERT_TRUE(ButtonShown());
    // Product "8" is posted first as the counterexample: the campaign's packetId is 7, so nothing
    // may change. Only after that does "7" hide both the popup and the button, which shows that
    // the id decides and not the event alone.
    Observer::ObserverCenter::Post(Observer::CustomEvents::ON_PURCHASE_SUCCESS, Observer::EventData::Of(std::string("8")));
    RunFrames(3);
    EXPECT_TRUE(PopupShown());
    EXPECT_TRUE(ButtonShown());
    Observer::ObserverCenter::Post(Observer::CustomEvents::ON_PURCHASE_SUCCESS, Observer::EventData::Of(std::string("7")));
    RunFrames(3);
    EXPECT_FALSE(PopupShown());
    EXPECT_FALSE(ButtonShown());
}

TEST_F(CampaignE2ETest, ClosingWithRequestAgainAndNoButtonFetchesAgain) {
    // The fetches add up to four: one at login, one for the close button, and two for the action,
    // which closes the popup twice. With buttonIsOpen false the player would have no way back to
    // the campaign, and this is the case in which requestAgain fetches anew.
    StartClient();
    json record = CampaignRecord(rest_.BaseUrl());
    record["popupIsOpen"] = true;
    record["buttonIsOpen"] = false;
    record["requestAgain"] = true;
    record["actionType"] = 1;
    SetCampaign(record);
    LogInAndWaitForCampaign();
    ASSERT_TRUE(PopupShown());
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kCloseButtonName));
    ASSERT_TRUE(WaitForRequests(kCampaignPath, 2));
    // The refetched campaign opens its popup again. Its action, the VIP tab,
    // closes the popup before the shop opens and again after the action:
    // each close fetches once more.
    ASSERT_TRUE(RunUntil([&] { return Manager()->appliedRequest() == 2 && PopupShown(); }));
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kPurchaseButtonName));
    ASSERT_TRUE(WaitForRequests(kCampaignPath, 4));
    // The wait above is satisfied by four or more requests, so this line is what pins the number
    // to exactly four.
    EXPECT_EQ(Manager()->fetchesStarted(), 4);
    EXPECT_TRUE(ShopShown());
    // Pictures come from the cache: downloaded once for all three fetches.
    EXPECT_EQ(RequestsTo("/pics/popup.png").size(), 1u);
}

// ------------------------------------------------------------ web pages

TEST_F(CampaignE2ETest, CampaignPageOpensInTheWebViewAndItsActionsComeOnlyFromItsOrigin) {
    StartClient();
    json record = CampaignRecord(rest_.BaseUrl());
    // crossType 1 turns the campaign into a page: the button opens the web view instead of the
    // popup.
    record["crossType"] = 1;
    // The page names an action by its position in this list, counted from zero: "0" is the
    // purchase of "8", "2" is the chip tab. The ids run from 1 to 3 so that they differ from the
    // positions; a posted "3" matches an id but no position and must do nothing.
    record["actions"] = json::array({{{"action", 5}, {"value", "8"}, {"id", 1}},
                                     {{"action", 19}, {"value", ""}, {"id", 2}},
                                     {{"action", 2}, {"value", ""}, {"id", 3}}});
    SetCampaign(record);
    LogInAndWaitForCampaign();
    ASSERT_TRUE(ButtonShown());

    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
    EXPECT_FALSE(PopupShown()) << "a page campaign never shows the popup";
    auto view = webViews_->Last();
    ASSERT_TRUE(view);
    EXPECT_FALSE(view->transparent());
    EXPECT_TRUE(view->Visible());
    EXPECT_TRUE(Manager()->BackdropShown());
    // The campaign's own query joined with "&" after the page's.
    EXPECT_EQ(view->loads(), (std::vector<std::string>{std::string(kPagesOrigin) + "/c?lang=tr&id=77&platform=ios"}));
    // A third of the spare space on each side of the popup's size.
    const auto& screen = engine::ScreenOf(*world_);
    // Dividing by 3.0 keeps the fraction for lround. On a screen of 1920 x 1080 the sides get 920
    // / 3 = 306.67, rounded to 307 where integer division would give 306, and the top gets 480 / 3
    // = 160.
    const int side = static_cast<int>(std::lround((screen.width() - 1000) / 3.0));
    const int top = static_cast<int>(std::lround((screen.height() - 600) / 3.0));
    EXPECT_EQ(view->frame(), (platform::WebViewFrame{side, top, side, top, screen.width(), screen.height()}));
    ASSERT_TRUE(WaitForRequests(kImpressionPath, 1));

    // Hostile or malformed messages change nothing.
    for (const auto& [message, origin] : std::vector<std::pair<std::string, std::string>>{
             {"2", "https://evil.example"},
             {"2", "http://kampanya.okey101.example"},
             {"close", "https://kampanya.okey101.example.evil.example"},
             {" 2", kPagesOrigin},
             {"2 ", kPagesOrigin},
             {"+2", kPagesOrigin},
             {"-1", kPagesOrigin},
             {"0x2", kPagesOrigin},
             {"3", kPagesOrigin},
             {"99999999999999999999", kPagesOrigin},
             {"", kPagesOrigin},
             {"2.0", kPagesOrigin},
         }) {
        // The first three messages are well formed but come from another host, from http instead
        // of https, and from a host that merely begins like the right one. The others have the
        // right origin but are not plain digits within the list: spaces, signs, hex, a decimal
        // point, an empty text, or a number too long for 64 bits. An accepted message would close
        // the page, so it must still be visible.
        view->PostFromPage(message, origin);
        RunFrames(2);
        EXPECT_TRUE(view->Visible()) << "'" << message << "' from " << origin;
        EXPECT_FALSE(ShopShown()) << "'" << message << "' from " << origin;
    }
    // Catches a lenient number parser: one that stops at the first odd character reads "0x2" as 0
    // and would buy product "8".
    EXPECT_TRUE(store_->purchasesStarted().empty());

    // "2" from the page: the third action with its own value, which stays
    // the campaign's action.
    view->PostFromPage("2", kPagesOrigin);
    RunFrames(3);
    EXPECT_FALSE(view->Visible());
    EXPECT_FALSE(Manager()->BackdropShown());
    EXPECT_TRUE(ShopShown());
    EXPECT_EQ(Manager()->activeCampaign->actionType, 2);
    // The chip tab opened by the page is closed again before the campaign button is tapped for the
    // next opening.
    if (auto* t = Store::TogglePurchasePanel::instance()) t->Hide();
    RunFrames(60);

    // Open again; "0" buys the action's own product (the value, not the
    // campaign's packet); "close" alone only closes.
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
    EXPECT_TRUE(view->Visible());
    view->PostFromPage("0");
    RunFrames(3);
    EXPECT_EQ(store_->purchasesStarted(), (std::vector<std::string>{"8"}));
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
    view->PostFromPage("close");
    RunFrames(2);
    EXPECT_FALSE(view->Visible());
    EXPECT_FALSE(Manager()->BackdropShown());

    // A tap while the page shows closes it and counts an impression too;
    // one web view serves every opening.
    const size_t impressions = RequestsTo(kImpressionPath).size();
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
    EXPECT_TRUE(view->Visible());
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
    EXPECT_FALSE(view->Visible());
    EXPECT_FALSE(Manager()->BackdropShown());
    // Two more than before: one for the tap that opened the page and one for the tap that closed
    // it.
    EXPECT_TRUE(WaitForRequests(kImpressionPath, impressions + 2));
    EXPECT_EQ(webViews_->created(), 1);
}

TEST_F(CampaignE2ETest, PageAddressesThatAreNotWebAddressesAreNotOpened) {
    StartClient();
    json record = CampaignRecord(rest_.BaseUrl());
    record["crossType"] = 1;
    SetCampaign(record);
    LogInAndWaitForCampaign();
    int fetches = Manager()->fetchesStarted();
    for (const std::string bad : {"javascript:alert(1)", "file:///etc/passwd", "", "kampanya.html", "https://"}) {
        SCOPED_TRACE(bad);
        record["openUrl"] = bad;
        SetCampaign(record);
        Manager()->FetchSpecialOffer("");
        ++fetches;
        // Waiting for this case's own answer matters because the button is already on screen from
        // the case before; a tap made too early would open the previous address.
        ASSERT_TRUE(RunUntil([&] { return Manager()->appliedRequest() == fetches && ButtonShown(); }));
        ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
        RunFrames(2);
        ASSERT_TRUE(webViews_->Last());
        EXPECT_FALSE(webViews_->Last()->Visible());
        EXPECT_TRUE(webViews_->Last()->loads().empty());
        EXPECT_FALSE(Manager()->BackdropShown());
    }
}

TEST_F(CampaignE2ETest, WithoutAWebViewOpeningThePageSaysSoInADialog) {
    // Replaces the double made with the fixture, and registers its factory again because SetUp has
    // already handed over the old one. Both must happen before StartClient.
    webViews_ = std::make_shared<ScriptedWebViews>(/*available=*/false);
    platform::Platform::SetWebViews(webViews_->Factory());
    StartClient();
    json record = CampaignRecord(rest_.BaseUrl());
    record["crossType"] = 1;
    SetCampaign(record);
    LogInAndWaitForCampaign();
    ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
    RunFrames(3);
    EXPECT_EQ(OkDialogTexts(), (std::vector<std::string>{"Bu sayfa bu cihazda açılamıyor."}));
    EXPECT_FALSE(Manager()->BackdropShown());
    ASSERT_TRUE(webViews_->Last());
    EXPECT_TRUE(webViews_->Last()->loads().empty());
}

// ------------------------------------------------------------ fetches

TEST_F(CampaignE2ETest, OnlyTheNewestFetchsAnswerIsApplied) {
    StartClient();
    // The first fetch is answered only after the second one has been.
    std::atomic<int> seen{0};
    // Shared with the fake's handler, which runs outside the test's thread, hence the atomics.
    std::atomic<bool> secondAnswered{false};
    const std::string base = rest_.BaseUrl();
    rest_.Answer(kCampaignPath, [&, base](const RestRequest&) {
        const int n = ++seen;
        json record = CampaignRecord(base);
        if (n == 1) {
            // Holds the first answer back until the second is ready. The limit of 3 s keeps the
            // handler from blocking for good if the second request never comes.
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
            while (!secondAnswered && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            // The flag is set just before the second answer is returned, not once it has been
            // sent; this pause gives that answer time to get out first.
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            record["name"] = "eski";
        } else {
            record["name"] = "yeni";
            secondAnswered = true;
        }
        return RestAnswer{200, record.dump()};
    });
    LogIn();
    // The second fetch starts only after the first has reached the fake. The handler numbers
    // requests by arrival, so without this wait the two could swap and "eski" would be the newest
    // answer.
    ASSERT_TRUE(RunUntil([&] { return Manager() && seen >= 1; }));
    Manager()->FetchSpecialOffer("250");
    ASSERT_TRUE(RunUntil([&] { return Manager()->appliedRequest() == 2; }));
    // The condition is never true, so this only runs the client for a while. Without it the checks
    // below could pass simply because the late answer had not come in yet.
    RunUntil([&] { return false; }, 0.5);  // the old answer arrives meanwhile
    EXPECT_EQ(Manager()->activeCampaign->name, "yeni");
    EXPECT_EQ(Manager()->appliedRequest(), 2);
    ASSERT_EQ(RequestsTo(kCampaignPath).size(), 2u);
    EXPECT_EQ(RequestsTo(kCampaignPath)[1].Field("lastBetSt"), "250");
}

// A removal for lack of chips: the rooms' special offer is fetched with the
// last bet; an active one shows its popup and clears the removal text, an
// inactive one shows the text.
TEST_F(CampaignE2ETest, SpecialOfferAfterARemovalForLackOfChips) {
    struct Case {
        bool active;
        bool popup;
        std::vector<std::string> dialogs;
    };
    for (const Case& c : {Case{true, true, {}}, Case{false, false, {"Yetersiz bakiye"}}}) {
        SCOPED_TRACE(c.active ? "active" : "inactive");
        StartClient();
        json record = CampaignRecord(rest_.BaseUrl());
        record["active"] = c.active;
        rest_.Answer(kSpecialOfferPath, RestAnswer{200, record.dump()});
        const size_t before = RequestsTo(kSpecialOfferPath).size();
        LogIn();
        auto* state = Game::GameState::Instance();
        ASSERT_TRUE(state);
        // Sets by hand the state that a removal from a table leaves behind: the text to show, the
        // request for an offer, and the bet. It must be in place before the room scene loads,
        // which is when the offer is fetched.
        state->SceneReason = "Yetersiz bakiye";
        state->showSpecialOffer = true;
        state->Bet = 5000;
        ASSERT_TRUE(SceneLoad::SceneLoaderManager::Get());
        SceneLoad::SceneLoaderManager::Get()->GoToSelectRoomSCENE();
        ASSERT_TRUE(RunUntil([&] { return Scene() == "_SCENE_ROOM"; }));
        ASSERT_TRUE(RunUntil([&] { return RequestsTo(kSpecialOfferPath).size() > before; }));
        ASSERT_TRUE(RunUntil([&] { return Manager() && Manager()->appliedRequest() >= 1; }));
        // The outcome is ignored so that the separate expectations below can report whether the
        // popup or the dialogs were wrong.
        RunUntil([&] { return PopupShown() == c.popup && OkDialogTexts() == c.dialogs; }, 3);
        EXPECT_EQ(PopupShown(), c.popup);
        EXPECT_EQ(OkDialogTexts(), c.dialogs);
        // The text has to be used up in both cases, whether a popup took its place or a dialog
        // showed it; otherwise it would come up again later.
        EXPECT_TRUE(state->SceneReason.empty());
        EXPECT_EQ(RequestsTo(kSpecialOfferPath).back().Field("lastBetSt"), "5000");
        EXPECT_FALSE(Find(CampaignUi::kButtonName)) << "the special offer has no button";
        // Each case needs a fresh client, so the fixture is taken down and set up again by hand.
        // The last SetUp is needed too: the framework calls TearDown once more after the test and
        // expects a fixture that is up.
        TearDown();
        SetUp();
    }
}

// ------------------------------------------------------------ hostile answers

TEST_F(CampaignE2ETest, HostileCampaignAnswersShowNothingOrStayInBounds) {
    StartClient();
    LogInAndWaitForCampaign();
    const std::string base = rest_.BaseUrl();
    // Starts from a complete record that opens its popup, applies one change and returns the JSON
    // text. Each case is thus wrong in one respect only, and a missing popup can be put down to
    // that.
    auto with = [&](std::function<void(json&)> change) {
        json r = CampaignRecord(base);
        r["popupIsOpen"] = true;
        change(r);
        return r.dump();
    };
    struct Case {
        const char* what;
        std::string body;
        bool popup;  // the popup comes up
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {"not JSON", "<html>", false, nullptr},
        {"a list", "[1,2]", false, nullptr},
        {"active as a text", with([](json& r) { r["active"] = "true"; }), false, nullptr},
        {"no picture addresses", with([](json& r) { r.erase("campaignButtonImageUrl"); }), false, nullptr},
        {"a picture address of this machine", with([](json& r) { r["backgroundImageUrl"] = "file:///etc/passwd"; }),
         false, nullptr},
        {"a picture that is no picture", with([&](json& r) { r["backgroundImageUrl"] = base + "/api/auth/"; }), false,
         nullptr},
        {"positions and sizes of the wrong types",
         with([](json& r) {
             r["campaignButtonPosition"] = "left";
             r["backgroundImageSize"] = json::array({1, 2});
             // Values of the wrong type do not reject the campaign. The popup still comes up, and
             // a width that is a text and a height that is null both count as 0, so the button
             // ends up 0 x 0.
             r["purchaseButtonSize"] = {{"width", "wide"}, {"height", nullptr}};
         }),
         true,
         [&] { EXPECT_EQ(Rect(CampaignUi::kPurchaseButtonName)->sizeDelta(), (engine::Vec2{0, 0})); }},
        {"negative and huge sizes",
         with([](json& r) {
             // Sizes are held between 0 and the maximum: -500 becomes 0 and 1e300 becomes
             // kMaxCampaignCoordinate. Positions may be negative, so the -1e300 below stops at
             // minus the maximum instead of 0.
             r["backgroundImageSize"] = {{"width", -500}, {"height", 1e300}};
             r["closeButtonPosition"] = {{"posX", 1e300}, {"posY", -1e300}};
         }),
         true,
         [&] {
             EXPECT_EQ(Rect("CampaignPicture")->sizeDelta(), (engine::Vec2{0, Store::kMaxCampaignCoordinate}));
             EXPECT_EQ(Rect(CampaignUi::kCloseButtonName)->anchoredPosition(),
                       (engine::Vec2{Store::kMaxCampaignCoordinate, -Store::kMaxCampaignCoordinate}));
         }},
        {"a negative expiry", with([](json& r) { r["expireTime"] = -5000; }), true,
         [&] { EXPECT_EQ(LabelText("CounterPopupText"), ""); }},
        {"an expiry as a text", with([](json& r) { r["expireTime"] = "3600000"; }), true,
         [&] { EXPECT_EQ(LabelText("CounterPopupText"), ""); }},
        {"a huge expiry and sizes", with([](json& r) {
             // The time left is capped at 8784 hours, which is 366 x 24, and the font size at 200,
             // so neither number can overflow the clock or fill the screen.
             r["expireTime"] = 1e30;
             r["counterPopupTextSize"] = 100000;
         }),
         true, [&] { EXPECT_EQ(LabelText("CounterPopupText"), "<size=200><color=white>8784:00:00"); }},
        {"a colour that would open tags", with([](json& r) { r["counterPopupTextColor"] = "red><size=900"; }), true,
         [&] { EXPECT_EQ(LabelText("CounterPopupText").rfind("<size=44><color=white>", 0), 0u); }},
        {"a huge packet id", with([](json& r) { r["packetId"] = 18446744073709551615ull; }), true, nullptr},
        {"actions that are not a list", with([](json& r) { r["actions"] = "1,2"; }), true,
         [&] { EXPECT_TRUE(Manager()->activeCampaign->actions.empty()); }},
    };
    int fetches = Manager()->fetchesStarted();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears what the previous case left: an open popup would satisfy the wait below at once,
        // and an old clock text would hide that this case wrote none.
        if (auto* d = Find(CampaignUi::kDialogName)) d->SetActive(false);
        if (auto* l = Find("CounterPopupText")) l->GetComponent<engine::Label>()->SetText("");
        rest_.Answer(kCampaignPath, RestAnswer{200, c.body});
        Manager()->FetchSpecialOffer("");
        ++fetches;
        // Waits for the request and not for appliedRequest(), since an answer that is refused need
        // not count as applied. The total matches because the login made the first request and
        // each case adds one.
        ASSERT_TRUE(WaitForRequests(kCampaignPath, static_cast<size_t>(fetches)));
        // Cases that expect no popup always run out the full time, so they get only 0.6 instead of
        // 5. The result is checked further down, after the frames and the 0.3 s in which the
        // countdown writes its label.
        RunUntil([&] { return PopupShown(); }, c.popup ? 5 : 0.6);
        RunFrames(3);
        RunGameSeconds(0.3f);
        EXPECT_EQ(PopupShown(), c.popup);
        if (c.check) c.check();
    }
}

// ------------------------------------------------------------ cross-promotion

TEST_F(CampaignE2ETest, CrossPromotionOpensItsPageOnceAndClosesOnTheirWord) {
    StartClient();
    // The space in the address is deliberate: the web view must receive it as %20. initOpen makes
    // the page open without a tap.
    SetCross(json{{"crossURL", "https://promo.okey101.example/yeni oyun"},
                  {"crossImage", rest_.BaseUrl() + "/pics/cross.png"},
                  {"screenWidth", 960},
                  {"screenHeight", 540},
                  {"backgroundColorHex", "#203060"},
                  {"initOpen", true}});
    LogIn();
    ASSERT_TRUE(WaitForRequests(kCrossPath, 1));
    const auto fetch = RequestsTo(kCrossPath)[0];
    EXPECT_EQ(fetch.fields, (std::vector<std::pair<std::string, std::string>>{{"action", "getCampaign"}, {"version", "1"}}));
    ASSERT_TRUE(RunUntil([&] { return webViews_->Last() && webViews_->Last()->Visible(); }));
    auto view = webViews_->Last();
    EXPECT_TRUE(view->transparent());
    EXPECT_EQ(view->loads(), (std::vector<std::string>{"https://promo.okey101.example/yeni%20oyun"}));
    // 960 x 540 of the 1920 x 1080 layout: half the canvas, in the middle.
    auto* panel = Rect("PromotionPanel");
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->sizeDelta(), (engine::Vec2{960, 540}));
    const auto& screen = engine::ScreenOf(*world_);
    const auto f = view->frame();
    EXPECT_EQ(f.left + f.right + (f.screenWidth - f.left - f.right), screen.width());
    // The page covers 960 / 1920 = half of the width and is centred, which leaves a quarter on
    // each side: on a screen 1280 wide that is 640 for the page and 320 to its left. The tolerance
    // of one pixel allows for rounding.
    EXPECT_NEAR(f.screenWidth - f.left - f.right, screen.width() / 2, 1);
    EXPECT_NEAR(f.left, screen.width() / 4, 1);
    EXPECT_NEAR(f.top, screen.height() / 4, 1);
    EXPECT_TRUE(RunUntil([&] { return Shown("CrossImage"); }, 5));

    // Other messages are ignored; "close" shrinks the panel and hides the page.
    view->PostFromPage("open");
    RunFrames(2);
    EXPECT_TRUE(view->Visible());
    view->PostFromPage("close", "https://evil.example");
    RunFrames(2);
    EXPECT_TRUE(view->Visible());
    view->PostFromPage("close");
    // Checked without running a frame: the page has to vanish within the message itself, while the
    // panel only starts to shrink, as the -1 below shows, and needs the following 2 s to reach 150
    // x 150.
    EXPECT_FALSE(view->Visible());
    EXPECT_EQ(world_->FindObjectsOfType<Store::PromotionPanel>(true).front()->presenceAnimationRunning, -1);
    RunGameSeconds(2);
    EXPECT_EQ(panel->sizeDelta(), (engine::Vec2{150, 150}));

    // The panel opens the page again on a tap; a load error closes it too.
    ASSERT_TRUE(Client::PressButton(*world_, "PromotionPanel"));
    EXPECT_TRUE(view->Visible());
    view->FailLoad("net::ERR_NAME_NOT_RESOLVED");
    EXPECT_FALSE(view->Visible());

    // The next main menu fetches again but does not open the page by itself.
    SceneLoad::SceneLoaderManager::Get()->GoToMainMenuSCENE();
    ASSERT_TRUE(WaitForRequests(kCrossPath, 2));
    // The new menu makes a web view of its own. Waiting for the second one ensures that Last()
    // below is that view and not the one from the first menu, which is hidden anyway.
    ASSERT_TRUE(RunUntil([&] { return webViews_->created() == 2; }, 5));
    RunFrames(10);
    EXPECT_FALSE(webViews_->Last()->Visible());
}

TEST_F(CampaignE2ETest, CrossPromotionPagesAreWebAddressesOrPlainAssetNames) {
    // The expected file address is built from the same assets root the client uses, in canonical
    // form, so the comparison does not depend on where the tests are run from.
    const fs::path assets = engine::Resources::AssetsRoot();
    struct Case {
        std::string crossURL;
        std::optional<std::string> loaded;  // nothing: no panel, no web view
    };
    const std::vector<Case> cases = {
        {"", std::nullopt},
        {"promo.html", "file://" + fs::weakly_canonical(assets).generic_string() + "/promo.html"},
        {"../../etc/passwd", std::nullopt},
        {"/etc/passwd", std::nullopt},
        {"sub/promo.html", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"httpx://x", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.crossURL);
        EXPECT_EQ(Store::PromotionAssistant::PageAddressFor(c.crossURL), c.crossURL.empty() ? std::nullopt : c.loaded);
    }
    // On the menu: a refused page shows no panel and makes no web view.
    StartClient();
    SetCross(json{{"crossURL", "../../etc/passwd"}, {"crossImage", rest_.BaseUrl() + "/pics/cross.png"}, {"initOpen", true}});
    LogIn();
    ASSERT_TRUE(WaitForRequests(kCrossPath, 1));
    // There is no event to wait for when nothing is supposed to happen, so a fixed number of
    // frames gives the panel its chance to appear.
    RunFrames(30);
    EXPECT_FALSE(Shown("PromotionPanel"));
    EXPECT_EQ(webViews_->created(), 0);
    // The picture address is valid here, so its missing request shows that a refused page drops
    // the whole promotion, not just the web view.
    EXPECT_TRUE(RequestsTo("/pics/cross.png").empty());
}

}  // namespace

// ------------------------------------------------------------ screens

TEST_F(CampaignE2ETest, ScreensForReview) {
    const char* out = std::getenv("OKEY_SCREENSHOT_DIR");
    // Writes pictures for people to look at, so it is skipped unless a directory is given; an
    // empty value counts as not given.
    if (!out || !*out) GTEST_SKIP() << "set OKEY_SCREENSHOT_DIR to write the screens";
    // With no web view available, tapping the panel brings up the dialog that the last screen of
    // each round is meant to show.
    webViews_ = std::make_shared<ScriptedWebViews>(/*available=*/false);
    platform::Platform::SetWebViews(webViews_->Factory());
    StartClient();
    SetCampaign(CampaignRecord(rest_.BaseUrl()));
    SetCross(json{{"crossURL", "https://promo.okey101.example/"},
                  {"crossImage", rest_.BaseUrl() + "/pics/cross.png"},
                  {"screenWidth", 960},
                  {"screenHeight", 540},
                  {"backgroundColorHex", "#203060"}});
    LogInAndWaitForCampaign();
    // Both pictures must be in before the first shot, or the panel would be captured without its
    // image.
    ASSERT_TRUE(RunUntil([&] { return Shown("PromotionPanel") && Shown("CrossImage"); }, 5));
    const fs::path dir(out);
    fs::create_directories(dir);
    // Runs frames before each shot so that a language change or a dialog has been laid out by the
    // time it is captured.
    auto shot = [&](const std::string& name) {
        RunFrames(20);
        ShotInLanguage(dir, name);
    };
    auto* assistant = Store::PromotionAssistant::main();
    ASSERT_TRUE(assistant);
    for (int code : {1, 2, 3}) {
        LocalizationManager::Get()->ChangeLang(code);
        shot("campaign_button");
        ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kButtonName));
        shot("campaign_popup");
        ASSERT_TRUE(Client::PressButton(*world_, CampaignUi::kCloseButtonName));
        // The panel as it opens (the page itself is the web view's window).
        if (auto* p = assistant->panel.Get()) p->presenceInstantIn();
        shot("cross_promotion");
        // The panel is shrunk again and given 2 s to finish, because the next step taps it in its
        // small state, where a tap opens the page.
        if (auto* p = assistant->panel.Get()) p->presenceOut();
        RunGameSeconds(2);
        ASSERT_TRUE(Client::PressButton(*world_, "PromotionPanel"));
        shot("webview_unavailable");
        // Removes the dialog before the next language, whose first shot would otherwise have it on
        // top of the menu.
        for (auto* d : world_->FindObjectsOfType<YesNoDialog>(true)) d->Dismiss();
        RunGameSeconds(1);
    }
}
