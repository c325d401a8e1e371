/*
 * Lets the player type a code and sends it to the server together with the connected game's token.
 * Each edit is turned into capitals in the field; Send refuses an empty code and otherwise starts
 * the Migrate routine. That routine either closes the dialog and opens the welcome dialog, or
 * shows the server's error text and leaves the dialog open. The builder at the end wires the
 * widgets to these methods and is registered as a template.
 */
#include "social/port_dialog.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/social_common.hpp"

namespace Social {

// Changes ASCII letters only, whatever the locale: "i" becomes "I", and the bytes of a letter such
// as "ı" stay as they are, so UTF-8 text is not damaged.
std::string UpperInvariant(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

// Without a "DialogCanvas" the dialog stays under its present parent and dialogController stays
// unset, which Migrate makes up for later. The scale starts at 0 in x and y so that the panel
// grows into view.
void PortDialog::Show() {
    if (auto* canvas = world().Find("DialogCanvas")) {
        if (auto* dc = canvas->GetComponent<DialogController>()) dialogController = dc->HandleAs<DialogController>();
        sceneObject().SetParent(canvas, false);
    }
    sceneObject().SetActive(true);
    sceneObject().SetLocalScale({0, 0, 1});
    engine::tween::Scale(sceneObject(), 1.f, 0.5f).SetEase(engine::Ease::OutBack);
}

void PortDialog::OnTextChanged(const std::string& text) {
    const std::string upper = UpperInvariant(text);
    // Writing without notification keeps the change from calling this method again, and text that
    // is already in capitals is not written at all.
    if (auto* f = codeField.Get(); f && f->text() != upper) f->SetTextWithoutNotify(upper);
}

void PortDialog::Send() {
    auto* f = codeField.Get();
    // Converted again, so the code sent does not depend on the change callback having run.
    const std::string code = UpperInvariant(f ? f->text() : std::string());
    if (code.empty()) {
        if (auto* l = responseMessage.Get()) l->SetText("Eksik kod girdin.");
        return;
    }
    StartRoutine(Migrate(code));
}

// The code is taken by value because the routine outlives Send, whose local string would be gone
// after the first wait.
engine::Routine PortDialog::Migrate(std::string code) {
    auto gateway = Chat::Socket().connectedGame();
    // With no connected game the token is sent as an empty string.
    std::vector<engine::HttpField> form{{"t", gateway ? gateway->token : std::string()}, {"c", std::move(code)}};
    auto op = Utils::Http().PostForm(DataHolders::Constants::MIGRATE(), std::move(form), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    // A failed request or an unreadable answer goes to the log only; the dialog stays open and the
    // code can be sent again.
    if (!r.Succeeded()) {
        spdlog::warn("migrate: {}", engine::HttpErrorName(r.error));
        co_return;
    }
    // With exceptions switched off, a bad or empty body gives a discarded value instead of
    // throwing inside the routine.
    const auto j = nlohmann::json::parse(r.body, nullptr, false);
    if (j.is_discarded() || !j.is_object()) {
        spdlog::warn("migrate: unreadable answer");
        co_return;
    }
    // Only a real boolean true counts; "success":"true" or 1 falls through to the error text.
    if (auto s = j.find("success"); s != j.end() && s->is_boolean() && s->get<bool>()) {
        // Copied before Dismiss, so opening the welcome dialog does not read a member of a dialog
        // that is on its way out.
        auto controller = dialogController;
        Dismiss();
        if (auto* dc = controller.Get()) dc->ShowWelcomeDialog();
        else if (auto* any = DialogController::OfDialogCanvas()) any->ShowWelcomeDialog();
        co_return;
    }
    if (auto e = j.find("error"); e != j.end() && e->is_string())
        if (auto* l = responseMessage.Get()) l->SetText(e->get<std::string>());
}

// The flag makes a close tap during the shrinking harmless: a second tween and a second Destroy
// are never started. The object is destroyed at the end, so showing the dialog again takes a new
// instance.
void PortDialog::Dismiss() {
    if (dismissing_) return;
    dismissing_ = true;
    auto self = HandleAs<PortDialog>();
    engine::tween::Scale(sceneObject(), 0.f, 0.5f).SetEase(engine::Ease::InBack).OnComplete([self] {
        if (auto* d = self.Get()) d->world().Destroy(d->sceneObject());
    });
}

namespace {

namespace ui = engine::ui;

engine::SceneObject* BuildPortDialog(engine::World& world, engine::SceneObject* parent) {
    auto& root = Dialogs::Root(world, parent, "PortCodeDialog");
    // Stays hidden until Show switches it on.
    root.SetActive(false);
    Dialogs::Backdrop(root, /*growing=*/false);
    auto& panel = Dialogs::Panel(root, {1000, 560});
    auto& body = Dialogs::BodyOf(panel);
    auto& dialog = root.AddComponent<PortDialog>();
    // The widget callbacks hold this handle and not a pointer, so one that fires after the dialog
    // is gone does nothing.
    const auto h = dialog.HandleAs<PortDialog>();
    Dialogs::Header(panel, "HESAP TAŞIMA", "portDialog_title");
    auto& field = ui::CreateInputField(body, "CodeField", {700, 90}, "", {0, 90});
    field.onValueChanged.Add([h](const std::string& t) {
        if (auto* d = h.Get()) d->OnTextChanged(t);
    });
    dialog.codeField = field.HandleAs<engine::InputField>();
    dialog.responseMessage =
        ui::CreateLabel(body, "ResponseMessage", "", 30, {800, 60}, {0, -10}, engine::Color::FromRgba8(255, 140, 140))
            .Fit(engine::TextOverflow::Shrink, 16)
            .HandleAs<engine::Label>();
    Dialogs::ButtonAt(panel, "SendButton", "Gönder", "button_green", 0, [h] { if (auto* d = h.Get()) d->Send(); },
                      "portDialog_send");
    ui::CreateButton(body, "CloseButton", "", {90, 90}, "close_button", {470, 250}).onClick.Add([h] {
        if (auto* d = h.Get()) d->Dismiss();
    });
    return &root;
}

}  // namespace

// Has to run before the dialog is first instantiated by this name.
void RegisterPortDialogTemplate() { engine::Resources::RegisterTemplate("PortCodeDialog", BuildPortDialog); }

}  // namespace Social
