/*
 * Builds a message list with a reading pane beside it and keeps the read flags in step with the
 * screen and the server. AddInbox creates the page and hands the list adapter its container, pane
 * and row maker; the adapter's Start then builds the rows once and opens one. After that a press
 * runs the row's Choose, which reports the message, updates row, pane and main menu, and takes the
 * selection from the previous row, remembered in the adapter's currentSelectedItem.
 */
#include "social/inbox.hpp"

#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/util/utils.hpp"
#include "engine/io/http_client.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_view.hpp"
#include "engine/ui/ui_factory.hpp"
#include "lobby/main_menu_controller.hpp"
#include "social/social_common.hpp"

namespace Social {
namespace {

namespace ui = engine::ui;
using engine::SceneObject;

void RefreshUnreadCount() {
    auto* w = engine::World::Current();
    if (!w) return;
    for (auto* menu : w->FindObjectsOfType<Lobby::Ui::MainMenuController>(false)) menu->SetUnreadMessageCount();
}

}  // namespace

std::string FormatMessageDate(int64_t timestampMs) {
    // Days since 1970-01-01, rounded down, then the civil date of that day.
    int64_t days = timestampMs / 86400000;
    // Division rounds toward zero, so -1 ms gives day 0; the correction makes it day -1, which is
    // 12/31/1969.
    if (timestampMs % 86400000 < 0) --days;
    // Moves day 0 to March 1 of year 0. With years that begin in March the leap day comes last and
    // cannot shift the months before it.
    const int64_t z = days + 719468;
    // 400 years are always 146097 days. The subtraction for a negative z rounds the quotient down
    // instead of toward zero, so doe stays within 0 to 146096.
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    // Takes the leap days out before dividing by 365, giving 0 to 399. For 951782400000 ms, day
    // 11016, z is 730484, era 4 and doe 146096; yoe is then 145999 / 365 = 399.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    // Months count from March as 0. In the same example doy is 365, mp 11 and d 365 - 337 + 1 =
    // 29, so m is 2: February 29.
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t d = doy - (153 * mp + 2) / 5 + 1;
    const int64_t m = mp < 10 ? mp + 3 : mp - 9;
    // January and February still belong to the year that began the March before, hence the 1
    // added: 399 + 1600 + 1 = 2000.
    const int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
    return std::to_string(m) + "/" + std::to_string(d) + "/" + std::to_string(y);
}

void MessagesPanel::ShowMessage(const MessageHolder& m) {
    if (auto* l = dateText.Get()) l->SetText(FormatMessageDate(m.timestamp));
    if (auto* l = headerText.Get()) l->SetText(m.title);
    if (auto* l = messageText.Get()) l->SetText(m.message);
}

// ------------------------------------------------------------ list

void MessagesListAdapter::SetCurrentMessage(MessageListItem& row) {
    // Only remembers the row. The one selected before is not redrawn here, so Choose clears it
    // first.
    currentSelectedItem = row.HandleAs<MessageListItem>();
}

void MessagesListAdapter::ClearLastSelectedMessageStatus() {
    if (auto* row = currentSelectedItem.Get()) row->ClearSelected();
    currentSelectedItem = {};
}

void MessagesListAdapter::Start() {
    if (built_) return;
    built_ = true;
    const auto messages = Variables::Get().messages;  // the list held now; later fetches do not rebuild
    auto* container = messageContainer.Get();
    if (auto* e = emptyText.Get()) e->SetActive(messages.empty());
    if (messages.empty() || !container || !makeRow) return;
    std::vector<MessageListItem*> rows;
    for (const auto& m : messages) {
        if (!m) continue;
        auto& row = makeRow(*container);
        row.Message = m;
        row.list = HandleAs<MessagesListAdapter>();
        rows.push_back(&row);
    }
    MessageListItem* chosen = nullptr;
    for (auto* row : rows)
        if (!row->Message->read) {
            chosen = row;
            break;
        }
    // With everything read the first row opens; with read, unread, unread it is the second.
    if (!chosen && !rows.empty()) chosen = rows.front();
    for (auto* row : rows) row->Draw();
    if (chosen) chosen->SelectAtOpening();
}

// ------------------------------------------------------------ row

void MessageListItem::SelectAtOpening() {
    isSelected = true;
    if (auto* l = list.Get()) l->SetCurrentMessage(*this);
    if (Message) Message->read = true;
    SendReadStatus();
    ShowMessageOnPanel();
    Draw();
    RefreshUnreadCount();
}

void MessageListItem::Choose() {
    if (!Message) return;
    // Tested before the flag is set on the next line; the other way round nothing would be
    // reported.
    if (!Message->read) SendReadStatus();
    Message->read = true;
    isSelected = true;
    Draw();
    ShowMessageOnPanel();
    RefreshUnreadCount();
    if (auto* l = list.Get()) {
        // Pressing the row that is already selected must not clear it. The previous row has to be
        // handled before SetCurrentMessage overwrites the handle to it.
        if (auto* current = l->currentSelectedItem.Get(); current && current != this) current->ClearSelected();
        l->SetCurrentMessage(*this);
    }
}

void MessageListItem::ShowMessageOnPanel() {
    if (!Message) return;
    if (auto* l = list.Get())
        if (auto* p = l->panel.Get()) p->ShowMessage(*Message);
}

void MessageListItem::ClearSelected() {
    isSelected = false;
    Draw();
}

void MessageListItem::ItemSelected(bool on) {
    if (auto* b = selectedBackgroundImage.Get()) b->sceneObject().SetActive(on);
}

void MessageListItem::Draw() {
    if (!Message) return;
    if (auto* l = dateText.Get()) l->SetText(FormatMessageDate(Message->timestamp));
    if (auto* l = headerText.Get()) l->SetText(Message->title);
    // A read row that is not selected fades to 146 / 255, about 0.57. Since Choose sets both
    // flags, a row just opened stays at full strength until another is chosen.
    const float alpha = (!Message->read || isSelected) ? 1.f : 146.f / 255.f;
    if (auto* b = background.Get()) b->color.a = alpha;
    if (auto* l = dateText.Get()) l->color.a = alpha;
    if (auto* l = headerText.Get()) l->color.a = alpha;
    ItemSelected(isSelected);
}

void MessageListItem::SendReadStatus() {
    if (Message) StartRoutine(ReadReport(Message->id));
}

// Takes the id by value, so the routine still has it after the wait whatever becomes of the
// message. Without a connected game the token is sent empty. A failure is only logged: the message
// stays read here, and this routine does not try again.
engine::Routine MessageListItem::ReadReport(int32_t id) {
    auto gateway = Chat::Socket().connectedGame();
    std::vector<engine::HttpField> form{{"t", gateway ? gateway->token : std::string()}, {"id", std::to_string(id)}};
    auto op = Utils::Http().PostForm(DataHolders::Constants::MESSAGES_READ_STATUS(), std::move(form), Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        spdlog::warn("inbox: read report failed: ");
        co_return;
    }
    spdlog::info("inbox: read report answered ({} bytes)", r.body.size());
}

// ------------------------------------------------------------ builder

void AddInbox(SceneObject& page) {
    auto& listAdapter = page.AddComponent<MessagesListAdapter>();
    auto& scroll = ui::CreateScrollView(page, "MessageList", {500, 680}, false, true, {-460, 0});
    if (auto* content = scroll.content.Get()) {
        listAdapter.messageContainer = content->sceneObject().GetHandle();
        auto& column = content->sceneObject().AddComponent<engine::VerticalLayoutGroup>();
        column.spacing = 8;
        // Rows keep their height of 110 instead of being stretched to fill a short list.
        column.childForceExpandHeight = false;
        column.childAlignment = engine::TextAnchor::UpperCenter;
    }
    auto& pane = ui::CreatePanel(page, "MessagePanel", "panel_dark", {880, 680}, {260, 0});
    auto& panel = pane.sceneObject().AddComponent<MessagesPanel>();
    panel.dateText = ui::CreateLabel(pane.sceneObject(), "Date", "", 28, {800, 50}, {0, 290}, engine::Color::FromRgba8(200, 200, 210),
                                     engine::TextAnchor::MiddleRight)
                         .Fit(engine::TextOverflow::Shrink, 14)
                         .HandleAs<engine::Label>();
    auto& title = ui::CreateLabel(pane.sceneObject(), "Header", "", 38, {800, 70}, {0, 230}, engine::Color::FromRgba8(255, 214, 92),
                                  engine::TextAnchor::MiddleLeft);
    title.bold = true;
    title.Fit(engine::TextOverflow::Shrink, 20);
    panel.headerText = title.HandleAs<engine::Label>();
    panel.messageText = ui::CreateLabel(pane.sceneObject(), "Message", "", 32, {800, 460}, {0, -40}, engine::Color::White(),
                                        engine::TextAnchor::UpperLeft)
                            .Fit(engine::TextOverflow::Shrink, 18)
                            .HandleAs<engine::Label>();
    listAdapter.panel = panel.HandleAs<MessagesPanel>();
    // Start fills in the message and the list after the row is made; a press before that ends at
    // Choose's test for a message.
    listAdapter.makeRow = [](SceneObject& parent) -> MessageListItem& {
        auto& row = ui::CreateRect(parent, "MessageListItem", {480, 110});
        auto& bg = row.AddComponent<engine::Image>();
        bg.SetSprite("score_row_gray");
        auto& selected = ui::CreateImage(row, "Selected", "score_row_green", {480, 110});
        // Keeps the highlight, which is as large as the row, from taking the presses meant for the
        // row's button.
        selected.raycastTarget = false;
        auto& item = row.AddComponent<MessageListItem>();
        item.background = bg.HandleAs<engine::Image>();
        item.selectedBackgroundImage = selected.HandleAs<engine::Image>();
        item.dateText = ui::CreateLabel(row, "Date", "", 24, {440, 36}, {0, 30}, engine::Color::FromRgba8(220, 220, 230),
                                        engine::TextAnchor::MiddleLeft)
                            .Fit(engine::TextOverflow::Shrink, 12)
                            .HandleAs<engine::Label>();
        auto& head = ui::CreateLabel(row, "Header", "", 30, {440, 50}, {0, -14}, engine::Color::White(),
                                     engine::TextAnchor::MiddleLeft);
        head.wrap = false;
        head.Fit(engine::TextOverflow::Shrink, 18);
        item.headerText = head.HandleAs<engine::Label>();
        const auto h = item.HandleAs<MessageListItem>();
        row.AddComponent<engine::Button>().onClick.Add([h] {
            if (auto* i = h.Get()) i->Choose();
        });
        return item;
    };
    if (auto* empty = page.Find("Empty")) listAdapter.emptyText = empty->GetHandle();
}

}  // namespace Social
