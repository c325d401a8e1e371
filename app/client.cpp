#include "app/client.hpp"

#include <functional>
#include <utility>

#include <spdlog/spdlog.h>

#include "app/dev_table.hpp"
#include "app/login_art.hpp"
#include "core/app/application_controller.hpp"
#include "core/app/client_config.hpp"
#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/session/login_controller.hpp"
#include "core/session/session_ui.hpp"
#include "core/session/session_wiring.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/toasts/notification_canvas.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/ui/toasts/toast_templates.hpp"
#include "core/ui/dialogs/dialog_services.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/ui/widgets/widget_templates.hpp"
#include "core/util/utils.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/ui_factory.hpp"
#include "lobby/lobby_scene_controller.hpp"
#include "lobby/options_dialog.hpp"
#include "lobby/lobby_scenes.hpp"
#include "lobby/lobby_services.hpp"
#include "lobby/table_boards.hpp"
#include "platform/platform.hpp"
#include "table/dialogs/table_dialogs.hpp"
#include "table/dialogs/table_info_dialogs.hpp"
#include "table/game_controller.hpp"
#include "table/game_manager.hpp"
#include "table/scene/table_scene.hpp"
#include "tutorial/table/table_tips.hpp"
#include "tutorial/table/tutorial_manager.hpp"
#include "tutorial/table/tutorial_scene.hpp"
#include "table/tiles/tile_object.hpp"
#include "table/table_controller_base.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/ui/controls.hpp"
#include "social/global_chat.hpp"
#include "social/inbox.hpp"
#include "social/invite_popup.hpp"
#include "social/leaderboards.hpp"
#include "social/profile_screens.hpp"
#include "social/social_dialogs.hpp"
#include "store/campaigns.hpp"
#include "store/cross_promotion.hpp"
#include "store/daily_bonus.hpp"
#include "store/jackpot.hpp"
#include "store/loyalty.hpp"
#include "store/push_notifications.hpp"
#include "store/shop.hpp"
#include "social/social_ui.hpp"
#include "social/invite_list.hpp"
#include "social/table_chat.hpp"
#include "store/analytics.hpp"
#include "store/store.hpp"
#include "tutorial/server/local_game_server.hpp"
#include "tutorial/server/tutorial_socket_controller.hpp"

