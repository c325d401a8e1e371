/*
 * Builds and animates two dialogs whose panels scale in and out over a backdrop that keeps its
 * size. The win dialog is used once: Start writes the amount, Show grows the panel and sets a
 * timed Dismiss, and the end of the shrinking destroys it. The information dialog is built
 * inactive and reused, so its Dismiss ends by deactivating it. Delayed steps hold handles, since
 * the object may be gone when they run.
 */
#include "store/jackpot.hpp"

#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/util/utils.hpp"
#include "engine/io/resources.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Store {

using engine::Color;
using engine::Ease;
namespace tw = engine::tween;

// ------------------------------------------------------------- win dialog

void JackpotWin::Start() {
    // Amount is read once, so it must be set before Start runs; a later change doesn't reach the
    // label.
    if (auto* l = amountText.Get()) l->SetText(Utils::FormatMoney(Amount));
}

void JackpotWin::Show() {
    if (auto* d = dialog.Get()) tw::Scale(*d, 1.f, kGrowSeconds).SetEase(Ease::OutBack);
    const auto h = HandleAs<JackpotWin>();
    // The time counts from Show and includes the growing: of the 4 s, 0.7 s go to the growth,
    // about 3.3 s remain at full size, and the shrinking follows.
    InvokeAfter(kShownSeconds, [h] {
        if (auto* d = h.Get()) d->Dismiss();
    });
}

void JackpotWin::Dismiss() {
    auto* d = dialog.Get();
    // Without a panel there is no tween to wait for, so the dialog is destroyed at once instead of
    // staying on screen.
    if (!d) return OnAnimFinished();
    const auto h = HandleAs<JackpotWin>();
    tw::Scale(*d, 0.f, kGrowSeconds).SetEase(Ease::InBack).OnComplete([h] {
        if (auto* w = h.Get()) w->OnAnimFinished();
    });
}

// The component sits on the dialog's root, so the backdrop goes together with the panel.
void JackpotWin::OnAnimFinished() { world().Destroy(sceneObject()); }

namespace {

engine::SceneObject* BuildWinDialog(engine::World& world, engine::SceneObject* parent) {
    auto& root = Dialogs::Root(world, parent, JackpotWin::kTemplate);
    Dialogs::Backdrop(root, false);
    auto& panel = Dialogs::Panel(root, {900, 520});
    auto& body = Dialogs::BodyOf(panel);
    // The growth in Show starts from this scale, so the panel appears at about a third of its size
    // and not from nothing.
    body.SetLocalScale({0.3f, 0.3f, 1});
    auto& win = root.AddComponent<JackpotWin>();
    // The tween gets the body and not the root; scaling the root would shrink the backdrop too.
    win.dialog = body.GetHandle();
    Dialogs::Header(panel, "JACKPOT!", "jackpotWin_title");
    Dialogs::Message(panel, "Tebrikler, jackpotu kazandın!", "jackpotWin_message", 100, 20);
    auto& amount = engine::ui::CreateLabel(body, "Amount", "", 64, {700, 100}, {0, -110}, Color{1, 0.85f, 0.3f, 1});
    amount.bold = true;
    amount.Fit(engine::TextOverflow::Shrink, 20);
    win.amountText = amount.HandleAs<engine::Label>();
    return &root;
}

}  // namespace

// ----------------------------------------------------- information dialog

void JackPotInfoDialog::Show() {
    // The object is activated first, as it is built inactive and Dismiss leaves it so.
    sceneObject().SetActive(true);
    if (auto* d = dialog.Get()) tw::Scale(*d, 1.f, 0.5f).SetEase(Ease::OutBounce);
}

void JackPotInfoDialog::Dismiss() {
    auto* d = dialog.Get();
    if (!d) return sceneObject().SetActive(false);
    // The object is switched off only after the shrinking, so the closing can be seen. The panel
    // is left at scale 0, from which the next Show grows it again.
    const auto self = sceneObject().GetHandle();
    tw::Scale(*d, 0.f, 0.3f).SetEase(Ease::InBack).OnComplete([self] {
        if (auto* o = self.Get()) o->SetActive(false);
    });
}

JackPotInfoDialog& BuildJackpotInfoDialog(engine::SceneObject& parent) {
    auto& root = engine::ui::CreateStretched(parent, "JackPotInfoDialog");
    Dialogs::Backdrop(root, false);
    auto& panel = Dialogs::Panel(root, {900, 520});
    auto& body = Dialogs::BodyOf(panel);
    body.SetLocalScale({0, 0, 1});
    auto& info = root.AddComponent<JackPotInfoDialog>();
    info.dialog = body.GetHandle();
    Dialogs::Header(panel, "JACKPOT", "jackpotInfo_title");
    Dialogs::Message(panel, "", "jackpotInfo_message", 260, 20);
    const auto h = info.HandleAs<JackPotInfoDialog>();
    // As a child of the body, the close button grows and shrinks with the panel.
    auto& close = engine::ui::CreateButton(body, "CloseButton", "", {70, 70}, "close_button", {420, 230});
    close.onClick.Add([h] {
        if (auto* d = h.Get()) d->Dismiss();
    });
    root.SetActive(false);
    return info;
}

JackPotInfoDialog* AddJackpotInfo(engine::World& world) {
    auto* pot = world.Find("Jackpot");
    // Returning before anything is built keeps a scene without a pot free of an unused canvas.
    if (!pot) return nullptr;
    auto& canvas = engine::ui::CreateCanvas(world, "JackpotCanvas", 30);
    auto& info = BuildJackpotInfoDialog(canvas.sceneObject());
    auto& button = pot->AddComponent<engine::Button>();
    // The picture must already be on the pot to become the button's target; AddTablePot adds a
    // clear one before it calls this.
    if (auto* g = pot->GetComponent<engine::Image>()) button.targetGraphic = g->HandleAs<engine::Graphic>();
    const auto h = info.HandleAs<JackPotInfoDialog>();
    button.onClick.Add([h] {
        if (auto* d = h.Get()) d->Show();
    });
    return &info;
}

// This must run before the win dialog is requested by its template name.
void RegisterJackpotTemplates() { engine::Resources::RegisterTemplate(JackpotWin::kTemplate, BuildWinDialog); }

}  // namespace Store
