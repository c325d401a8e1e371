/*
 * Takes the reward wheel from the server's answer to the lit slice. Fetch posts the session token
 * and hands the parsed body to OnRewards, which ignores an inactive wheel, shows an error line for
 * a faulty one and otherwise has it built, first waiting for LoadPicture if a picture address was
 * sent. Spin, reached from a swipe in Update or from the button, turns the wheel to the slice the
 * server chose, and the end of the tween starts ShowEffects. The flags built, spinning and stopped
 * keep that order: Spin does nothing before BuildWheel, during a turn or after one.
 */
#include "store/spin_wheel.hpp"

#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/session/game_state.hpp"
#include "core/util/utils.hpp"
#include "engine/anim/particles.hpp"
#include "engine/input/input_system.hpp"
#include "engine/io/http_client.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/rect_transform.hpp"
#include "engine/ui/sprite.hpp"
#include "engine/ui/ui_factory.hpp"
#include "core/ui/dialogs/dialog_parts.hpp"
#include "lobby/lobby_text.hpp"

namespace Store {

using engine::Color;
using engine::Ease;
using engine::Vec2;
using engine::Vec3;
using nlohmann::json;
namespace tw = engine::tween;
namespace ui = engine::ui;

// ------------------------------------------------------------ the answer

namespace {

constexpr double kPi = 3.14159265358979323846;

// Unsigned numbers take their own branch because one above the int64_t range would change value
// when read as signed. A number written with a fraction, such as 3.0, is not an integer to the
// JSON library and reads as absent.
std::optional<int> IntOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number_integer()) return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto u = it->get<uint64_t>();
        if (u > static_cast<uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return static_cast<int>(u);
    }
    const auto v = it->get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(v);
}

// Integers are accepted too. Values beyond a million either way read as absent, so the layout
// never gets a size or position of that order.
std::optional<float> FloatOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_number()) return std::nullopt;
    const double v = it->get<double>();
    if (!std::isfinite(v) || std::fabs(v) > 1e6) return std::nullopt;
    return static_cast<float>(v);
}

// Only a JSON true or false counts; 1 or "true" reads as absent, which leaves the caller's default
// in force.
std::optional<bool> BoolOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_boolean()) return std::nullopt;
    return it->get<bool>();
}

std::optional<std::string> TextOf(const json& o, const char* key) {
    auto it = o.find(key);
    if (it == o.end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

// Never drops a slice: a bad one is returned with readable false, so the later slices keep the
// index that result refers to and Fault can name the bad one. A missing reward only leaves the
// label empty, but a null reward makes the slice unreadable.
SpinWheelRewards::rewardItems ReadSlice(const json& j) {
    SpinWheelRewards::rewardItems item;
    if (!j.is_object()) {
        item.readable = false;
        return item;
    }
    // An id that is not a string is kept as its JSON text, so 7 becomes "7".
    if (auto id = j.find("id"); id != j.end()) item.id = id->is_string() ? id->get<std::string>() : id->dump();
    // The label: a text as it stands; a chip amount sent as a number is
    // written with all its digits (64 bits), a negative, fractional or
    // larger one is not a reward a wheel can show.
    if (auto r = j.find("reward"); r != j.end()) {
        if (r->is_string()) {
            item.reward = r->get<std::string>();
        } else if (r->is_number_unsigned()) {
            const auto u = r->get<uint64_t>();
            if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) item.readable = false;
            else item.reward = std::to_string(u);
        } else if (r->is_number_integer()) {
            const auto v = r->get<int64_t>();
            if (v < 0) item.readable = false;
            else item.reward = std::to_string(v);
        } else {
            item.readable = false;
        }
    }
    // The width has no default, since every later slice's place on the wheel depends on it.
    if (auto a = IntOf(j, "angle")) item.angle = *a;
    else item.readable = false;
    return item;
}

}  // namespace

