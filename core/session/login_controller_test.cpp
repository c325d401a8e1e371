// The login scene's start-up: language choice, the sound switch, and the
// answers of the social-login buttons on a build without those SDKs.

#include "core/session/login_controller.hpp"

#include <filesystem>

#include <gtest/gtest.h>
#include <unistd.h>

#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "core/util/utils.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"
#include "platform/platform.hpp"

namespace Network {
namespace {

// Starts the real login scene with settings kept in a temporary directory and a silent audio
// output that records what is played. controller_ points to the controller of the latest
// StartLoginScene call, so it must not be used before the first one.
class LoginControllerTest : public ::testing::Test {
protected:
    LoginControllerTest() : world_(std::make_shared<engine::ManualClock>()) {
        // The process id keeps test processes running side by side out of each other's settings.
        // Clearing the directory first removes what an earlier process with the same id may have
        // left.
        dir_ = std::filesystem::temp_directory_path() / ("okey_loginctl_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        // Tests write preferences before any scene exists, so the settings service is created with
        // the world.
        world_.EmplaceService<engine::Settings>(world_, dir_ / "settings.json");
        audio_ = std::make_shared<engine::SilentAudioOutput>();
        engine::audio::SetOutput(audio_);
        Dialogs::RegisterDialogTemplates();
        // Utils and Variables keep static state, so they are reset before and after each test.
        Utils::Reset();
        Variables::Reset();
    }
    ~LoginControllerTest() override {
        engine::audio::SetOutput(nullptr);
        // The language source is global and would otherwise carry one test's phone language into
        // the next.
        LocalizationManager::SetSystemLanguageSource(nullptr);
        Utils::Reset();
        Variables::Reset();
        std::filesystem::remove_all(dir_);
    }
    // Can be called again within a test to play another start of the app. The persistent session
    // state from the first call stays, and the new copy withdraws.
    void StartLoginScene() {
        world_.RegisterScene(0, "_SCENE_LOGIN", [this](engine::World& w) {
            w.CreateObject("GameState").AddComponent<Game::GameState>();
            w.CreateObject("SceneLoaderManager").AddComponent<SceneLoad::SceneLoaderManager>();
            w.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
            w.CreateObject("SoundManager").AddComponent<Sound::SoundManager>();
            engine::ui::CreateCanvas(w, "DialogCanvas", 10).sceneObject().AddComponent<DialogController>();
            // Added last, so the objects the controller looks up in Awake and Start are already
            // there.
            controller_ = &w.CreateObject("LoginController").AddComponent<LoginController>();
        });
        world_.RegisterScene(1, "_SCENE_MAINMENU", [](engine::World&) {});
        world_.LoadScene(0);
        // The steps let the load and the components' start-up finish before a test looks at the
        // results.
        for (int i = 0; i < 3; ++i) world_.Step(0.016f);
    }
    PlayerPreferences Prefs() { return PlayerPreferences::Get(); }

    std::filesystem::path dir_;
    engine::World world_;
    std::shared_ptr<engine::SilentAudioOutput> audio_;
    LoginController* controller_ = nullptr;
};

TEST_F(LoginControllerTest, LanguageChoiceAtStart) {
    struct Case {
        int stored;
        const char* phone;
        int chosen;
    } cases[] = {
        {0, "de_DE.UTF-8", 3},  // first run on a German phone
        {0, "fr_FR.UTF-8", 1},  // anything else is Turkish
        {2, "de", 2},           // a stored choice wins over the phone
    };
    for (const auto& c : cases) {
        // Written even when it is 0, because the case before has left its own choice stored: the
        // first case ends with 3, and the second must look like a first run again.
        Prefs().SaveLang(c.stored);
        // The source stays registered after this iteration ends, so the lambda captures its own
        // copy of the text.
        const std::string phone = c.phone;
        LocalizationManager::SetSystemLanguageSource([phone] { return phone; });
        StartLoginScene();
        EXPECT_EQ(Prefs().GetLanguage(), c.chosen) << c.phone;
        ASSERT_NE(LocalizationManager::Get(), nullptr);
        EXPECT_EQ(LocalizationManager::Get()->currentLanguage(), c.chosen) << c.phone;
    }
}

// The stored value works the other way round from a volume: 1 mutes and 0 plays. The setting is
// applied as the login scene starts, so the second half needs a new start, which also shows that a
// muted output is raised again.
TEST_F(LoginControllerTest, StoredAudioOffStartsMuted) {
    Prefs().SaveAudio(1);
    StartLoginScene();
    EXPECT_EQ(audio_->listenerVolume(), 0.f);
    Prefs().SaveAudio(0);
    StartLoginScene();
    EXPECT_EQ(audio_->listenerVolume(), 1.f);
}

TEST_F(LoginControllerTest, SocialButtonsExplainInsteadOfDoingNothing) {
    StartLoginScene();
    controller_->LoginAsFacebookUser();
    controller_->LoginAsApple();
    // Twenty steps of 16 ms, about a third of a second, give both dialogs time to appear.
    for (int i = 0; i < 20; ++i) world_.Step(0.016f);
    std::vector<std::string> messages;
    for (auto* d : world_.FindObjectsOfType<YesNoDialog>(true)) messages.push_back(d->messageString);
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], LoginController::kFacebookNotAvailable);
    EXPECT_EQ(messages[1], LoginController::kAppleNotAvailable);
    // LoginAsApple returns before it asks for a sign-in, so no token is stored.
    EXPECT_TRUE(Utils::_appleToken.empty());
}

// Calls Notify directly, so no attempt has been opened and awaitingLogin_ is false. The refusal
// therefore only touches the overlay, while the acceptance still goes through, since OnLogin does
// not ask for an open attempt.
TEST_F(LoginControllerTest, RefusedAuthorizeLeavesEverything) {
    StartLoginScene();
    controller_->Notify("AUTHORIZE", Observer::EventData::Of(Records::FailedResponse{}));
    world_.Step(0.016f);
    EXPECT_FALSE(Variables::Get().user);
    EXPECT_EQ(world_.activeScene().name, "_SCENE_LOGIN");
    Records::AuthorizeResponse ok;
    ok.user.id = "u";
    // Bets and the two-player text are checked because the session state's own AUTHORIZE test does
    // not look at them.
    ok.bets.resize(3);
    ok.vyrsoText = "iki kişilik";
    controller_->Notify("AUTHORIZE", Observer::EventData::Of(ok));
    EXPECT_EQ(Variables::Get().bets.size(), 3u);
    EXPECT_EQ(Variables::Get().howToPlayVyrso, "iki kişilik");
    // The data is readable straight after Notify, but the change to the main menu needs a step.
    world_.Step(0.016f);
    EXPECT_EQ(world_.activeScene().name, "_SCENE_MAINMENU");
    ASSERT_FALSE(audio_->played().empty());
    EXPECT_EQ(audio_->played().back().clip, "login_success");
}

}  // namespace
}  // namespace Network
