#pragma once
// The promotion-code dialog (template "FizzoDialog", opened by the shop's
// promotion button and by campaigns): one field, whose text is kept in
// capitals (ASCII rule, whatever the player's language), a send button and
// a message line. The REST API checks the code: a success closes the dialog
// and shows the server's text as a toast; a refusal shows its reason in the
// dialog for another try.

#include <string>

#include "core/ui/dialogs/popup.hpp"
#include "engine/scene/handle.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"

namespace Store {

class FizzoDialog : public PopUp {
public:
    static constexpr const char* kTemplate = "FizzoDialog";
    static constexpr const char* kMissingCode = "Eksik kod girdin.";

    engine::Handle<engine::InputField> codeField;
    engine::Handle<engine::Label> responseMessage;
    bool isClose = false;

    // Upper-cases ASCII letters only (no language-dependent mapping).
    static std::string ToUpperAscii(std::string text);

    void Show() override;
    void Dismiss() override;
    void OnTextChanged(const std::string& text);
    void Send();
    engine::Routine RedeemCode(std::string code);
};

void RegisterPromotionCodeTemplate();

}  // namespace Store
