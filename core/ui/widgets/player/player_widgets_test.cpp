// The picture widget's cache references and the header's badge by scene.
#include <gtest/gtest.h>

#include "core/app/variables.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/util/utils.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"

namespace {

// Each test starts from fresh global state with two pictures already in the cache, so LoadImage
// finds them there and needs no download.
class PlayerWidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Utils::Reset();
        Variables::Reset();
        for (const char* url : {"https://a", "https://b"})
            Utils::downloadCache().Store(url, std::make_shared<engine::Sprite>());
    }
    void TearDown() override {
        Utils::Reset();
        Variables::Reset();
    }
    // Only for addresses stored in SetUp: the entry found is used without a null test.
    int Count(const char* url) { return Utils::downloadCache().Find(url)->refCount; }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) world.Step(0.016f);
    }
    engine::World world{std::make_shared<engine::ManualClock>()};
};

// The stored entry counts as one reference by itself. A count of 2 therefore means the widget
// holds the picture, and 1 means it does not.
TEST_F(PlayerWidgetsTest, PictureWidgetHoldsOneReferenceForTheAddressItShows) {
    auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
    auto& picture = PlayerWidgets::CreateProfileImage(canvas.sceneObject(), "Picture", 100);
    picture.LoadImage("https://a");
    // Frames are stepped because the picture arrives through a routine, not within LoadImage.
    Frames(2);
    EXPECT_EQ(Count("https://a"), 2);
    // A new address releases the old picture, not the new one.
    picture.LoadImage("https://b");
    Frames(2);
    EXPECT_EQ(Count("https://a"), 1);
    EXPECT_EQ(Count("https://b"), 2);
    // Given an address while hidden: loaded once shown.
    picture.sceneObject().SetActive(false);
    picture.LoadImage("https://a");
    Frames(1);
    // While hidden the widget holds neither picture: the old one was released at once and the new
    // one is not requested yet.
    EXPECT_EQ(Count("https://a"), 1);
    EXPECT_EQ(Count("https://b"), 1);
    picture.sceneObject().SetActive(true);
    Frames(2);
    EXPECT_EQ(Count("https://a"), 2);
    // An empty address given while hidden shows the default picture once shown.
    picture.sceneObject().SetActive(false);
    // Clearing the sprite first proves that the default picture found below was set by showing the
    // widget.
    picture.image->SetSprite(engine::SpritePtr{});
    picture.LoadImage("");
    picture.sceneObject().SetActive(true);
    Frames(1);
    EXPECT_EQ(picture.image->sprite, Utils::getInstance().defaultProfileImage);
    EXPECT_EQ(Count("https://a"), 1);
    world.Destroy(picture.sceneObject());
    Frames(1);
    // The widget held nothing when destroyed, so both counts must stay at 1; a second release
    // would take one lower.
    EXPECT_EQ(Count("https://a"), 1);
    EXPECT_EQ(Count("https://b"), 1);
}

TEST_F(PlayerWidgetsTest, HeaderBadgeFollowsTheOwnUserTheRuleAndTheScene) {
    // The badge rule refuses the sheet's last index, so the highest index is tested as a hidden
    // badge beside -1 and 9999.
    const int sheetLast = static_cast<int>(BadgeRule::SessionSheet().size()) - 1;
    struct Case {
        const char* scene;
        bool vip;
        int badge;
        bool shown;
        float container;  // scale of the picture frame afterwards
    } cases[] = {
        {"_SCENE_MAINMENU", true, 1, true, 0.72f},
        {"_SCENE_ROOM", true, 1, true, 0.72f},
        {"_SCENE_GAME", true, 1, true, 0.8f},
        {"_SCENE_MAINMENU", true, -1, false, 1},
        {"_SCENE_MAINMENU", true, sheetLast, false, 1},
        {"_SCENE_MAINMENU", true, 9999, false, 1},
        {"_SCENE_MAINMENU", false, 1, false, 1},
        {"_SCENE_TUTORIAL", false, 1, false, 1},
    };
    // Each case registers its scene under an index of its own, even where the names repeat.
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " vip " + std::to_string(c.vip) + " badge " + std::to_string(c.badge));
        Records::UserModel me;
        me.isVip = c.vip;
        me.badgeID = c.badge;
        me.experience = 40;
        me.nextLevelExp = 100;
        // Set before the scene loads, because the header reads the own user when it starts.
        Variables::Get().user = me;
        world.RegisterScene(index, c.scene, [](engine::World& w) {
            PlayerWidgets::CreateUserHeader(engine::ui::CreateCanvas(w, "Canvas").sceneObject(), "User", {0, 0});
        });
        world.LoadScene(index++);
        Frames(2);
        auto* user = world.FindObjectOfType<User>();
        ASSERT_NE(user, nullptr);
        // Start has already drawn the badge by now; drawing it again must give the same result.
        user->SetBadgeImage();
        EXPECT_EQ(user->badge->sceneObject().activeSelf(), c.shown);
        EXPECT_FLOAT_EQ(user->profileContainer->localScale().x, c.container);
    }
    // A VIP with a badge in the tutorial: the header is left as it was.
    Records::UserModel vip;
    vip.isVip = true;
    vip.badgeID = 1;
    Variables::Get().user = vip;
    auto* user = world.FindObjectOfType<User>();
    // A frame scale of 0.5 is neither the reset value 1 nor one of the table's frame scales, so
    // any write to it would show. The tutorial scene of the last case is still loaded.
    user->profileContainer->SetLocalScale({0.5f, 0.5f, 0.5f});
    user->SetBadgeImage();
    EXPECT_FLOAT_EQ(user->profileContainer->localScale().x, 0.5f);
    // The new record leaves both experience values at their default of 0.
    EXPECT_EQ(User::TooltipText(), "Tecrübe Puanı: <#df2c60>0</color>/<#444444>0</color>");
}

}  // namespace
