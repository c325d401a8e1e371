/*
 * Shows the all-time, weekly and daily leaderboards as three tabs of one panel. Making a tab's
 * list active runs its OnEnable, which starts Fetch; that coroutine posts a form, parses the
 * answer, stores it in `player` and makes one row per item of the list's kind. Each list asks for
 * itself and keeps its answer, so returning to a tab sends nothing new until Close has cleared all
 * three. Everything is therefore built inactive: activation is what triggers a request.
 */
#include "social/leaderboards.hpp"

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/variables.hpp"
#include "core/util/utils.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "engine/io/http_client.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/social_common.hpp"
#include "social/social_ui.hpp"

namespace Social {
namespace {

namespace ui = engine::ui;
using engine::SceneObject;
using nlohmann::json;

// Tolerant reader: a missing or non-array key gives an empty list, and a field of the wrong type
// keeps its default without costing the row. Entries that are not objects are skipped and do not
// count towards maxRows: with a limit of 2, [5, A, B, C] gives A and B.
std::vector<LeaderboardItem> ReadItems(const json& data, const char* key, size_t maxRows) {
    std::vector<LeaderboardItem> out;
    const auto it = data.find(key);
    if (it == data.end() || !it->is_array()) return out;
    for (const auto& e : *it) {
        if (out.size() >= maxRows) break;
        if (!e.is_object()) continue;
        LeaderboardItem item;
        auto str = [&e](const char* k) {
            auto f = e.find(k);
            return f != e.end() && f->is_string() ? f->get<std::string>() : std::string();
        };
        item.userId = str("userId");
        item.picture = str("picture");
        item.name = str("name");
        if (auto f = e.find("money"); f != e.end() && f->is_number_integer()) item.money = f->get<int64_t>();
        if (auto f = e.find("order"); f != e.end() && f->is_number_integer()) {
            // The range is checked before narrowing. 4294967297 cast straight to 32 bits would
            // become 1 and earn the first-place pot; here it becomes 0, which Fill shows as a
            // plain number.
            const auto v = f->get<int64_t>();
            item.order = v < 0 || v > INT32_MAX ? 0 : static_cast<int32_t>(v);
        }
        out.push_back(std::move(item));
    }
    return out;
}

}  // namespace

// The answer is JSON inside JSON: "list" holds a string that is itself a document, hence two
// parses. The `false` argument makes the parser return a discarded value instead of throwing.
// nullopt means the structure was unreadable; a readable inner object without the three arrays
// gives three empty lists.
std::optional<LeaderboardData> ParseLeaderboardAnswer(const std::string& body, size_t maxRows) {
    const auto outer = json::parse(body, nullptr, false);
    if (outer.is_discarded() || !outer.is_object()) return std::nullopt;
    const auto list = outer.find("list");
    if (list == outer.end() || !list->is_string()) return std::nullopt;
    const auto inner = json::parse(list->get<std::string>(), nullptr, false);
    if (inner.is_discarded() || !inner.is_object()) return std::nullopt;
    LeaderboardData d;
    d.allTimeList = ReadItems(inner, "allTimeList", maxRows);
    d.weeklyList = ReadItems(inner, "weeklyList", maxRows);
    d.dailyList = ReadItems(inner, "dailyList", maxRows);
    return d;
}

// ------------------------------------------------------------ row

bool LeaderBoardUserRow::IsOwnRow() const {
    // Compares against Data, so Fill has to store the item before it asks. An empty id never
    // matches, even if the user's own id were empty too.
    const auto& own = Variables::Get().user;
    return own && !Data.userId.empty() && Data.userId == own->id;
}

// Meant to run once per row, as Fetch does with each new one: the click handler is added to the
// button and does not replace an earlier one.
void LeaderBoardUserRow::Fill(const LeaderboardItem& item) {
    Data = item;
    // Only places 1-3 index the pots; any other number is shown as it is.
    const bool pot = item.order >= 1 && item.order <= 3;
    // The number and the pot share one place in the row, so one is hidden whenever the other
    // shows.
    if (auto* l = order.Get()) {
        l->sceneObject().SetActive(!pot);
        if (!pot) l->SetText(std::to_string(item.order));
    }
    if (auto* p = potImage.Get()) {
        p->sceneObject().SetActive(pot);
        // Places count from 1 and the array from 0: place 2 takes pots[1].
        if (pot) p->SetSprite(pots[static_cast<size_t>(item.order - 1)]);
    }
    if (auto* l = name.Get()) l->SetText(item.name);
    if (auto* l = money.Get()) l->SetText(Utils::FormatMoney(item.money));
    if (!item.picture.empty())
        if (auto* p = profile.Get()) p->LoadImage(item.picture);
    const bool own = IsOwnRow();
    if (auto* c = coinImage.Get()) c->SetSprite(own ? greenCoinImages : normalCoinImages);
    if (auto* b = bgImage.Get()) b->SetSprite(own ? greenBgImages : normalBgImages);
    if (auto* button = sceneObject().GetComponent<engine::Button>()) {
        // The handler gets its own copy of the id, so it does not depend on the row or on `item`,
        // which is only a reference into the list's answer.
        const std::string id = item.userId;
        button->onClick.Add([id] {
            // A request that throws is logged here, so the exception does not travel up into the
            // button's event.
            try {
                Chat::Socket().SendRequestProfile(id);
            } catch (const std::exception& e) {
                spdlog::warn("leaderboard: profile request failed: {}", e.what());
            }
        });
    }
}

// ------------------------------------------------------------ lists

const std::vector<LeaderboardItem>& LeaderBoardList::Items() const {
    // The function returns a reference, so the empty case needs a vector that outlives the call. A
    // reference into `player` lasts only until removeAllRows resets it.
    static const std::vector<LeaderboardItem> none;
    if (!player) return none;
    switch (kind) {
        case Kind::WEEKLY: return player->weeklyList;
        case Kind::DAILY: return player->dailyList;
        case Kind::ALL_TIME: break;
    }
    return player->allTimeList;
}

// Runs on every activation but asks only if no answer is stored and no request is pending. A
// spinner left from an earlier attempt is used again, not doubled.
void LeaderBoardList::OnEnable() {
    if (player || fetching_) return;
    if (!loadingView)
        if (auto* parent = loadingParent.Get())
            if (auto* s = Chat::CreateListSpinner(*parent)) loadingView = s->GetHandle();
    fetching_ = true;
    StartRoutine(Fetch());
}

void LeaderBoardList::StopSpinner() {
    if (auto* s = loadingView.Get()) world().Destroy(*s);
    loadingView = {};
}

engine::Routine LeaderBoardList::Fetch() {
    // Without a connected game the request still goes out, with an empty token.
    auto gateway = Chat::Socket().connectedGame();
    std::vector<engine::HttpField> form{{"t", gateway ? gateway->token : std::string()}};
    auto op = Utils::Http().PostForm(DataHolders::Constants::TOPLIST(), std::move(form), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    // Cleared before any of the early returns below, so after a failure the next activation can
    // ask again.
    fetching_ = false;
    const auto& r = op->Response();
    // `player` stays empty on this path and the spinner is left in place, where the next attempt
    // finds it.
    if (r.IsNetworkError()) {
        spdlog::error("ERROR: {}", engine::HttpErrorName(r.error));
        co_return;
    }
    if (!sceneObject().activeInHierarchy()) co_return;  // hidden meanwhile: the next showing asks again
    StopSpinner();
    auto data = ParseLeaderboardAnswer(r.body, kMaxRows);
    if (!data) {
        spdlog::warn("leaderboard: unreadable answer");
        co_return;
    }
    // Stored before the loop because Items() reads it. From here on OnEnable sends no request
    // until removeAllRows.
    player = std::move(data);
    auto* parent = container.Get();
    if (!parent) co_return;
    // The answer carries all three rankings, and Items() picks the one for this tab. Rows appear
    // in the order received; the `order` field is only displayed, not sorted by.
    for (const auto& item : Items()) {
        auto* row = engine::Resources::Instantiate("LeaderBoardUserRow", parent);
        if (auto* c = row ? row->GetComponent<LeaderBoardUserRow>() : nullptr) c->Fill(item);
    }
}

// Dropping `player` is what makes the next activation fetch again. A request under way is not
// cancelled: fetching_ stays set, so a quick reopening waits for that answer instead of sending
// another.
void LeaderBoardList::removeAllRows() {
    player.reset();
    if (auto* c = container.Get()) Chat::DestroyChildren(*c);
}

std::vector<LeaderBoardUserRow*> LeaderBoardList::Rows() const {
    std::vector<LeaderBoardUserRow*> out;
    if (auto* c = container.Get())
        for (int i = 0; i < c->ChildCount(); ++i) {
            auto* o = c->GetChild(i);
            // A destroyed row can still be listed among the children, so it is filtered out here.
            if (o->IsDestroyed()) continue;
            if (auto* r = o->GetComponent<LeaderBoardUserRow>()) out.push_back(r);
        }
    return out;
}

// ------------------------------------------------------------ panel

void LeaderboardListAdapter::Show(int type) {
    // The tab first: only the list that is shown fetches.
    ActivateLeaderBoard(type);
    sceneObject().SetActive(true);
}

void LeaderboardListAdapter::ActivateLeaderBoard(int buttonVal) {
    // The number indexes both tabs and lists: 0 all-time, 1 weekly, 2 daily. Any other value
    // leaves the current tab as it was.
    if (buttonVal < 0 || buttonVal > 2) return;
    const std::array<engine::Image*, 3> tabs{AllTimeButtonImage.Get(), WeeklyButtonImage.Get(), DailyButtonImage.Get()};
    for (int i = 0; i < 3; ++i) {
        if (auto* t = tabs[static_cast<size_t>(i)]) t->SetSprite(i == buttonVal ? pressedImage : NormalImage);
        // With the panel visible, this activation starts the chosen list's fetch. With the panel
        // still hidden, the fetch waits until Show activates the root.
        if (auto* l = lists[static_cast<size_t>(i)].Get()) l->sceneObject().SetActive(i == buttonVal);
    }
}

// All three lists are emptied, not just the open one, so the next opening shows fresh rankings on
// every tab. Clearing starts no request, since only an activation does.
void LeaderboardListAdapter::Close() {
    if (!sceneObject().activeSelf()) return;
    for (auto& h : lists)
        if (auto* l = h.Get()) l->removeAllRows();
    sceneObject().SetActive(false);
}

// The rates are per second and multiplied by the frame time, so the speed does not depend on the
// frame rate: at rate 2, a 0.5 s frame adds 1 to z. The clouds turn against the globe.
void LeaderboardListAdapter::Update() {
    const float dt = world().time().deltaTime;
    auto turn = [dt](engine::Handle<SceneObject>& h, float rate) {
        if (auto* o = h.Get()) {
            auto e = o->localEulerAngles();
            e.z += rate * dt;
            o->SetLocalEulerAngles(e);
        }
    };
    turn(world_, 2);
    turn(cloud1, -1);
    turn(cloud2, -3);
}

// ------------------------------------------------------------ builders

namespace {

template <class T>
engine::Handle<T> H(T& c) {
    // The `template` keyword is required because c's type depends on T; without it the `<` would
    // be parsed as a comparison.
    return c.template HandleAs<T>();
}

// Fetch instantiates this under a list's content. The button sits on the row object itself, where
// Fill looks for it, so the row as a whole is the click target.
SceneObject* BuildRow(engine::World& world, SceneObject* parent) {
    auto& row = parent ? ui::CreateRect(*parent, "LeaderBoardUserRow", {1100, 110})
                       : world.CreateObject("LeaderBoardUserRow");
    auto& bg = row.AddComponent<engine::Image>();
    bg.SetSprite("score_row_gray");
    row.AddComponent<engine::Button>();
    auto& r = row.AddComponent<LeaderBoardUserRow>();
    r.bgImage = H(bg);
    auto& order = ui::CreateLabel(row, "Order", "", 40, {100, 90}, {-480, 0});
    order.Fit(engine::TextOverflow::Shrink, 14);
    r.order = H(order);
    auto& pot = ui::CreateImage(row, "Pot", "first_place_badge", {80, 80}, {-480, 0});
    r.potImage = H(pot);
    auto& pic = PlayerWidgets::CreateProfileImage(row, "Picture", 90, {-370, 0});
    // A row without a picture address loads none: it keeps the default picture.
    if (auto* img = pic.sceneObject().GetComponent<engine::Image>()) img->SetSprite(Utils::getInstance().defaultProfileImage);
    r.profile = H(pic);
    auto& name = ui::CreateLabel(row, "Name", "", 36, {440, 90}, {-80, 0}, engine::Color::White(),
                                 engine::TextAnchor::MiddleLeft);
    name.wrap = false;
    name.Fit(engine::TextOverflow::Shrink, 22);
    r.name = H(name);
    auto& coin = ui::CreateImage(row, "Coin", "kq_coins", {64, 64}, {220, 0});
    r.coinImage = H(coin);
    auto& money = ui::CreateLabel(row, "Money", "0", 36, {260, 90}, {400, 0}, engine::Color::FromRgba8(255, 214, 92),
                                  engine::TextAnchor::MiddleRight);
    money.Fit(engine::TextOverflow::Shrink, 14);
    r.money = H(money);
    return &row;
}

}  // namespace

LeaderboardListAdapter& CreateLeaderboardPanel(engine::World& world) {
    // Registered before any list can be activated, because Fetch creates its rows by this name.
    engine::Resources::RegisterTemplate("LeaderBoardUserRow", BuildRow);
    auto& root = ui::CreateCanvas(world, "LeaderboardCanvas", 35).sceneObject();
    root.SetActive(false);  // built hidden: a list fetches when it is first shown
    auto& dim = ui::CreateImage(root, "Background", "white", {4000, 4000});
    dim.color = engine::Color(0, 0, 0, 0.6f);
    auto& panel = ui::CreatePanel(root, "Panel", "panel_dark", {1300, 900});
    auto& p = panel.sceneObject();
    auto& adapter = root.AddComponent<LeaderboardListAdapter>();
    const auto h = H(adapter);
    auto& globe = ui::CreateImage(p, "World", "wheel", {500, 500}, {0, -60}, engine::Color(1, 1, 1, 0.12f));
    adapter.world_ = globe.sceneObject().GetHandle();
    adapter.cloud1 = ui::CreateImage(p, "Cloud1", "glow", {300, 160}, {-420, 300}).sceneObject().GetHandle();
    adapter.cloud2 = ui::CreateImage(p, "Cloud2", "glow", {260, 140}, {430, 300}).sceneObject().GetHandle();
    struct Tab {
        const char* name;
        const char* text;
        const char* key;
        float x;
    };
    const std::array<Tab, 3> tabs{Tab{"AllTimeTab", "TÜM ZAMANLAR", "leaderboard_allTime", -400},
                                  Tab{"WeeklyTab", "HAFTALIK", "leaderboard_weekly", 0},
                                  Tab{"DailyTab", "GÜNLÜK", "leaderboard_daily", 400}};
    // Pointers to the adapter's fields let the loop fill them by index. Their order has to match
    // `tabs` and the numbers ActivateLeaderBoard accepts.
    std::array<engine::Handle<engine::Image>*, 3> tabImages{&adapter.AllTimeButtonImage, &adapter.WeeklyButtonImage,
                                                            &adapter.DailyButtonImage};
    for (int i = 0; i < 3; ++i) {
        const auto& t = tabs[static_cast<size_t>(i)];
        auto& b = ui::CreateButton(p, t.name, t.text, {380, 90}, "tab_normal", {t.x, 370});
        if (auto* text = b.sceneObject().Find("Text"))
            if (auto* l = text->GetComponent<engine::Label>()) Dialogs::Localize(*l, t.key);
        // `i` is captured by value, so each button keeps its own tab number after the loop moves
        // on.
        b.onClick.Add([h, i] { if (auto* a = h.Get()) a->ActivateLeaderBoard(i); });
        *tabImages[static_cast<size_t>(i)] = b.sceneObject().GetComponentHandle<engine::Image>();
        auto& scroll = ui::CreateScrollView(p, std::string(t.name) + "List", {1200, 700}, false, true, {0, -60});
        auto& list = scroll.sceneObject().AddComponent<LeaderBoardList>();
        // The loop index becomes the kind, so the values of Kind must follow the tab order:
        // all-time, weekly, daily.
        list.kind = static_cast<LeaderBoardList::Kind>(i);
        if (auto* content = scroll.content.Get()) {
            list.container = content->sceneObject().GetHandle();
            // Rows keep their own height with 8 between them: three rows of 110 take 346.
            auto& column = content->sceneObject().AddComponent<engine::VerticalLayoutGroup>();
            column.spacing = 8;
            column.childForceExpandHeight = false;
            column.childAlignment = engine::TextAnchor::UpperCenter;
        }
        // The spinner hangs under the scroll view, not its content, so the column does not lay it
        // out and removing the rows does not destroy it.
        list.loadingParent = scroll.sceneObject().GetHandle();
        // Each list starts inactive by itself. Otherwise showing the root would enable all three
        // at once and send three requests.
        scroll.sceneObject().SetActive(false);
        adapter.lists[static_cast<size_t>(i)] = H(list);
    }
    ui::CreateButton(p, "CloseLeaderboardButton", "", {90, 90}, "close_button", {610, 410}).onClick.Add([h] {
        if (auto* a = h.Get()) a->Close();
    });
    return adapter;
}

LeaderboardListAdapter* FindLeaderboardPanel() {
    auto* w = engine::World::Current();
    if (!w) return nullptr;
    // The search has to include inactive objects, since the panel is hidden until it is first
    // shown.
    auto all = w->FindObjectsOfType<LeaderboardListAdapter>(true);
    return all.empty() ? nullptr : all.front();
}

}  // namespace Social
