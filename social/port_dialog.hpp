#pragma once
// The account migration code dialog ("PortCodeDialog"): the player types a
// code, which goes upper-cased to "/api/migrate" with the session token. On
// success the dialog closes and the welcome dialog opens; a refusal shows
// the server's text.

#include <string>

#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/label.hpp"

class DialogController;

namespace Social {

// Upper case by the ASCII rule only: a code's "i" becomes "I", never the
// Turkish dotted capital, and bytes outside ASCII are left as they are.
std::string UpperInvariant(std::string text);

class PortDialog : public engine::Component {
public:
    engine::Handle<engine::InputField> codeField;
    engine::Handle<engine::Label> responseMessage;
    engine::Handle<DialogController> dialogController;

    void Show();
    void OnTextChanged(const std::string& text);
    void Send();
    void Dismiss();

private:
    engine::Routine Migrate(std::string code);
    bool dismissing_ = false;
};

void RegisterPortDialogTemplate();

}  // namespace Social
