// Seat pictures: which addresses are fetched, and the seat asking for its
// player's picture only when there is an address, on the online table only.
#include "table/seats/seat_picture.hpp"

#include <gtest/gtest.h>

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

TEST(SeatPicture, TheOnlineTableSeatsAskForTheirPlayersPictures) {
    tabletest::Table<GameManager> table;
    std::vector<std::string> asked;
    auto players = table.controller->GetPlayers();
    ASSERT_EQ(players.size(), 4u);
    for (auto* p : players) ASSERT_TRUE(p->loadImage) << "seat " << p->side;
    Player& seat = *players[1];
    seat.loadImage = [&](const std::string& url, engine::Handle<engine::Image> image) {
        EXPECT_EQ(image.Get(), seat.profileImage.Get());
        asked.push_back(url);
    };
    Records::PlayerResponse p;
    p.id = "id-1";
    p.name = "Ayşe";
    seat.playerData = p;
    seat.UpdatePlayerInfoUI();
    EXPECT_TRUE(asked.empty()) << "no address: the seat keeps its picture";
    seat.playerData->picURL = "https://cdn.example/ayse.png";
    seat.UpdatePlayerInfoUI();
    EXPECT_EQ(asked, std::vector<std::string>{"https://cdn.example/ayse.png"});
    seat.playerData.reset();  // the seat is emptied
    seat.UpdatePlayerInfoUI();
    EXPECT_EQ(asked.size(), 1u);
}

TEST(SeatPicture, OtherTablesKeepTheirOwnPictures) {
    tabletest::Table<> table;  // the tutorial's kind of controller
    for (auto& h : table.controller->players) EXPECT_FALSE(h->loadImage);
}

}  // namespace
}  // namespace Game
