/*
 * Exercises the table facade against small tables built in an engine world. Four cases build a
 * Table fixture and compare what the facade answers with what the controller holds, or record
 * which notification lists it invoked. The other two use a bare world: one holds a facade alone,
 * the other loads the table scene twice. The facade and the core's hooks are reached through
 * process-wide instances, so how long a table lives is part of what is checked.
 */
#include "table/game_controller.hpp"

#include <gtest/gtest.h>

#include "core/services/table_services.hpp"
#include "core/util/utils.hpp"
#include "table/seats/player.hpp"
#include "table/testing/table_fixture.hpp"

namespace {

using tabletest::Table;

TEST(Facade, GivesTheEmptyAnswersWithoutAController) {
    engine::World world{std::make_shared<engine::ManualClock>()};
    auto& facade = world.CreateObject("GameController").AddComponent<Game::GameController>();
    world.Step(0.016f);
    EXPECT_EQ(facade.Mode(), Game::GameMode::None);
    EXPECT_EQ(facade.GetPlayerSide(), 0);
    EXPECT_TRUE(facade.GetPlayers().empty());
    EXPECT_FALSE(facade.IsPlayersTurnNow());
    EXPECT_FALSE(facade.PlayerHasSat());
    EXPECT_TRUE(facade.GetTileDictionary().empty());
    EXPECT_EQ(facade.GetCanvas(), nullptr);
    EXPECT_EQ(facade.GetTriggeredRow(), nullptr);
    facade.SetPickedUpTileFromDeck(true);  // commands do nothing
    // The facade keeps no copy of the flag, so the true passed above went nowhere and the query
    // gives its empty answer.
    EXPECT_FALSE(facade.GetPickedUpTileFromDeck());
    // The sheets are loaded all the same, in index order.
    EXPECT_EQ(facade.TileSprites().size(), 54u);
    EXPECT_EQ(facade.BoardTileSprites().size(), 54u);
}

TEST(Facade, AnswersFromTheControllerOfItsModeAndEmptyOnceItIsGone) {
    Table<> t;
    t.Seat();
    EXPECT_EQ(t.facade->Mode(), Game::GameMode::Classic);
    EXPECT_TRUE(t.facade->PlayerHasSat());
    EXPECT_EQ(t.facade->GetTileDictionary().size(), 106u);
    // The getter's name says north, but it asks for the west pile's role; the object's name shows
    // which pile came back.
    EXPECT_EQ(t.facade->GetNorthPlayerTilePlaceArea()->name(), "westPlayerTilePlaceArea");
    // The setter answers false even when it stored the value, so the flag itself is read from the
    // controller.
    EXPECT_FALSE(t.facade->SetLeftThrownAreaTilePickedUp(true));
    EXPECT_TRUE(t.controller->leftThrownAreaTilePickedUp);
    ASSERT_EQ(t.facade->GetPlayers().size(), 4u);

    // Only the controller's object goes. The facade lives on in Classic mode with a weak handle
    // that no longer resolves, and the step lets the world carry out the removal before the
    // queries.
    t.world->Destroy(t.controller->sceneObject());
    t.Step();
    EXPECT_EQ(t.facade->GetPlayerSide(), 0);
    EXPECT_TRUE(t.facade->GetTileDictionary().empty());
}

TEST(Facade, ASecondFacadeIsRemovedAndTheFirstKeepsAnswering) {
    Table<> t;
    t.Seat();
    auto& second = t.world->CreateObject("GameController (2)").AddComponent<Game::GameController>();
    // Taken before the step, because the step removes the component and the reference must not be
    // used after that.
    auto handle = second.HandleAs<Game::GameController>();
    t.Step();
    EXPECT_FALSE(handle);
    EXPECT_EQ(Game::GameController::instance(), t.facade);
    EXPECT_TRUE(t.facade->PlayerHasSat());
}

TEST(Facade, TheTableSceneLoadedAgainBringsTheNewFacade) {
    engine::World world{std::make_shared<engine::ManualClock>()};
    world.RegisterScene(3, "_SCENE_GAME", [](engine::World& w) {
        auto& c = w.CreateObject("GameManager").AddComponent<Game::TableControllerBase>();
        Game::BuildTableLayout(w, c);
    });
    world.LoadScene(3);
    world.Step(0.016f);
    auto* first = Game::GameController::instance();
    ASSERT_NE(first, nullptr);
    world.LoadScene(3);
    world.Step(0.016f);
    auto* second = Game::GameController::instance();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(second->GetTileDictionary().size(), 106u);
}

TEST(Facade, TutorialModeSkipsTheScaleResetOnly) {
    Table<> t(Game::GameMode::Tutorial);
    EXPECT_EQ(t.facade->Mode(), Game::GameMode::Tutorial);
    std::vector<std::string> calls;
    auto& n = t.controller->notifications;
    // The listeners append a word each, so the vector records which lists were invoked and in what
    // order. The scale is asked for first, yet the expected list begins with "hide".
    n.resetScale.Add([&](float) { calls.push_back("scale"); });
    n.hideDroppableAreas.Add([&] { calls.push_back("hide"); });
    n.disableRowDelegate.Add([&] { calls.push_back("row"); });
    n.enableTableTriggers.Add([&](bool on) { calls.push_back(on ? "table+" : "table-"); });
    t.facade->ResetTableScale(1);
    t.facade->HideDroppableAreas();
    t.facade->DisableRow();
    t.facade->EnableTableTriggers(false);
    EXPECT_EQ(calls, (std::vector<std::string>{"hide", "row", "table-"}));

    Table<> classic;
    bool scaled = false;
    classic.controller->notifications.resetScale.Add([&](float) { scaled = true; });
    classic.facade->ResetTableScale(1);
    EXPECT_TRUE(scaled);
    EXPECT_EQ(classic.facade->GetDoubleCount()->sceneObject().name(), "doubleCount");
    EXPECT_EQ(t.facade->GetDoubleCount(), nullptr);  // the tutorial table has no pair-count label here
}

TEST(Facade, TheCoreTableHooksReachTheLiveFacade) {
    {
        // The inner block ends the table's life before the last two checks, which need the facade
        // gone.
        Table<> t;
        t.Seat();
        // Players come in seat order south, east, north, west, so index 2 is north. Its side is
        // set by hand to give the look-up by side a known seat to find.
        auto* north = t.facade->GetPlayers()[2];
        north->side = 2;
        Records::PlayerResponse r;
        r.id = "p-2";
        r.name = "Kuzey";
        north->playerData = r;

        auto seat = Utils::GetPlayerBySide(2);
        ASSERT_TRUE(seat.has_value());
        EXPECT_EQ(seat->panel.Get(), &north->sceneObject());  // the panel itself, to animate
        ASSERT_NE(seat->playerData, nullptr);
        EXPECT_EQ(seat->playerData->name, "Kuzey");
        EXPECT_EQ(Utils::GetSideCardContainerBySide(1), t.facade->ObjectOf(Game::TableObject::southPlayerTilePlaceArea));
        EXPECT_TRUE(Game::TableServices::instance().HasTableFacade());
    }
    // The table is gone: the hooks stay and give the empty answers.
    EXPECT_FALSE(Utils::GetPlayerBySide(2).has_value());
    EXPECT_FALSE(Game::TableServices::instance().HasTableFacade());
}

}  // namespace
