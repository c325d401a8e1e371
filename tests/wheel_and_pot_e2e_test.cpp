// The reward wheel and the jackpot pot displays end to end on loopback: the
// client logs in as a guest against the REST fake and the scripted game
// server. In the main menu the wheel is fetched from "/api/spinwheelreward"
// (session token in "token"), built from the answer's slices and spun by a
// swipe to the slice the server picked; the pot display follows the pot of
// the login and every JACKPOT_INFO and opens the information dialog; at the
// table the pot opens the same dialog.
//
// With OKEY_SCREENSHOT_DIR set, the reward screens are written in Turkish,
// English and German.

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/variables.hpp"
#include "core/net/records/records.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/sprite.hpp"
#include "store/daily_bonus.hpp"
#include "store/jackpot.hpp"
#include "store/loyalty.hpp"
#include "store/pot_display.hpp"
#include "store/spin_wheel.hpp"
#include "tests/e2e_fixture.hpp"

namespace {

using Network::Commands;
using okeytest::RestAnswer;

// ------------------------------------------------------------ scripts

constexpr const char* kToken = "session-token-23";
constexpr const char* kWheelPath = "/api/spinwheelreward";

// Four slices clockwise from the top; the server picked the third (index 2).
const char* kWheel = R"({"active":true,"result":2,"distanceFromDot":250,"distanceFromText":175,
  "distanceFromShineAnim":260,"shineLength":0,"animSetActive":true,"wheelImageUrl":"",
  "rewards":[{"id":"1","reward":"1.000","angle":90},{"id":"2","reward":"2.500","angle":90},
             {"id":"3","reward":"10.000","angle":90},{"id":"4","reward":"500","angle":90}]})";

std::string Authorize() {
    Records::AuthorizeResponse a;
    a.user.id = "user-23";
    a.user.name = "Misafir 23";
    a.user.money = 40'000;
    a.userCount = 12;
    Records::Room room;
    room.id = 1;
    room.name = "Acemi";
    a.rooms.push_back(room);
    return Records::WriteRecord(a);
}

class WheelAndPotE2ETest : public okeytest::LoopbackClientTest {
protected:
    void SetUp() override {
        okeytest::LoopbackClientTest::SetUp();
        auto g = Gateway(kToken);
        g.jackpot = Records::JackpotInfoResponse{4'321'000, 10'000'000, false};
        AnswerGateway(g);
        AnswerAuthorize(Authorize());
        if (const char* shots = std::getenv("OKEY_SCREENSHOT_DIR")) shotDir_ = shots;
    }

    void LogIn() {
        ASSERT_NO_FATAL_FAILURE(StartClient(ConfigFor(rest_)));
        ASSERT_NO_FATAL_FAILURE(LogInAsGuest());
    }
    // Keeps a picture of the screen when OKEY_SCREENSHOT_DIR is set.
    void Shot(const std::string& name, int settle = 40) {
        if (shotDir_.empty()) return;
        Frames(settle);
        okeytest::RenderInLanguage(*world_, shotDir_, name);
    }

    Store::SpinWheelReward* Wheel() const { return world_->FindObjectOfType<Store::SpinWheelReward>(true); }
    Store::TovelController* Pot() const { return world_->FindObjectOfType<Store::TovelController>(true); }
    bool PanelShown() const {
        auto* p = world_->Find("SpinWheelPanel", true);
        return p && p->activeInHierarchy();
    }
    // The pot display's digits, most significant first.
    std::string PotDigits() const {
        std::string s;
        for (auto it = Pot()->tovelDigits.rbegin(); it != Pot()->tovelDigits.rend(); ++it)
            s += static_cast<char>('0' + it->Get()->currentValue);
        return s;
    }
    // A swipe with the pointer, pressed at `from` and released `dy` pixels above.
    void Swipe(engine::Vec2 from, float dy) { Drag(from, {from.x, from.y + dy}); }

    std::string shotDir_;
};

// ------------------------------------------------------------ the wheel

