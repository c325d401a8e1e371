/*
 * Runs the options window and two of its pages, the table filter and the settings switches. The
 * window switches between pages and posts kCloseEvent in Close; the filter page listens for that
 * event and then saves its choices to the preferences and to GameState. The settings page does not
 * wait for it, as each switch saves its own value through a callback. The filter has two forms,
 * with 2 for any in the preferences and -1 in GameState, and this code converts both ways.
 */
#include "lobby/options_dialog.hpp"

#include <spdlog/spdlog.h>

#include "core/app/player_preferences.hpp"
#include "core/app/scene_loader.hpp"
#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/widgets/on_off_switch.hpp"
#include "core/util/utils.hpp"
#include "engine/audio/audio_output.hpp"
#include "engine/ui/rect_transform.hpp"
#include "lobby/switch_menu.hpp"

namespace Lobby::Ui {

namespace {
void Click() {
    if (auto* s = Sound::SoundManager::Instance()) s->PlayButtonClickSound();
}
}  // namespace

// -------------------------------------------------------------- the window

void OptionsDialog::Show(int t) {
    type = t;
    // Only 0 to 3 name a tab; with another value the window appears with its pages as they were.
    if (t >= 0 && t <= 3) OpenTab(t);
    if (const auto& u = Variables::Get().user)
        if (auto* l = idText.Get()) l->SetText("ID: " + u->id);
    // The shift is added to the present offset, so widened_ lets it happen once; without it a
    // second Show would move the pages by 80 instead of 40.
    if (!widened_ && Utils::IsWideScreen()) {
        widened_ = true;
        for (auto* page : {tableFilter.Get(), settings.Get()}) {
            auto* first = page ? page->GetChild(0) : nullptr;
            if (auto* rt = first ? engine::RectTransform::Of(*first) : nullptr)
                rt->SetOffsetMin(rt->offsetMin() + engine::Vec2{40, 0});
        }
    }
    sceneObject().SetActive(true);
}

void OptionsDialog::OpenTab(int tab) {
    Click();
    // The position is the tab number: 0 messages, 1 table filter, 2 settings, 3 help. Pages and
    // images must keep the same order, or a tab would light another tab's image.
    const std::array<engine::SceneObject*, 4> pages{messages.Get(), tableFilter.Get(), settings.Get(), help.Get()};
    const std::array<engine::Image*, 4> images{messagesImage.Get(), tableFilterImage.Get(), settingsImage.Get(),
                                               helpImage.Get()};
    for (int i = 0; i < 4; ++i) {
        if (auto* p = pages[static_cast<size_t>(i)]) p->SetActive(i == tab);
        if (auto* img = images[static_cast<size_t>(i)]) img->SetSprite(i == tab ? enabledSprite : disabledSprite);
    }
    // The FAQ page is a tab of its own: opening another tab leaves it.
    if (auto* s = sss.Get()) s->SetActive(false);
    if (auto* img = sssImage.Get()) img->SetSprite(disabledSprite);
}

// The FAQ page has no tab number, so OpenTab cannot show it and the four numbered pages are turned
// off here.
void OptionsDialog::SssButton() {
    Click();
    for (auto* p : {messages.Get(), tableFilter.Get(), settings.Get(), help.Get()})
        if (p) p->SetActive(false);
    for (auto* img : {messagesImage.Get(), tableFilterImage.Get(), settingsImage.Get(), helpImage.Get()})
        if (img) img->SetSprite(disabledSprite);
    if (auto* s = sss.Get()) s->SetActive(true);
    if (auto* img = sssImage.Get()) img->SetSprite(enabledSprite);
}

void OptionsDialog::Close() {
    // The filter page stores its choices on this event, in the same frame
    // (its delivery comes through the bus); the window goes at the frame's end.
    if (auto* bus = Observer::ObserverCenter::instance()) bus->PostMessage(kCloseEvent);
    auto self = sceneObject().GetHandle();
    // The handle is a parameter and not a capture: parameters are copied into the coroutine's
    // frame, while the lambda object is gone by the time the routine resumes, which would leave a
    // capture dangling.
    StartRoutine([](engine::Handle<engine::SceneObject> o) -> engine::Routine {
        co_await engine::WaitForEndOfFrame();
        if (auto* x = o.Get()) x->SetActive(false);
    }(self));
}

// Hides at once and posts no kCloseEvent, so the filter page saves nothing on this path.
void OptionsDialog::CloseButton() { sceneObject().SetActive(false); }

// -------------------------------------------------------- table filter page

void QuickPlaySettingsDialog::Awake() {
    if (auto* o = world().Find("GameState", true)) gameState = o->GetComponentHandle<Game::GameState>();
    // Must come before AddObservers, which goes through ObserverCenter::Get().
    Observer::ObserverCenter::init();
    AddObservers();
}

void QuickPlaySettingsDialog::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver(OptionsDialog::kCloseEvent, *this);
}

void QuickPlaySettingsDialog::Notify(const std::string& key, const Observer::EventData&) {
    if (key == OptionsDialog::kCloseEvent) QuickPlaySettingsDone();
}

