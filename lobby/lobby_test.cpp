// Unit tests of the lobby's rules: the badge rule, which table each card
// shows as the carousel wraps, the bet slider's steps, the carousel's page
// snap and darkening, the daily-bonus notifications, the matchmaking timer,
// the complaint gate, the table filter forms and the option switch.

#include <gtest/gtest.h>

#include "core/ui/widgets/badge_rule.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/label.hpp"
#include "engine/ui/ui_factory.hpp"
#include "lobby/infinite_scroll.hpp"
#include "lobby/main_menu_controller.hpp"
#include "lobby/matchmaking.hpp"
#include "lobby/room_pages.hpp"
#include "lobby/select_room_controller.hpp"
#include "lobby/support_pages.hpp"
#include "lobby/switch_menu.hpp"
#include "lobby/table_boards.hpp"

namespace {

using namespace Lobby::Ui;

// The sheet's last sprite is the plain frame and not a badge. With ten sprites the ids 0 to 8 show
// a badge and 9 does not; with one sprite even id 0 is the frame, and an empty sheet shows none.
TEST(BadgeRule, OnlyIdsInsideTheSheetBeforeItsLastSpriteShowABadge) {
    struct Case {
        int id;
        size_t sheet;
        bool shows;
    } cases[] = {{-1, 10, false}, {9, 10, false}, {10, 10, false}, {500, 10, false}, {-7, 10, false},
                 {0, 10, true},   {8, 10, true},  {0, 1, false},   {0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(BadgeRule::ShowsBadge(c.id, c.sheet), c.shows) << "id " << c.id << " sheet " << c.sheet;
    const std::vector<engine::SpritePtr> sheet{engine::LoadSprite("star"), engine::LoadSprite("crown"),
                                               engine::LoadSprite("avatar_frame")};
    EXPECT_EQ(BadgeRule::SpriteFor(1, sheet), sheet[1]);
    EXPECT_EQ(BadgeRule::SpriteFor(2, sheet), sheet[2]);   // the plain frame
    EXPECT_EQ(BadgeRule::SpriteFor(99, sheet), sheet[2]);  // past the sheet: the plain frame, no read outside it
    // An empty sheet has no last sprite to fall back on, so the answer is null.
    EXPECT_EQ(BadgeRule::SpriteFor(0, {}), nullptr);
}

// ----------------------------------------------------------- table cards

Records::RoomTablesResponse Row(int id, size_t players, int badge = -1) {
    Records::RoomTablesResponse r;
    r.tableInfo.id = id;
    r.roomId = 4;
    for (size_t i = 0; i < players; ++i) {
        Records::UserShortDataResponse u;
        // Player 1 gets an empty name, which the cards treat as a free seat. This puts a gap
        // between taken seats, a case that a merely short player list would not cover.
        u.name = i == 1 ? "" : "P" + std::to_string(i);
        u.badgeID = badge;
        r.players.push_back(u);
    }
    return r;
}

// Three cards with the seat layout of the room scene, in a holder whose
// children are cards 2, 0, 1.
class CardsTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
        auto& holder = engine::ui::CreateRect(canvas.sceneObject(), "Holder", {100, 100});
        // The holder stays inactive while the cards are built and the script and displayer fields
        // are set. It is switched on once the displayer has its holder, so activation meets a
        // finished tree.
        holder.SetActive(false);
        // 2, 0, 1 is the order from left to right while card 0 is in the middle. `scripts` is
        // filled by the card's number and not by its child position, so scripts[0] is the middle
        // card at the start.
        for (int order : {2, 0, 1}) {
            auto& card = engine::ui::CreateRect(holder, "Card" + std::to_string(order), {10, 10});
            auto& script = card.AddComponent<TableBoardScript>();
            auto& players = engine::ui::CreateRect(card, "Players", {10, 10});
            script.playersDisplayer = players.GetHandle();
            for (int s = 0; s < 4; ++s) {
                auto& seat = engine::ui::CreateRect(players, "Seat", {1, 1});
                // The order under a seat matters: the player's view is child 0 and the sit button
                // child 1, and the seat test reads them by these indexes.
                auto& view = engine::ui::CreateRect(seat, "Player", {1, 1});
                auto& info = engine::ui::CreateRect(view, "Info", {1, 1});
                engine::ui::CreateLabel(info, "Name", "", 10, {1, 1});
                auto& frame = engine::ui::CreateRect(info, "Frame", {1, 1});
                engine::ui::CreateRect(frame, "NoPicture", {1, 1});
                engine::ui::CreateRect(seat, "Sit", {1, 1});
                auto& badge = engine::ui::CreateImage(view, "Badge", "", {1, 1});
                script.badgeImage[static_cast<size_t>(s)] = badge.HandleAs<engine::Image>();
                script.profileImagePlacerTransform[static_cast<size_t>(s)] = frame.GetHandle();
            }
            scripts[order] = &script;
        }
        auto& d = canvas.sceneObject().AddComponent<TableBoardsDisplayer>();
        d.tableBoardsHolder = holder.GetHandle();
        holder.SetActive(true);
        world.Step(0.016f);
        displayer = &d;
    }
    // Left | middle | right list indexes, by the middle card.
    std::array<int, 3> Shown() const {
        // The left neighbour is c + 2 and not c - 1, because the remainder of a negative number is
        // negative in C++. With card 0 in the middle the left one is (0 + 2) % 3 = card 2 and the
        // right one is card 1.
        const int c = displayer->curIndexOfMidTable;
        return {displayer->TableIndexOnCard((c + 2) % 3), displayer->TableIndexOnCard(c),
                displayer->TableIndexOnCard((c + 1) % 3)};
    }
    void List(int n) {
        Records::GetRoomTablesResponse r;
        for (int i = 0; i < n; ++i) r.dataRef.push_back(Row(i, 4));
        displayer->OnGetRoomTables(r);
    }

    engine::World world{std::make_shared<engine::ManualClock>()};
    TableBoardsDisplayer* displayer = nullptr;
    std::array<TableBoardScript*, 3> scripts{};
};

// A wrap of +1 makes the right card the middle one and refills the card that was on the left; -1
// does the reverse. With ten tables the cards start on 9, 0, 1. One wrap right changes the 9 to 2,
// giving 0, 1, 2; one wrap left changes the 1 to 8, giving 8, 9, 0. With two tables both side
// cards show the same table.
TEST_F(CardsTest, WrapsBringTheNeighbouringTableOntoTheIncomingCard) {
    struct Case {
        const char* name;
        int tables;
        std::vector<int> wraps;
        std::array<int, 3> shown;  // left | middle | right
    } cases[] = {
        {"three tables at the start", 3, {}, {2, 0, 1}},
        {"three tables, one wrap right", 3, {+1}, {0, 1, 2}},
        {"three tables, two wraps right", 3, {+1, +1}, {1, 2, 0}},
        {"ten tables, one wrap right", 10, {+1}, {0, 1, 2}},
        {"ten tables, one wrap left", 10, {-1}, {8, 9, 0}},
        {"one table on every card", 1, {+1, -1, -1}, {0, 0, 0}},
        {"two tables alternate", 2, {+1}, {0, 1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one displayer, and a new list keeps the current middle card, so the
        // wraps of the case before must be undone first.
        displayer->curIndexOfMidTable = 0;
        List(c.tables);
        for (int d : c.wraps) displayer->UpdateTableBoardsData(d);
        EXPECT_EQ(Shown(), c.shown);
    }
}

TEST_F(CardsTest, ANewListFillsTheCardsAroundTheCurrentMiddleCard) {
    List(10);
    displayer->UpdateTableBoardsData(-1);  // card 2 is the middle one now
    List(6);
    // The middle card gets the first table of the new list, its right neighbour the second and its
    // left neighbour the last, 6 - 1 = 5. Filling by card number instead would put table 0 on card
    // 0, which is now on the right.
    EXPECT_EQ(displayer->TableIndexOnCard(2), 0);
    EXPECT_EQ(displayer->TableIndexOnCard(0), 1);
    EXPECT_EQ(displayer->TableIndexOnCard(1), 5);
}

TEST_F(CardsTest, AnEmptyListHidesTheCardsAndWrapsStayInsideIt) {
    List(4);
    List(0);
    // These wraps add up to two steps to the right. With no tables the neighbour's index cannot be
    // taken modulo the list's length, so the cards have to stay on -1, the index of a card without
    // a table.
    for (int d : {+1, +1, -1, +1}) displayer->UpdateTableBoardsData(d);  // no index into an empty list
    for (int card = 0; card < 3; ++card) EXPECT_EQ(displayer->TableIndexOnCard(card), -1);
    EXPECT_FALSE(scripts[0]->sceneObject().activeSelf());
    // The carousel was followed: a new list starts at the card now in the middle.
    List(3);
    EXPECT_EQ(displayer->TableIndexOnCard(displayer->curIndexOfMidTable), 0);
}

// The rows run one after another on the same card, so a fill also has to undo what the previous
// one left: the third row must take away the badge that the second put on.
TEST_F(CardsTest, SeatsShowPlayersOrSitButtonsAndBadgesByTheRule) {
    auto seat = [&](int s) { return scripts[0]->playersDisplayer->GetChild(s); };
    struct Case {
        const char* name;
        size_t players;
        int badge;
        bool badgeShown;
    } cases[] = {
        {"four players without badge", 4, -1, false},
        {"a badge of the sheet", 4, 0, true},
        {"the sheet's last index is no badge", 4, static_cast<int>(BadgeRule::SessionSheet().size()) - 1, false},
        {"a badge id past the sheet", 4, 10'000, false},
        {"fewer than four players", 2, 0, true},
        {"no players at all", 0, -1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scripts[0]->UpdateTableBoardInfo(Row(7, c.players, c.badge));
        for (int s = 0; s < 4; ++s) {
            // A seat counts as taken when the list reaches it and the name is not empty. With four
            // players seats 0, 2 and 3 are taken; with two players just seat 0 is, since player 1
            // has no name.
            const bool seated = static_cast<size_t>(s) < c.players && s != 1;
            EXPECT_EQ(seat(s)->GetChild(0)->activeSelf(), seated) << "seat " << s;
            EXPECT_EQ(seat(s)->GetChild(1)->activeSelf(), !seated) << "seat " << s;
        }
        // Without a player in seat 0 the test expects nothing of that seat's badge picture or
        // scales.
        if (c.players == 0) continue;
        auto* badge = scripts[0]->badgeImage[0].Get();
        ASSERT_NE(badge, nullptr);
        // A real badge is drawn at 0.5 with the profile picture shrunk to 0.72, while the plain
        // frame is drawn at 0.67 around a picture of full size. The two scales must change
        // together.
        EXPECT_FLOAT_EQ(badge->sceneObject().localScale().x, c.badgeShown ? 0.5f : 0.67f);
        EXPECT_FLOAT_EQ(scripts[0]->profileImagePlacerTransform[0]->localScale().x, c.badgeShown ? 0.72f : 1.f);
        // The badge's own picture, else the sheet's last one: the plain frame.
        const auto& sheet = BadgeRule::SessionSheet();
        // Calling back() on an empty vector is undefined, so the test stops here if the session's
        // sheet has no sprites.
        ASSERT_FALSE(sheet.empty());
        EXPECT_EQ(badge->sprite, c.badgeShown ? sheet[static_cast<size_t>(c.badge)] : sheet.back());
    }
}

TEST_F(CardsTest, CoversShowTheRefusalOnCardsThatShowNoTableAndBuyButtonsFollowItsCode) {
    // As the room scene builds them: cover and buy button inside each card,
    // the card hidden until a table list fills it.
    for (size_t i = 0; i < 3; ++i) {
        auto& card = scripts[i]->sceneObject();
        auto& cover = engine::ui::CreateRect(card, "Cover", {1, 1});
        cover.SetActive(false);
        scripts[i]->cantEnterDialogCover = cover.GetHandle();
        displayer->buyButton[i] = engine::ui::CreateRect(cover, "Buy", {1, 1}).GetHandle();
        displayer->cantEnterRoomTitle[i] = engine::ui::CreateLabel(cover, "Title", "", 10, {1, 1}).HandleAs<engine::Label>();
        card.SetActive(false);
    }
    // The order of the rows is part of the test. Code 40 is neither the money nor the level
    // refusal and must leave the buy button alone, so it comes once after a row that shows the
    // button and once after a row that hides it.
    struct Case {
        Network::GameError code;
        bool buyShownAfter;
    } cases[] = {{Network::GameError::NOT_ENOUGH_MONEY, true},
                 {static_cast<Network::GameError>(40), true},  // left shown
                 {Network::GameError::NOT_ENOUGH_LEVEL, false},
                 {static_cast<Network::GameError>(40), false}};  // left hidden
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        Records::FailedResponse f;
        f.code = c.code;
        f.msg = "Yetersiz";
        displayer->activateNotEnoughMoneyKQ(f);
        for (size_t i = 0; i < 3; ++i) {
            // activeInHierarchy also needs the parents to be active. The cards were switched off
            // above, so this holds only if the refusal turns on the card as well as its cover.
            EXPECT_TRUE(scripts[i]->cantEnterDialogCover->activeInHierarchy()) << "card " << i;
            EXPECT_EQ(displayer->buyButton[i]->activeInHierarchy(), c.buyShownAfter) << "card " << i;
            EXPECT_EQ(displayer->cantEnterRoomTitle[i]->text, "Yetersiz");
        }
    }
    // Entered after all: the covers go, and cards without a table hide again.
    displayer->deActivateNotEnoughMoneyKQ();
    // No table list has arrived yet in this test, so there is nothing to show once the cover is
    // gone, and the card itself has to go too.
    for (auto* s : scripts) {
        EXPECT_FALSE(s->cantEnterDialogCover->activeSelf());
        EXPECT_FALSE(s->sceneObject().activeSelf());
    }
    // With tables shown, a refusal covers them and the entry uncovers them.
    List(3);
    displayer->activateNotEnoughMoneyKQ({});
    displayer->deActivateNotEnoughMoneyKQ();
    for (auto* s : scripts) {
        EXPECT_FALSE(s->cantEnterDialogCover->activeSelf());
        EXPECT_TRUE(s->sceneObject().activeSelf());
    }
}

// ------------------------------------------------------------- bet slider

std::vector<Records::Room> TwoRooms() {
    // In these tests a room's range is cut into tenths: 100 chips a step in the first room and
    // 1000 in the second. Steps 0 to 9 bet 100 to 1000 and steps 10 to 20 bet 2000 to 12000. The
    // first room's maxBet of 1100 is not a step, because step 10 already belongs to the next room.
    Records::Room a;
    a.id = 11;
    a.minBet = 100;
    a.maxBet = 1100;
    Records::Room b;
    b.id = 12;
    b.minBet = 2000;
    b.maxBet = 12000;
    return {a, b};
}

// The top step is the last one that the chips can pay, and the start lies ten steps below it but
// not under 0. With 5000 chips step 13 costs 5000 and step 14 costs 6000, so the top is 13 and the
// start is 3, a bet of 400. With 650 chips step 5 costs 600, yet at the top the bet is raised to
// all 650.
TEST(BetSteps, TopStepStartAndBetFollowThePlayersChips) {
    const auto rooms = TwoRooms();
    struct Case {
        int64_t money;
        int top;
        bool isMax;
        int start;
        int64_t startBet;
        int64_t topBet;
        int topRoom;
    } cases[] = {
        {650, 5, false, 0, 100, 650, 0},                // the top step shows all the chips
        {700, 6, false, 0, 100, 700, 0},                // exactly a step's bet affords it
        {150, 0, false, 0, 100, 100, 0},                // below the second step: the first room's minBet
        {50, -1, false, 0, 100, 100, 0},                // below every bet: top -1, the slider stays on 0
        {1'000'000, 20, true, 10, 2000, 12000, 1},      // every step: one room below the top
        {5000, 13, false, 3, 400, 5000, 1},             // the second room's fifth step is the first too dear
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.money);
        BetSteps steps{&rooms, c.money};
        // Begins as the opposite of what most rows expect, so TopStep has to write false itself
        // and cannot just leave the flag alone.
        bool isMax = true;
        const int top = steps.TopStep(isMax);
        EXPECT_EQ(top, c.top);
        EXPECT_EQ(isMax, c.isMax);
        EXPECT_EQ(BetSteps::StartStep(top), c.start);
        // A top of -1 means that even the first step is too dear. The slider's range cannot end
        // below 0, so the bet is asked for step 0.
        const int max = std::max(top, 0);
        EXPECT_EQ(steps.BetOf(c.start, max, isMax), c.startBet);
        EXPECT_EQ(steps.BetOf(max, max, isMax), c.topBet);
        EXPECT_EQ(steps.RoomIndexOf(max, max, isMax), c.topRoom);
    }
}

// Without rooms the top step is 0 and not -1, which is kept for a player who cannot pay the first
// bet. The missing room shows in the bet of 0 and the room index of -1.
TEST(BetSteps, NoRoomsGiveNoBetAndNoRoom) {
    const std::vector<Records::Room> none;
    BetSteps steps{&none, 1000};
    bool isMax = false;
    EXPECT_EQ(steps.TopStep(isMax), 0);
    EXPECT_EQ(steps.BetOf(0, 0, isMax), 0);
    EXPECT_EQ(steps.RoomIndexOf(0, 0, isMax), -1);
}

// --------------------------------------------------------------- carousel

TEST(Carousel, ReleaseSnapsByTheSwipesLength) {
    // x is the content's position, D the length of the swipe (positive to the left), and pages lie
    // 1368 apart. -3236 is about 2.37 pages to the left: the nearest page is -2, but a medium
    // swipe left goes on to -3. -2236 is about 1.63 pages, where the nearest is -2, but a medium
    // swipe right goes to -1. Swipes that are too short or too long settle on the nearest page.
    struct Case {
        float x, D;
        int page;
    } cases[] = {
        {-3236, 500, -3},   // a medium swipe left: the next card
        {-2886, 150, -2},   // a short one springs back
        {-2236, -500, -1},  // a medium swipe right: the previous card
        {-3000, 200, -3},   // 200 and 1368 count as medium
        {-3000, 1368, -3},
        {-3000, 199, -2},   // 199 and 1369 do not
        {-3000, 1369, -2},
        {500, -500, 1},     // right of the origin, n + 1
        {500, -100, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UI_NewTableBoardInfinityScroll::TargetPage(c.x, c.D), c.page) << c.x << " " << c.D;
}

// Darkening starts half the given width from the centre, here 1026, and gains 1/400 for each unit
// beyond it, on both sides alike. 1126 is 100 past the start and gives 0.25; 1368 is 342 past it,
// which would give 0.855, so the cap of 0.7 applies.
TEST(Carousel, CardsAwayFromTheCentreDarkenUpToACap) {
    EXPECT_FLOAT_EQ(UI_NewTableBoardInfinityScroll::DarknessAt(0, 2052), 0);
    EXPECT_FLOAT_EQ(UI_NewTableBoardInfinityScroll::DarknessAt(1026, 2052), 0);
    EXPECT_FLOAT_EQ(UI_NewTableBoardInfinityScroll::DarknessAt(1126, 2052), 0.25f);
    EXPECT_FLOAT_EQ(UI_NewTableBoardInfinityScroll::DarknessAt(-1126, 2052), 0.25f);
    EXPECT_FLOAT_EQ(UI_NewTableBoardInfinityScroll::DarknessAt(1368, 2052), 0.7f);
}

TEST(Carousel, WrappingACardToTheOtherEndTellsTheTableList) {
    engine::World world{std::make_shared<engine::ManualClock>()};
    auto& canvas = engine::ui::CreateCanvas(world, "Canvas");
    auto& scroll = engine::ui::CreateScrollView(canvas.sceneObject(), "Scroll", {1920, 600}, true, false);
    auto* content = scroll.content.Get();
    // Centred anchors and pivot make the content's position an offset from the middle of the view,
    // so the card positions below can be added to it directly.
    content->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    content->SetPivot({0.5f, 0.5f});
    content->SetAnchoredPosition({0, 0});
    for (float x : {-1368.f, 0.f, 1368.f}) {
        auto& card = engine::ui::CreateRect(content->sceneObject(), "Card", {1240, 600}, {x, 0});
        engine::ui::CreateRect(card, "Body", {1, 1});
        engine::ui::CreateImage(card, "Darkener", "", {1240, 600});
    }
    // This displayer is given no holder and no table list; the test reads just its middle-card
    // counter. The carousel is not handed the displayer here either, yet its wraps must reach it.
    auto& d = canvas.sceneObject().AddComponent<TableBoardsDisplayer>();
    auto& carousel = scroll.sceneObject().AddComponent<UI_NewTableBoardInfinityScroll>();
    world.Step(0.016f);
    ASSERT_TRUE(carousel.ready());
    // Half a page to the left: the left card passes the margin (3 x 1368 / 2)
    // and goes to the right end.
    content->SetAnchoredPosition({-700, 0});
    // The argument is the same in both calls, so what differs must come from the content's own
    // position. The left card stands at -1368 - 700 = -2068, beyond the margin of 2052, and moves
    // three pages right to -1368 + 4104 = 2736. It also becomes the last child, which is why it is
    // read as child 2.
    carousel.OnScroll({0, 0});
    EXPECT_EQ(d.curIndexOfMidTable, 1);
    EXPECT_EQ(content->sceneObject().GetChild(2)->localPosition().x, 2 * 1368.f);
    // Back to the start: the right end card goes to the left end again.
    content->SetAnchoredPosition({0, 0});
    // With the content back at 0 the moved card stands at 2736, past the margin on the right, so
    // the same three pages are taken off again and it returns to -1368 as child 0.
    carousel.OnScroll({0, 0});
    EXPECT_EQ(d.curIndexOfMidTable, 0);
    EXPECT_EQ(content->sceneObject().GetChild(0)->localPosition().x, -1368.f);
    // Cards a page away carry the capped darkness, the middle one none.
    EXPECT_FLOAT_EQ(CardDarkener(*content->sceneObject().GetChild(0))->alpha(), 0.7f);
    EXPECT_FLOAT_EQ(CardDarkener(*content->sceneObject().GetChild(1))->alpha(), 0.f);
    EXPECT_FLOAT_EQ(CardDarkener(*content->sceneObject().GetChild(2))->alpha(), 0.7f);
}

// ------------------------------------------------------------ daily bonus

TEST(DailyBonus, NotificationsForBonusesFarEnoughApart) {
    // After sorting, a wait is kept if it lies more than 300000 after the last kept one, counting
    // from 0 at first. In the first row 200000 is dropped, and 400000 is then measured from 0 and
    // not from the dropped value, so it stays. 2400000 is just 100000 after 2300000 and is
    // dropped.
    struct Case {
        const char* name;
        std::vector<int64_t> waits;
        std::vector<int32_t> delays;
        bool claimable;
        int32_t smallest;
    } cases[] = {
        {"close neighbours merge", {0, 200'000, 400'000, 2'300'000, 2'400'000}, {400'000, 2'300'000}, true, 0},
        {"exactly 300000 is not above the threshold", {400'000, 300'000}, {400'000}, false, 300'000},
        {"sorted ascending", {5'000'000, 600'000}, {600'000, 5'000'000}, false, 600'000},
        {"empty", {}, {}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plan = MainMenuController::PlanDailyBonuses(c.waits);
        EXPECT_EQ(plan.delays, c.delays);
        EXPECT_EQ(plan.anyClaimableNow, c.claimable);
        // The smallest wait is taken from all waits, dropped ones included: the second row gives
        // 300000 although no notification is planned for it. It is also 0 for an empty list, so a
        // bonus that is ready now is told apart by anyClaimableNow.
        EXPECT_EQ(plan.smallest, c.smallest);
    }
}

// ------------------------------------------------------------ filters

TEST(TableFilter, StoredAnyBecomesMinusOneAndAMissingFilterHasItsDefault) {
    // The stored form writes 2 for "any", the session form -1. The other values pass through
    // unchanged, so raise stays 0 and help stays 1.
    Records::QuickPlayRequest stored;
    stored.pair = 2;
    stored.raise = 0;
    stored.help = 1;
    const auto session = MainMenuController::ToSessionFilter(stored);
    EXPECT_EQ(session.pair, -1);
    EXPECT_EQ(session.raise, 0);
    EXPECT_EQ(session.help, 1);
    const auto none = SelectRoomController::FilterFor(std::nullopt);
    EXPECT_EQ(none.gameCount, 1);
    EXPECT_EQ(none.pair, -1);
    EXPECT_EQ(none.raise, -1);
    EXPECT_EQ(none.help, 1);
    EXPECT_EQ(none.money, -1);
    // A filter that is present is used as it is: its raise of 0 must not be taken for a missing
    // value and replaced by the default -1.
    EXPECT_EQ(SelectRoomController::FilterFor(session).raise, 0);
}

// ------------------------------------------------------- timer and switch

class WorldTest : public ::testing::Test {
protected:
    engine::World world{std::make_shared<engine::ManualClock>()};
    // The world owns the object and the caller gets a reference to it. Two calls make two separate
    // objects, although both are named "o".
    engine::SceneObject& Object() { return world.CreateObject("o"); }
};

TEST_F(WorldTest, MatchingTimerCountsDownAndThenWaits) {
    auto& o = Object();
    auto& label = engine::ui::CreateLabel(o, "Text", "", 10, {1, 1});
    auto& timer = o.AddComponent<MatchingTimer>();
    timer.timeText = label.HandleAs<engine::Label>();
    world.Step(0.016f);
    timer.StartTimer(95);
    world.Step(0.2f);
    EXPECT_EQ(timer.Clock(), "01:35");  // 94.8 s: seconds to the nearest whole number
    // The extra 0.016 is used up by the next step, which leaves 59.7 s. Rounding that would give
    // 60 and a clock of "00:60", hence the cap.
    timer.StartTimer(59.7f + 0.016f);
    world.Step(0.016f);
    EXPECT_EQ(timer.Clock(), "00:59");  // capped at 59 before formatting
    // Seventy steps of one second run well past the 59.7 s left, so this also covers the frames
    // after the timer has stopped.
    for (int i = 0; i < 70; ++i) world.Step(1.f);
    EXPECT_TRUE(timer.stop);
    EXPECT_EQ(label.text, "waiting_opponent");  // no texts loaded here: the key shows
    // A start without time must not set the timer running again: it stays stopped and timeLeft is
    // exactly 0.
    timer.StartTimer(0);
    EXPECT_TRUE(timer.stop);
    EXPECT_EQ(timer.timeLeft, 0);
}

TEST_F(WorldTest, SwitchMenuRefusesIndexesOutsideItsOptionsAndCyclesLanguages) {
    auto& o = Object();
    // The options are set while the object is inactive, so that the switch already has its list
    // when it is activated.
    o.SetActive(false);
    auto& sw = o.AddComponent<SwitchMenu>();
    sw.menuList = {"1", "3", "5"};
    o.SetActive(true);
    sw.SetDefaultValue(1);
    sw.SetDefaultValue(3);   // past the end: refused
    sw.SetDefaultValue(-1);  // below: nothing
    EXPECT_EQ(sw.GetCurrentIndex(), 1);
    EXPECT_EQ(sw.GetCurrentValue(), "3");
    // This looks for the option's text and not its index: 5 matches "5" at index 2, though as an
    // index it would be out of range. 4 matches no option, so the choice stays where it was.
    sw.SetDefaultByValue(5);
    EXPECT_EQ(sw.GetCurrentIndex(), 2);
    sw.SetDefaultByValue(4);
    EXPECT_EQ(sw.GetCurrentIndex(), 2);
    sw.SetMinIndex(9);
    // Index 9 is past the three options, so the minimum is refused and keeps its -1.
    EXPECT_EQ(sw.minIndex, -1);

    auto& l = Object();
    l.SetActive(false);
    auto& lang = l.AddComponent<SwitchMenu>();
    lang.defaultValue = "language";
    lang.menuList = {"1", "2", "3"};
    // One object for each entry of menuList, at the same index: moving to another language shows
    // its object and hides the one left behind.
    for (int i = 0; i < 3; ++i) lang.Options.push_back(world.CreateObject("lang", &l).GetHandle());
    l.SetActive(true);
    lang.currentIndex = 2;
    // The argument gives the direction, 1 for the next option and 0 for the previous one. Unlike
    // SetDefaultValue, which refuses an index outside the list, this wraps: 2 goes to 0, and from
    // there back to 2.
    lang.roundCountFromOptions(1);  // next after the last: the first
    EXPECT_EQ(lang.GetCurrentIndex(), 0);
    EXPECT_TRUE(lang.Options[0]->activeSelf());
    EXPECT_FALSE(lang.Options[2]->activeSelf());
    lang.roundCountFromOptions(0);  // previous before the first: the last
    EXPECT_EQ(lang.GetCurrentIndex(), 2);
}

// ------------------------------------------------------------ complaints

TEST_F(WorldTest, ComplaintGateWantsATextAndFifteenSecondsAfterASend) {
    // A lastTime of 0 means that nothing was sent yet, so the wait does not apply: at 1000 ms a
    // text may go out although fewer than 15000 ms have passed since 0. After a send at 1000 the
    // gate opens at 16001, because the wait must be more than 15000 ms.
    auto& c = Object().AddComponent<ComplaintController>();
    struct Case {
        const char* text;
        int64_t lastTime, now;
        bool may;
    } cases[] = {
        {"", 0, 1000, false},          // empty text, never sent
        {"", 1000, 100'000, false},    // empty text after a send
        {"hile", 0, 1000, true},       // nothing sent yet
        {"hile", 1000, 11'000, false}, // 10 s later
        {"hile", 1000, 16'000, false}, // exactly 15 s is not more
        {"hile", 1000, 16'001, true},
    };
    for (const auto& k : cases) {
        c.complaintMessage = k.text;
        c.lastTime = k.lastTime;
        EXPECT_EQ(c.MaySend(k.now), k.may) << k.text << " " << k.lastTime << " " << k.now;
    }
}

TEST(SupportPages, AnswersAreReadDefensively) {
    const auto faqs = FaqController::Parse(R"([{"id":3,"title":"A","content":"x"},{"title":7},"junk",{"id":1e30}])");
    // "junk" is not an object and is skipped, while an object with missing or unusable fields is
    // kept with defaults: the numeric title becomes empty, and 1e30, which does not fit an int,
    // becomes 0. The size is asserted first because the lines below index into the list.
    ASSERT_EQ(faqs.size(), 3u);
    EXPECT_EQ(faqs[0].id, 3);
    EXPECT_EQ(faqs[0].title, "A");
    EXPECT_EQ(faqs[1].title, "");
    EXPECT_EQ(faqs[2].id, 0);
    // Bad entries are tolerated but a bad whole is not: an answer that is no array, or no JSON,
    // throws, so the caller must be ready to catch.
    EXPECT_THROW(FaqController::Parse(R"({"id":1})"), std::exception);
    EXPECT_THROW(FaqController::Parse("not json"), std::exception);
    // A subject consists of its text alone, so entries whose "txt" is missing or is not a string
    // are dropped instead of becoming empty choices. The order of the rest is kept.
    EXPECT_EQ(ComplaintController::ParseSubjects(R"([{"txt":"Hile"},{"x":1},{"txt":2},{"txt":"Küfür"}])"),
              (std::vector<std::string>{"Hile", "Küfür"}));
}

}  // namespace
