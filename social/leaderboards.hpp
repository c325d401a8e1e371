#pragma once
// The leaderboard panel of the main menu: all-time, weekly and daily lists
// from the REST path "/api/toplist", each fetched the first time its tab is
// shown after the panel was opened. Places 1-3 show a pot instead of a
// number, the user's own row is green, a tap on a row asks for that
// player's profile.

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace Social {

struct LeaderboardItem {
    std::string userId;
    std::string picture;
    int64_t money = 0;
    int32_t order = 0;
    std::string name;
};

struct LeaderboardData {
    std::vector<LeaderboardItem> weeklyList, dailyList, allTimeList;
};

// Reads an "/api/toplist" answer: an object whose "list" is the JSON text of
// the lists. nullopt when the outer text or "list" is unreadable; a missing
// or wrongly typed array reads as empty; items that are not objects are
// skipped; each list keeps at most `maxRows` items.
std::optional<LeaderboardData> ParseLeaderboardAnswer(const std::string& body, size_t maxRows);

class LeaderBoardUserRow : public engine::Component {
public:
    engine::Handle<ProfileImage> profile;
    engine::Handle<engine::Label> order, name, money;
    std::array<std::string, 3> pots{"first_place_badge", "second_place_badge", "money_sack"};
    std::string greenBgImages = "score_row_green", normalBgImages = "score_row_gray";
    std::string greenCoinImages = "coin_stack", normalCoinImages = "kq_coins";
    engine::Handle<engine::Image> potImage, bgImage, coinImage;
    LeaderboardItem Data;

    void Fill(const LeaderboardItem& item);
    bool IsOwnRow() const;
};

class LeaderBoardList : public engine::Component {
public:
    enum class Kind { ALL_TIME = 0, WEEKLY = 1, DAILY = 2 };
    Kind kind = Kind::ALL_TIME;
    engine::Handle<engine::SceneObject> container;
    engine::Handle<engine::SceneObject> loadingParent;
    engine::Handle<engine::SceneObject> loadingView;
    std::optional<LeaderboardData> player;
    std::string List;

    // Forgets the answer and removes the rows.
    void removeAllRows();
    std::vector<LeaderBoardUserRow*> Rows() const;
    // A request is on its way (a showing meanwhile asks nothing more).
    bool IsFetching() const { return fetching_; }
    static constexpr size_t kMaxRows = 500;

protected:
    void OnEnable() override;

private:
    engine::Routine Fetch();
    void StopSpinner();
    const std::vector<LeaderboardItem>& Items() const;
    bool fetching_ = false;
};

class LeaderboardListAdapter : public engine::Component {
public:
    enum class TabType { MONTHLY = 0, WEEKLY = 1, DAILY = 2 };
    engine::Handle<engine::Image> AllTimeButtonImage, WeeklyButtonImage, DailyButtonImage;
    std::string NormalImage = "tab_normal", pressedImage = "tab_selected";
    std::array<engine::Handle<LeaderBoardList>, 3> lists;
    engine::Handle<engine::SceneObject> world_, cloud1, cloud2;

    void Show(int type);
    void ActivateLeaderBoard(int buttonVal);
    // The main menu's close: every list forgets its answer, the panel hides.
    void Close();

protected:
    void Update() override;
};

// Builds the panel (hidden) on its own canvas in the running scene.
LeaderboardListAdapter& CreateLeaderboardPanel(engine::World& world);
// The scene's panel, or nullptr.
LeaderboardListAdapter* FindLeaderboardPanel();

}  // namespace Social
