/*
 * Shows an amount as a row of digits and rolls each one forward to a new value. UpdateKQ runs at
 * most one Roll at a time: Roll first brings the row to the right number of digits, then gives
 * each digit its destination, starting at the right. From there a digit moves by itself, as every
 * finished step in StepEnded calls UpdatePanel for the next one. The digit list and the row's
 * children hold the digits in the same order, which indexing and reading the row both rely on.
 * CreateDisplay has to come first, because it records the type that OnEnable checks.
 */
#include "core/ui/widgets/split_flap_display.hpp"

#include <algorithm>

#include <spdlog/spdlog.h>

#include "core/app/variables.hpp"
#include "core/ui/widgets/money_animated_text.hpp"
#include "engine/io/resources.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/layout.hpp"

namespace {
// Frame times are sums of float deltas.
constexpr double kTimeEpsilon = 1e-6;
constexpr const char* kTableScene = "_SCENE_GAME";

bool Live(const engine::SceneObject* o) { return o && !o->IsDestroyed(); }
}  // namespace

// ---------------------------------------------------------- FallingDigit

float FallingDigit::StepDistance(const engine::World& world) {
    // Read again for every step, so the scene active when a step begins decides how far that step
    // slides.
    return world.activeScene().name == kTableScene ? kTableStep : kMenuStep;
}

void FallingDigit::SetLabel(const engine::Handle<engine::Label>& label, int number) const {
    // A label that is gone is skipped, while the digit's numbers still move on.
    if (engine::Label* l = label.Get()) l->SetText(std::to_string(number));
}

void FallingDigit::Start() {
    if (isRotating) return;  // already stepping: it has its labels
    // Derived afresh because the order wraps: a digit at 9 has 0 coming in.
    currentDestNumber = Next(currentNumber);
    SetLabel(showingNumberText, currentNumber);
    SetLabel(incomingNumberText, currentDestNumber);
}

bool FallingDigit::SetDestinationNumber(int number) {
    if (number < 0 || number > 9) {
        spdlog::error("FallingDigit: {} is not a digit", number);
        return false;
    }
    // This text lasts only until the next step starts, when UpdatePanel writes the following
    // single number instead. A digit that is already moving picks up the new destination once its
    // current step ends.
    SetLabel(incomingNumberText, number);
    destinationNumber = number;
    return true;
}

void FallingDigit::UpdatePanel() {
    // Digits only turn forward, one number per step: going from 7 to 2 passes 8, 9, 0 and 1, which
    // is five steps or 0.5 s.
    if (currentNumber == destinationNumber || isRotating) return;
    if (IsDestroyed() || !sceneObject().activeInHierarchy()) return;
    // Set before the tween starts, so that further calls return early and two moves never add up
    // on the same object.
    isRotating = true;
    SetLabel(showingNumberText, currentNumber);
    SetLabel(incomingNumberText, currentDestNumber);
    const float step = StepDistance(world());
    engine::tween::LocalMove(sceneObject(), {0, -step, 0}, kStepSeconds)
        .SetRelative()
        .SetLink(engine::TweenTarget(*this))
        .OnComplete([self = HandleAs<FallingDigit>()] {
            if (FallingDigit* d = self.Get()) d->StepEnded();
        });
}

void FallingDigit::StepEnded() {
    // Relabelling and moving back to the origin belong together: the shown label takes over the
    // number that has just slid in, so the jump back leaves the same number in view.
    SetLabel(showingNumberText, currentDestNumber);
    sceneObject().SetLocalPosition({0, 0, 0});
    currentNumber = Next(currentNumber);
    currentDestNumber = Next(currentNumber);
    // Must be cleared before UpdatePanel, which would otherwise return at its first test and end
    // the roll after one step.
    isRotating = false;
    UpdatePanel();
}

// ------------------------------------------------------ SplitFlapDisplay

std::vector<int> SplitFlapDisplay::DigitsOf(int64_t value) {
    // Caught before the conversion to text, since a minus sign would come out of the subtraction
    // below as -3. Zero gives {0}, so the result has at least one digit.
    if (value < 0) {
        spdlog::warn("SplitFlapDisplay: negative amount {} shown as 0", value);
        return {0};
    }
    std::vector<int> digits;
    const std::string text = std::to_string(value);
    digits.reserve(text.size());
    for (char c : text) digits.push_back(c - '0');
    return digits;
}

