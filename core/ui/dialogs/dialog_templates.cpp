#include "core/ui/dialogs/dialog_templates.hpp"

#include <functional>
#include <string>
#include <type_traits>

#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/social_dialogs.hpp"
#include "core/ui/dialogs/standard_dialogs.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "engine/anim/particles.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Dialogs {
namespace {

using engine::Color;
using engine::Image;
using engine::Label;
using engine::SceneObject;
using engine::TextAnchor;
using engine::Vec2;
using engine::World;

constexpr Vec2 kPanelSize{1040, 600};
constexpr Color kTitleColor = Color::FromRgba8(255, 226, 140);
constexpr Color kTextColor = Color::FromRgba8(240, 244, 250);
constexpr Color kBackdropColor = Color::FromRgba8(4, 8, 16, 170);
// Dialogs that grow from a small scale carry a backdrop this many times the
// screen, so that it covers the screen from the first frame of the growth.
constexpr float kGrowingBackdropScale = 3;
constexpr float kYesNoStartScale = 0.4f;


// The template's top object: stretched over `parent` (a root when none).
SceneObject& Root(World& world, SceneObject* parent, std::string name) {
    if (parent) return engine::ui::CreateStretched(*parent, std::move(name));
    auto& o = world.CreateObject(std::move(name));
    engine::RectTransform::Ensure(o).StretchToParent();
    return o;
}

Image& Backdrop(SceneObject& parent, bool growing) {
    Image* img = nullptr;
    if (growing) {
        img = &engine::ui::CreateImage(parent, "Background", "", engine::kReferenceResolution * kGrowingBackdropScale,
                                       {0, 0}, kBackdropColor);
    } else {
        auto& o = engine::ui::CreateStretched(parent, "Background");
        img = &o.AddComponent<Image>();
        img->color = kBackdropColor;
    }
    img->sceneObject().AddComponent<engine::CanvasGroup>();
    return *img;
}

// A localised label: the authored text stays until the key has a text.
void Localize(Label& label, std::string key) { label.sceneObject().AddComponent<LocalizedText>(std::move(key)); }

// The dialog body "Dialog": a soft shadow that lifts it off the backdrop,
// and the panel that holds the title, text and buttons.
Image& Panel(SceneObject& parent, Vec2 size = kPanelSize) {
    auto& body = engine::ui::CreateRect(parent, "Dialog", size);
    auto& shadow = engine::ui::CreateImage(body, "Shadow", "shadow", size + Vec2{160, 160}, {0, -18});
    shadow.raycastTarget = false;
    return engine::ui::CreatePanel(body, "Panel", "dialog_bg", size);
}

SceneObject& BodyOf(Image& panel) { return *panel.sceneObject().parent(); }

Label& Header(Image& panel, std::string title, std::string key = {}) {
    const Vec2 size = panel.rectTransform().size();
    auto& ribbon = engine::ui::CreatePanel(panel.sceneObject(), "Header", "popup_header", {600, 104}, {0, size.y / 2});
    auto& label = engine::ui::CreateLabel(ribbon.sceneObject(), "Title", std::move(title), 46, {560, 96}, {0, 0},
                                          kTitleColor, TextAnchor::MiddleCenter);
    label.bold = true;
    label.wrap = false;
    if (!key.empty()) Localize(label, std::move(key));
    return label;
}

Label& Message(Image& panel, std::string text, std::string key = {}, float height = 300, float y = 40) {
    const Vec2 size = panel.rectTransform().size();
    auto& label = engine::ui::CreateLabel(panel.sceneObject(), "Message", std::move(text), 46,
                                          {size.x - 140, height}, {0, y}, kTextColor, TextAnchor::MiddleCenter);
    label.lineSpacing = 1.1f;
    if (!key.empty()) Localize(label, std::move(key));
    return label;
}

// A button under the panel's message; its label is the child "Text".
Label& ButtonAt(Image& panel, std::string name, std::string text, std::string_view sprite, float x,
                std::function<void()> onClick, std::string key = {}) {
    const Vec2 size = panel.rectTransform().size();
    auto& button = engine::ui::CreateButton(panel.sceneObject(), std::move(name), std::move(text), {360, 116}, sprite,
                                            {x, -size.y / 2 + 108});
    button.onClick.Add(std::move(onClick));
    auto* label = button.sceneObject().Find("Text")->GetComponent<Label>();
    label->fontSize = 44;
    if (!key.empty()) Localize(*label, std::move(key));
    return *label;
}

// ------------------------------------------------------------ YesNoDialog / DefaultDialog

template <class T>
SceneObject* BuildYesNo(World& world, SceneObject* parent, const char* name) {
    auto& root = Root(world, parent, name);
    root.SetLocalScale({kYesNoStartScale, kYesNoStartScale, 1});
    auto& dialog = root.AddComponent<T>();
    const auto h = dialog.template HandleAs<YesNoDialog>();
    Backdrop(root, /*growing=*/true);
    auto& panel = Panel(root);
    auto& title = Header(panel, "OKEY 101");
    if constexpr (std::is_same_v<T, DefaultDialog>) dialog.headerText = title.template HandleAs<Label>();
    (void)title;
    dialog.messageText = Message(panel, "").template HandleAs<Label>();
    dialog.yesButtonText =
        ButtonAt(panel, "YesButton", "", "button_green", -200, [h] { if (auto* d = h.Get()) d->YesButton(); })
            .template HandleAs<Label>();
    dialog.noButtonText =
        ButtonAt(panel, "NoButton", "", "button_red", 200, [h] { if (auto* d = h.Get()) d->NoButton(); })
            .template HandleAs<Label>();
    dialog.okButtonText =
        ButtonAt(panel, "OkButton", "", "button_green", 0, [h] { if (auto* d = h.Get()) d->OkButton(); })
            .template HandleAs<Label>();
    // The type decides which buttons show (0.1 s after Show); none before.
    for (const char* b : {"YesButton", "NoButton", "OkButton"}) panel.sceneObject().Find(b)->SetActive(false);
    root.SetActive(false);  // not shown until Show
    return &root;
}

// ------------------------------------------------------------ PopUp dialogs

struct PopUpParts {
    SceneObject* root;
    Image* panel;
};

// root [T] -> Content (first child) -> Background + Panel. Fields are set
// before the component wakes, as a scene would have them.
template <class T>
PopUpParts BuildPopUp(World& world, SceneObject* parent, const char* name, float panelStartScale,
                      Vec2 panelSize = kPanelSize) {
    auto& root = Root(world, parent, name);
    root.SetActive(false);
    auto& content = engine::ui::CreateStretched(root, "Content");
    auto& backdrop = Backdrop(content, /*growing=*/false);
    auto& panel = Panel(content, panelSize);
    auto& body = BodyOf(panel);
    body.SetLocalScale({panelStartScale, panelStartScale, 1});
    auto& popup = root.AddComponent<T>();
    popup.transparentBgImage = backdrop.HandleAs<Image>();
    popup.dialog = body.GetHandle();
    popup.dialogRectTransform = body.template GetComponentHandle<engine::RectTransform>();
    return {&root, &panel};
}

SceneObject* BuildConnectionLost(World& world, SceneObject* parent) {
    auto parts = BuildPopUp<ConnectionLostDialog>(world, parent, "ConnectionLostDialog", 0);
    auto* dialog = parts.root->GetComponent<ConnectionLostDialog>();
    const auto h = dialog->HandleAs<ConnectionLostDialog>();
    Header(*parts.panel, "BAĞLANTI KOPTU", "connectionLostDialog_title");
    Message(*parts.panel, "Sunucuyla bağlantı kurulamadı. Lütfen internet bağlantını kontrol edip tekrar giriş yap.",
            "connectionLostDialog_message");
    ButtonAt(*parts.panel, "OkButton", "Tamam", "button_green", 0, [h] { if (auto* d = h.Get()) d->OkButton(); },
             "button_ok");
    parts.root->SetActive(true);
    return parts.root;
}

SceneObject* BuildVersionUpdate(World& world, SceneObject* parent) {
    auto parts = BuildPopUp<VersionUpdateDialog>(world, parent, "VersionUpdateDialog", 0);
    auto* dialog = parts.root->GetComponent<VersionUpdateDialog>();
    const auto h = dialog->HandleAs<VersionUpdateDialog>();
    Header(*parts.panel, "YENİ SÜRÜM", "versionUpdateDialog_title");
    Message(*parts.panel, "Oyunun yeni bir sürümü var. Oynamaya devam etmek için lütfen güncelle.",
            "versionUpdateDialog_message");
    ButtonAt(*parts.panel, "UpdateButton", "GÜNCELLE", "button_green", 0,
             [h] { if (auto* d = h.Get()) d->GotoAppStore(); }, "versionUpdateDialog_button");
    parts.root->SetActive(true);
    return parts.root;
}

SceneObject* BuildFriendAcceptReject(World& world, SceneObject* parent) {
    auto parts = BuildPopUp<FriendAcceptRejectDialog>(world, parent, "FriendAcceptRejectDialog", 1);
    auto* dialog = parts.root->GetComponent<FriendAcceptRejectDialog>();
    const auto h = dialog->HandleAs<FriendAcceptRejectDialog>();
    Header(*parts.panel, "ARKADAŞLIK İSTEĞİ", "friendRequestDialog_title");
    dialog->messageText = Message(*parts.panel, "").HandleAs<Label>();
    ButtonAt(*parts.panel, "AcceptButton", "Kabul Et", "button_green", -200,
             [h] { if (auto* d = h.Get()) d->AcceptButton(); }, "invitePopup_acceptButtonText");
    ButtonAt(*parts.panel, "RejectButton", "Reddet", "button_red", 200,
             [h] { if (auto* d = h.Get()) d->RejectButton(); }, "invitePopup_rejectButtonText");
    parts.root->SetActive(true);
    return parts.root;
}

SceneObject* BuildMinimumLevel(World& world, SceneObject* parent) {
    auto parts = BuildPopUp<MinimumLevelRequiredDialog>(world, parent, "MinimumLevelRequiredDialog", 1);
    auto* dialog = parts.root->GetComponent<MinimumLevelRequiredDialog>();
    const auto h = dialog->HandleAs<MinimumLevelRequiredDialog>();
    Header(*parts.panel, "OKEY 101");
    dialog->messageText = Message(*parts.panel, "").HandleAs<Label>();
    ButtonAt(*parts.panel, "OkButton", "Tamam", "button_green", 0, [h] { if (auto* d = h.Get()) d->OkButton(); },
             "MinimumLevelRequiredDialog_buttonText");
    parts.root->SetActive(true);
    return parts.root;
}

// ------------------------------------------------------------ WelcomeDialog

SceneObject* BuildWelcome(World& world, SceneObject* parent) {
    auto& root = Root(world, parent, "WelcomeDialog");
    root.SetActive(false);
    root.SetLocalScale({kYesNoStartScale, kYesNoStartScale, 1});
    Backdrop(root, /*growing=*/true);
    auto& glow = engine::ui::CreateImage(root, "Glow", "light", {1500, 1100}, {0, 30},
                                         Color::FromRgba8(255, 214, 110, 150));
    glow.raycastTarget = false;
    auto& panel = Panel(root, {1040, 640});
    // Sparks rising from behind the panel.
    auto& sparksObject = engine::ui::CreateRect(root, "Particles", {10, 10}, {0, -120});
    auto& sparks = sparksObject.AddComponent<engine::ParticleSystem>();
    sparks.sprite = engine::LoadSprite("spark");
    sparks.startColor = Color::FromRgba8(255, 226, 120);
    sparks.startColor2 = Color::FromRgba8(255, 255, 255);
    sparks.startSize = 30;
    sparks.startSpeed = 520;
    sparks.spreadAngle = 120;
    sparks.gravity = 300;
    sparks.rateOverTime = 26;
    sparks.shapeRadius = 260;
    sparks.raycastTarget = false;
    sparksObject.SetActive(false);
    auto& dialog = root.AddComponent<WelcomeDialog>();
    dialog.pS = sparks.HandleAs<engine::ParticleSystem>();
    const auto h = dialog.HandleAs<WelcomeDialog>();
    Header(panel, "HOŞ GELDİN!", "welcomeDialog_title");
    Message(panel, "Hesabın başarıyla aktarıldı. Çiplerin ve seviyen seni bekliyor. İyi oyunlar!",
            "welcomeDialog_message");
    ButtonAt(panel, "OkButton", "Tamam", "button_green", 0, [h] { if (auto* d = h.Get()) d->Dismiss(); },
             "button_ok");
    root.SetActive(true);
    return &root;
}

}  // namespace

