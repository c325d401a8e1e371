/*
 * Runs the client's dialogs through their life in a small world: made from a template, grown,
 * pressed, shrunk and destroyed. The fixture registers the templates, installs services that count
 * their calls and loads a scene with a dialog canvas; a test then makes a dialog, steps frames and
 * looks at scales, active flags and handles. Checks are placed shortly before and after the moment
 * a delay or animation ends, so changing a duration in the dialogs usually means changing the
 * matching Run here.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/app/localization_manager.hpp"
#include "core/events/observer_center.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_services.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/dialogs/standard_dialogs.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rich_text.hpp"

namespace {

using engine::SceneObject;

// The length of one stepped frame; Run turns seconds into a whole number of these.
constexpr float kFrame = 1.f / 60;

// Records every delivery of the keys it listens to.
class Listener : public engine::Component, public Observer::ISubject {
public:
    // Must be filled before AddObservers, which registers for the keys present at that moment.
    std::vector<std::string> keys;
    std::vector<std::string> received;
    void AddObservers() override {
        for (const auto& k : keys) Observer::ObserverCenter::Get().AddObserver(k, *this);
    }
    // Keeps the key and drops the event data, so repeated deliveries show up as repeated entries.
    void Notify(const std::string& key, const Observer::EventData&) override { received.push_back(key); }
    engine::Handle<SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }
};

class DialogsTest : public ::testing::Test {
protected:
    // The templates and services are in place before the scene loads, so a dialog can be made as
    // soon as the canvas exists.
    void SetUp() override {
        Dialogs::RegisterDialogTemplates();
        world_ = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
        world_->EmplaceService<engine::Settings>(
            *world_, std::filesystem::path(::testing::TempDir()) / "okey_dialogs_settings.json");
        Dialogs::DialogServices services;
        // The two counters stand in for leaving to the login scene and opening the store, so tests
        // can check how often and when each is asked for.
        services.goToLoginScene = [this] { ++loginCalls_; };
        services.openAppStore = [this] { ++storeCalls_; };
        Dialogs::SetServices(services);
        // Scene 0 is the login scene, 1 the main menu; each has its dialog canvas.
        world_->RegisterScene(0, "_SCENE_LOGIN", [](engine::World& w) { Dialogs::CreateDialogCanvas(w); });
        world_->RegisterScene(1, "_SCENE_MAINMENU", [](engine::World& w) { Dialogs::CreateDialogCanvas(w); });
        // Starting in the main menu matters: dialogs that return to login call goToLoginScene only
        // when the active scene is not the login scene.
        world_->LoadScene(1);
        Step();
    }
    // The world goes first, while the services are still installed. They are then replaced because
    // their lambdas capture this fixture, which is about to be destroyed.
    void TearDown() override {
        world_.reset();
        Dialogs::SetServices({});
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) world_->Step(kFrame);
    }
    // Rounds up to whole frames. The small subtraction keeps float error from adding a frame: 0.1
    // s is about 6 frames, and ceil(5.999) gives 6 even if the division came out slightly above 6.
    void Run(float seconds) { Step(static_cast<int>(std::ceil(seconds / kFrame - 1e-3f))); }
    // Looked up on each call, so it follows a scene change; a scene with a dialog canvas must be
    // loaded.
    DialogController& Controller() { return *DialogController::OfDialogCanvas(); }
    static float ScaleOf(const SceneObject& o) { return o.localScale().x; }
    // A button is hidden by switching off the label's parent object, so the parent's flag is read
    // rather than the label's own.
    static bool ButtonShown(const engine::Handle<engine::Label>& label) {
        return label->sceneObject().parent()->activeSelf();
    }

    std::unique_ptr<engine::World> world_;
    int loginCalls_ = 0;
    int storeCalls_ = 0;
};

TEST_F(DialogsTest, YesNoDialogGrowsFillsLateAndShrinksAwayOnAButton) {
    auto* dialog = Controller().GetYesNoDialog();
    ASSERT_TRUE(dialog);
    // The handle turns false once the object is destroyed, which lets the test check the end of
    // the dialog without touching a dead pointer.
    auto object = dialog->sceneObject().GetHandle();
    EXPECT_LT(ScaleOf(*object), 0.5f);  // the template starts small
    EXPECT_FALSE(object->activeSelf());  // and is not shown before Show
    EXPECT_EQ(object->parent(), &Controller().sceneObject());
    int yes = 0, no = 0;
    dialog->SetType(YesNoDialog::DialogType::YES_NO);
    dialog->SetMessageString("first");
    dialog->onYes = [&] { ++yes; };
    dialog->onNo = [&] { ++no; };
    dialog->Show();
    Step(3);  // 0.05 s: nothing filled yet
    EXPECT_EQ(dialog->messageText->text, "");
    EXPECT_FALSE(ButtonShown(dialog->yesButtonText));
    // Texts set after Show still count, because SetFields reads the stored strings only when its
    // delayed call fires.
    dialog->SetMessageString("changed within 0.1 s");
    dialog->SetYesButtonString("Evet");
    dialog->SetNoButtonString("Hayır");
    Run(0.1f);
    EXPECT_EQ(dialog->messageText->text, "changed within 0.1 s");
    EXPECT_EQ(dialog->yesButtonText->text, "Evet");
    EXPECT_EQ(dialog->noButtonText->text, "Hayır");
    // 3 + 6 + 18 frames have now run, 0.45 s since Show, and the grow must have finished.
    Run(0.3f);
    EXPECT_NEAR(ScaleOf(*object), 1.f, 1e-4f);

    // A button: the callback runs at once, while the dialog shrinks.
    dialog->YesButton();
    EXPECT_EQ(yes, 1);
    EXPECT_TRUE(object);
    Run(0.3f);
    // InBack first swells slightly past 1 before shrinking, so this check needs a point late in
    // the animation.
    EXPECT_LT(ScaleOf(*object), 0.9f);
    // Taps during the shrink do nothing.
    dialog->YesButton();
    dialog->NoButton();
    dialog->OkButton();
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
    Run(0.15f);
    EXPECT_FALSE(object);
}

// Each type is checked through a complete show and dismiss, as the buttons are switched only when
// the delayed fill runs.
TEST_F(DialogsTest, ButtonTableFollowsTheType) {
    struct Case {
        YesNoDialog::DialogType type;
        bool yes, no, ok;
    };
    const Case cases[] = {
        {YesNoDialog::DialogType::TEXT_ONLY, false, false, false},
        {YesNoDialog::DialogType::YES_NO, true, true, false},
        {YesNoDialog::DialogType::OK, false, false, true},
    };
    for (const auto& c : cases) {
        auto* dialog = Controller().GetYesNoDialog();
        dialog->SetType(c.type);
        dialog->SetOkButtonString("TAMAM");
        dialog->Show();
        Run(0.5f);
        EXPECT_EQ(ButtonShown(dialog->yesButtonText), c.yes) << static_cast<int>(c.type);
        EXPECT_EQ(ButtonShown(dialog->noButtonText), c.no) << static_cast<int>(c.type);
        EXPECT_EQ(ButtonShown(dialog->okButtonText), c.ok) << static_cast<int>(c.type);
        // The text is filled in for every type, even where the OK button itself stays hidden.
        EXPECT_EQ(dialog->okButtonText->text, "TAMAM");
        if (c.type == YesNoDialog::DialogType::TEXT_ONLY) {
            // No button: it stays until code dismisses it.
            auto object = dialog->sceneObject().GetHandle();
            // Five seconds is far longer than the fill delay and the grow, so a dialog that closed
            // by itself would be noticed.
            Run(5);
            EXPECT_TRUE(object);
        }
        // The wait after Dismiss lets the shrink finish and destroy this dialog before the next
        // case makes its own.
        dialog->Dismiss();
        Run(0.5f);
    }
}

// Goes through the Button component instead of calling OkButton, so the template's wiring is
// tested too.
TEST_F(DialogsTest, ButtonsArePressedThroughTheirControls) {
    auto* dialog = Controller().GetYesNoDialog();
    int ok = 0;
    dialog->SetType(YesNoDialog::DialogType::OK);
    dialog->onOk = [&] { ++ok; };
    dialog->Show();
    Run(0.5f);
    auto* button = dialog->okButtonText->sceneObject().parent()->GetComponent<engine::Button>();
    ASSERT_TRUE(button);
    // The first press marks the dialog as dismissing before the callback runs; the second finds
    // that mark and returns.
    button->Press();
    button->Press();  // the double tap
    EXPECT_EQ(ok, 1);
}

TEST_F(DialogsTest, NotEnoughMoneyDialogAsksForTheStore) {
    // Gives LocalizationManager::Get() an instance to return, so the button's expected text can be
    // looked up below.
    world_->CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
    auto& listener = world_->CreateObject("Listener").AddComponent<Listener>();
    listener.keys = {"OPEN_PURCHASE_PANEL_EVENT"};
    listener.AddObservers();

    Records::FailedResponse failure;  // an empty message
    Controller().ShowNotEnoughMoneyDialog(failure);
    Run(0.5f);
    auto* dialog = world_->FindObjectOfType<DefaultDialog>();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->messageText->text, "");
    EXPECT_EQ(dialog->okButtonText->text, LocalizationManager::Get()->GetLocalizedValue("store").value());
    EXPECT_TRUE(ButtonShown(dialog->okButtonText));
    dialog->OkButton();
    Step(2);
    // Comparing the whole list demands exactly one delivery; a second one would fail the test as
    // well as none.
    EXPECT_EQ(listener.received, std::vector<std::string>{"OPEN_PURCHASE_PANEL_EVENT"});
}

TEST_F(DialogsTest, MissingTemplateGivesNothing) {
    // Without the template the controller must return null instead of a broken dialog. Registering
    // the templates again below makes the same call succeed.
    engine::Resources::UnregisterTemplate("YesNoDialog");
    EXPECT_EQ(Controller().GetYesNoDialog(), nullptr);
    EXPECT_EQ(Controller().GetinvitePopup(), nullptr);  // the social screens register it
    Dialogs::RegisterDialogTemplates();
    EXPECT_NE(Controller().GetYesNoDialog(), nullptr);
}

TEST_F(DialogsTest, PopUpShowDismissAndScaleAnimations) {
    // A plain popup frame, as every PopUp template has it.
    engine::Resources::RegisterTemplate("PlainPopUp", [](engine::World& w, SceneObject* parent) {
        auto parts = Dialogs::BuildPopUp<PopUp>(w, parent, "PlainPopUp", 1);
        parts.root->SetActive(true);
        return parts.root;
    });
    // The popup starts in the container, so the parent check after Show proves that Show moved it
    // to the canvas.
    auto* object = engine::Resources::Instantiate("PlainPopUp", world_->Find("DialogContainer", true));
    auto* popup = object->GetComponent<PopUp>();

    popup->Show();
    ASSERT_TRUE(popup->backgroundCanvasGroup);  // taken from the backdrop when it woke
    EXPECT_EQ(object->parent(), &Controller().sceneObject());
    EXPECT_TRUE(object->GetChild(0)->activeSelf());
    EXPECT_TRUE(popup->backgroundCanvasGroup->blocksRaycasts);
    popup->Dismiss();  // hidden, still there, can be shown again
    EXPECT_FALSE(object->GetChild(0)->activeSelf());
    EXPECT_FALSE(popup->backgroundCanvasGroup->blocksRaycasts);
    // The overload with a flag ignores its value and does the same as Show().
    popup->Show(true);
    EXPECT_TRUE(object->GetChild(0)->activeSelf());

    object->SetLocalScale({0.3f, 0.3f, 1});
    // Switched off by hand so that the end of the grow can be seen to switch it on.
    popup->transparentBgImage->SetEnabled(false);
    popup->ShowWithScaleAnimation2();
    EXPECT_NEAR(ScaleOf(*object), 0.3f, 1e-6f);  // keeps the template's scale, then grows
    // 15 of the 30 frames of the 0.5 s grow: the backdrop must still be off. The next Run reaches
    // 0.55 s, past the end.
    Run(0.25f);
    EXPECT_FALSE(popup->transparentBgImage->enabled());
    Run(0.3f);
    EXPECT_NEAR(ScaleOf(*object), 1.f, 1e-4f);
    EXPECT_TRUE(popup->transparentBgImage->enabled());

    auto handle = object->GetHandle();
    popup->DismissWithScaleAnimation();
    EXPECT_FALSE(popup->transparentBgImage->enabled());
    popup->DismissWithScaleAnimation();  // once only
    // 0.45 s is just short of the 0.5 s shrink, so the popup still exists; another 0.1 s takes it
    // past the end and it is destroyed.
    Run(0.45f);
    EXPECT_TRUE(handle);
    Run(0.1f);
    EXPECT_FALSE(handle);
}

TEST_F(DialogsTest, ConnectionLostDialogReturnsToLoginOnce) {
    // Made without a parent, so Show has to find the scene's dialog canvas itself.
    auto* object = engine::Resources::Instantiate("ConnectionLostDialog", nullptr);
    auto* dialog = object->GetComponent<ConnectionLostDialog>();
    auto body = dialog->dialog;
    EXPECT_EQ(ScaleOf(*body), 0.f);
    dialog->Show();
    EXPECT_EQ(object->parent(), &Controller().sceneObject());
    Run(0.4f);
    EXPECT_NEAR(ScaleOf(*body), 1.f, 1e-4f);

    auto handle = object->GetHandle();
    dialog->OkButton();
    dialog->OkButton();
    // At 0.3 s the 0.4 s shrink is still running, so neither the destruction nor the return to
    // login may have happened. At 0.45 s both have, and the second press has added no second call.
    Run(0.3f);
    EXPECT_TRUE(handle);
    EXPECT_EQ(loginCalls_, 0);
    Run(0.15f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(loginCalls_, 1);
}

TEST_F(DialogsTest, ConnectionLostDialogOnTheLoginSceneOnlyGoes) {
    // Here the active scene's name matches the login scene, so closing destroys the dialog but
    // skips goToLoginScene.
    world_->LoadScene(0);
    Step();
    auto* dialog = engine::Resources::Instantiate("ConnectionLostDialog", nullptr)->GetComponent<ConnectionLostDialog>();
    auto handle = dialog->sceneObject().GetHandle();
    dialog->Show();
    Run(0.4f);
    dialog->OkButton();
    Run(0.5f);
    EXPECT_FALSE(handle);
    EXPECT_EQ(loginCalls_, 0);
}

TEST_F(DialogsTest, VersionUpdateDialogOpensTheStoreOnce) {
    // Parented here because this dialog's Show only scales the body and does not move it to a
    // canvas.
    auto* object = engine::Resources::Instantiate("VersionUpdateDialog", &Controller().sceneObject());
    auto* dialog = object->GetComponent<VersionUpdateDialog>();
    dialog->Show();
    Run(0.5f);
    EXPECT_NEAR(ScaleOf(*dialog->dialog), 1.f, 1e-4f);
    auto handle = object->GetHandle();
    dialog->GotoAppStore();
    dialog->GotoAppStore();
    // The store opens during the press, not after the shrink, and the second press is stopped by
    // IsClosing().
    EXPECT_EQ(storeCalls_, 1);
    EXPECT_FALSE(object->GetChild(0)->activeSelf());  // the base's Dismiss hides the body at once
    Run(0.55f);
    EXPECT_FALSE(handle);
    // The main menu is active, so once the 0.5 s shrink ends the client is also sent back to
    // login.
    EXPECT_EQ(loginCalls_, 1);
}

TEST_F(DialogsTest, WelcomeDialogGrowsWithItsSparksAndShrinksAway) {
    Controller().ShowWelcomeDialog();
    auto* dialog = world_->FindObjectOfType<WelcomeDialog>();
    ASSERT_TRUE(dialog);
    auto handle = dialog->sceneObject().GetHandle();
    // The particles are started by the dialog's OnEnable, so this also shows that the dialog
    // became active.
    EXPECT_TRUE(dialog->pS->isPlaying());
    EXPECT_TRUE(dialog->pS->sceneObject().activeSelf());
    Run(0.5f);
    EXPECT_NEAR(ScaleOf(*handle), 1.f, 1e-4f);
    dialog->Dismiss();
    dialog->Dismiss();
    // The shrink takes 0.5 s: still alive at 0.45 s, gone by 0.55 s, with the second Dismiss
    // ignored.
    Run(0.45f);
    EXPECT_TRUE(handle);
    Run(0.1f);
    EXPECT_FALSE(handle);
}

// After a scene change the static instance must be the controller on the new scene's canvas, not
// one left from the old scene.
TEST_F(DialogsTest, ControllerOfANewSceneTakesOver) {
    auto* first = DialogController::instance();
    ASSERT_TRUE(first);
    world_->LoadScene(0);
    Step();
    EXPECT_NE(DialogController::instance(), nullptr);
    EXPECT_EQ(DialogController::instance(), DialogController::OfDialogCanvas());
}

}  // namespace
