#pragma once
// The general message dialog: a message and up to three buttons (yes and
// no, or OK, or none). A caller takes one from the dialog controller, sets
// the type, texts and callbacks, and shows it; it grows in over 0.4 s, fills
// its labels 0.1 s after Show (so texts set just after Show still appear),
// and a button shrinks it away over 0.4 s and runs its callback at once.
// Not a PopUp.

#include <functional>
#include <string>

#include "core/ui/dialogs/dialog_host.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/label.hpp"

class YesNoDialog : public engine::Component {
public:
    // The canvas it is shown on (set by the dialog controller that made it,
    // else the active scene's dialog canvas, found when first needed).
    engine::Handle<DialogHost> host;

    enum class DialogType : int { TEXT_ONLY = 0, YES_NO = 1, OK = 2 };
    enum class Reason : int { AUTH_ERROR = 0, VERSION_UPDATE = 1 };
    using OnYes = std::function<void()>;
    using OnNo = std::function<void()>;
    using OnOk = std::function<void()>;

    static constexpr float kAnimSeconds = 0.4f;
    static constexpr float kFillDelaySeconds = 0.1f;

    // Each button is its label's parent object.
    engine::Handle<engine::Label> messageText, yesButtonText, noButtonText, okButtonText;
    DialogType Type = DialogType::TEXT_ONLY;
    Reason reason = Reason::AUTH_ERROR;
    std::string messageString, yesButtonString, noButtonString, okButtonString;
    OnYes onYes;
    OnNo onNo;
    OnOk onOk;

    void SetType(DialogType type) { Type = type; }
    void SetReason(Reason r) { reason = r; }
    void SetMessageString(std::string s) { messageString = std::move(s); }
    void SetYesButtonString(std::string s) { yesButtonString = std::move(s); }
    void SetNoButtonString(std::string s) { noButtonString = std::move(s); }
    void SetOkButtonString(std::string s) { okButtonString = std::move(s); }

    // Under the scene's dialog canvas (keeping local placement and scale).
    void Show();
    // The same under `parent`.
    void Show(engine::SceneObject& parent);
    // The same under the object tagged "PrivateChatCanvasTag".
    void ShowOnPrivateChatCanvas();
    // Shows the buttons of the type and puts the texts into the labels.
    virtual void SetFields();
    // Shrinks to 0 over 0.4 s, then destroys the dialog. Only the first call
    // counts.
    void Dismiss();
    // Moves it under the scene's "DialogContainer".
    void DetachFromCanvas();

    // The buttons: dismiss, then run the callback (when set). Ignored once
    // the dialog is being dismissed.
    void YesButton();
    void NoButton();
    void OkButton();

    bool IsDismissing() const { return dismissing_; }

protected:
    void Awake() override;

private:
    void ShowUnder(engine::SceneObject* parent);
    void Press(const std::function<void()>& callback);
    bool dismissing_ = false;
};

// A YesNoDialog with a header; nothing fills the header.
class DefaultDialog : public YesNoDialog {
public:
    engine::Handle<engine::Label> headerText;
    std::string headerString;
};