void SplitFlapDisplay::Awake() {
    // The row lays its digits and gaps out left to right.
    if (!GetComponent<engine::LayoutGroup>()) {
        // Added only when the row has no layout group yet; an existing one keeps its own settings.
        auto& row = sceneObject().AddComponent<engine::HorizontalLayoutGroup>();
        row.childAlignment = engine::TextAnchor::MiddleCenter;
        row.childForceExpandWidth = false;
        row.childForceExpandHeight = false;
        row.spacing = 2;
    }
}

// Until CreateDisplay has run, the type is empty and compares unequal to KQ, so enabling does
// nothing. The change passed on is 0, but a roll interrupted by this call still has its own change
// queued by UpdateKQ.
void SplitFlapDisplay::OnEnable() {
    // Shown again: roll to the money the user has now, without a banner.
    if (type != DisplayType::KQ) return;
    const auto& user = Variables::Get().user;
    if (user) UpdateKQ(user->money, 0, 0);
}

engine::SceneObject* SplitFlapDisplay::FirstLiveChild() const {
    for (auto& child : sceneObject().children())
        if (Live(child.get())) return child.get();
    return nullptr;
}

// On failure this returns null and leaves the digit list as it was, so callers that loop on the
// list's size must check the result.
FallingDigit* SplitFlapDisplay::MakeDigit(int number, bool atFront) {
    engine::SceneObject* o = engine::Resources::Instantiate(kDigitTemplate, &sceneObject());
    if (!o) return nullptr;
    FallingDigit* digit = o->GetComponentInChildren<FallingDigit>(true);
    if (!digit) {
        spdlog::error("SplitFlapDisplay: template \"{}\" has no FallingDigit", kDigitTemplate);
        world().Destroy(*o);
        return nullptr;
    }
    // Current and destination are equal, so the new digit rests until Roll gives it another
    // destination.
    digit->currentNumber = number;
    digit->destinationNumber = number;
    digit->currentDestNumber = FallingDigit::Next(number);
    // The child order and the list order change together: Roll picks digits by list index, while
    // Shown reads the children.
    if (atFront) {
        o->SetAsFirstSibling();
        digitList.insert(digitList.begin(), digit->HandleAs<FallingDigit>());
    } else {
        digitList.push_back(digit->HandleAs<FallingDigit>());
    }
    return digit;
}

void SplitFlapDisplay::MakeGap(bool atFront) {
    engine::SceneObject* o = engine::Resources::Instantiate(kGapTemplate, &sceneObject());
    if (!o) return;
    // DropLeadingGaps and Shown tell gaps from digits by this tag alone.
    o->SetTag(kGapTag);
    if (atFront) o->SetAsFirstSibling();
}

void SplitFlapDisplay::DropLeadingGaps() {
    // Ends at the first digit or on an empty row. It advances because a destroyed child no longer
    // counts as live. When "1 250" loses its 1, this removes the space left in front of 250.
    while (engine::SceneObject* first = FirstLiveChild()) {
        if (!first->CompareTag(kGapTag)) break;
        world().Destroy(*first);
    }
}

void SplitFlapDisplay::CreateDisplay(DisplayType displayType, int64_t currentData) {
    type = displayType;
    if (displayType != DisplayType::KQ) return;
    // Built once; a second build starts from an empty row.
    for (auto& child : sceneObject().children())
        if (Live(child.get())) world().Destroy(*child);
    // The old handles belong to the row just destroyed; keeping them would shift every index used
    // by Roll.
    digitList.clear();
    const std::vector<int> digits = DigitsOf(currentData);
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        MakeDigit(digits[static_cast<size_t>(i)], false);
        // For 1250, index 0 has three digits to its right and gets a gap; the others have 2, 1 and
        // 0 and get none.
        if (GapAfter(i, n)) MakeGap(false);
    }
}

void SplitFlapDisplay::QueueOnBanner(int64_t difference) {
    if (difference == 0) return;
    if (MoneyAnimatedText* banner = MoneyAnimatedText::getInstance()) {
        banner->AddToQueue(difference);
    } else {
        spdlog::debug("SplitFlapDisplay: no chip-change banner for {}", difference);
    }
}

engine::RoutineHandle SplitFlapDisplay::UpdateKQ(int64_t data, int64_t difference, float delay) {
    // An older roll still running gives way; its change still shows.
    if (roll_.IsRunning()) {
        roll_.Stop();
        // The exchange zeroes the stored change as it is handed over, so the banner gets it once.
        QueueOnBanner(std::exchange(rollDifference_, 0));
    }
    if (IsDestroyed() || !sceneObject().activeInHierarchy()) {
        QueueOnBanner(difference);
        return {};
    }
    // Stored before the routine starts, so that a call interrupting the roll finds the change;
    // Roll resets it when it finishes.
    rollDifference_ = difference;
    roll_ = StartRoutine(Roll(data, difference, delay));
    return roll_;
}

