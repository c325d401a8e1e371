/*
 * Fills the final ranking of a finished table, starts its row animation and reports the result to
 * analytics. gameOverDialogSetup picks the mode first; updateGameOverDialogData then stores the
 * response, clears the rows, shows the dialog and hands over to FillSingle or FillPaired. Those
 * leave the user's result in isPlayerFirstPlace, typeOfcoinAnimationToBePlayed and coinSpawnPoint.
 * Animation events reach the inflater script through named operations, and its enableFireworks
 * uses the result to start the coins. Each update resets the coin endpoints, so
 * setupSpawnCoinAnimation has to come after it and before playCoinAnimation.
 */
#include "table/dialogs/game_over_dialog.hpp"

#include <algorithm>
#include <random>

#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/app/money_text.hpp"
#include "core/app/variables.hpp"
#include "core/services/store_services.hpp"
#include "core/session/game_state.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/util/utils.hpp"
#include "table/dialogs/seat_badge.hpp"
#include "table/game_controller.hpp"

namespace Game {

namespace {

using engine::Handle;
using engine::Label;
using engine::SceneObject;

// An empty handle is skipped, so a scene that lacks some of the optional objects still works.
void SetActive(const Handle<SceneObject>& o, bool on) {
    if (auto* p = o.Get()) p->SetActive(on);
}
// For handles to components: the object that carries the component is switched, not the component
// itself.
template <class G>
void SetActive(const Handle<G>& g, bool on) {
    if (auto* p = g.Get()) p->sceneObject().SetActive(on);
}
void SetText(const Handle<Label>& l, std::string text) {
    if (auto* p = l.Get()) p->SetText(std::move(text));
}
// Gives null both for an index outside the list and for an empty handle, so callers need one check
// only.
template <class T>
T* At(std::vector<Handle<T>>& list, int i) {
    if (i < 0 || i >= static_cast<int>(list.size())) return nullptr;
    return list[static_cast<size_t>(i)].Get();
}

std::string Chips(int64_t money) { return MoneyText::FormatGrouped(money, ","); }

// The place picture sized to its sprite, shown.
void ShowPicture(const Handle<engine::Image>& image, const engine::SpritePtr& sprite) {
    auto* img = image.Get();
    if (!img) return;
    img->SetSprite(sprite);
    // Without a sprite there is no native size to take, so the picture keeps the size it had.
    if (sprite) img->SetNativeSize();
    // Both switches are needed: HidePicture turns off the image component, while
    // gameOverDialogSetup turns off the whole object.
    img->SetEnabled(true);
    img->sceneObject().SetActive(true);
}
// Only the image component goes off; its object stays active, so children and layout are not
// affected.
void HidePicture(const Handle<engine::Image>& image) {
    if (auto* img = image.Get()) img->SetEnabled(false);
}

// Null while no user is stored. The pointer leads into Variables, so use it at once and do not
// keep it.
const Records::UserModel* User() {
    const auto& user = Variables::Get().user;
    return user ? &*user : nullptr;
}

}  // namespace

// Walks the totals once and raises the place at each change of value. For example, 50, 50, 30, 10
// gives 1, 1, 2, 3: the place after a tie is not skipped. Only neighbours are compared, so the
// input has to be ordered already.
std::vector<int> GameOverRanks(const std::vector<int32_t>& totals) {
    std::vector<int> ranks(totals.size(), 0);
    if (totals.empty()) return ranks;
    const bool allEqual = std::all_of(totals.begin(), totals.end(), [&](int32_t t) { return t == totals[0]; });
    // A single entry is trivially equal to itself, so it is excepted here and still gets place 1.
    if (allEqual && totals.size() > 1) return ranks;
    int rank = 1;
    ranks[0] = 1;
    for (size_t i = 1; i < totals.size(); ++i) {
        if (totals[i] != totals[i - 1]) rank = std::min(rank + 1, 4);
        ranks[i] = rank;
    }
    return ranks;
}

// With places 1, 2, 2, 3 and money 90, 5, 0, 0 the entry tested is index 2; it won 0, so neither
// second place gets its pictures.
bool SecondPlaceShown(const std::vector<int>& ranks, const std::vector<int64_t>& money) {
    // The last second-place entry that some entry follows (an entry at the
    // very end is never the one tested).
    int last = -1;
    for (size_t i = 0; i + 1 < ranks.size(); ++i)
        if (ranks[i] == 2) last = static_cast<int>(i);
    // No second place was found before the final entry, as with 1, 1, 1, 2, and the pictures are
    // allowed.
    if (last < 0) return true;
    return last < static_cast<int>(money.size()) && money[static_cast<size_t>(last)] >= 1;
}

// The division is done in double, because integer division would give 0 for every unfinished
// level: 150 of 600 gives 0.25. Experience beyond the target is held at 1 and negative experience
// at 0.
float LevelProgress(int64_t experience, int64_t nextLevelExp) {
    if (nextLevelExp <= 0) return 0;
    return std::clamp(static_cast<float>(static_cast<double>(experience) / static_cast<double>(nextLevelExp)), 0.f,
                      1.f);
}

void GameOverDialog::Awake() {
    PopUp::Awake();
    // IfFree leaves an earlier dialog in the slot, so instance() keeps returning that one.
    slot_.Claim(*this, engine::SingletonMode::IfFree);
}

void GameOverDialog::OnDestroy() { slot_.Release(*this); }

void GameOverDialog::OnDisable() {
    // Hidden: the count-down line goes back to its text alone.
    SetText(countDownSecondsDisplayerText, LocalizationManager::Lookup("game_gameOverCountDown").value_or(""));
}

// Has to run before updateGameOverDialogData, which picks the rows to fill by the mode stored
// here. A text that is neither of the two modes changes nothing, so the previous mode and
// visibility stay.
void GameOverDialog::gameOverDialogSetup(const std::string& typeOfGameRecv) {
    bool isSingle;
    if (typeOfGameRecv == "EŞSİZ") isSingle = true;
    else if (typeOfGameRecv == "EŞLİ") isSingle = false;
    else return;
    typeOfGameOverDialog = isSingle ? gameOverDialogType::SINGLE_MODE_DIALOG : gameOverDialogType::PAIRED_MODE_DIALOG;
    SetActive(singleModeDialog, isSingle);
    SetActive(pairedModeDialog, !isSingle);
    // Points and chips are switched through their parent cell, so the cell's own graphics go with
    // the text; the other parts are switched directly.
    auto parts = [](Row& r, bool on) {
        SetActive(r.badge, on);
        SetActive(r.rank, on);
        if (auto* l = r.points.Get())
            if (auto* cell = l->sceneObject().parent()) cell->SetActive(on);
        SetActive(r.chipsPicture, on);
        if (auto* l = r.chips.Get())
            if (auto* cell = l->sceneObject().parent()) cell->SetActive(on);
    };
    // Both sets are walked each time, since the rows of the mode not in use have to be hidden as
    // well.
    for (auto& r : pairedRows) parts(r, !isSingle);
    for (auto& r : singleRows) parts(r, isSingle);
}

// Switches all the marks of the user's own row together: the highlight under the background and
// the two green overlays.
void GameOverDialog::Highlight(Row& row, bool on) {
    if (auto* bg = row.background.Get())
        if (auto* h = bg->GetChild(0)) h->SetActive(on);
    SetActive(row.greenScore, on);
    SetActive(row.greenChips, on);
}

// Brings the dialog back to a neutral state before a filling. The fill methods only ever set
// isPlayerFirstPlace to true and only write the parts they have data for, so without this step the
// previous game's result would show through.
void GameOverDialog::clearDialogData() {
    isPlayerFirstPlace = false;
    typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_NO_ANIMATION;
    // The coin endpoints belong to one result; until they are set again playCoinAnimation does
    // nothing.
    startObj.Reset();
    endObj.Reset();
    const auto* user = User();
    const float progress = user ? LevelProgress(user->experience, user->nextLevelExp) : 0.f;
    auto clearRow = [](Row& r) {
        HidePicture(r.badge);
        HidePicture(r.chipsPicture);
        SetText(r.rank, "-");
        SetText(r.points, "-");
        SetText(r.chips, "-");
    };
    // Only the rows of the current mode get their texts and pictures cleared, so the mode has to
    // be set before this runs.
    const bool single = typeOfGameOverDialog == gameOverDialogType::SINGLE_MODE_DIALOG;
    if (!single)
        for (auto& r : pairedRows) {
            Highlight(r, false);
            SetActive(r.background, false);
            clearRow(r);
        }
    for (int k = 0; k < kRows; ++k) {
        if (single && k < static_cast<int>(singleRows.size())) clearRow(singleRows[static_cast<size_t>(k)]);
        SetText(k < static_cast<int>(playerNames.size()) ? playerNames[static_cast<size_t>(k)] : Handle<Label>{}, "-");
        if (auto* bar = At(progressLevelDisplayer, k)) {
            // Each level badge starts hidden; ShowLevelBar brings back the one on the user's
            // entry.
            if (auto* badge = bar->sceneObject().GetChild(3)) badge->SetActive(false);
            if (auto* text = bar->sceneObject().GetChild(4))
                if (auto* l = text->GetComponent<Label>()) l->SetText("-");
            // All bars get the user's own progress here, or 0 with no user stored.
            bar->SetValue(progress);
        }
        if (k < static_cast<int>(singleRows.size())) {
            auto& r = singleRows[static_cast<size_t>(k)];
            if (single) {
                SetActive(r.background, false);
                Highlight(r, false);
            } else {
                // In a paired game the single rows lose just their green overlays;
                // gameOverDialogSetup has already switched off their other parts.
                SetActive(r.greenScore, false);
                SetActive(r.greenChips, false);
            }
        }
    }
}

// Shows the stored user's level, so the caller has to pass the entry that belongs to that user.
// Without a bar at that index or a stored user nothing changes.
void GameOverDialog::ShowLevelBar(int entry) {
    const auto* user = User();
    auto* bar = At(progressLevelDisplayer, entry);
    if (!bar || !user) return;
    bar->sceneObject().SetActive(true);
    if (auto* badge = bar->sceneObject().GetChild(3)) {
        badge->SetActive(true);
        if (auto* number = badge->GetChild(0))
            if (auto* l = number->GetComponent<Label>()) l->SetText(std::to_string(user->level));
    }
    bar->SetValue(LevelProgress(user->experience, user->nextLevelExp));
}

// The order matters: clearing comes before any filling, and the dialog is active before the
// picture loaders start. Names, pictures and badges are filled here for both modes, by entry; the
// places, points and chips follow in the method for the mode.
void GameOverDialog::updateGameOverDialogData(const Records::GameOverResponse& responseRecv,
                                              const std::vector<Player*>& players) {
    _gameOverResponse = responseRecv;
    clearDialogData();
    sceneObject().SetActive(true);
    Show();
    // Entries beyond the fourth are ignored, which also bounds the indexes used below.
    const int entries = std::min(static_cast<int>(responseRecv.scores.size()), kRows);
    for (int k = 0; k < entries; ++k) {
        const auto& e = responseRecv.scores[static_cast<size_t>(k)];
        SetText(k < static_cast<int>(playerNames.size()) ? playerNames[static_cast<size_t>(k)] : Handle<Label>{},
                SeatInfo::Name(players, e.id));
        // Loaded a moment after the rows are shown.
        if (auto* loader = At(imageLoaders, k)) loader->Show(SeatInfo::PictureUrl(players, e.id).value_or(""));
        SeatInfo::SetBadge(players, e.id, At(pictureFrames, k), At(playerBadgeImages, k));
    }
    if (typeOfGameOverDialog == gameOverDialogType::SINGLE_MODE_DIALOG) FillSingle(players);
    else FillPaired(players);
}

// Works from the stored response. Places are computed for all entries first, because whether
// second place earns its pictures depends on the whole list.
void GameOverDialog::FillSingle(const std::vector<Player*>& /*players*/) {
    if (auto* a = animator.Get()) {
        // The two modes use different animation controllers, so the controller is set before its
        // default state is played.
        a->SetController("GameOverDialogNew");
        a->SetEnabled(true);
        // Every filling grows the rows in again.
        if (const auto* c = a->controller()) a->Play(c->defaultState);
    }
    const auto& scores = _gameOverResponse.scores;
    const int entries = std::min(static_cast<int>(scores.size()), kRows);
    std::vector<int32_t> totals;
    std::vector<int64_t> money;
    for (int k = 0; k < entries; ++k) {
        totals.push_back(scores[static_cast<size_t>(k)].total);
        money.push_back(scores[static_cast<size_t>(k)].money);
    }
    const std::vector<int> ranks = GameOverRanks(totals);
    const bool secondShown = SecondPlaceShown(ranks, money);
    const std::string me = SeatInfo::UserId();
    int userEntry = -1;
    for (int k = 0; k < entries && k < static_cast<int>(singleRows.size()); ++k) {
        const auto& e = scores[static_cast<size_t>(k)];
        Row& row = singleRows[static_cast<size_t>(k)];
        // An empty user id matches no entry; otherwise an entry with an empty id could be taken
        // for the user.
        const bool mine = !me.empty() && e.id == me;
        if (mine) userEntry = k;
        SetActive(row.background, true);
        SetText(row.points, std::to_string(e.total));
        SetText(row.chips, Chips(e.money));
        // Place 1 can be shared, so more than one row may get the first-place pictures; the coin
        // data is stored just for the user's own row.
        if (ranks[static_cast<size_t>(k)] == 1) {
            ShowPicture(row.badge, firstPlaceBadge);
            ShowPicture(row.chipsPicture, moneySackImage);
            if (mine) {
                if (auto* p = row.chipsPicture.Get()) coinSpawnPoint = p->sceneObject().GetHandle();
                typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_MEDIUM_ANIMATION;
                isPlayerFirstPlace = true;
            }
        } else if (ranks[static_cast<size_t>(k)] == 2 && secondShown) {
            ShowPicture(row.badge, secondPlaceBadge);
            ShowPicture(row.chipsPicture, kqCoinsImage);
            if (mine) {
                if (auto* p = row.chipsPicture.Get()) coinSpawnPoint = p->sceneObject().GetHandle();
                // Second place gets the coin animation type too, but isPlayerFirstPlace stays
                // false.
                typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_MEDIUM_ANIMATION;
                spdlog::info("SECOND PLACER SPAWN POINT SET");
            }
        }
        const int rank = ranks[static_cast<size_t>(k)];
        // Place 0 means that all entries tied, and is written as a dash; place 2 is written as
        // "2.".
        SetText(row.rank, rank == 0 ? "-" : std::to_string(rank) + ".");
        if (mine) {
            ShowLevelBar(k);
            Highlight(row, true);
        }
    }
    (void)userEntry;
    auto& analytics = Analytics::AnalyticsDataSender::instance();
    if (isPlayerFirstPlace) {
        const int64_t won = scores.empty() ? 0 : scores[0].money;
        analytics.GameWonCountLogger();
        analytics.ChipWonAmountLogger(won);
        if (auto* state = GameState::Instance())
            analytics.WonChipsByRoomLogger(Utils::getInstance().GetRoomNameById(state->RoomId), won);
        // The streak lives in the dialog object and counts single games only; it is reported at 5,
        // 10, 15 and so on.
        ++numberOfWinsInARow;
        if (numberOfWinsInARow % 5 == 0) analytics.WinsInARowLogger(numberOfWinsInARow);
    } else {
        // Everything but first place ends the streak, including a full tie, where all places are
        // 0.
        analytics.GameLostCountLogger();
        numberOfWinsInARow = 0;
    }
}

// Two team rows are filled from up to four entries. Position decides the place: the team of
// entries 0 and 1 is treated as the winner, so the response has to list the winning team first.
// The sums only supply the points and detect a tie.
void GameOverDialog::FillPaired(const std::vector<Player*>& /*players*/) {
    if (auto* a = animator.Get()) {
        a->SetController("GameOverDialogNewPaired");
        a->SetEnabled(true);
        // Every filling grows the rows in again.
        if (const auto* c = a->controller()) a->Play(c->defaultState);
    }
    for (auto& r : pairedRows) SetActive(r.background, true);
    const auto& scores = _gameOverResponse.scores;
    const int entries = std::min(static_cast<int>(scores.size()), kRows);
    // A missing entry counts as 0, so three entries of 40, 20 and 30 give the sums 60 and 30.
    auto total = [&](int k) { return k < entries ? scores[static_cast<size_t>(k)].total : 0; };
    const int32_t sums[kTeams] = {total(0) + total(1), total(2) + total(3)};
    const bool equal = sums[0] == sums[1];
    for (int j = 0; j < kTeams && j < static_cast<int>(pairedRows.size()); ++j) {
        Row& row = pairedRows[static_cast<size_t>(j)];
        const int k = 2 * j;
        SetText(row.points, std::to_string(sums[j]));
        // The chips come from the team's first entry alone and are not added up; a team whose
        // first entry is missing shows a dash.
        SetText(row.chips, k < entries ? Chips(scores[static_cast<size_t>(k)].money) : "-");
        // On a tie the loop moves on before the place is written, so the dash from clearDialogData
        // stays.
        if (equal) {
            HidePicture(row.badge);
            HidePicture(row.chipsPicture);
            continue;
        }
        ShowPicture(row.badge, j == 0 ? firstPlaceBadge : secondPlaceBadge);
        ShowPicture(row.chipsPicture, j == 0 ? moneySackImage : kqCoinsImage);
        if (j == 1) HidePicture(row.chipsPicture);  // only the winning team's chips picture shows
        SetText(row.rank, std::to_string(j + 1) + ".");
    }
    const std::string me = SeatInfo::UserId();
    int userEntry = -1;
    for (int k = 0; k < entries; ++k)
        if (!me.empty() && scores[static_cast<size_t>(k)].id == me) userEntry = k;
    // The level bar goes by entry, while the highlight below goes by team, so entry 3 uses bar 3
    // but team row 1.
    if (userEntry >= 0) ShowLevelBar(userEntry);
    if (userEntry == 0 || userEntry == 1) {
        if (!pairedRows.empty()) {
            Row& row = pairedRows[0];
            Highlight(row, true);
            if (auto* p = row.chipsPicture.Get()) coinSpawnPoint = p->sceneObject().GetHandle();
        }
        // Set even when there is no team row to highlight, since the result does not depend on the
        // scene's objects.
        typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_MEDIUM_ANIMATION;
        isPlayerFirstPlace = true;
    } else if (userEntry >= 2 && pairedRows.size() > 1) {
        Highlight(pairedRows[1], true);
    }
    auto& analytics = Analytics::AnalyticsDataSender::instance();
    if (isPlayerFirstPlace) {
        // isPlayerFirstPlace was cleared before filling and is set just above for entry 0 or 1
        // only, so userEntry is a valid index here.
        const int64_t won = scores[static_cast<size_t>(userEntry)].money;
        analytics.GameWonCountLogger();
        analytics.ChipWonAmountLogger(won);
        if (auto* state = GameState::Instance())
            analytics.WonChipsByRoomLogger(Utils::getInstance().GetRoomNameById(state->RoomId), won);
    } else {
        analytics.GameLostCountLogger();
    }
}

// Puts the seconds, enlarged by rich-text tags, behind the localized text. The text is looked up
// and rebuilt on each call, so repeated calls do not pile up seconds; OnDisable takes them off
// again.
void GameOverDialog::updateRemainingSecondsToStart(const std::string& secondsRecv) {
    SetText(countDownSecondsDisplayerText, LocalizationManager::Lookup("game_gameOverCountDown").value_or("") +
                                               " <#ffff><size=85>" + secondsRecv + "</size></color> saniye");
}

// A null argument gives an empty handle, which later makes playCoinAnimation return without flying
// coins.
void GameOverDialog::setupSpawnCoinAnimation(SceneObject* startObjRef, SceneObject* endObjRef) {
    startObj = startObjRef ? startObjRef->GetHandle() : Handle<SceneObject>{};
    endObj = endObjRef ? endObjRef->GetHandle() : Handle<SceneObject>{};
}

void GameOverDialog::playCoinAnimation() {
    const int type = static_cast<int>(typeOfcoinAnimationToBePlayed);
    auto* start = startObj.Get();
    auto* end = endObj.Get();
    // Type 0 has to be turned away here, because the conversion below would make it -1.
    if (type == 0 || !start || !end) return;
    auto* spawner = CoinSpawner::instance();
    if (!spawner) return;
    // The coin amounts count from one lower than the animation types: COIN_MEDIUM_ANIMATION, 2,
    // becomes amount 1. The result is kept in coinAmount as the last amount used.
    coinAmount = static_cast<CoinSpawner::CoinAmount>(type - 1);
    spawner->SpawnCoins(*start, *end, coinAmount);
}

// A callback that has been set replaces the controller's own leave call; the two are never both
// run. With neither of them the press has no effect.
void GameOverDialog::leaveTable() {
    if (onLeaveTable) onLeaveTable();
    else if (auto* facade = GameController::instance()) facade->LeaveTable();
}

// Forgets where the coins start, so a later game cannot pick up this game's row. The other result
// fields stay until the next clearDialogData.
void GameOverDialog::Dismiss() {
    coinSpawnPoint.Reset();
    spdlog::warn("dismissing");
    sceneObject().SetActive(false);
}

// ------------------------------------------------------------ row inflater

void GameOverRowInflaterTriggerScript::Awake() {
    // References that were set beforehand are kept; only empty ones are looked up on this object.
    if (!rowInflaterAnimator.Get()) rowInflaterAnimator = sceneObject().GetComponentHandle<engine::Animator>();
    if (!audioSource.Get()) audioSource = sceneObject().GetComponentHandle<engine::AudioSource>();
    // The operations hold a handle instead of this, and resolve it at each call, so an event that
    // finds the component gone does nothing.
    auto self = HandleAs<GameOverRowInflaterTriggerScript>();
    auto bind = [&](const char* name, void (GameOverRowInflaterTriggerScript::*op)()) {
        RegisterOperation(name, [self, op] {
            if (auto* s = self.Get()) (s->*op)();
        });
    };
    // These names are what callers use to reach the methods, so renaming one here means renaming
    // it in the animation events too.
    bind("inflateFirstRow", &GameOverRowInflaterTriggerScript::inflateFirstRow);
    bind("inflateSecondRow", &GameOverRowInflaterTriggerScript::inflateSecondRow);
    bind("inflateThirdRow", &GameOverRowInflaterTriggerScript::inflateThirdRow);
    bind("inflatePairedSecondRow", &GameOverRowInflaterTriggerScript::inflatePairedSecondRow);
    bind("playInflateSound", &GameOverRowInflaterTriggerScript::playInflateSound);
    bind("playInflateThreeSound", &GameOverRowInflaterTriggerScript::playInflateThreeSound);
    bind("enableFireworks", &GameOverRowInflaterTriggerScript::enableFireworks);
}

void GameOverRowInflaterTriggerScript::Trigger(const char* name) {
    if (auto* a = rowInflaterAnimator.Get()) a->SetTrigger(name);
}

void GameOverRowInflaterTriggerScript::playInflateSound() {
    if (auto* a = audioSource.Get()) a->PlayOneShot(oneStars, 0.4f);
}

void GameOverRowInflaterTriggerScript::playInflateThreeSound() {
    if (auto* a = audioSource.Get()) a->PlayOneShot(threeStars, 0.6f);
}

// Burst and coins share one condition, so a user who did not come first gets neither from this
// method.
void GameOverRowInflaterTriggerScript::enableFireworks() {
    auto* facade = GameController::instance();
    auto* dialog = GameOverDialog::instance();
    // When a controller exists its answer counts, even if the dialog's flag differs; the dialog is
    // asked only without one.
    const bool first = facade ? facade->IsPlayerFirstPlace() : (dialog && dialog->isPlayerFirstPlace);
    if (!first) return;
    // The objects are activated before anything is emitted, as the steps below work on running
    // emitters.
    for (auto* h : {&particleObject, &particleObject2, &particleObject3})
        if (auto* p = h->Get()) p->sceneObject().SetActive(true);
    // The generator is made anew with the same seed, so each burst draws the same series of
    // colours.
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(0.f, 1.f);
    if (auto* p = particleObject.Get()) {
        // The whole allowance is emitted at once, then the particles are read out, changed and
        // written back; without SetParticles the changes would stay in the local list.
        p->Emit(p->maxParticles);
        std::vector<engine::Particle> live;
        p->GetParticles(live);
        for (auto& q : live) {
            q.startColor = particleColorGradient.Evaluate(unit(rng));
            // Vertical speed is removed, which leaves the sideways motion of the burst as its
            // start.
            q.velocity.y = 0;
        }
        p->SetParticles(live);
    }
    if (auto* p = particleObject2.Get()) {
        p->Emit(p->maxParticles);
        std::vector<engine::Particle> live;
        p->GetParticles(live);
        for (auto& q : live) q.velocity.y = 0;
        p->SetParticles(live);
    }
    if (auto* p = particleObject3.Get()) p->Play();
    // An active controller starts the coin flight itself; otherwise the dialog does, using the
    // endpoints stored in it. Just one of the two runs, so the coins do not fly twice.
    if (facade && facade->Active()) facade->GameOverPlayCoinAnimation();
    else if (dialog) dialog->playCoinAnimation();
}

}  // namespace Game