TEST_F(WheelAndPotE2ETest, WheelFromTheRestSlicesSpinsToTheServersSliceAndCreditsNothing) {
    rest_.Answer(kWheelPath, RestAnswer{200, kWheel});
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(RunUntil([&] { return rest_.RequestCount(kWheelPath) >= 1; }));
    const auto request = rest_.Requests();
    auto it = std::find_if(request.begin(), request.end(), [](const auto& r) { return r.path == kWheelPath; });
    ASSERT_NE(it, request.end());
    EXPECT_EQ(it->method, "POST");
    EXPECT_EQ(it->Field("token"), kToken);
    ASSERT_TRUE(RunUntil([&] { return Wheel() && Wheel()->built; }));
    EXPECT_TRUE(PanelShown());
    ASSERT_EQ(Wheel()->knobArray.size(), 4u);
    const int64_t money = Variables::Get().user->money;
    Shot("spin_wheel_ready");

    // A swipe of exactly 100 pixels does nothing; 101 pixels down on the
    // wheel's right side turns it clockwise (direction -1).
    const engine::Vec2 right{1300, 700};
    Swipe(right, -100);
    EXPECT_FALSE(Wheel()->spinning);
    Swipe(right, -101);
    ASSERT_TRUE(Wheel()->spinning);
    auto* wheel = Wheel()->Wheel.Get();
    for (int i = 0; i < 90; ++i) Frame();  // 1.5 s in
    Shot("spin_wheel_spinning", 0);
    const float z0 = wheel->localEulerAngles().z;
    EXPECT_LT(z0, 0.f) << "clockwise";
    ASSERT_TRUE(RunUntil([&] { return Wheel()->stopped; }, 12));
    const float z = wheel->localEulerAngles().z;
    // S = 270, A = 90, c in [-30, 30), d in {3, 4}: 270 + c - d*360 - 45.
    EXPECT_GE(z, 225 - 30 - 4 * 360);
    EXPECT_LT(z, 225 + 30 - 3 * 360);
    // The third slice (180..270 degrees clockwise from the top) is under the pointer.
    float top = std::fmod(-z + 3600.f, 360.f);  // the wheel's angle clockwise under the pointer
    top = std::fmod(360.f - top, 360.f);
    EXPECT_GT(top, 180.f);
    EXPECT_LT(top, 270.f);
    EXPECT_EQ(Wheel()->effects.size(), 4u) << "the shine on the winning slice";
    Shot("spin_wheel_stopped");

    // Once per fetch; and nothing is credited or asked for after the spin.
    Swipe(right, -300);
    EXPECT_FALSE(Wheel()->spinning);
    Frames(30);
    EXPECT_EQ(Variables::Get().user->money, money);
    EXPECT_EQ(rest_.RequestCount(kWheelPath), 1u);
}

TEST_F(WheelAndPotE2ETest, WheelAnswersThatCannotSpinShowTheErrorOrNothing) {
    struct Case {
        const char* name;
        RestAnswer answer;
        bool shown;  // the wheel's screen comes up (with its error line)
    } cases[] = {
        {"server error", RestAnswer{500, "{}"}, false},
        {"not json", RestAnswer{200, "<html>"}, false},
        {"inactive", RestAnswer{200, R"({"active":false})"}, false},
        {"result outside", RestAnswer{200, R"({"active":true,"result":4,"rewards":[{"reward":"1","angle":360}]})"}, true},
        {"no slices", RestAnswer{200, R"({"active":true,"result":0,"rewards":[]})"}, true},
        {"negative amount", RestAnswer{200, R"({"active":true,"result":0,"rewards":[{"reward":-9,"angle":360}]})"}, true},
    };
    bool first = true;
    size_t fetches = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        rest_.Answer(kWheelPath, c.answer);
        if (first) {
            ASSERT_NO_FATAL_FAILURE(LogIn());
            first = false;
        } else {
            SceneLoad::SceneLoaderManager::Get()->GoToMainMenuSCENE();  // a new main menu fetches again
        }
        ++fetches;
        ASSERT_TRUE(RunUntil([&] { return rest_.RequestCount(kWheelPath) >= fetches && Wheel(); }));
        RunUntil([] { return false; }, 0.4);  // the answer arrives and is read
        ASSERT_NE(Wheel(), nullptr);
        EXPECT_FALSE(Wheel()->built);
        EXPECT_EQ(PanelShown(), c.shown);
        auto* error = Wheel()->errorText.Get();
        EXPECT_EQ(error->sceneObject().activeInHierarchy(), c.shown);
        Swipe({1300, 700}, -300);
        EXPECT_FALSE(Wheel()->spinning);
        if (c.shown && !shotDir_.empty() && std::string(c.name) == "result outside") Shot("spin_wheel_error");
    }
}

