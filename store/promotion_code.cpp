/*
 * Builds the promotion-code dialog and redeems the code typed into it. Typing passes through
 * OnTextChanged, which rewrites the field in capitals; Send takes the text, starts RedeemCode with
 * it and empties the field. RedeemCode waits for the server and ends in Dismiss and a toast, or in
 * a text on the message line. The dialog's controls reach it through a handle that they check on
 * every call.
 */
#include "store/promotion_code.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/toasts/notify_message.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui_factory.hpp"

namespace Store {

using engine::Color;
using engine::Ease;
namespace tw = engine::tween;

std::string FizzoDialog::ToUpperAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

void FizzoDialog::Show() {
    if (auto* d = dialog.Get()) tw::Scale(*d, 1.f, 0.5f).SetEase(Ease::OutBack);
}

void FizzoDialog::Dismiss() {
    // A second press during the half second of shrinking must not start another tween and another
    // destruction.
    if (isClose) return;
    isClose = true;
    auto* d = dialog.Get();
    if (!d) return world().Destroy(sceneObject());
    const auto h = HandleAs<FizzoDialog>();
    tw::Scale(*d, 0.f, 0.5f).SetEase(Ease::InBack).OnComplete([h] {
        if (auto* f = h.Get()) {
            f->isClose = false;
            f->world().Destroy(f->sceneObject());
        }
    });
}

void FizzoDialog::OnTextChanged(const std::string& text) {
    // Set without notification, because a notifying change would call this method again from
    // inside itself.
    if (auto* f = codeField.Get()) f->SetTextWithoutNotify(ToUpperAscii(text));
}

void FizzoDialog::Send() {
    auto* f = codeField.Get();
    // The text is read before the field is emptied below; the other order would send an empty
    // code. A missing field also gives an empty code, which RedeemCode answers without a request.
    StartRoutine(RedeemCode(f ? ToUpperAscii(f->text()) : std::string()));
    if (f) f->SetTextWithoutNotify("");
}

// The code is taken by value: the routine goes on after Send has returned, when a reference to
// Send's temporary would dangle.
engine::Routine FizzoDialog::RedeemCode(std::string code) {
    if (code.empty()) {
        if (auto* l = responseMessage.Get()) l->SetText(kMissingCode);
        co_return;
    }
    auto op = Utils::Http().PostForm(DataHolders::Constants::FIZZO(), {{"t", Utils::SessionToken()}, {"c", code}},
                                     Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        spdlog::warn("promotion code: request failed ({})", r.status);
        co_return;
    }
    // With exceptions switched off, a body that is not JSON gives a discarded value, which is no
    // object and so ends in the warning below.
    const auto answer = nlohmann::json::parse(r.body, nullptr, false);
    if (!answer.is_object()) {
        spdlog::warn("promotion code: unreadable answer");
        co_return;
    }
    // A missing or null member gives nothing, a text comes without its quotes, and other values
    // come as JSON, so the number 42 reads "42".
    auto text = [&](const char* key) -> std::optional<std::string> {
        auto it = answer.find(key);
        if (it == answer.end() || it->is_null()) return std::nullopt;
        return it->is_string() ? it->get<std::string>() : it->dump();
    };
    const auto success = answer.find("success");
    // Only a JSON true is a success; 1 or the text "true" is handled as a refusal.
    if (success != answer.end() && success->is_boolean() && success->get<bool>()) {
        Dismiss();
        // A null member is already sorted out by the lambda; this test catches a server that sends
        // the word null as a text.
        if (auto e = text("error"); e && *e != "null") NotifyMessage::AddToQueue(*e, false);
        co_return;
    }
    if (auto e = text("error"))
        if (auto* l = responseMessage.Get()) l->SetText(*e);
}

namespace {

engine::SceneObject* BuildFizzoDialog(engine::World& world, engine::SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<FizzoDialog>(world, parent, FizzoDialog::kTemplate, 0.3f, {900, 520});
    auto* d = parts.root->GetComponent<FizzoDialog>();
    const auto h = d->HandleAs<FizzoDialog>();
    auto& body = Dialogs::BodyOf(*parts.panel);
    Dialogs::Header(*parts.panel, "PROMOSYON KODU", "fizzo_title");
    auto& field = engine::ui::CreateInputField(body, "CodeField", {600, 90}, "KOD", {0, 60});
    field.onValueChanged.Add([h](const std::string& t) {
        if (auto* f = h.Get()) f->OnTextChanged(t);
    });
    d->codeField = field.HandleAs<engine::InputField>();
    d->responseMessage =
        engine::ui::CreateLabel(body, "ResponseMessage", "", 30, {760, 60}, {0, -40}, Color::White())
            .Fit(engine::TextOverflow::Shrink, 16)
            .HandleAs<engine::Label>();
    Dialogs::ButtonAt(*parts.panel, "SendButton", "GÖNDER", "button_green", 0,
                      [h] { if (auto* f = h.Get()) f->Send(); }, "fizzo_send");
    auto& close = engine::ui::CreateButton(body, "CloseButton", "", {70, 70}, "close_button", {420, 230});
    close.onClick.Add([h] {
        if (auto* f = h.Get()) f->Dismiss();
    });
    parts.root->SetActive(true);
    return parts.root;
}

}  // namespace

void RegisterPromotionCodeTemplate() { engine::Resources::RegisterTemplate(FizzoDialog::kTemplate, BuildFizzoDialog); }

}  // namespace Store
