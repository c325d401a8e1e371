#pragma once
// The chat bubbles shared by the table chat and the private conversation:
// the user's own line (blue), another user's line (white) and another
// player's line with the sender's name (white, detailed). Texts are other
// players' words: the bubbles show them as typed.

#include <string>

#include "engine/scene/world.hpp"
#include "engine/ui/label.hpp"

namespace Chat {

class BlueChatBubbleMessage : public engine::Component {
public:
    engine::Handle<engine::Label> text;
    void SetText(const std::string& msg);
    // The text as received.
    const std::string& Text() const { return raw_; }

private:
    std::string raw_;
};

class WhiteChatBubbleMessage : public BlueChatBubbleMessage {};

class WhiteChatBubbleDetailedMessage : public BlueChatBubbleMessage {
public:
    engine::Handle<engine::Label> name;
    void SetName(const std::string& n);
};

// Bubble builders (the templates): a bubble of the given kind under the
// parent as its last child, sized to its text.
BlueChatBubbleMessage& CreateBlueBubble(engine::SceneObject& parent, float width);
WhiteChatBubbleMessage& CreateWhiteBubble(engine::SceneObject& parent, float width);
WhiteChatBubbleDetailedMessage& CreateWhiteDetailedBubble(engine::SceneObject& parent, float width);

}  // namespace Chat
