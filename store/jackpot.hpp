#pragma once
// The jackpot's dialogs and label: the win dialog (template
// "JackpotWinDialog", made by the session when the player wins the pot),
// which grows in, shows the chips won and closes itself 4 s later; the
// information dialog, shown and hidden with its panel growing and
// shrinking; and the label that shows the pot as it is when it starts.

#include <cstdint>

#include "core/services/store_services.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/label.hpp"

namespace Store {

class JackpotWin : public ::JackpotWinDialog {
public:
    static constexpr const char* kTemplate = "JackpotWinDialog";
    static constexpr float kGrowSeconds = 0.7f;
    static constexpr float kShownSeconds = 4;

    engine::Handle<engine::Label> amountText;
    engine::Handle<engine::SceneObject> dialog;  // the panel that grows and shrinks

    void Show() override;
    void Dismiss();
    void OnAnimFinished();

protected:
    void Start() override;
};

class JackPotInfoDialog : public engine::Component {
public:
    engine::Handle<engine::SceneObject> dialog;
    void Show();
    void Dismiss();
};

class JackpotText : public engine::Component {
public:
    engine::Handle<engine::Label> jackpotText;

protected:
    void Start() override;
};

// The scene's pot display (the object named "Jackpot") opens the
// information dialog, built over the scene. Nothing without such an object.
JackPotInfoDialog* AddJackpotInfo(engine::World& world);
// Registers the win dialog's template.
void RegisterJackpotTemplates();
// The information dialog on `parent` (hidden), and a pot label with a
// button that opens it.
JackPotInfoDialog& BuildJackpotInfoDialog(engine::SceneObject& parent);

}  // namespace Store
