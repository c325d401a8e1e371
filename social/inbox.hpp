#pragma once
// The inbox: the MESSAGES page of the options window lists the messages the
// main menu fetched (Variables.messages) and shows the chosen one in a
// reading pane. A message seen for the first time is reported read with
// "/api/messages/read"; the rows share the message objects with the unread
// counter, so the main menu's count drops at once.

#include <functional>
#include <memory>
#include <string>

#include "core/app/variables.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace Social {

// "M/d/yyyy" of 1970-01-01 plus `timestampMs` (UTC, no time-zone change).
std::string FormatMessageDate(int64_t timestampMs);

class MessagesPanel : public engine::Component {
public:
    engine::Handle<engine::Label> dateText, headerText, messageText;
    void ShowMessage(const MessageHolder& m);
};

class MessageListItem;

class MessagesListAdapter : public engine::Component {
public:
    engine::Handle<engine::SceneObject> messageContainer;
    engine::Handle<MessagesPanel> panel;
    engine::Handle<MessageListItem> currentSelectedItem;
    // The page's "no messages" line, shown only for an empty inbox.
    engine::Handle<engine::SceneObject> emptyText;
    // Makes one row under `parent`.
    std::function<MessageListItem&(engine::SceneObject& parent)> makeRow;

    void SetCurrentMessage(MessageListItem& row);
    void ClearLastSelectedMessageStatus();
    bool built() const { return built_; }

protected:
    void Start() override;

private:
    bool built_ = false;
};

class MessageListItem : public engine::Component {
public:
    std::shared_ptr<MessageHolder> Message;
    bool isSelected = false;
    engine::Handle<engine::Label> dateText, headerText;
    engine::Handle<engine::Image> background, selectedBackgroundImage;
    engine::Handle<MessagesListAdapter> list;

    // The row's press.
    void Choose();
    // Marks it selected, reports it read, shows it (the list's opening choice).
    void SelectAtOpening();
    void ShowMessageOnPanel();
    void ClearSelected();
    void ItemSelected(bool on);
    void Draw();
    void SendReadStatus();

private:
    engine::Routine ReadReport(int32_t id);
};

// Puts the inbox into an options window's messages page.
void AddInbox(engine::SceneObject& messagesPage);

}  // namespace Social