namespace Client {

using DataHolders::Constants;

namespace {

const char* LocaleOf(platform::SystemLanguage l) {
    switch (l) {
        case platform::SystemLanguage::Turkish: return "tr";
        case platform::SystemLanguage::English: return "en";
        case platform::SystemLanguage::German: return "de";
        default: return "";
    }
}

// The scene's dialog canvas, above everything else of the scene.
void CreateDialogCanvas(engine::World& world) {
    auto& canvas = engine::ui::CreateCanvas(world, std::string(DialogController::kCanvasName), 50);
    canvas.sceneObject().AddComponent<DialogController>();
    world.CreateObject(std::string(DialogController::kContainerName)).SetActive(false);
}

// The application-wide objects made with the login scene. When the login
// scene is loaded again the new copies destroy themselves and the first stay.
void CreateApplicationObjects(engine::World& world) {
    world.CreateObject("GameState").AddComponent<Game::GameState>();
    world.CreateObject("SceneLoaderManager").AddComponent<SceneLoad::SceneLoaderManager>();
    world.CreateObject("SoundManager").AddComponent<Sound::SoundManager>();
    world.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
    world.CreateObject("ApplicationController").AddComponent<ApplicationController>();
    // Flies the coins of awards and wins in every scene.
    world.CreateObject("CoinSpawner").AddComponent<CoinSpawner>();
    NotificationCanvas::Create(world);
}

void BuildLoginScene(engine::World& world) {
    CreateApplicationObjects(world);

    auto& canvas = engine::ui::CreateCanvas(world, "LoginCanvas", 0);
    auto& root = canvas.sceneObject();
    auto& backdrop = engine::ui::CreateImage(root, "Backdrop", LoginArt::kBackdrop, {1920, 1080});
    backdrop.rectTransform().SetAnchors({0, 0}, {1, 1});
    backdrop.rectTransform().SetSizeDelta({0, 0});

    engine::ui::CreateImage(root, "Logo", LoginArt::kLogo, {820, 300}, {0, 250});
    auto& title = engine::ui::CreateLabel(root, "Title", "OKEY 101", 128, {780, 170}, {0, 285},
                                          engine::Color::FromRgba8(255, 214, 92));
    title.bold = true;
    engine::ui::CreateLabel(root, "Subtitle", "Taşlar seni bekliyor", 46, {900, 70}, {0, 150},
                            engine::Color::FromRgba8(235, 245, 235));

    auto& controllerObject = world.CreateObject("LoginController");
    auto& controller = controllerObject.AddComponent<Network::LoginController>();
    auto self = controller.HandleAs<Network::LoginController>();

    struct ButtonSpec {
        std::string_view name;
        const char* text;
        std::string_view sprite;
        float y;
        std::function<void(Network::LoginController&)> action;
    } buttons[] = {
        {kGuestButton, "MİSAFİR GİRİŞİ", LoginArt::kGuestButton, -40,
         [](Network::LoginController& c) { c.LogInAsGuest(); }},
        {kFacebookButton, "FACEBOOK İLE GİR", LoginArt::kFacebookButton, -200,
         [](Network::LoginController& c) { c.LoginAsFacebookUser(); }},
        {kAppleButton, "APPLE İLE GİR", LoginArt::kAppleButton, -360,
         [](Network::LoginController& c) { c.LoginAsApple(); }},
    };
    for (const auto& b : buttons) {
        auto& button = engine::ui::CreateButton(root, std::string(b.name), b.text, {620, 130}, b.sprite, {0, b.y});
        if (auto* label = button.sceneObject().Find("Text")) {
            if (auto* l = label->GetComponent<engine::Label>()) {
                l->fontSize = 50;
                l->bold = true;
            }
        }
        button.onClick.Add([self, action = b.action] {
            if (auto* sound = Sound::SoundManager::Instance()) sound->PlayButtonClickSound();
            if (auto* c = self.Get()) action(*c);
        });
    }
    engine::ui::CreateLabel(root, "Version", "v" + Constants::AppBundleVersion(), 28, {300, 50}, {790, -505},
                            engine::Color(1, 1, 1, 0.6f), engine::TextAnchor::MiddleRight);

    CreateDialogCanvas(world);
}

// Set when the client was started in the table scene: its first build gets
// the development deal.
bool g_devTableDeal = false;

// The table scene: the table's layout and the online table controller,
// which replays the session's stored table state when it starts.
void BuildTableScene(engine::World& world) {
    const bool devDeal = std::exchange(g_devTableDeal, false);
    if (devDeal)
        if (auto* state = Game::GameState::Instance()) StoreDevTableState(*state);
    auto& object = world.CreateObject("GameManager");
    auto& controller = object.AddComponent<Game::GameManager>();
    Game::BuildTableLayout(world, controller);
    CreateDialogCanvas(world);
    // The table chat: the drawer (its game chat tab), the lines over the
    // seats (just inside each seat's panel) and the chat button with its badge.
    Chat::EnsureDrawer(world);
    if (auto* canvas = world.Find("TableCanvas")) {
        Chat::CreateSeatBubbles(*canvas, {{{-770, -95}, {810, 205}, {0, 345}, {-810, 205}}});
        Chat::CreateTableChatButton(*canvas, {880, 460});
    }
    if (auto* canvas = world.Find(DialogController::kCanvasName, true)) {
        Game::BuildTableDialogs(*canvas);
        // The invite panel, opened by an empty seat's invite button.
        Social::CreateInvitePanel(*canvas);
    }
    // The own profile, opened by the answer to the own seat's picture.
    Social::CreateOwnProfile(world);
}

// The tutorial: the table with the tutorial's controller, the script's step
// screens and its game-over dialog.
void BuildTutorialScene(engine::World& world) {
    Tutorial::BuildTutorialScene(world);
    CreateDialogCanvas(world);
    if (auto* canvas = world.Find(DialogController::kCanvasName, true)) Tutorial::BuildTutorialDialogs(*canvas);
}

// The lobby's calls into the store and social screens: its shop button is
// the store's (sound, analytics, toggle); its VIP buttons open the VIP tab.
void InstallLobby() {
    Lobby::Ui::RegisterLobbyTemplates();
    Lobby::TableBoardsDisplayer::SetInstance(std::make_shared<Lobby::Ui::TableSlotsService>());
    Lobby::Ui::LobbyServices services;
    services.openShop = [] {
        if (auto* toggle = Store::TogglePurchasePanel::instance()) toggle->TogglePanel();
    };
    services.openVipShop = [] { Shop::PurchasePanel::instance().ShowOnTab(Shop::ShopTab::Vip); };
    services.openLeaderboard = [] {
        if (auto* panel = Social::FindLeaderboardPanel())
            panel->Show(static_cast<int>(Social::LeaderboardListAdapter::TabType::DAILY));
    };
    services.showInvitation = Social::ShowInvitation;
    services.closeLeaderboard = [] {
        if (auto* panel = Social::FindLeaderboardPanel()) panel->Close();
    };
    services.dailyBonusBackground = [](bool isClaimed) {
        if (auto* b = Store::DailyBonus::instance()) b->ChangeBackgroundMulti(isClaimed);
    };
    services.dailyBonusTimers = [](const Records::DailyBonusTimerMulti& timers) {
        if (auto* b = Store::DailyBonus::instance()) b->OnTimers(timers);
    };
    services.dailyBonusClaimed = [](const Records::ClaimAwardMultiResponse& claim) {
        if (auto* b = Store::DailyBonus::instance()) b->OnClaimMulti(claim);
    };
    services.showRateUs = [] { SessionUi::ShowPopUpTemplate(Store::RateUsDialog::kTemplate); };
    // The tag names the user the push registration belongs to (the
    // controller reads the session's user).
    services.promptForPush = [](const std::string&) {
        auto& push = Push::PushNotifications::instance();
        push.PromptForPushNotifications();
        push.SendUserIdTag();
    };
    services.cancelAllNotifications = [] { platform::Platform::Notifications().CancelAll(); };
    services.scheduleNotification = [](const platform::LocalNotification& n) {
        // The push controller polls the due ones on the world's clock.
        auto* world = engine::World::Current();
        platform::Platform::Notifications().Schedule(n, world ? world->clock().MonotonicMs() : 0);
    };
    services.wayPlayerJoinsGame = [](const std::string& way) {
        Analytics::AnalyticsDataSender::instance().WayPlayerJoinsGameLogger(way);
    };
    Lobby::Ui::SetServices(std::move(services));
}

// The global chat's settings entry (its notice while the chat is switched
// off): the options window on its settings tab in the main menu and the
// rooms, the table's settings panel at the table.
void InstallGlobalChatSettings() {
    Chat::GlobalChatController::openSettings = [](const std::string& scene) {
        if (scene == Constants::GAME_SCENE) {
            auto* dialogs = Game::TableDialogs::instance();
            if (auto* panel = dialogs ? dialogs->settings.Get() : nullptr; panel && !panel->shown()) panel->Show();
            return;
        }
        if (auto* lobby = Lobby::Ui::LobbySceneController::Active())
            lobby->OptionsButton(static_cast<int>(Lobby::Ui::OptionsDialog::TabType::OVERALL_SETTINGS));
    };
}

// The screen size in pixels of the running world (scale factors, wide screens).
engine::Vec2 ScreenSize() {
    auto* w = engine::World::Current();
    if (!w) return engine::kReferenceResolution;
    const auto& screen = engine::ScreenOf(*w);
    return {static_cast<float>(screen.width()), static_cast<float>(screen.height())};
}

// The one place where the features that are built are wired to the core:
// their templates are registered and their implementations installed into
// the core's services (core/services/). A feature not yet built keeps the
// service's default, which says so in the log.
void InstallFeatures() {
    Chat::InstallSocialFeatures();
    InstallGlobalChatSettings();
    Game::InstallTableServices();
    // The tutorial's local game server: its connection object, its refusal
    // toasts and its request for the table scene. Its answers go to the
    // socket controller's dispatcher by default.
    Tutorial::TutorialSocketController::Install();
    Tutorial::LocalGameServer::Hooks tutorial;
    tutorial.toast = [](const std::string& text, bool penalty) { NotifyMessage::AddToQueue(text, penalty); };
    tutorial.goToGameScene = [] {
        if (auto* loader = SceneLoad::SceneLoaderManager::Get()) loader->GoToGameSCENE();
    };
    // Its "start_game" goes to the analytics sink with the store's events.
    tutorial.analyticsEvent = Store::AnalyticsReporter::CustomEvent;
    Tutorial::LocalGameServer::SetDefaultHooks(std::move(tutorial));
    // The script: the table's step reader and the server's step hook.
    Tutorial::InstallScript();
    Tips::Tutorial::RegisterTemplates();
    InstallLobby();
    Store::InstallStore();
}

// Set when the client was started in a scene other than the login (a
// development aid): that scene's first build makes the application objects
// the login scene would have made, and loads the texts.
bool g_devStartScene = false;

engine::World::SceneBuilder WithDevStart(engine::World::SceneBuilder build) {
    return [build = std::move(build)](engine::World& world) {
        if (std::exchange(g_devStartScene, false) && !Game::GameState::Instance()) {
            CreateApplicationObjects(world);
            if (auto* texts = LocalizationManager::Get()) texts->ApplyStartupLanguage();
        }
        build(world);
    };
}

// What the social features add to the lobby's scenes: the drawer
// (persistent: made once, with the first scene after the login) and the
// button that opens it, beside the menu's bottom row.
engine::World::SceneBuilder WithSocial(int buildIndex, engine::World::SceneBuilder build) {
    return [buildIndex, build = std::move(build)](engine::World& world) {
        build(world);
        Chat::EnsureDrawer(world);
        // Beside the menu's bottom row; in the rooms between refresh and create.
        const engine::Vec2 at = buildIndex == 2 ? engine::Vec2{-380, -440} : engine::Vec2{-130, -440};
        if (auto* canvas = world.Find("SceneCanvas")) Chat::CreateChatButton(*canvas, at);
        if (buildIndex == 1) Social::CreateLeaderboardPanel(world);
        if (auto* inbox = world.Find("MessagesPage", /*includeInactive=*/true)) Social::AddInbox(*inbox);
        // The own profile, opened by a press on the scene's player header.
        Social::CreateOwnProfile(world);
        for (auto* header : world.FindObjectsOfType<User>(true))
            if (!header->sceneObject().GetComponent<engine::Button>())
                header->sceneObject().AddComponent<engine::Button>().onClick.Add(Social::ShowOwnProfileScreen);
    };
}

// What the store adds to a scene: its persistent objects with the login
// scene, the shop to the menu, room and table scenes, the in-game offer to
// the table.
engine::World::SceneBuilder WithStore(int buildIndex, engine::World::SceneBuilder build) {
    return [buildIndex, build = std::move(build)](engine::World& world) {
        build(world);
        if (buildIndex == 0) Store::CreateStoreObjects(world);
        if (buildIndex == 2)
            Store::AddShop(world, {0.5f, 0}, {395, 70});  // the rooms: in the bottom row
        else if (buildIndex == 3)
            Store::AddShop(world, {1, 1}, {-300, -70});  // the table: left of its chat button
        else if (buildIndex == 1)
            Store::AddShop(world);
        if (buildIndex == 1) {
            Store::AddDailyBonus(world);
            Store::AddLoyaltyPanel(world);
        }
        if (buildIndex == 2) Store::AddJackpotInfo(world);
        if (buildIndex == 3) Store::AddIngameBanner(world);
        if (buildIndex == 1) Store::AddMainMenuRewards(world);
        if (buildIndex == 3)
            if (auto* sparkles = Store::AddTableJackpot(world))
                if (auto* table = world.FindObjectOfType<Game::GameManager>(true))
                    table->jackpotParticles = sparkles->GetHandle();
        // Campaigns: the menu's button and popup; the rooms' special offer.
        if (buildIndex == 1) Store::AddCampaigns(world, Store::CampaignType::RoomOffer);
        if (buildIndex == 2) Store::AddCampaigns(world, Store::CampaignType::SpecialOffer);
        if (buildIndex == 1) Store::AddCrossPromotion(world);
    };
}

}  // namespace

bool Initialize(const StartOptions& options) {
    if (!DataHolders::LoadConfiguration(options.configPath)) return false;
    Constants::SetAppBundleVersion(platform::Platform::Device().AppVersion());
    LocalizationManager::SetSystemLanguageSource([] { return std::string(LocaleOf(platform::Platform::Device().Language())); });
    Variables::SetScreenSizeSource(ScreenSize);
    Utils::SetScreenSizeSource([] {
        const engine::Vec2 size = ScreenSize();
        return std::pair<float, float>{size.x, size.y};
    });
    Session::InstallHooks(options.networkClock);
    Widgets::RegisterWidgetTemplates();
    Dialogs::RegisterDialogTemplates();
    InstallFeatures();
    Toasts::RegisterToastTemplates();
    LoginArt::Register();
    g_devTableDeal = options.startScene == 3;
    g_devStartScene = options.startScene != 0;
    return true;
}

void RegisterScenes(engine::World& world) {
    world.RegisterScene(0, std::string(Constants::LOGIN_SCENE), WithStore(0, BuildLoginScene));
    world.RegisterScene(1, std::string(Constants::MAIN_SCENE),
                        WithStore(1, WithSocial(1, WithDevStart(Lobby::Ui::BuildMainMenuScene))));
    world.RegisterScene(2, std::string(Constants::ROOM_SCENE),
                        WithStore(2, WithSocial(2, WithDevStart(Lobby::Ui::BuildRoomScene))));
    world.RegisterScene(3, std::string(Constants::GAME_SCENE), WithStore(3, WithDevStart(BuildTableScene)));
    world.RegisterScene(4, std::string(Constants::TUTORIAL_SCENE),
                        WithDevStart(BuildTutorialScene));
}

bool PressButton(engine::World& world, std::string_view name) {
    engine::SceneObject* o = world.Find(name);
    auto* button = o ? o->GetComponent<engine::Button>() : nullptr;
    if (!button || !button->IsInteractable()) return false;
    button->Press();
    return true;
}

namespace {
engine::Vec2 CentreOnScreen(engine::World& world, engine::SceneObject& o) {
    engine::InputInjector injector(world);
    if (auto* rt = engine::RectTransform::Of(o)) return injector.CenterOf(*rt);
    return injector.ScreenPoint(o.position());
}
}  // namespace

std::optional<engine::Vec2> DragSourcePoint(engine::World& world, std::string_view name) {
    engine::SceneObject* o = world.Find(name);
    if (!o) return std::nullopt;
    Game::TileObject* top = nullptr;
    for (auto* t : o->GetComponentsInChildren<Game::TileObject>()) top = t;
    if (!top) return std::nullopt;
    return CentreOnScreen(world, top->sceneObject());
}

std::optional<engine::Vec2> DropTargetPoint(engine::World& world, std::string_view name) {
    engine::SceneObject* o = world.Find(name);
    if (!o) return std::nullopt;
    return CentreOnScreen(world, *o);
}

}  // namespace Client