TEST_F(WheelAndPotE2ETest, WheelPictureFromTheCacheBuildsAtOnceAndAFailedOneKeepsItHidden) {
    const std::string cached = "https://cdn.example.invalid/wheel.png";
    auto answer = nlohmann::json::parse(kWheel);
    answer["wheelImageUrl"] = rest_.BaseUrl() + "/wheel-missing.png";
    answer["wheelSize"] = {{"width", 600}, {"height", 600}};
    answer["wheelPosition"] = {{"posX", 0}, {"posY", -40}};
    rest_.Answer(kWheelPath, RestAnswer{200, answer.dump()});
    rest_.Answer("/wheel-missing.png", RestAnswer{404, "", "text/plain"});
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(RunUntil([&] { return rest_.RequestCount("/wheel-missing.png") >= 1; }));
    RunUntil([] { return false; }, 0.4);
    EXPECT_FALSE(Wheel()->built);
    EXPECT_FALSE(PanelShown()) << "a picture that cannot be had leaves the wheel hidden";
    EXPECT_EQ(Wheel()->Wheel.Get()->GetComponent<engine::RectTransform>()->sizeDelta().x, 600) << "placed before the picture";

    // In the picture cache: no download, the wheel is built and shown at once.
    auto sprite = engine::LoadSprite("wheel");
    Game::GameState::Instance()->temporaryImageCache[cached] = sprite;
    answer["wheelImageUrl"] = cached;
    rest_.Answer(kWheelPath, RestAnswer{200, answer.dump()});
    SceneLoad::SceneLoaderManager::Get()->GoToMainMenuSCENE();
    ASSERT_TRUE(RunUntil([&] { return Wheel() && Wheel()->built; }));
    EXPECT_TRUE(PanelShown());
    EXPECT_EQ(Wheel()->Wheel.Get()->GetComponent<engine::Image>()->sprite, sprite);
}

// ------------------------------------------------------------ pot displays

TEST_F(WheelAndPotE2ETest, MainMenuPotFollowsThePotAndOpensTheInformationDialog) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(RunUntil([&] { return Pot() && Pot()->inited; }));
    EXPECT_EQ(PotDigits(), "004321000") << "the pot of the login";
    EXPECT_NEAR(Pot()->fillImage.Get()->fillAmount, 0.4321f, 1e-4f);

    // Every JACKPOT_INFO rolls the strips; a pot past the cap fills the bar.
    ASSERT_NO_FATAL_FAILURE(SendFromServer(Commands::JACKPOT_INFO, R"({"value":12000000,"cap":10000000,"isReady":true})"));
    ASSERT_TRUE(RunUntil([&] { return Pot()->tovelDigits[7].Get()->nextValue == 1; }));
    EXPECT_TRUE(Pot()->tovelDigits[6].Get()->isAnimating);
    Frames(60);
    EXPECT_EQ(PotDigits(), "012000000");
    EXPECT_FLOAT_EQ(Pot()->fillImage.Get()->fillAmount, 1.f);
    Shot("jackpot_pot_display");

    // A win empties the pot at once on the display too.
    ASSERT_NO_FATAL_FAILURE(SendFromServer(Commands::JACKPOT_WIN, R"({"message":"","amount":1234567})"));
    ASSERT_TRUE(RunUntil([&] { return world_->Find("JackpotWinDialog") != nullptr; }));
    ASSERT_TRUE(RunUntil([&] { return PotDigits() == "000000000" && !Pot()->tovelDigits[7].Get()->isAnimating; }));
    EXPECT_FLOAT_EQ(Pot()->fillImage.Get()->fillAmount, 0.f);
    Shot("jackpot_win");
    ASSERT_TRUE(RunUntil([&] { return world_->Find("JackpotWinDialog") == nullptr; }));

    // A press opens the information dialog; its close shrinks and hides it;
    // the display's own Show brings it back with its panel, not an empty dimmed screen.
    ASSERT_TRUE(Client::PressButton(*world_, "JackpotDisplay"));
    auto* info = Pot()->jackpotInfoDialog.Get();
    ASSERT_TRUE(info->sceneObject().activeSelf());
    Shot("jackpot_info");
    info->Dismiss();
    Frames(30);
    EXPECT_FALSE(info->sceneObject().activeSelf());
    EXPECT_EQ(info->dialog.Get()->localScale().x, 0.f);
    Pot()->Show();
    EXPECT_TRUE(info->sceneObject().activeSelf());
    EXPECT_EQ(info->dialog.Get()->localScale().x, 1.f);
    Pot()->Dismiss();
    EXPECT_FALSE(info->sceneObject().activeSelf());
}

