/*
 * Shows an incoming table invitation and builds the template behind it. ShowInvitation takes the
 * popup from the dialog controller, sets both button callbacks, passes the invitation through the
 * setters and calls Show. The setters turn values into stored strings, while star icons and the
 * picture change at once. Show starts the opening animation and leaves it to a delayed SetFields
 * to copy the strings into the labels and apply the badge, so the setters have to run before that
 * delay ends.
 */
#include "social/invite_popup.hpp"

#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "core/util/utils.hpp"
#include "engine/io/resources.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/rich_text.hpp"
#include "engine/ui/ui_factory.hpp"
#include "social/social_common.hpp"

namespace Social {
namespace {

namespace ui = engine::ui;
using Chat::Lookup;
using engine::SceneObject;

// An empty handle is passed over, so the setters also work on a popup that lacks the icon.
void SetShown(engine::Handle<SceneObject>& h, bool on) {
    if (auto* o = h.Get()) o->SetActive(on);
}

}  // namespace

void InvitePopup::SetRoombetString(int64_t bet) { roombetString = Utils::FormatMoney(bet); }
void InvitePopup::SetPairedString(bool paired) { pairedString = Lookup(paired ? "paired" : "single"); }

// Of the two icons at the same spot exactly one stays visible: withhelp1 (empty star) for false,
// withhelp2 (full star) for true.
void InvitePopup::SetWithhelpString(bool withHelp) {
    withhelpString = Lookup(withHelp ? "withHelp" : "yardimsiz");
    SetShown(withhelp1, !withHelp);
    SetShown(withhelp2, withHelp);
}

// The numbering runs opposite to the withhelp pair: here the first icon is the full star and shows
// for true.
void InvitePopup::SetRaisableString(bool raisable) {
    raisableString = Lookup(raisable ? "raisable" : "katlamasiz");
    SetShown(raisable1, raisable);
    SetShown(raisable2, !raisable);
}

// The address is read back from the member because `url` has already been moved from. Loading
// starts here and does not wait for Show.
void InvitePopup::SetInviteImageUrl(std::string url) {
    InviteImageUrl = std::move(url);
    if (auto* p = InviteProfileImage.Get()) p->LoadImage(InviteImageUrl);
}

void InvitePopup::Show() {
    sceneObject().SetActive(true);
    ::InvitePopup::Show();
    // The labels get their text 0.1 s after opening, early in the 0.4 s scale-up. A string set
    // within that time still appears; one set later needs another SetFields call.
    InvokeAfter(0.1f, [this] { SetFields(); });
    if (auto* body = dialog.Get()) {
        // The body starts flat in x and y, and OutBack carries it slightly past full size before
        // it settles at 1.
        body->SetLocalScale({0, 0, 1});
        engine::tween::Scale(*body, 1.f, 0.4f).SetEase(engine::Ease::OutBack);
    }
}

// Reads only the stored strings and badgeID, so it can run again after a change. The round text
// joins the count directly to the looked-up word; a space between them has to come from the
// translation.
void InvitePopup::SetFields() {
    auto set = [](engine::Handle<engine::Label>& h, const std::string& s) {
        if (auto* l = h.Get()) l->SetText(s);
    };
    set(nameText, nameString);
    set(levelText, levelString);
    set(roombetText, roombetString);
    set(pairedText, pairedString);
    set(roundText, roundString + Lookup("el"));
    set(withhelpText, withhelpString);
    set(raisableText, raisableString);
    // The badge id is used as an index only once the rule has accepted it against the sheet's
    // size, which matters because badgeID starts at -1.
    const auto& sheet = BadgeRule::SessionSheet();
    const bool shows = BadgeRule::ShowsBadge(badgeID, sheet.size());
    if (auto* b = badge.Get()) {
        b->sceneObject().SetActive(shows);
        if (shows) b->SetSprite(sheet[static_cast<size_t>(badgeID)]);
        // The picture's parent is scaled, so frame and picture shrink together: at 0.7 the 170
        // frame measures 119 and fits inside the 200 badge. The full scale is written back without
        // a badge, since an earlier call may have shrunk it.
        if (auto* frame = InviteProfileImage ? InviteProfileImage->sceneObject().parent() : nullptr)
            frame->SetLocalScale(shows ? engine::Vec3{0.7f, 0.7f, 1} : engine::Vec3{1, 1, 1});
    }
}

void InvitePopup::YesButton() {
    Chat::PlayClick();
    if (onYes) onYes();
}

void InvitePopup::NoButton() {
    Chat::PlayClick();
    if (onNo) onNo();
}

// A second press during the closing animation is ignored, so the animation is not started twice.
void InvitePopup::Dismiss() {
    if (IsClosing()) return;
    DismissWithScaleAnimation();
}

// Gives an empty handle, and drops onYes uncalled, when there is no controller or its popup is not
// of this class.
engine::Handle<SceneObject> ShowInvitation(const Records::InviteResponse& invite, std::function<void()> onYes) {
    auto* controller = DialogController::instance();
    auto* popup = controller ? dynamic_cast<InvitePopup*>(controller->GetinvitePopup()) : nullptr;
    if (!popup) return {};
    const auto h = popup->HandleAs<InvitePopup>();
    // The popup stores this callback itself, so it captures a handle and looks the popup up again
    // on each press.
    popup->onNo = [h] {
        if (auto* p = h.Get()) p->Dismiss();
    };
    popup->onYes = std::move(onYes);
    // Another player's name: shown as written, never as markup.
    popup->SetNameString(engine::EscapeRichText(invite.name) + " " + Lookup("invitePopup_inviteMessage"));
    popup->SetLevelString(invite.level);
    popup->SetRoombetString(invite.tInfo.bet);
    popup->SetPairedString(invite.tInfo.paired);
    popup->SetRoundString(invite.tInfo.totalGameCount);
    popup->SetWithhelpString(invite.tInfo.withHelp);
    popup->SetRaisableString(invite.tInfo.raisable);
    popup->SetInviteImageUrl(invite.pic);
    popup->SetBadgeID(invite.badgeId);
    popup->Show();
    return popup->sceneObject().GetHandle();
}

namespace {

SceneObject* BuildInvitePopup(engine::World& world, SceneObject* parent) {
    auto parts = Dialogs::BuildPopUp<InvitePopup>(world, parent, "InvitePopup", 1, {1100, 680});
    auto* popup = parts.root->GetComponent<InvitePopup>();
    const auto h = popup->HandleAs<InvitePopup>();
    auto& panel = *parts.panel;
    auto& body = Dialogs::BodyOf(panel);
    Dialogs::Header(panel, "DAVET", "invitePopup_title");
    // The picture gets a frame object of its own because SetFields scales the picture's parent;
    // directly under the body, the whole dialog would shrink.
    auto& frame = ui::CreateRect(body, "PictureFrame", {170, 170}, {-380, 110});
    popup->InviteProfileImage = PlayerWidgets::CreateProfileImage(frame, "Picture", 160).HandleAs<ProfileImage>();
    auto& badge = ui::CreateImage(body, "Badge", "vip_badge", {200, 200}, {-380, 110});
    // The badge overlaps the picture and must not catch touches meant for what lies beneath it.
    badge.raycastTarget = false;
    popup->badge = badge.HandleAs<engine::Image>();
    auto label = [&body](const char* name, float size, engine::Vec2 box, engine::Vec2 at) {
        auto& l = ui::CreateLabel(body, name, "", size, box, at, engine::Color::White(), engine::TextAnchor::MiddleLeft);
        l.Fit(engine::TextOverflow::Shrink, 16);
        return l.HandleAs<engine::Label>();
    };
    popup->nameText = label("Name", 36, {640, 110}, {90, 150});
    popup->levelText = label("Level", 32, {200, 50}, {-380, -10});
    popup->roombetText = label("RoomBet", 34, {300, 56}, {-40, 50});
    popup->pairedText = label("Paired", 30, {300, 50}, {-40, -15});
    popup->roundText = label("Round", 30, {300, 50}, {330, 50});
    popup->withhelpText = label("WithHelp", 30, {300, 50}, {330, -15});
    popup->raisableText = label("Raisable", 30, {300, 50}, {-40, -80});
    // Both icons of a pair are built visible at one position; the setters then hide one of them.
    popup->withhelp1 = ui::CreateImage(body, "WithHelp1", "star_empty", {40, 40}, {150, -15}).sceneObject().GetHandle();
    popup->withhelp2 = ui::CreateImage(body, "WithHelp2", "star", {40, 40}, {150, -15}).sceneObject().GetHandle();
    popup->raisable1 = ui::CreateImage(body, "Raisable1", "star", {40, 40}, {-220, -80}).sceneObject().GetHandle();
    popup->raisable2 = ui::CreateImage(body, "Raisable2", "star_empty", {40, 40}, {-220, -80}).sceneObject().GetHandle();
    Dialogs::ButtonAt(panel, "YesButton", "Kabul Et", "button_green", -200,
                      [h] { if (auto* p = h.Get()) p->YesButton(); }, "invitePopup_acceptButtonText");
    Dialogs::ButtonAt(panel, "NoButton", "Reddet", "button_red", 200,
                      [h] { if (auto* p = h.Get()) p->NoButton(); }, "invitePopup_rejectButtonText");
    return parts.root;
}

}  // namespace

void RegisterInvitePopupTemplate() { engine::Resources::RegisterTemplate("InvitePopup", BuildInvitePopup); }

}  // namespace Social
