/*
 * Presents the final result of the tutorial game as four single rows or two team rows, and leaves
 * the tutorial when the player continues. gameOverDialogSetup() chooses the layout and has to run
 * before updateGameOverDialogData(), which stores the response, clears the old contents, shows the
 * dialog and fills that layout. Filling also records whether the player came first and which coin
 * animation is due. playCoinAnimation() uses that record, and since clearing drops the animation's
 * end points, setupSpawnCoinAnimation() must come after the update.
 */
#include "tutorial/table/game_over_dialog_tutorial.hpp"

#include "core/app/localization_manager.hpp"
#include "core/app/variables.hpp"
#include "core/services/store_services.hpp"
#include "core/ui/widgets/coin_spawner.hpp"
#include "core/util/utils.hpp"
#include "table/dialogs/game_over_dialog.hpp"
#include "tutorial/table/tutorial_manager.hpp"

namespace Tutorial {

namespace {

// A scene object is switched directly, any other component through the object it sits on. A handle
// that no longer resolves is ignored.
template <class T>
void ShowIf(const engine::Handle<T>& h, bool on) {
    if (auto* t = h.Get()) {
        if constexpr (std::is_same_v<T, engine::SceneObject>) t->SetActive(on);
        else t->sceneObject().SetActive(on);
    }
}
void SetText(const engine::Handle<engine::Label>& l, const std::string& text) {
    if (auto* label = l.Get()) label->SetText(text);
}
void ShowChild0(const engine::Handle<engine::SceneObject>& h, bool on) {
    if (auto* o = h.Get())
        if (auto* c = o->GetChild(0)) c->SetActive(on);
}
// The two flags differ: shown switches the whole object, enabled only its image component. A null
// sprite keeps the previous picture and size; a given one also resizes the image to the sprite's
// own size.
void SetImage(const engine::Handle<engine::Image>& h, bool shown, bool enabled, const engine::SpritePtr& sprite) {
    auto* image = h.Get();
    if (!image) return;
    image->sceneObject().SetActive(shown);
    image->SetEnabled(enabled);
    if (sprite) {
        image->SetSprite(sprite);
        image->rectTransform().SetSizeDelta(sprite->size);
    }
}
// Empty when no user is loaded. The fill methods test for that, so a score with a blank id is not
// taken for the player's.
std::string OwnId() { return Variables::Get().user ? Variables::Get().user->id : std::string(); }
// The pointer refers into the caller's vector and lasts only while that vector is unchanged; an id
// not in the list gives null.
const Records::PlayerResponse* PlayerOf(const std::vector<Records::PlayerResponse>& players, const std::string& id) {
    for (const auto& p : players)
        if (p.id == id) return &p;
    return nullptr;
}

}  // namespace

// Turns totals into ranks, with equal neighbours sharing one. Nothing is sorted here, so the
// scores must already be in order of place. Totals 10, 10, 20, 30 count as lead 2, second 1, third
// 1 and give ranks 1, 1, 2, 3. An empty list gives no ranks.
Places PlacesOf(const std::vector<Records::GamePointResponse>& scores) {
    Places out;
    if (scores.empty()) return out;
    // Groups of equal neighbouring totals: the leading group, a second and a third.
    int lead = 1, second = 0, third = 0;
    bool leading = true, inSecond = false, inThird = false;
    int groupTotal = scores[0].total;
    // The dialog has four rows, so further scores are ignored.
    const size_t n = std::min<size_t>(scores.size(), 4);
    for (size_t k = 1; k < n; ++k) {
        const int total = scores[k].total;
        if (total == groupTotal) {
            if (leading) {
                ++lead;
                // Holds only when four scores share one total. Three equal scores on their own do
                // not set it; they are ranked 1, 1, 1.
                out.allTied = lead == static_cast<int>(n) && n == 4;
            } else if (inSecond) {
                ++second;
                out.moneyBelow1 = scores[k - 1].money < 1;
            } else if (inThird) {
                ++third;
            }
        } else if (leading) {
            second = 1;
            leading = false;
            inSecond = true;
            groupTotal = total;
        } else if (inSecond) {
            ++third;
            // The row before this one is the last of the second group, so the money tested belongs
            // to second place.
            out.moneyBelow1 = scores[k - 1].money < 1;
            inSecond = false;
            inThird = true;
            groupTotal = total;
        } else if (inThird) {
            // Reached only by a fourth row when all four totals differ. It joins no group, and the
            // loop below ranks it by counting on.
            groupTotal = total;
            inThird = false;
        }
    }
    int r = 1;
    // Each row uses up one place of the first group that still has any. With four different totals
    // the groups cover three rows, and the last gets 3 + 1 = 4.
    for (size_t i = 0; i < n; ++i) {
        if (lead > 0) {
            --lead;
            r = 1;
        } else if (second > 0) {
            --second;
            r = 2;
        } else if (third > 0) {
            --third;
            r = 3;
        } else {
            ++r;
        }
        out.ranks.push_back(r);
    }
    return out;
}

void GameOverDialogTutorial::Awake() {
    PopUp::Awake();
    slot.Claim(*this, engine::SingletonMode::IfFree);
}

void GameOverDialogTutorial::OnDestroy() { slot.Release(*this); }

// Visibility is read from the first child, the dialog's body, and not from this object. Without a
// child the dialog counts as hidden.
bool GameOverDialogTutorial::IsShown() const {
    const auto* body = FirstChild();
    return body && body->activeSelf();
}

void GameOverDialogTutorial::gameOverDialogSetup(const std::string& typeOfGameRecv) {
    bool paired;
    // The text must match exactly. Any other value returns early and leaves the previous layout
    // and mode in place.
    if (typeOfGameRecv == "EŞSİZ") paired = false;
    else if (typeOfGameRecv == "EŞLİ") paired = true;
    else return;
    typeOfGameOverDialog = paired ? gameOverDialogType::PAIRED_MODE_DIALOG : gameOverDialogType::SINGLE_MODE_DIALOG;
    ShowIf(pairedModeDialog, paired);
    ShowIf(singleModeDialog, !paired);
    for (size_t j = 0; j < 2; ++j) {
        ShowIf(badgeImages_PairedMode[j], paired);
        ShowIf(rankTexts_PairedMode[j], paired);
        ShowIf(moneyImages_PairedMode[j], paired);
        // The label's parent is switched, so whatever else sits in that holder appears and
        // disappears with the points.
        if (auto* p = points_PairedMode[j].Get(); p && p->sceneObject().parent()) p->sceneObject().parent()->SetActive(paired);
    }
    for (size_t i = 0; i < 4; ++i) {
        ShowIf(badgeImages_SingleMode[i], !paired);
        ShowIf(rankTexts_SingleMode[i], !paired);
        ShowIf(moneyImages_SingleMode[i], !paired);
        if (auto* p = points_SingleMode[i].Get(); p && p->sceneObject().parent()) p->sceneObject().parent()->SetActive(!paired);
    }
}

void GameOverDialogTutorial::ResetPlayerRow(int i) {
    const auto row = static_cast<size_t>(i);
    SetText(playerNames[row], "-");
    if (auto* bar = progressLevelDisplayer[row].Get()) {
        // Children 3 and 4 of the bar are found by position, so reordering the bar's children in
        // the scene would reset the wrong ones.
        if (auto* c = bar->sceneObject().GetChild(3)) c->SetActive(false);
        if (auto* c = bar->sceneObject().GetChild(4))
            if (auto* l = c->GetComponent<engine::Label>()) l->SetText("-");
        SetExperience(i);
    }
}

// The row only picks the bar; the value is the local user's progress, or 0 without a user.
void GameOverDialogTutorial::SetExperience(int row) {
    auto* bar = progressLevelDisplayer[static_cast<size_t>(row)].Get();
    const auto& user = Variables::Get().user;
    if (bar) bar->SetValueWithoutNotify(user ? Game::LevelProgress(user->experience, user->nextLevelExp) : 0.f);
}

// Resets the layout chosen by typeOfGameOverDialog, along with the results of the last fill. The
// win streak is kept for the next update, and coinSpawnPoint is dropped in Dismiss() instead.
void GameOverDialogTutorial::Clear() {
    isPlayerFirstPlace = false;
    typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_NO_ANIMATION;
    startObj = {};
    endObj = {};
    if (typeOfGameOverDialog == gameOverDialogType::SINGLE_MODE_DIALOG) {
        for (size_t i = 0; i < 4; ++i) {
            if (auto* b = badgeImages_SingleMode[i].Get()) b->SetEnabled(false);
            SetText(rankTexts_SingleMode[i], "-");
            SetText(points_SingleMode[i], "-");
            if (auto* m = moneyImages_SingleMode[i].Get()) m->SetEnabled(false);
            ResetPlayerRow(static_cast<int>(i));
            ShowIf(BgSingle[i], false);
            ShowChild0(BgSingle[i], false);
            ShowIf(GreenScoreBg[i], false);
        }
    } else {
        for (size_t j = 0; j < 2; ++j) {
            ShowChild0(BgPaired[j], false);
            ShowChild0(GreenScoreBgPaired[j], false);
            ShowIf(BgPaired[j], false);
            if (auto* b = badgeImages_PairedMode[j].Get()) b->SetEnabled(false);
            SetText(rankTexts_PairedMode[j], "-");
            SetText(points_PairedMode[j], "-");
            if (auto* m = moneyImages_PairedMode[j].Get()) m->SetEnabled(false);
        }
        for (size_t i = 0; i < 4; ++i) {
            ResetPlayerRow(static_cast<int>(i));
            // The per-player score backgrounds are hidden here too, since a single-mode result may
            // have left one on.
            ShowIf(GreenScoreBg[i], false);
        }
    }
}

void GameOverDialogTutorial::updateGameOverDialogData(const Records::GameOverResponse& responseRecv,
                                                      const std::vector<Records::PlayerResponse>& players) {
    gameOverResponse = responseRecv;
    // Must come before the fill methods: they only switch things on for the rows they reach and
    // rely on the rest being blank.
    Clear();
    Show();
    if (auto* b = continueButton.Get()) {
        // The dialog can be updated more than once, and without this each update would add another
        // handler, so one click would continue several times.
        b->onClick.Clear();
        // The handler holds a handle instead of this, so a click after the dialog is gone does
        // nothing.
        auto self = HandleAs<GameOverDialogTutorial>();
        b->onClick.Add([self] {
            if (auto* d = self.Get()) d->continueGame();
        });
    }
    if (typeOfGameOverDialog == gameOverDialogType::SINGLE_MODE_DIALOG) {
        FillSingle(players);
        // Read after FillSingle(), which sets isPlayerFirstPlace. A streak of 2 becomes 3 on a win
        // and 0 otherwise; paired games leave it alone.
        numberOfWinsInARow = isPlayerFirstPlace ? numberOfWinsInARow + 1 : 0;
    } else {
        FillPaired(players);
    }
}

void GameOverDialogTutorial::FillSingle(const std::vector<Records::PlayerResponse>& players) {
    const auto& scores = gameOverResponse.scores;
    const Places places = PlacesOf(scores);
    const std::string me = OwnId();
    // Rows beyond the scores the server sent stay cleared.
    for (size_t i = 0; i < places.ranks.size() && i < 4; ++i) {
        const auto& score = scores[i];
        ShowIf(BgSingle[i], true);
        SetText(playerNames[i], Utils::retrievePlayerNameFromId(score.id));
        if (auto* loader = imageLoaders[i].Get()) {
            const Records::PlayerResponse* p = PlayerOf(players, score.id);
            // A score whose player is not in the list gets an empty picture address and badge -1.
            loader->Show(p ? p->picURL : std::string(), p ? p->badgeID : -1);
        }
        SetText(points_SingleMode[i], std::to_string(score.total));
        // Ranks 3 and 4 match neither image branch below, so their badge and money stay disabled
        // as Clear() left them.
        const int rank = places.ranks[i];
        SetText(rankTexts_SingleMode[i], places.allTied ? "-" : std::to_string(rank) + ".");
        const bool own = !me.empty() && score.id == me;
        if (places.allTied) {
            SetImage(badgeImages_SingleMode[i], false, false, nullptr);
            SetImage(moneyImages_SingleMode[i], false, false, nullptr);
        } else if (rank == 1) {
            // Every row sharing the top total gets the first-place pictures. With totals 10, 10,
            // 20, 30, a player in the second row still counts as first.
            SetImage(badgeImages_SingleMode[i], true, true, firstPlaceBadge);
            SetImage(moneyImages_SingleMode[i], true, true, moneySackImage);
            if (own) {
                if (auto* m = moneyImages_SingleMode[i].Get()) coinSpawnPoint = m->sceneObject().GetHandle();
                typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_MEDIUM_ANIMATION;
                isPlayerFirstPlace = true;
            }
        } else if (rank == 2) {
            // With less than 1 coin won by second place, its badge and money are hidden and no
            // coin animation is set for the player.
            if (places.moneyBelow1) {
                SetImage(badgeImages_SingleMode[i], false, false, nullptr);
                SetImage(moneyImages_SingleMode[i], false, false, nullptr);
            } else {
                SetImage(badgeImages_SingleMode[i], true, true, secondPlaceBadge);
                SetImage(moneyImages_SingleMode[i], true, true, kqCoinsImage);
                if (own) {
                    if (auto* m = moneyImages_SingleMode[i].Get()) coinSpawnPoint = m->sceneObject().GetHandle();
                    typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_MEDIUM_ANIMATION;
                }
            }
        }
        if (own) {
            SetExperience(static_cast<int>(i));
            ShowIf(BgSingle[i], true);
            // Child 0 is the highlight that marks the player's own row.
            ShowChild0(BgSingle[i], true);
            ShowIf(GreenScoreBg[i], true);
        }
    }
}

// Scores 0 and 1 form the first team, 2 and 3 the second. Which team is named first depends on
// this order and not on comparing the totals, so the winning pair has to lead the list.
void GameOverDialogTutorial::FillPaired(const std::vector<Records::PlayerResponse>& players) {
    const auto& scores = gameOverResponse.scores;
    ShowIf(BgPaired[0], true);
    ShowIf(BgPaired[1], true);
    const std::string me = OwnId();
    // A missing score counts as 0: totals 5, 7, 4 give the teams 12 and 4.
    auto total = [&](size_t i) { return i < scores.size() ? scores[i].total : 0; };
    const int teamA = total(0) + total(1), teamB = total(2) + total(3);
    int ownIndex = -1;
    for (size_t i = 0; i < scores.size() && i < 4; ++i) {
        SetText(playerNames[i], Utils::retrievePlayerNameFromId(scores[i].id));
        if (auto* loader = imageLoaders[i].Get()) {
            const Records::PlayerResponse* p = PlayerOf(players, scores[i].id);
            // The loader's current spriteId is handed back to it, so the built-in picture chosen
            // for the row stays, unlike in single mode, where the player's badge number is used.
            loader->Show(p ? p->picURL : std::string(), loader->spriteId);
        }
        if (!me.empty() && scores[i].id == me) {
            ownIndex = static_cast<int>(i);
            SetExperience(static_cast<int>(i));
        }
    }
    for (size_t j = 0; j < 2; ++j) {
        SetText(points_PairedMode[j], std::to_string(j == 0 ? teamA : teamB));
        if (teamA == teamB) {
            // On equal totals the objects stay active with their images off, and the rank texts
            // keep the "-" from Clear().
            SetImage(badgeImages_PairedMode[j], true, false, nullptr);
            SetImage(moneyImages_PairedMode[j], true, false, nullptr);
        } else if (j == 0) {
            SetImage(badgeImages_PairedMode[j], true, true, firstPlaceBadge);
            SetImage(moneyImages_PairedMode[j], true, true, moneySackImage);
            SetText(rankTexts_PairedMode[j], "1.");
        } else {
            // The second team's sprites are set, but their image components stay off, so only the
            // rank text and points show.
            SetImage(badgeImages_PairedMode[j], true, false, secondPlaceBadge);
            SetImage(moneyImages_PairedMode[j], true, false, kqCoinsImage);
            SetText(rankTexts_PairedMode[j], "2.");
        }
    }
    // ownIndex is -1 when the player is not among the scores; then neither team is highlighted.
    if (ownIndex == 0 || ownIndex == 1) {
        ShowChild0(BgPaired[0], true);
        ShowChild0(GreenScoreBgPaired[0], true);
        if (auto* m = moneyImages_PairedMode[0].Get()) coinSpawnPoint = m->sceneObject().GetHandle();
        typeOfcoinAnimationToBePlayed = coinAnimationType::COIN_MEDIUM_ANIMATION;
        isPlayerFirstPlace = true;
    } else if (ownIndex >= 2) {
        // In the second team only the background is marked; the animation type stays at none, so
        // playCoinAnimation() does nothing.
        ShowChild0(BgPaired[1], true);
    }
}

void GameOverDialogTutorial::updateRemainingSecondsToStart(const std::string& secondsRecv) {
    // A missing translation leaves the prefix empty, and the seconds still show.
    SetText(countDownSecondsDisplayerText, LocalizationManager::Lookup("game_gameOverCountDown").value_or("") +
                                                " <#ffff><size=85>" + secondsRecv + "</size></color> saniye");
}

// Passing null for either end empties its handle, which makes playCoinAnimation() return without
// spawning.
void GameOverDialogTutorial::setupSpawnCoinAnimation(engine::SceneObject* start, engine::SceneObject* end) {
    startObj = start ? start->GetHandle() : engine::Handle<engine::SceneObject>{};
    endObj = end ? end->GetHandle() : engine::Handle<engine::SceneObject>{};
}

void GameOverDialogTutorial::playCoinAnimation() {
    // The end points are held as handles, so an object destroyed in the meantime stops the
    // animation here, before the dereference below.
    if (typeOfcoinAnimationToBePlayed == coinAnimationType::COIN_NO_ANIMATION || !startObj || !endObj) return;
    auto* spawner = CoinSpawner::instance();
    if (!spawner) return;
    // The conversion relies on coinAnimationType running one ahead of CoinAmount; the value for no
    // animation has already returned above. Reordering either enum would change the amount
    // spawned.
    const auto amount = static_cast<CoinSpawner::CoinAmount>(static_cast<int>(typeOfcoinAnimationToBePlayed) - 1);
    spawner->SpawnCoins(*startObj, *endObj, amount);
}

void GameOverDialogTutorial::continueGame() {
    // Both completion events are sent before leaving, while the tutorial is still in place.
    Analytics::AnalyticsDataSender::instance().TutorialComplete();
    Analytics::AttributionEvents::instance().OnTutorialCompleted();
    TutorialManager::LeaveTutorial();
}

void GameOverDialogTutorial::Dismiss() {
    coinSpawnPoint = {};
    // Puts the countdown text back to its prefix, so the next opening does not start with an old
    // number of seconds.
    SetText(countDownSecondsDisplayerText, LocalizationManager::Lookup("game_gameOverCountDown").value_or(""));
    PopUp::Dismiss();
}

}  // namespace Tutorial