void RegisterDialogTemplates() {
    using engine::Resources;
    Resources::RegisterTemplate("YesNoDialog", [](World& w, SceneObject* p) {
        return BuildYesNo<YesNoDialog>(w, p, "YesNoDialog");
    });
    Resources::RegisterTemplate("DefaultDialog", [](World& w, SceneObject* p) {
        return BuildYesNo<DefaultDialog>(w, p, "DefaultDialog");
    });
    Resources::RegisterTemplate("ConnectionLostDialog", BuildConnectionLost);
    Resources::RegisterTemplate("VersionUpdateDialog", BuildVersionUpdate);
    Resources::RegisterTemplate("WelcomeDialog", BuildWelcome);
    Resources::RegisterTemplate("FriendAcceptRejectDialog", BuildFriendAcceptReject);
    Resources::RegisterTemplate("MinimumLevelRequiredDialog", BuildMinimumLevel);
}

engine::SceneObject& CreateDialogCanvas(World& world) {
    auto& canvas = engine::ui::CreateCanvas(world, std::string(DialogController::kCanvasName), 100);
    canvas.sceneObject().AddComponent<DialogController>();
    auto& container = world.CreateObject(std::string(DialogController::kContainerName));
    engine::RectTransform::Ensure(container);
    container.SetActive(false);
    return canvas.sceneObject();
}

}  // namespace Dialogs