// Reads leniently and leaves the judgement to Fault: missing or mistyped keys fall back to
// defaults, and an answer without a usable "active" counts as inactive.
std::optional<SpinWheelRewards> SpinWheelRewards::Parse(std::string_view body) {
    // With exceptions switched off, a syntax error gives a discarded value, which is not an object
    // and so ends in the same nullopt as a body of another JSON type.
    const json j = json::parse(body, nullptr, false);
    if (!j.is_object()) return std::nullopt;
    SpinWheelRewards r;
    r.active = BoolOf(j, "active").value_or(false);
    if (auto it = j.find("rewards"); it != j.end() && it->is_array())
        for (const auto& s : *it) r.rewards.push_back(ReadSlice(s));
    // A missing winner becomes -1, which Fault rejects, rather than 0, which would pass for the
    // first slice.
    r.result = IntOf(j, "result").value_or(-1);
    r.distanceFromDot = IntOf(j, "distanceFromDot").value_or(r.distanceFromDot);
    r.distanceFromText = IntOf(j, "distanceFromText").value_or(r.distanceFromText);
    r.distanceFromShineAnim = IntOf(j, "distanceFromShineAnim").value_or(r.distanceFromShineAnim);
    r.shineLength = FloatOf(j, "shineLength").value_or(0);
    r.animSetActive = BoolOf(j, "animSetActive").value_or(false);
    r.wheelImageUrl = TextOf(j, "wheelImageUrl").value_or("");
    if (auto it = j.find("wheelPosition"); it != j.end() && it->is_object()) {
        // Position and size are each taken whole or not at all; one coordinate without the other
        // is ignored, and so is a size with a zero or negative side.
        auto x = FloatOf(*it, "posX"), y = FloatOf(*it, "posY");
        if (x && y) r.wheelPosition = WheelElementPosition{*x, *y};
    }
    if (auto it = j.find("wheelSize"); it != j.end() && it->is_object()) {
        auto w = FloatOf(*it, "width"), h = FloatOf(*it, "height");
        if (w && h && *w > 0 && *h > 0) r.wheelSize = WheelElementSize{*w, *h};
    }
    return r;
}

// Returns the first fault found. Widths may add up to less than 360, which leaves a gap after the
// last slice, but not to more: 200 and 200 fail at the second slice with a total of 400. As each
// width is checked before it is added and the total after, the sum cannot overflow.
std::string SpinWheelRewards::Fault() const {
    if (rewards.empty()) return "no slices";
    int total = 0;
    for (size_t i = 0; i < rewards.size(); ++i) {
        const auto& s = rewards[i];
        if (!s.readable) return "slice " + std::to_string(i) + " is not readable";
        if (s.angle <= 0 || s.angle > 360) return "slice " + std::to_string(i) + " is " + std::to_string(s.angle) + " degrees";
        total += s.angle;
        if (total > 360) return "the slices cover more than 360 degrees";
    }
    if (result < 0 || static_cast<size_t>(result) >= rewards.size())
        return "winning slice " + std::to_string(result) + " outside the " + std::to_string(rewards.size()) + " slices";
    return {};
}

// ------------------------------------------------------------ the math

int SpinWheelReward::TargetAngle(const std::vector<int>& angles, int r, int direction, int c, int d) {
    // An index outside the list gives 0, that is, no turn.
    if (r < 0 || static_cast<size_t>(r) >= angles.size()) return 0;
    const int a = angles[static_cast<size_t>(r)];
    int s = 0;
    for (int i = 0; i <= r; ++i) s += angles[static_cast<size_t>(i)];
    // Slices run clockwise from the top and a positive z turn is counter-clockwise, so turning by
    // s - a/2 brings the slice's middle under the pointer. For widths 90, 90, 180 with r = 1, c =
    // 10, d = 3 and direction 1 this is 180 + 10 + 1080 - 45 = 1225. Less three full turns that is
    // 145, inside the slice's span of 90 to 180. Direction -1 gives -935, which is the same
    // resting place.
    return s + c + direction * d * 360 - a / 2;
}

// The wheel follows the hand: pulling its right side down turns it clockwise (-1), pulling its
// left side down counter-clockwise (1). Only the vertical travel counts, and exactly kSwipePixels
// is still no swipe. A press exactly on the wheel's x counts as the left side.
int SpinWheelReward::SwipeDirection(Vec2 press, Vec2 release, float wheelScreenX) {
    const float dy = release.y - press.y;  // screen y grows upwards
    if (std::fabs(dy) <= kSwipePixels) return 0;
    const bool down = dy < 0;
    if (press.x > wheelScreenX) return down ? -1 : 1;
    return down ? 1 : -1;
}

