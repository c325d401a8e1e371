#pragma once
// The player header (User), its experience bar (PlayerProgressBarScript)
// and the picture widget (ProfileImage) that every screen showing a player
// reuses. The header shows a UserModel: the one given, or the own user of
// the global data. Its badge always shows the own user's badge, drawn by the
// shared badge rule (core/ui/widgets/badge_rule.hpp).

#include <cstdint>
#include <optional>
#include <string>

#include "core/events/isubject.hpp"
#include "core/net/records/records.hpp"
#include "engine/scene/handle.hpp"
#include "engine/scene/world.hpp"
#include "engine/ui/controls.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/label.hpp"

class Tooltips;

// A picture from a web address through the shared picture cache. The widget
// holds at most one cache reference: the one of the address it shows.
class ProfileImage : public engine::Component {
public:
    engine::Handle<engine::Image> image;
    std::string imageURL;

    // Shows `url` (an active widget releases its old picture first and
    // loads the new one; a hidden one only remembers the address and loads
    // it when shown). An empty address shows the default picture.
    void LoadImage(const std::string& url);
    // Whether the widget holds a cache reference for imageURL.
    bool holdsReference() const { return holding_; }

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    void Release();
    bool holding_ = false;
    bool pending_ = false;  // an address given while hidden, not shown yet
};

class PlayerProgressBarScript;

class User : public engine::Component, public Observer::ISubject {
public:
    enum class ProfileType { SELF = 0, OPPONENT = 1 };

    engine::Handle<engine::Label> name;
    engine::Handle<engine::Label> level;
    engine::Handle<ProfileImage> profileImage;
    engine::Handle<Tooltips> tooltips;
    engine::Handle<PlayerProgressBarScript> progress;
    engine::Handle<engine::SceneObject> profileContainer;
    engine::Handle<engine::Image> badge;
    // The record shown; empty means the own user.
    std::optional<Records::UserModel> userModel;
    ProfileType type = ProfileType::SELF;

    // Redraws the badge from the own user's record (see the scale table in
    // the .cpp); nothing without a picture frame, nor on an OPPONENT header.
    void SetBadgeImage();
    // Fills the labels, picture and tooltip from the record shown.
    void Refresh();
    // "Tecrübe Puanı: ..." from the own record (empty without one).
    static std::string TooltipText();

    void AddObservers() override;
    void Notify(const std::string& key, const Observer::EventData& response) override;
    engine::Handle<engine::SceneObject> GetSceneObject() override { return sceneObject().GetHandle(); }

protected:
    void Start() override;
};

class PlayerProgressBarScript : public engine::Component {
public:
    engine::Handle<engine::Slider> xpBar;
    engine::Handle<User> user;
    engine::Handle<Tooltips> tooltip;

    // Level-up: the own record takes both values, the bar fills from 0.75 to
    // 1 in 1 s, then from 0 to 0.4 in 1 s.
    void ExperienceUpdate(int64_t reponseExperienceOld, int64_t reponseExperienceNew);
    // The start-up step, run 1 s after Start.
    void Initialise();

protected:
    void Start() override;
};

namespace PlayerWidgets {

// Builds a header under `parent`: picture in a frame with a badge, name,
// level and an experience bar, 520 x 150 canvas units. Returns the header.
User& CreateUserHeader(engine::SceneObject& parent, std::string objectName, engine::Vec2 position);
// Builds a round picture widget of `size` under `parent`.
ProfileImage& CreateProfileImage(engine::SceneObject& parent, std::string objectName, float size,
                                 engine::Vec2 position = {0, 0});

}  // namespace PlayerWidgets
