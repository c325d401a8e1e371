/*
 * Runs the dialog in which a player sets up a new table. Start puts the switches and the colour at
 * their defaults, connects the colour buttons and subscribes to VIP changes; Show and Notify then
 * keep the lock screen in line with the user's status. The choices stay in the controls, apart
 * from the colour, until CreateTableButton has BuildRequest gather them and passes the result to
 * onCreateTable. Widgets are reached through handles and skipped when absent, so a partly wired
 * dialog still works.
 */
#include "lobby/create_table_dialog.hpp"

#include <charconv>

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "lobby/lobby_services.hpp"
#include "lobby/room_pages.hpp"
#include "lobby/select_room_controller.hpp"
#include "lobby/switch_menu.hpp"
#include "table/themes/theme_config.hpp"

namespace Lobby::Ui {

namespace {
// Option 1 of a switch means yes; a switch that is not there counts as no.
bool Yes(const engine::Handle<SwitchMenu>& s) { return s && s->GetCurrentIndex() == 1; }
}  // namespace

void CreateTableDialog::Start() {
    themeColor = Records::Theme::BLUE;
    if (auto* img = CreateTableButtonImage.Get(); img && !CreateTableButtonSprites.empty())
        img->SetSprite(CreateTableButtonSprites[0]);
    for (size_t i = 0; i < ColorImage.size(); ++i)
        if (auto* o = ColorImage[i].Get())
            if (auto* b = o->GetComponent<engine::Button>()) b->onClick.Add([this, i] { ChangeColor(static_cast<int>(i)); });
    // Goes through the same path as a tap, so the preview, the marks and themeColor agree from the
    // start.
    ChangeColor(0);
    if (auto* s = roomSlider.Get()) s->InitSlider();
    if (auto* s = pairedSwitch.Get()) s->SetDefaultValue(1);
    if (auto* s = raisableSwitch.Get()) s->SetDefaultValue(1);
    if (auto* s = withHelpSwitch.Get()) s->SetDefaultValue(1);
    if (auto* s = isPrivateSwitch.Get()) s->SetDefaultValue(0);
    // The redraw comes after the defaults, so the switches show them. The round count gets no
    // default here and is drawn with the option it already has.
    for (auto* s : {pairedSwitch.Get(), raisableSwitch.Get(), withHelpSwitch.Get(), isPrivateSwitch.Get(),
                    roundCountSwitch.Get()})
        if (s) s->Redraw();
    Observer::ObserverCenter::init();
    AddObservers();
    // A handler set before Start is kept; the default one does nothing when there is no room
    // controller.
    if (!onCreateTable)
        onCreateTable = [](const Records::CreateTableRequest& r) {
            if (auto* c = SelectRoomController::instance()) c->OnCreateTable(r);
        };
    const auto& u = Variables::Get().user;
    // Without a loaded user the dialog counts as locked.
    ShowLock(u && u->isVip);
}

void CreateTableDialog::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver(Observer::CustomEvents::VIP_STATUS_UPDATE, *this);
}

void CreateTableDialog::Notify(const std::string& key, const Observer::EventData& response) {
    if (key != Observer::CustomEvents::VIP_STATUS_UPDATE) return;
    if (auto* v = response.As<Records::VipStatusUpdateResponse>()) ShowLock(v->isVip);
}

void CreateTableDialog::ShowLock(bool isVip) {
    // The lock screen and the create button are never switched on together: one shows exactly when
    // the other is hidden.
    if (auto* l = lockScreen.Get()) l->SetActive(!isVip);
    if (auto* b = CreateTableButtonImage.Get()) b->sceneObject().SetActive(isVip);
}

void CreateTableDialog::Show() {
    sceneObject().SetActive(true);
    const auto& u = Variables::Get().user;
    ShowLock(u && u->isVip);
}

void CreateTableDialog::Dismiss() { sceneObject().SetActive(false); }

void CreateTableDialog::ChangeColor(int k) {
    // The tints are the table's own colours, so the preview is the table.
    const auto& backgrounds = Game::ThemeConfig::ColorBgValues();
    const auto& lights = Game::ThemeConfig::ColorLightValues();
    const auto bg = backgrounds.find(k);
    const auto light = lights.find(k);
    // A colour missing from either table changes nothing at all, so the preview, the marks and
    // themeColor cannot end up with different colours.
    if (bg == backgrounds.end() || light == lights.end()) return;
    const auto i = static_cast<size_t>(k);
    if (auto* img = CreateTableButtonImage.Get(); img && i < CreateTableButtonSprites.size())
        img->SetSprite(CreateTableButtonSprites[i]);
    if (auto* g = backgroundColor.Get()) g->color = bg->second;
    if (auto* g = backgroundLightColor.Get()) g->color = light->second;
    themeColor = static_cast<Records::Theme>(k);
    for (size_t j = 0; j < ColorImage.size(); ++j) {
        auto* o = ColorImage[j].Get();
        auto* mark = o ? o->GetChild(0) : nullptr;
        auto* img = mark ? mark->GetComponent<engine::Image>() : nullptr;
        if (!img) continue;
        const auto& list = j == i ? ColorEnabledSprite : ColorDisabledSprite;
        if (j < list.size()) {
            img->SetSprite(list[j]);
            // Must follow the sprite change, as the size is taken from the new picture; the chosen
            // and unchosen marks need not be equally large.
            img->SetNativeSize();
        }
    }
}

Records::CreateTableRequest CreateTableDialog::BuildRequest() const {
    Records::CreateTableRequest r;
    if (auto* s = roomSlider.Get()) {
        r.roomId = s->GetRoomId();
        r.bet = s->GetBetSelected();
    }
    r.paired = Yes(pairedSwitch);
    r.raisable = Yes(raisableSwitch);
    r.withHelp = Yes(withHelpSwitch);
    r.isPrivate = Yes(isPrivateSwitch);
    if (auto* s = roundCountSwitch.Get()) {
        const std::string text = s->GetCurrentValue();
        int n = 0;
        const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
        // The whole text must be a number: "5 games" would parse as 5 but stops before the end, so
        // it is refused and totalGameCount keeps its default.
        if (ec == std::errc() && p == text.data() + text.size())
            r.totalGameCount = n;
        else
            spdlog::error("create table: game count option \"{}\" is not a number", text);
    }
    const auto& u = Variables::Get().user;
    r.isVip = u && u->isVip;
    r.color = themeColor;
    return r;
}

void CreateTableDialog::CreateTableButton() {
    // The request is complete before the handler runs, and the dialog closes afterwards whether or
    // not there is a handler.
    const auto request = BuildRequest();
    if (onCreateTable) onCreateTable(request);
    Dismiss();
}

void CreateTableDialog::VipButton() {
    Dismiss();
    Services().openVipShop();
}

}  // namespace Lobby::Ui
