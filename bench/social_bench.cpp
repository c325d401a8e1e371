// Social screen costs with the real fonts: appending one line to a table
// chat that already holds its 100 bubbles (the oldest goes, the frame runs
// its layout and destroys), and opening the drawer on the friends tab with
// 200 friends (200 rows built and laid out in one frame).
#include <benchmark/benchmark.h>
#include <spdlog/spdlog.h>

#include <filesystem>
#include <memory>
#include <string>

#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/observer_center.hpp"
#include "core/net/records/records.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/sdl/sdl_app.hpp"
#include "engine/time/clock.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/chat_drawer.hpp"
#include "social/friends_list.hpp"
#include "social/social_ui.hpp"
#include "social/table_chat.hpp"

namespace {

// One headless world per benchmark run, ready to show social screens: settings, observer centre,
// localisation, a signed-in user and the drawer are set up in the constructor, with a frame after
// the localisation object and another after the drawer.
struct SocialWorld {
    // Declared before world because members are initialised in declaration order and world is
    // built from this pointer.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>();
    engine::World world{clock};

    SocialWorld() {
        spdlog::set_level(spdlog::level::err);  // measure the screens, not the log
        engine::sdl::InstallFontsAndImages();
        world.EmplaceService<engine::Settings>(world, std::filesystem::temp_directory_path() / "okey_social_bench.json");
        Observer::ObserverCenter::init();
        world.CreateObject("LocalizationManager").AddComponent<LocalizationManager>();
        Step();  // the texts load
        Records::UserModel me;
        me.id = "me";
        me.level = 10;
        // The user is in place before the drawer is created and its first frame runs.
        Variables::Get().user = me;
        Chat::EnsureDrawer(world);
        Step();
    }
    // Moves the two times by hand: the world gets 1/60 s and the clock 16 ms, so 30 calls make 0.5
    // s of world time and 480 ms on the clock.
    void Step() {
        world.Step(1.f / 60);
        clock->Advance(16);
    }
};

// The 100 bubbles are laid out before timing starts, so each iteration pays for one append and the
// frame that follows it.
void BM_ChatAppend(benchmark::State& state) {
    SocialWorld s;
    auto& canvas = engine::ui::CreateCanvas(s.world, "SceneCanvas");
    auto& dialog = Chat::CreateGameChatDialog(canvas.sceneObject());
    dialog.sceneObject().SetActive(true);
    auto& view = *dialog.dynamicChatController;
    for (int i = 0; i < 100; ++i) view.AddWhiteChatMessage("Bu el çok güzel geldi, iyi oyunlar! " + std::to_string(i), "Oyuncu");
    s.Step();
    int n = 0;
    for (auto _ : state) {
        view.AddWhiteChatMessage("Yeni satır " + std::to_string(n++), "Ayşe");
        s.Step();
    }
    // Checked after the appends: a count other than 100 means the list grew or shrank, and the run
    // is reported as an error.
    if (view.BubbleCount() != 100) state.SkipWithError("the list does not hold 100 bubbles");
}
BENCHMARK(BM_ChatAppend)->Unit(benchmark::kMicrosecond);

void BM_DrawerOpen(benchmark::State& state) {
    SocialWorld s;
    // The SocialWorld constructor calls EnsureDrawer, so s has to exist before this instance is
    // dereferenced.
    auto& drawer = *Chat::PrivateChatFriendsDialog::instance();
    Records::FriendsResponse r;
    for (int i = 0; i < 200; ++i) {
        Records::FriendResponse f;
        f.id = "f" + std::to_string(i);
        f.name = "Arkadaş " + std::to_string(i);
        f.money = 1000 * i;
        // Mixes two kinds of row: i = 0, 3, ..., 198 get room 1 (67 friends), the other 133 get
        // -1.
        f.room_id = i % 3 == 0 ? 1 : -1;
        r.friendsList.push_back(f);
    }
    drawer.store().SetFriends(r.friendsList);
    auto& adapter = *drawer.friendsListAdapter;
    for (auto _ : state) {
        drawer.ShowFromCampaignButton("friendTab");
        adapter.displayAllFriends();
        adapter.LaunchListInvoke();  // what the 0.4 s placeholder waits for
        s.Step();
        // Closing the drawer and the 30 frames after it stay out of the measured time, and the
        // next iteration opens it again.
        state.PauseTiming();
        drawer.Dismiss();
        for (int i = 0; i < 30; ++i) s.Step();
        state.ResumeTiming();
    }
    if (adapter.Rows().size() != 200) state.SkipWithError("not every friend has a row");
}
BENCHMARK(BM_DrawerOpen)->Unit(benchmark::kMillisecond);

}  // namespace

namespace {
// The baseline for BM_ChatAppend: the same 100 bubbles, but nothing is added, so the difference
// between the two is the cost of an append.
void BM_ChatIdleFrame(benchmark::State& state) {
    SocialWorld s;
    auto& canvas = engine::ui::CreateCanvas(s.world, "SceneCanvas");
    auto& dialog = Chat::CreateGameChatDialog(canvas.sceneObject());
    dialog.sceneObject().SetActive(true);
    auto& view = *dialog.dynamicChatController;
    for (int i = 0; i < 100; ++i) view.AddWhiteChatMessage("Bu el çok güzel geldi, iyi oyunlar! " + std::to_string(i), "Oyuncu");
    s.Step();
    for (auto _ : state) s.Step();
}
BENCHMARK(BM_ChatIdleFrame)->Unit(benchmark::kMicrosecond);
}  // namespace
