// Seat pictures: which addresses are fetched, the seat asking for its
// player's picture a moment after it is shown, and the tutorial's built-in
// avatars in place of downloads.
#include "table/seats/seat_picture.hpp"

#include <gtest/gtest.h>

#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/util/utils.hpp"
#include "table/game_manager.hpp"
#include "table/seats/player.hpp"
#include "table/testing/table_fixture.hpp"

namespace Game {
namespace {

TEST(SeatPicture, OnlyWebAddressesAreFetched) {
    struct Case {
        const char* url;
        bool fetched;
    } cases[] = {
        {"https://cdn.example/p/1.png", true}, {"http://127.0.0.1:8080/a.png", true},
        {"", false},                           {"https://", false},
        {"ftp://example/a.png", false},        {"file:///etc/passwd", false},
        {"httpx://example/a.png", false},      {"cdn.example/p/1.png", false},
        {"javascript:alert(1)", false},        {" https://example/a.png", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsWebPictureAddress(c.url), c.fetched) << c.url;
}

// A picture the cache already holds shows without a download, so the
// moment it appears is the moment the seat asked for it.
engine::SpritePtr CachedPicture(const std::string& url) {
    auto sprite = std::make_shared<engine::Sprite>();
    sprite->name = url;
    Utils::downloadCache().Store(url, sprite);
    return sprite;
}

class SeatPictureTest : public ::testing::Test {
protected:
    void SetUp() override { Utils::Reset(); }
    void TearDown() override { Utils::Reset(); }
    void Seconds(tabletest::Table<GameManager>& t, float s) { t.Step(static_cast<int>(s * 60.f + 0.5f)); }
};

TEST_F(SeatPictureTest, TheOnlineSeatsLoadTheirPlayersPicturesAMomentAfterTheSeatIsShown) {
    tabletest::Table<GameManager> table;
    auto players = table.controller->GetPlayers();
    ASSERT_EQ(players.size(), 4u);
    for (auto* p : players) ASSERT_TRUE(p->imageLoader) << "seat " << p->side;
    Player& seat = *players[1];
    const auto before = seat.profileImage->sprite;
    const auto ayse = CachedPicture("https://cdn.example/ayse.png");
    const auto mert = CachedPicture("https://cdn.example/mert.png");

    Records::PlayerResponse p;
    p.id = "id-1";
    p.name = "Ayşe";
    seat.playerData = p;
    seat.UpdatePlayerInfoUI();
    Seconds(table, 1);
    EXPECT_EQ(seat.profileImage->sprite, before) << "no address: the seat keeps its picture";

    seat.playerData->picURL = "https://cdn.example/ayse.png";
    seat.UpdatePlayerInfoUI();
    Seconds(table, 0.2f);
    EXPECT_EQ(seat.profileImage->sprite, before) << "not before 0.3 s";
    seat.UpdatePlayerInfoUI();  // the same player again keeps the wait running
    Seconds(table, 0.15f);
    EXPECT_EQ(seat.profileImage->sprite, ayse);

    // A player who leaves before his picture's moment never shows on the
    // emptied seat; a hidden seat loads its new player's picture when shown.
    seat.playerData->id = "id-2";
    seat.playerData->picURL = "https://cdn.example/mert.png";
    seat.UpdatePlayerInfoUI();
    seat.playerData.reset();
    seat.UpdatePlayerInfoUI();
    Seconds(table, 1);
    EXPECT_EQ(seat.profileImage->sprite, nullptr) << "the emptied seat shows nothing";
    seat.HideProfileData(true);
    p.picURL = "https://cdn.example/mert.png";
    seat.playerData = p;
    seat.UpdatePlayerInfoUI();
    Seconds(table, 1);
    EXPECT_NE(seat.profileImage->sprite, mert) << "hidden";
    seat.HideProfileData(false);
    Seconds(table, 0.2f);
    EXPECT_NE(seat.profileImage->sprite, mert);
    Seconds(table, 0.15f);
    EXPECT_EQ(seat.profileImage->sprite, mert);
}

// The tutorial's players are shown with the table's built-in avatars, by
// badge number, and never downloaded.
class AvatarTable final : public TableControllerBase {
public:
    explicit AvatarTable(GameMode mode) : TableControllerBase(mode) {}
    std::vector<engine::SpritePtr> avatars;
    engine::SpritePtr BuiltInAvatar(int spriteId) const override {
        if (spriteId < 1 || spriteId > static_cast<int>(avatars.size())) return {};
        return avatars[static_cast<size_t>(spriteId - 1)];
    }
};

TEST_F(SeatPictureTest, TheTutorialShowsItsBuiltInAvatarByNumberWithoutADownload) {
    tabletest::Table<AvatarTable> table(GameMode::Tutorial);
    for (int i = 0; i < 5; ++i) table.controller->avatars.push_back(std::make_shared<engine::Sprite>());
    Player& seat = *table.controller->GetPlayers()[2];
    auto* avatar = seat.profileImage.Get();
    ASSERT_NE(avatar, nullptr);
    seat.imageLoader = avatar->sceneObject().GetComponentHandle<LoadImageWhenActive>();
    ASSERT_TRUE(seat.imageLoader);
    const auto shown = avatar->sprite;

    struct Case {
        int badgeID;
        const char* picURL;
        int avatar;  // the built-in avatar shown (0: the seat keeps its picture)
    } cases[] = {{4, "https://cdn.example/robot.png", 4}, {1, "x", 1}, {4, "", 0}, {9, "https://cdn.example/robot.png", 0}};
    for (const auto& c : cases) {
        avatar->SetSprite(shown);
        Records::PlayerResponse p;
        p.id = "bot";
        p.name = "Robot";
        p.isBot = true;
        p.badgeID = c.badgeID;
        p.picURL = c.picURL;
        seat.playerData = p;
        seat.UpdatePlayerInfoUI();
        table.Step(24);
        const auto expected = c.avatar ? table.controller->avatars[static_cast<size_t>(c.avatar - 1)] : shown;
        EXPECT_EQ(avatar->sprite, expected) << "badge " << c.badgeID << " address '" << c.picURL << "'";
        EXPECT_EQ(avatar->GetComponent<ProfileImage>(), nullptr) << "no download in the tutorial";
    }
}

}  // namespace
}  // namespace Game