engine::Routine SplitFlapDisplay::Roll(int64_t data, int64_t difference, float delay) {
    // Taken before any digits are removed, so the frames spent on removal count towards the delay
    // instead of adding to it.
    const double begin = world().time().time;
    const std::vector<int> numbers = DigitsOf(data);
    const int n = static_cast<int>(numbers.size());

    // Digits whose objects went some other way are no digits any more; a gap
    // left at the front by a cancelled roll goes too.
    std::erase_if(digitList, [](const engine::Handle<FallingDigit>& d) {
        return !d.Get() || d->IsDestroyed() || !Live(&d->sceneObject());
    });
    // Has to happen before digits are added, or a leftover gap would sit beside the one made
    // below.
    DropLeadingGaps();

    // More digits: added at the left end at once, showing 0.
    while (static_cast<int>(digitList.size()) < n) {
        const size_t count = digitList.size();
        // Growing from 250 to 1250 finds three digits, so the gap goes in first and the new digit
        // in front of it: "0 250". An empty row gets no gap, as nothing would stand to its right.
        if (count > 0 && count % 3 == 0) MakeGap(true);
        // Without the break, a digit that can't be made would keep the list short and the loop
        // would never end.
        if (!MakeDigit(0, true)) break;
    }
    // Fewer digits: removed from the left end, one per frame, each with the
    // gap it leaves at the front.
    while (static_cast<int>(digitList.size()) > n) {
        engine::Handle<FallingDigit> first = digitList.front();
        // Leaves the list before the wait below, so a roll cancelled there leaves no entry for a
        // digit already being destroyed.
        digitList.erase(digitList.begin());
        if (FallingDigit* d = first.Get()) {
            // The digit's object is the mask container's content: destroy the
            // whole container (the row's child).
            engine::SceneObject* o = &d->sceneObject();
            while (o->parent() && o->parent() != &sceneObject()) o = o->parent();
            world().Destroy(*o);
        }
        co_await engine::NextFrame();
        DropLeadingGaps();
    }

    // From the right, 0.1 s apart, the first after delay + 0.1 s.
    const int count = static_cast<int>(digitList.size());
    for (int k = 0; k < count && k < n; ++k) {
        // Each time is counted from the start of the roll, so a late frame doesn't push back the
        // digits after it. With a delay of 0.5 s, three digits start at 0.6, 0.7 and 0.8 s.
        const double due = begin + delay + FallingDigit::kStepSeconds * (k + 1);
        co_await engine::WaitUntil([this, due] { return world().time().time + kTimeEpsilon >= due; });
        const int index = count - 1 - k;
        // Checked after every wait, because the list may have changed while the routine was
        // suspended.
        if (index < 0 || index >= static_cast<int>(digitList.size())) {
            spdlog::error("SplitFlapDisplay: digit {} is gone", index);
            continue;
        }
        FallingDigit* digit = digitList[static_cast<size_t>(index)].Get();
        if (!digit || digit->IsDestroyed()) {
            spdlog::error("SplitFlapDisplay: digit {} is gone", index);
            continue;
        }
        // A failing digit is logged and passed over, so the others still roll and the banner still
        // gets the change.
        try {
            // Both indexes count from the right, so units meet units even if the row ended up
            // shorter than the number.
            if (digit->SetDestinationNumber(numbers[static_cast<size_t>(n - 1 - k)])) digit->UpdatePanel();
        } catch (const std::exception& e) {
            spdlog::error("SplitFlapDisplay: digit {} failed: {}", index, e.what());
        }
    }
    rollDifference_ = 0;
    // Queued once the last digit has been given its destination, not when the digits come to rest;
    // some may still be turning.
    QueueOnBanner(difference);
}

std::string SplitFlapDisplay::Shown() const {
    std::string out;
    for (auto& child : sceneObject().children()) {
        if (!Live(child.get())) continue;
        if (child->CompareTag(kGapTag)) {
            out.push_back(' ');
        } else if (FallingDigit* d = child->GetComponentInChildren<FallingDigit>(true)) {
            // During a slide this is the number moving out, not the destination, so the text
            // follows the roll.
            out += std::to_string(d->currentNumber);
        }
    }
    return out;
}