// Types other than TABLE_SETTINGS get fixed positions (paired 0, withHelp 1, raisable 0) and read
// no filter.
void QuickPlaySettingsDialog::Start() {
    auto set = [](const engine::Handle<SwitchMenu>& s, int index) {
        if (auto* m = s.Get()) {
            m->SetDefaultValue(index);
            m->Redraw();
        }
    };
    // A first session (the user list is stored only when the client quits)
    // shows the defaults only until the player has stored a filter of their own.
    if (type == Type::TABLE_SETTINGS && Utils::IsUsersFirstSession() && !PlayerPreferences::GetQuickPlaySettings()) {
        set(raisable, 2);
        set(paired, 2);
        set(withHelp, 1);
    } else if (type == Type::TABLE_SETTINGS) {
        // These positions come from the session filter in GameState, not from the preferences.
        SetUserPrefs();
    } else {
        set(paired, 0);
        set(withHelp, 1);
        set(raisable, 0);
    }
}

void QuickPlaySettingsDialog::SetUserPrefs() {
    auto* gs = gameState.Get();
    // Without a session filter the switches are left as they are.
    if (!gs || !gs->QuickPlaySettings) return;
    // Undoes the session form: -1 becomes index 2, while 0 and 1 are used unchanged.
    auto index = [](int32_t v) { return v == -1 ? 2 : v; };
    const auto& q = *gs->QuickPlaySettings;
    for (auto [sw, v] : {std::pair{paired.Get(), q.pair}, std::pair{withHelp.Get(), q.help},
                         std::pair{raisable.Get(), q.raise}}) {
        if (!sw) continue;
        sw->SetDefaultValue(index(v));
        sw->Redraw();
    }
}

void QuickPlaySettingsDialog::QuickPlaySettingsDone() {
    // A missing switch counts as 2, that is any. With paired at 1, raisable at 2 and no withHelp,
    // the stored values are 1, 2, 2 and the session gets 1, -1, -1.
    auto idx = [](const engine::Handle<SwitchMenu>& s) { return s ? s->GetCurrentIndex() : 2; };
    Records::QuickPlayRequest stored;
    stored.pair = idx(paired);
    stored.raise = idx(raisable);
    stored.help = idx(withHelp);
    PlayerPreferences::Get().SaveQuickPlaySettings(stored);
    // Converted in a copy, so the stored record keeps the 2s that MainMenuController expects when
    // it reads it at its next start.
    Records::QuickPlayRequest session = stored;
    for (int32_t* v : {&session.pair, &session.raise, &session.help})
        if (*v == 2) *v = -1;
    Request = session;
    if (auto* gs = gameState.Get()) gs->QuickPlaySettings = session;
}

// ------------------------------------------------------------ settings page

void SettingsDialog::Awake() {
    auto bind = [](const engine::Handle<OnOffSwitch>& s, std::function<void(int)> fn) {
        if (auto* sw = s.Get()) sw->SetCallBack(std::move(fn));
    };
    bind(audio, [](int v) {
        PlayerPreferences::Get().SaveAudio(v);
        // Here 1 means muted: the volume goes to 0 at once, besides the value being saved.
        engine::audio::Output().SetListenerVolume(v == 1 ? 0.f : 1.f);
    });
    bind(invite, [](int v) { PlayerPreferences::Get().SaveInvite(v); });
    bind(friendRequest, [](int v) { PlayerPreferences::Get().SaveFriendRequest(v); });
    bind(jackpotWinNotif, [](int v) { PlayerPreferences::Get().SaveShowJackpotWinNotif(v); });
    bind(globalChat, [](int v) {
        spdlog::info("Save Global Chat : {}", v);
        PlayerPreferences::Get().SaveShowGlobalChat(v);
    });
}

void SettingsDialog::Start() { InvokeAfter(0.2f, [this] { LoadSwitches(); }); }

void SettingsDialog::LoadSwitches() {
    const auto prefs = PlayerPreferences::Get();
    // A new switch needs a pair here and a callback in Awake, and the array size must grow with
    // it.
    const std::array<std::pair<engine::Handle<OnOffSwitch>, std::string_view>, 5> keys{
        std::pair{audio, PlayerPreferences::AUDIO}, std::pair{invite, PlayerPreferences::INVITE},
        std::pair{jackpotWinNotif, PlayerPreferences::JACKPOT_WIN_NOTIF},
        std::pair{friendRequest, PlayerPreferences::FRIEND_REQUEST}, std::pair{globalChat, PlayerPreferences::GLOBAL_CHAT}};
    for (const auto& [sw, key] : keys) {
        auto* s = sw.Get();
        if (!s) continue;
        // Any stored value other than 1 becomes 0, so the switch is given only 0 or 1.
        const int v = prefs.GetIntegerWithKey(key) == 1 ? 1 : 0;
        s->SetState(v);
        s->SetPage(v);
    }
}

void SettingsDialog::playTutorial() {
    // Set before the scene change is requested, so that the flag is in place when the tutorial
    // scene comes up.
    if (auto* gs = Game::GameState::Instance()) gs->goTutorialFromMainMenu = true;
    if (auto* l = SceneLoad::SceneLoaderManager::Get()) l->GoToTutorialSCENE();
}

}  // namespace Lobby::Ui