TEST_F(WheelAndPotE2ETest, TablePotOpensTheInformationDialogAndSparklesWhileFull) {
    ASSERT_NO_FATAL_FAILURE(LogIn());
    SceneLoad::SceneLoaderManager::Get()->GoToGameSCENE();
    ASSERT_TRUE(RunUntil([&] { return world_->activeScene().name == "_SCENE_GAME"; }));
    Frames(2);
    auto* pot = world_->Find("Jackpot");
    ASSERT_NE(pot, nullptr);
    auto* sparkles = pot->FindDeep("jackpotParticles");
    ASSERT_NE(sparkles, nullptr);
    EXPECT_FALSE(sparkles->activeSelf());
    ASSERT_NO_FATAL_FAILURE(SendFromServer(Commands::JACKPOT_INFO, R"({"value":10000000,"cap":10000000,"isReady":true})"));
    ASSERT_TRUE(RunUntil([&] { return sparkles->activeSelf(); }));
    ASSERT_TRUE(Client::PressButton(*world_, "Jackpot"));
    auto* info = world_->FindObjectOfType<Store::JackPotInfoDialog>(true);
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->sceneObject().activeSelf());
    Shot("jackpot_table_info");
    ASSERT_NO_FATAL_FAILURE(SendFromServer(Commands::JACKPOT_INFO, R"({"value":0,"cap":10000000,"isReady":false})"));
    ASSERT_TRUE(RunUntil([&] { return !sparkles->activeSelf(); }));
}

// ------------------------------------------------------------ screens

// The store's reward screens in Turkish, English and German: the daily
// bonus chest and rows, the loyalty panel, the wheel, the jackpot dialogs
// and the pot display. Skipped without OKEY_SCREENSHOT_DIR.
TEST_F(WheelAndPotE2ETest, RewardScreensInThreeLanguages) {
    if (shotDir_.empty()) GTEST_SKIP() << "set OKEY_SCREENSHOT_DIR to write the screens";
    rest_.Answer(kWheelPath, RestAnswer{200, kWheel});
    ASSERT_NO_FATAL_FAILURE(LogIn());
    ASSERT_TRUE(RunUntil([&] { return Wheel() && Wheel()->built && Pot(); }));
    for (int lang : {1, 2, 3}) {
        LocalizationManager::Get()->ChangeLang(lang);
        Frames(2);
        if (Wheel()->stopped || Wheel()->spinning) {
            SceneLoad::SceneLoaderManager::Get()->GoToMainMenuSCENE();
            ASSERT_TRUE(RunUntil([&] { return Wheel() && Wheel()->built && !Wheel()->stopped; }));
        }
        Shot("spin_wheel_ready");
        Wheel()->Spin(1);
        Frames(90);
        Shot("spin_wheel_spinning", 0);
        ASSERT_TRUE(RunUntil([&] { return Wheel()->stopped; }, 12));
        Shot("spin_wheel_stopped");
        world_->Find("CloseSpinWheelButton", true)->GetComponent<engine::Button>()->Press();
        Shot("main_menu");
        // The daily bonus chest's dialog with its rows.
        Records::DailyBonusTimerMulti list;
        list.bonusTimerList = {{0, 1, true, 12500}, {0, 2, false, 500}, {3'600'000, 3, true, 2000}};
        if (auto* bonus = Store::DailyBonus::instance()) {
            Records::DailyBonusTimerMulti waiting;
            waiting.bonusTimerList = {{5'400'000, 1, true, 12500}, {3'600'000, 2, true, 2000}};
            bonus->OnTimers(waiting);
            bonus->ChangeBackgroundMulti(true);  // nothing to claim
            Shot("daily_bonus_waiting", 120);  // the countdown plate slides down in 1.5 s
            bonus->OnTimers(list);
            bonus->ChangeBackgroundMulti(false);
            if (auto* d = bonus->DailyBonusDialog.Get()) d->SetActive(true);
            Shot("daily_bonus_rows");
            if (auto* d = bonus->DailyBonusDialog.Get()) d->SetActive(false);
        }
        Loyalty::LoyaltyController::instance().Enable({{100, 200, 300, 400, 500, 600, 1000}, true, 2});
        Shot("loyalty_panel");
        if (auto* p = Store::LoyaltyPanel::instance()) p->_panel.Get()->SetActive(false);
        Client::PressButton(*world_, "JackpotDisplay");
        Shot("jackpot_info");
        Pot()->Dismiss();
        auto* canvas = world_->Find("DialogCanvas");
        if (auto* o = engine::Resources::Instantiate(Store::JackpotWin::kTemplate, canvas)) {
            auto* win = o->GetComponent<Store::JackpotWin>();
            win->Amount = 1'234'567;
            win->Show();
            Shot("jackpot_win");
            world_->Destroy(*o);
        }
        Frames(2);
    }
}

}  // namespace
