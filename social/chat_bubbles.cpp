/*
 * Builds the chat bubbles and fits them to their text. A builder makes the panel and an empty
 * label through one shared template, and the height is settled later, when SetText fills the
 * label. The component keeps the raw message apart from the shown text, and reaches its labels
 * through handles that may have gone empty.
 */
#include "social/chat_bubbles.hpp"

#include <algorithm>

#include "engine/ui/layout.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/social_text.hpp"

namespace Chat {

namespace {

constexpr float kFont = 34;
constexpr float kPad = 18;

// Sizes the bubble to its wrapped text.
void Fit(engine::Label& label, engine::SceneObject& bubble, float width, float extra) {
    auto* rt = bubble.GetComponent<engine::RectTransform>();
    auto* lrt = label.sceneObject().GetComponent<engine::RectTransform>();
    // Measured at the width left inside both paddings, 760 - 36 = 724 for a bubble of 760, and
    // capped so that a long message cannot grow the bubble beyond kMaxChatLines lines.
    const float textHeight = std::min(label.PreferredHeightAt(width - 2 * kPad), kMaxChatLines * label.LineHeight());
    const float h = textHeight + 2 * kPad + extra;
    if (rt) rt->SetSizeDelta({width, h});
    if (lrt) {
        // Stretches the label over the bubble and insets it by the padding. The top inset also
        // holds the extra strip, so text and name do not overlap.
        lrt->SetAnchors({0, 0}, {1, 1});
        lrt->SetOffsetMin({kPad, kPad});
        lrt->SetOffsetMax({-kPad, -kPad - extra});
    }
    // The layout element must get the same height as the rectangle, or the two would disagree on
    // the bubble's size.
    if (auto* le = bubble.GetComponent<engine::LayoutElement>()) le->preferredHeight = h;
}

template <class T>
T& Make(engine::SceneObject& parent, float width, bool own) {
    auto& img = engine::ui::CreatePanel(parent, own ? "BlueBubble" : "WhiteBubble",
                                        own ? "chat_bubble_blue" : "chat_bubble_white", {width, 80});
    auto& o = img.sceneObject();
    o.AddComponent<engine::LayoutElement>();
    auto& bubble = o.AddComponent<T>();
    const auto textColor = own ? engine::Color::White() : engine::Color::FromRgba8(40, 40, 48);
    auto& text = engine::ui::CreateLabel(o, "Text", "", kFont, {width - 2 * kPad, 40}, {0, 0},
                                         textColor, own ? engine::TextAnchor::MiddleRight : engine::TextAnchor::MiddleLeft);
    text.wrap = true;
    text.Fit(engine::TextOverflow::Ellipsis);  // a line past kMaxChatLines is cut
    bubble.text = text.template HandleAs<engine::Label>();
    return bubble;
}

}  // namespace

void BlueChatBubbleMessage::SetText(const std::string& msg) {
    // Stored before the label is tested, so Text() returns the message even when the label is
    // gone.
    raw_ = msg;
    auto* l = text.Get();
    if (!l) return;
    l->SetText(ShownText(msg));
    auto* rt = sceneObject().GetComponent<engine::RectTransform>();
    // The base class asks for its own derived kind here: a bubble with a sender's name needs 36
    // more units of height for it.
    const bool named = dynamic_cast<WhiteChatBubbleDetailedMessage*>(this) != nullptr;
    Fit(*l, sceneObject(), rt ? rt->sizeDelta().x : 760, named ? 36 : 0);
}

// Does not resize the bubble, because SetText reserves the name's strip whether or not a name is
// set.
void WhiteChatBubbleDetailedMessage::SetName(const std::string& n) {
    if (auto* l = name.Get()) l->SetText(ShownText(n));
}

BlueChatBubbleMessage& CreateBlueBubble(engine::SceneObject& parent, float width) {
    return Make<BlueChatBubbleMessage>(parent, width, true);
}

WhiteChatBubbleMessage& CreateWhiteBubble(engine::SceneObject& parent, float width) {
    return Make<WhiteChatBubbleMessage>(parent, width, false);
}

WhiteChatBubbleDetailedMessage& CreateWhiteDetailedBubble(engine::SceneObject& parent, float width) {
    auto& b = Make<WhiteChatBubbleDetailedMessage>(parent, width, false);
    auto& name = engine::ui::CreateLabel(b.sceneObject(), "Name", "", 28, {width - 2 * kPad, 34}, {0, 0},
                                         engine::Color::FromRgba8(51, 112, 179), engine::TextAnchor::UpperLeft);
    name.bold = true;
    name.Fit(engine::TextOverflow::Shrink, 20);
    if (auto* rt = name.sceneObject().GetComponent<engine::RectTransform>()) {
        rt->SetAnchors({0, 1}, {1, 1});
        rt->SetPivot({0.5f, 1});
        // The anchors span the bubble's width, so the negative size leaves one padding free on
        // each side. The name starts 10 below the top and ends at 44, while the text begins at 18
        // + 36 = 54.
        rt->SetSizeDelta({-2 * kPad, 34});
        rt->SetAnchoredPosition({0, -10});
    }
    b.name = name.HandleAs<engine::Label>();
    return b;
}

}  // namespace Chat
