/*
 * Checks the friend-request and minimum-level dialogs that the dialog controller hands out. The
 * fixture builds a world whose one scene creates the dialog canvas. Each test then asks the
 * controller on that canvas for a dialog, casts it to its concrete type and compares its label
 * with the localized text. The templates, the scene and the localization manager must be in place
 * before a dialog is requested, so SetUp prepares all three.
 */
#include "social/social_dialogs.hpp"

#include <gtest/gtest.h>

#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/ui/rich_text.hpp"

namespace {

// A main-menu scene with its dialog canvas, the texts and the social
// dialog templates, as the client has them after start-up.
class SocialDialogsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Social::RegisterSocialDialogTemplates();
        world_ = std::make_unique<engine::World>(std::make_shared<engine::ManualClock>());
        world_->EmplaceService<engine::Settings>(
            *world_, std::filesystem::path(::testing::TempDir()) / "okey_social_dialogs_settings.json");
        world_->RegisterScene(1, "_SCENE_MAINMENU", [](engine::World& w) { Dialogs::CreateDialogCanvas(w); });
        world_->LoadScene(1);
        world_->Step(1.f / 60);
        world_->CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
    }
    // Dereferences the lookup unchecked, so call it after SetUp has loaded the scene whose builder
    // makes the canvas.
    DialogController& Controller() { return *DialogController::OfDialogCanvas(); }

    std::unique_ptr<engine::World> world_;
};

TEST_F(SocialDialogsTest, FriendRequestShowsTheNameAsWrittenAndAnswersOnce) {
    std::vector<std::string> accepted;
    // onAccept is static and the lambda refers to the local vector, so the callback is cleared at
    // the end of the test, before the vector goes out of scope.
    Social::FriendAcceptRejectDialog::onAccept = [&](const std::string& id) { accepted.push_back(id); };
    Records::AddFriendRequest request{"u42", "<color=red>Boss</color>"};
    auto* dialog = dynamic_cast<Social::FriendAcceptRejectDialog*>(Controller().GetFriendAcceptDeclineDialog(request));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->requesterId, "u42");
    const auto& label = *dialog->messageText;
    // Shown exactly as the other player typed it, followed by the notice.
    EXPECT_EQ(
        engine::StripRichText(label.text),
        "<color=red>Boss</color> " + LocalizationManager::Get()->GetLocalizedValue("friendDialogMessage").value());
    dialog->AcceptButton();
    // The first press has already answered, so this press and the reject after it must leave u42
    // recorded once.
    dialog->AcceptButton();
    dialog->RejectButton();
    EXPECT_EQ(accepted, std::vector<std::string>{"u42"});
    Social::FriendAcceptRejectDialog::onAccept = nullptr;
}

TEST_F(SocialDialogsTest, MinimumLevelDialogShowsItsNotice) {
    auto* dialog = dynamic_cast<Social::MinimumLevelRequiredDialog*>(Controller().GetMinimumLevelRequiredDialog());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->messageText->text,
              LocalizationManager::Get()->GetLocalizedValue("MinimumLevelRequiredDialog_message").value());
    EXPECT_TRUE(dialog->sceneObject().GetChild(0)->activeSelf());
    // Its host is the controller that made it.
    EXPECT_EQ(dialog->host.Get(), static_cast<DialogHost*>(&Controller()));
    EXPECT_EQ(dialog->sceneObject().parent(), &Controller().sceneObject());
}

}  // namespace
