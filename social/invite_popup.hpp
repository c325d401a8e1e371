#pragma once
// The incoming table invitation in the lobby ("InvitePopup"): the inviter's
// name, level, picture and badge, and the table's bet, mode and number of
// games. Yes runs the caller's go-to-table; No closes it. Yes leaves it open:
// the scene change to the table takes it away.

#include <functional>
#include <string>

#include "core/ui/dialogs/dialog_kinds.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "engine/scene/handle.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

namespace Social {

class InvitePopup : public ::InvitePopup {
public:
    using OnYes = std::function<void()>;
    using OnNo = std::function<void()>;

    engine::Handle<engine::Label> nameText, levelText, roombetText, pairedText, roundText, withhelpText, raisableText;
    std::string nameString, levelString, roombetString, pairedString, roundString, withhelpString, raisableString;
    std::string InviteImageUrl;
    int badgeID = -1;
    engine::Handle<engine::SceneObject> withhelp1, withhelp2, raisable1, raisable2;
    engine::Handle<ProfileImage> InviteProfileImage;
    engine::Handle<engine::Image> badge;
    OnYes onYes;
    OnNo onNo;

    void SetNameString(std::string s) { nameString = std::move(s); }
    void SetBadgeID(int id) { badgeID = id; }
    void SetLevelString(int level) { levelString = std::to_string(level); }
    void SetRoombetString(int64_t bet);
    void SetPairedString(bool paired);
    void SetRoundString(int games) { roundString = std::to_string(games); }
    void SetWithhelpString(bool withHelp);
    void SetRaisableString(bool raisable);
    void SetInviteImageUrl(std::string url);

    void Show() override;
    void SetFields();
    void YesButton();
    void NoButton();
    void Dismiss() override;
};

// Fills a popup from the invitation (onNo closes it, onYes is the caller's)
// and shows it; nothing without the dialog controller or the template.
engine::Handle<engine::SceneObject> ShowInvitation(const Records::InviteResponse& invite, std::function<void()> onYes);

void RegisterInvitePopupTemplate();

}  // namespace Social