// ------------------------------------------------------------ the component

void SpinWheelReward::Start() {
    knobAnimInt = 1;
    swipe = false;
    StartRoutine(Fetch());
}

engine::Routine SpinWheelReward::Fetch() {
    auto op = Utils::Http().PostForm(DataHolders::Constants::SPIN_WHEEL_REWARD(), {{"token", Utils::SessionToken()}},
                                     Utils::RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& response = op->Response();
    if (!response.Succeeded()) {
        spdlog::warn("spin wheel: request failed ({})", response.status);
        co_return;
    }
    auto rewards = SpinWheelRewards::Parse(response.body);
    // This has to come before OnRewards, because ShowError clears the flag again for a faulty
    // wheel.
    swipe = true;  // without a built wheel a swipe has no effect
    if (!rewards) {
        spdlog::warn("spin wheel: unreadable answer");
        co_return;
    }
    OnRewards(*rewards);
}

// The answer is stored even when it is inactive or faulty, so a filled activeRewards does not mean
// there is a wheel; built says that.
void SpinWheelReward::OnRewards(const SpinWheelRewards& rewards) {
    activeRewards = rewards;
    if (!rewards.active) return;
    if (const std::string fault = rewards.Fault(); !fault.empty()) {
        ShowError(fault);
        return;
    }
    if (rewards.wheelImageUrl.empty()) {
        BuildWheel();
        return;
    }
    // The container is hidden until the picture is there, so the player does not see the
    // template's picture being swapped. BuildWheel shows it again; if the download fails it stays
    // hidden.
    auto* wheel = Wheel.Get();
    if (wheel && wheel->parent()) wheel->parent()->SetActive(false);
    PlaceWheel();
    StartRoutine(LoadPicture(rewards.wheelImageUrl));
}

// Size and position are applied only together; if either is missing the wheel keeps the layout of
// the screen. OnRewards calls this only for a wheel with its own picture.
void SpinWheelReward::PlaceWheel() {
    auto* wheel = Wheel.Get();
    if (!wheel || !activeRewards || !activeRewards->wheelSize || !activeRewards->wheelPosition) return;
    if (auto* rt = wheel->GetComponent<engine::RectTransform>()) {
        rt->SetSizeDelta({activeRewards->wheelSize->width, activeRewards->wheelSize->height});
        rt->SetAnchoredPosition({activeRewards->wheelPosition->posX, activeRewards->wheelPosition->posY});
    }
}

// The url is taken by value because the routine can still be waiting after the caller's answer is
// gone, when a reference would dangle. A picture found in the cache needs no request, so the wheel
// is built without waiting for the network.
engine::Routine SpinWheelReward::LoadPicture(std::string url) {
    auto* state = Game::GameState::Instance();
    engine::SpritePtr sprite;
    if (state) {
        if (auto it = state->temporaryImageCache.find(url); it != state->temporaryImageCache.end()) sprite = it->second;
    }
    if (!sprite) {
        engine::HttpOptions options = Utils::RestOptions();
        options.maxBodyBytes = Utils::kMaxPictureBytes;
        auto op = Utils::Http().Get(url, options);
        engine::HttpOperationGuard guard(op);
        co_await engine::WaitForHttp(op);
        const auto& r = op->Response();
        if (!r.Succeeded()) {
            spdlog::warn("spin wheel: picture failed ({}), the wheel stays hidden", r.status);
            co_return;
        }
        try {
            const std::vector<uint8_t> bytes(r.body.begin(), r.body.end());
            if (auto texture = engine::LoadImage(bytes)) {
                auto s = engine::Sprite::FromTexture(std::move(texture), url);
                s->pivot = {0.5f, 0.5f};
                sprite = std::move(s);
            }
        } catch (const std::exception& e) {
            spdlog::warn("spin wheel: picture could not be read: {}", e.what());
        }
        // Reached both when the decoder threw and when it returned nothing. Leaving here also
        // keeps failures out of the cache, so a later call tries the download again.
        if (!sprite) {
            spdlog::warn("spin wheel: the picture is not an image, the wheel stays hidden");
            co_return;
        }
        // The game state is asked for again instead of reusing the pointer from before the wait,
        // which may no longer be valid.
        if (auto* s = Game::GameState::Instance()) s->temporaryImageCache[url] = sprite;
    }
    auto* wheel = Wheel.Get();
    if (!wheel) co_return;
    if (auto* image = wheel->GetComponent<engine::Image>()) image->SetSprite(sprite);
    BuildWheel();
}

// The container is switched on first because the error plate lies inside it and would otherwise
// stay invisible. Only the wheel and the spinControls are then hidden; the close button is not
// among them, so the player can still leave the screen.
void SpinWheelReward::ShowError(const std::string& why) {
    spdlog::warn("spin wheel: {}; the wheel is not spun", why);
    swipe = false;
    auto* wheel = Wheel.Get();
    if (wheel && wheel->parent()) wheel->parent()->SetActive(true);
    if (wheel) wheel->SetActive(false);
    for (const auto& o : spinControls)
        if (auto* c = o.Get()) c->SetActive(false);
    if (auto* e = errorText.Get()) {
        // The built-in text stands in when the lookup yields nothing, so the plate is not shown
        // blank.
        const std::string text = Lobby::Ui::Localize(kErrorKey);
        e->SetText(text.empty() ? kErrorText : text);
        if (auto* plate = e->sceneObject().parent()) plate->SetActive(true);
    }
}

// Runs once: built stops a second call from adding another set of dots and labels to the same
// wheel. It also brings the container into view, which is how the screen first appears.
void SpinWheelReward::BuildWheel() {
    auto* wheel = Wheel.Get();
    if (!wheel || !activeRewards || built) return;
    if (wheel->parent()) wheel->parent()->SetActive(true);
    wheel->SetActive(true);
    if (auto* e = errorText.Get(); e && e->sceneObject().parent()) e->sceneObject().parent()->SetActive(false);
    const auto& r = *activeRewards;
    angleArray.clear();
    for (const auto& s : r.rewards) angleArray.push_back(s.angle);
    knobArray.clear();
    auto& self = sceneObject();
    // Turns an angle, counter-clockwise from the x axis, and a radius into a world position around
    // this component's own object. The dots and labels are children of the wheel, so once placed
    // they turn with it.
    auto at = [&](double degrees, int radius) {
        const double rad = degrees * kPi / 180.0;
        return self.TransformPoint(Vec3{static_cast<float>(std::cos(rad) * radius), static_cast<float>(std::sin(rad) * radius), 0});
    };
    int sum = 0;
    for (size_t i = 0; i < r.rewards.size(); ++i) {
        const int angle = r.rewards[i].angle;
        if (SpinWheelKnob) {
            auto& dot = SpinWheelKnob(*wheel);
            // Each dot marks the edge where its slice begins. Widths 90, 90, 180 put the dots at
            // 90, 0 and -90 degrees: top, right and bottom.
            dot.SetPosition(at(90.0 - sum, r.distanceFromDot));
            dot.SetEulerAngles({0, 0, 0});
            dot.SetLocalScale({1, 1, 1});
            dot.SetName(std::to_string(i));
            knobArray.push_back(dot.GetHandle());
        }
        if (SpinWheelRewardText) {
            // The label sits in the middle of its slice. For widths 90, 90, 180 the second slice
            // has sum 90, so a = 90 - 90 - 45 = -45, to the lower right, with a tilt of -135. An
            // odd width loses half a degree to the whole-number division.
            const int a = 90 - sum - angle / 2;
            auto& label = SpinWheelRewardText(*wheel);
            label.SetPosition(at(a, r.distanceFromText));
            label.SetEulerAngles({0, 0, static_cast<float>(a - 90)});  // up points away from the centre
            if (auto* l = label.GetComponent<engine::Label>()) l->SetText(r.rewards[i].reward);
        }
        sum += angle;
    }
    built = true;
}

void SpinWheelReward::Spin(int direction) {
    auto* wheel = Wheel.Get();
    if (!built || spinning || stopped || !wheel || !activeRewards) return;
    // Checked again because activeRewards may have been replaced since the wheel was built. An
    // empty fault also guarantees that result is a valid index into rewards.
    if (!activeRewards->Fault().empty()) return;
    swipe = false;
    swipeVector = {0, 0};
    spinning = true;
    const int r = activeRewards->result;
    const int a = activeRewards->rewards[static_cast<size_t>(r)].angle;
    // The offset varies where in the slice the wheel stops, and a third of the width to either
    // side keeps it off the edges: a slice of 90 degrees allows -30 to 30 around its middle, with
    // 45 to the edge.
    const auto [low, high] = OffsetRange(a);
    const int c = Rng().Range(low, high);
    const int d = Rng().Range(3, 5);
    // The two edges of the winning slice as they will lie after the stop, in degrees clockwise
    // from the pointer. With a width of 90 and c = 10 they are 35 and -55, still 90 apart. They
    // are worked out here because c is not kept.
    const int right = angleArray[static_cast<size_t>(r)] / 2 - c;
    const int left = angleArray[static_cast<size_t>(r)] / -2 - c;
    const int target = TargetAngle(angleArray, r, direction, c, d);
    const auto h = HandleAs<SpinWheelReward>();
    spin_ = tw::LocalRotate(*wheel, {0, 0, static_cast<float>(target)}, kSpinSeconds)
                .SetEase(Ease::OutCubic)
                .OnComplete([h, r, right, left] {
                    // The turn lasts for seconds and the component may be gone by its end, so the
                    // callback holds a handle and checks it.
                    auto* s = h.Get();
                    if (!s) return;
                    s->spinning = false;
                    s->stopped = true;
                    if (s->activeRewards && s->activeRewards->animSetActive) s->ShowEffects(r, right, left);
                });
}

// The angles are the slice's edges, clockwise from the pointer, as Spin computed them. The effects
// become children of the wheel and are recorded in effects.
void SpinWheelReward::ShowEffects(int r, int rightAngle, int leftAngle) {
    auto* wheel = Wheel.Get();
    if (!wheel || !activeRewards) return;
    const float arc = static_cast<float>(angleArray[static_cast<size_t>(r)]);
    auto make = [&](const Template& t, int shineAngle) -> engine::SceneObject* {
        if (!t) return nullptr;
        auto& o = t(*wheel);
        o.SetLocalPosition({0, 0, 0});
        // Converts from clockwise off the top to counter-clockwise off the x axis. Edges of 35 and
        // -55 become 55 and 145, so an arc of 90 starting at the right edge ends exactly at the
        // left one.
        o.SetEulerAngles({0, 0, static_cast<float>(90 - shineAngle)});
        o.SetActive(true);
        // The arc starts on the object's x axis and opens counter-clockwise.
        if (auto* ps = o.GetComponent<engine::ParticleSystem>()) {
            ps->spreadAngle = arc;
            ps->direction = arc / 2;
        }
        effects.push_back(o.GetHandle());
        return &o;
    };
    make(particleObjectShineCircle, rightAngle);
    for (int angle : {rightAngle, leftAngle}) {
        if (auto* edge = make(particleObjectShineEdge, angle)) {
            // Zero, also the value for a missing key, keeps the ray's own length; otherwise only
            // the x scale changes and the ray stays as thin as before.
            if (activeRewards->shineLength != 0) {
                const Vec3 s = edge->localScale();
                edge->SetLocalScale({activeRewards->shineLength, s.y, s.z});
            }
            tw::PunchScale(*edge, {0.05f, 0.05f, 0.05f}, 2.f, 1, 1.f).SetLoops(-1);
        }
    }
    if (auto* out = make(particleObjectShineCircleOut, rightAngle)) {
        tw::PunchScale(*out, {0.01f, 0.01f, 0.01f}, 0.7f, 1, 1.f).SetLoops(-1);
        // The radius comes from the answer, so it is set before the particles are started by hand.
        if (auto* ps = out->GetComponent<engine::ParticleSystem>()) {
            ps->shapeRadius = static_cast<float>(activeRewards->distanceFromShineAnim);
            ps->Play();
        }
    }
}

void SpinWheelReward::Update() {
    auto& w = world();
    if (swipe) {
        auto& input = w.Service<engine::InputSystem>();
        // The press is read before the release, so a tap that does both within one frame is
        // measured from its own start.
        if (input.PointerWentDownThisFrame()) pressPosition = input.PointerPosition();
        if (input.PointerWentUpThisFrame()) {
            swipeVector = input.PointerPosition() - pressPosition;
            const float wheelX = engine::WorldToScreenPoint(w, sceneObject().position()).x;
            // Only a wheel on screen: a closed wheel's screen takes no swipes.
            auto* wheel = Wheel.Get();
            const int dir = SwipeDirection(pressPosition, input.PointerPosition(), wheelX);
            if (dir != 0 && built && wheel && wheel->activeInHierarchy()) Spin(dir);
        }
    }
    // The dot chase: every kDotSeconds one dot goes dark and the one before it lights up again, so
    // a single gap travels round the border. With three dots it goes 1, 2, 0, 1.
    if (time) {
        timeLeft -= w.time().deltaTime;
        if (timeLeft < 0 && !knobArray.empty()) {
            const int n = static_cast<int>(knobArray.size());
            // knobAnimInt may equal the number of dots after the last step and wraps here. With a
            // single dot, k and prev are both 0, and the dot is hidden and shown again at once.
            int k = knobAnimInt;
            if (k >= n) k = 0;
            if (auto* dot = knobArray[static_cast<size_t>(k)].Get()) dot->SetActive(false);
            const int prev = k == 0 ? n - 1 : k - 1;
            if (auto* dot = knobArray[static_cast<size_t>(prev)].Get()) dot->SetActive(true);
            timeLeft = kDotSeconds;
            knobAnimInt = k + 1;
        }
    }
}

// ------------------------------------------------------------ the screen

namespace {

engine::SceneObject& Knob(engine::SceneObject& parent) {
    return ui::CreateImage(parent, "Knob", "coin", {34, 34}).sceneObject();
}

engine::SceneObject& RewardText(engine::SceneObject& parent) {
    auto& l = ui::CreateLabel(parent, "RewardText", "", 34, {200, 50}, {0, 0}, Color::FromRgba8(90, 50, 0),
                              engine::TextAnchor::MiddleCenter);
    l.bold = true;
    l.Fit(engine::TextOverflow::Shrink, 12);
    l.raycastTarget = false;
    return l.sceneObject();
}

// The common base of the effects, returned inactive so that ShowEffects can place and turn it
// before it appears. The callers pass a colour with alpha 0: the base image only carries the
// particles or the ray.
engine::SceneObject& Shine(engine::SceneObject& parent, const char* name, std::string_view sprite, Vec2 size,
                           Color color) {
    auto& img = ui::CreateImage(parent, name, sprite, size);
    img.color = color;
    img.raycastTarget = false;
    auto& o = img.sceneObject();
    o.SetActive(false);
    return o;
}

// Sparks flying out from the centre over the winning slice's arc.
engine::SceneObject& ShineCircle(engine::SceneObject& parent) {
    auto& o = Shine(parent, "ShineCircle", "white", {8, 8}, Color{1, 1, 1, 0});
    auto& ps = o.AddComponent<engine::ParticleSystem>();
    ps.startSpeed = 170;
    ps.startLifetime = 1.3f;
    ps.startSize = 22;
    ps.rateOverTime = 40;
    ps.startColor = Color{1, 0.85f, 0.3f, 1};
    ps.startColor2 = Color{1, 1, 0.8f, 1};
    ps.sprite = engine::LoadSprite("spark");
    return o;
}

engine::SceneObject& ShineEdge(engine::SceneObject& parent) {
    // A thin ray from the centre to the rim along the object's x axis (its
    // length is the x scale).
    auto& o = Shine(parent, "ShineEdge", "white", {8, 8}, Color{1, 1, 1, 0});
    // The ray is 230 long and its middle lies at x = 115, so it runs from 0 to 230. Its inner end
    // therefore stays at the centre when the parent's x scale changes: a scale of 1.2 moves the
    // tip to 276.
    auto& ray = ui::CreateImage(o, "Ray", "timer_bar", {230, 10}, {115, 0});
    ray.color = Color{1, 0.92f, 0.5f, 0.9f};
    ray.raycastTarget = false;
    return o;
}

engine::SceneObject& ShineCircleOut(engine::SceneObject& parent) {
    auto& o = Shine(parent, "ShineCircleOut", "white", {8, 8}, Color{1, 1, 1, 0});
    auto& ps = o.AddComponent<engine::ParticleSystem>();
    // Must not start by itself, because ShowEffects sets its radius first and then calls Play.
    ps.playOnAwake = false;
    ps.startSpeed = 30;
    ps.startSize = 26;
    ps.rateOverTime = 30;
    ps.startColor = Color{1, 0.9f, 0.4f, 1};
    ps.startColor2 = Color{1, 1, 1, 1};
    ps.sprite = engine::LoadSprite("spark");
    return o;
}

}  // namespace

// Builds the screen hidden and returns its component. Nothing here opens it; BuildWheel or
// ShowError does, by activating the wheel's parent, so the wheel has to be a direct child of the
// panel.
SpinWheelReward& AddSpinWheel(engine::World& world) {
    auto& canvas = ui::CreateCanvas(world, "SpinWheelCanvas", 27);
    auto& host = canvas.sceneObject();
    auto& root = ui::CreateStretched(host, "SpinWheelPanel");
    Dialogs::Backdrop(root, false);
    Lobby::Ui::CreateLocalizedLabel(root, "Title", "spinWheel_title", 60, {1000, 90}, {0, 470}, Color::FromRgba8(255, 220, 120),
                                    engine::TextAnchor::MiddleCenter);
    auto& wheelImage = ui::CreateImage(root, "Wheel", "wheel", {560, 560}, {0, -20});
    // The component sits on the canvas object and not on the panel, so hiding the panel does not
    // deactivate the object that fetches the answer and runs Update.
    auto& c = host.AddComponent<SpinWheelReward>();
    c.Wheel = wheelImage.sceneObject().GetHandle();
    c.SpinWheelKnob = Knob;
    c.SpinWheelRewardText = RewardText;
    c.particleObjectShineCircle = ShineCircle;
    c.particleObjectShineCircleOut = ShineCircleOut;
    c.particleObjectShineEdge = ShineEdge;
    // The pointer at the top, over the wheel.
    auto& pointer = ui::CreateImage(root, "Pointer", "tooltip_arrow", {70, 56}, {0, 290}, Color::FromRgba8(226, 50, 60));
    pointer.raycastTarget = false;
    auto& error = ui::CreateImage(root, "ErrorText", "panel_dark", {1000, 140}, {0, -20});
    auto& errorLabel = ui::CreateLabel(error.sceneObject(), "Text", "", 40, {960, 120}, {0, 0}, Color::White(),
                                       engine::TextAnchor::MiddleCenter);
    errorLabel.Fit(engine::TextOverflow::Shrink, 18);
    error.sceneObject().SetActive(false);
    // The handle is to the label, while ShowError and BuildWheel switch its parent, the plate, on
    // and off.
    c.errorText = errorLabel.HandleAs<engine::Label>();
    c.spinControls.push_back(pointer.sceneObject().GetHandle());
    const auto h = c.HandleAs<SpinWheelReward>();
    auto& spin = Lobby::Ui::CreateLocalizedButton(root, "SpinButton", "spinWheel_spin", {300, 100}, "button_green", {0, -400}, 40);
    spin.onClick.Add([h] {
        // The button always turns the wheel counter-clockwise; only a swipe can choose the other
        // way.
        if (auto* s = h.Get()) s->Spin(1);
    });
    c.SpinButton = spin.HandleAs<engine::Button>();
    c.spinControls.push_back(spin.sceneObject().GetHandle());
    auto& close = ui::CreateButton(root, "CloseSpinWheelButton", "", {80, 80}, "close_button", {330, 300});
    const auto panel = root.GetHandle();
    // Closing only hides the panel and sets the dot chase going. A turn in progress is not
    // cancelled here, and the wheel stays built.
    close.onClick.Add([h, panel] {
        if (auto* s = h.Get()) s->Dismiss();
        if (auto* p = panel.Get()) p->SetActive(false);
    });
    root.SetActive(false);
    return c;
}

}  // namespace Store
