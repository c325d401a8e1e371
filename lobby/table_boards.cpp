/*
 * Spreads a room's table list over three cards that turn like a carousel, and turns presses on a
 * card into sit or watch requests. A list arrives through Notify, OnGetRoomTables stores it, and
 * ShowOnCard passes one entry to a card, which copies it and redraws. Two positions move together:
 * curIndexOfMidTable names the card in the middle and midTableIndexFromList the table it stands
 * for. shownIndex_ records what each card holds, with -1 for none, and decides which cards are
 * hidden again when the refusal covers come down.
 */
#include "lobby/table_boards.hpp"

#include <spdlog/spdlog.h>

#include "core/app/sound_manager.hpp"
#include "core/app/variables.hpp"
#include "core/events/custom_events.hpp"
#include "core/events/observer_center.hpp"
#include "core/ui/widgets/badge_rule.hpp"
#include "core/ui/widgets/player/player_widgets.hpp"
#include "core/util/utils.hpp"
#include "lobby/lobby_services.hpp"
#include "lobby/lobby_text.hpp"
#include "lobby/main_menu_controller.hpp"

namespace Lobby::Ui {

// --------------------------------------------------------------- one card

void TableBoardScript::Start() {
    OnLanguageChanged(*this, [this] { DrawTexts(); });
}

void TableBoardScript::UpdateTableBoardInfo(const Records::RoomTablesResponse& table) {
    tableId = table.tableInfo.id;
    roomId = table.roomId;
    bet = table.bet;
    pot = table.tableInfo.pot;
    paired = table.tableInfo.paired;
    raisable = table.tableInfo.raisable;
    withHelp = table.tableInfo.withHelp;
    totalGameCount = table.tableInfo.totalGameCount;
    // Set before Redraw, which returns at once while this optional is empty. The ids copied above
    // are what the seat and watch presses send later.
    tableInfo = table;
    Redraw();
}

void TableBoardScript::Redraw() {
    if (!tableInfo) return;
    if (auto* o = normalBg.Get()) o->SetActive(!tableInfo->vip);
    if (auto* o = vipBg.Get()) o->SetActive(tableInfo->vip);
    const auto& sheet = BadgeRule::SessionSheet();
    auto* seats = playersDisplayer.Get();
    for (int s = 0; s < 4; ++s) {
        auto* seat = seats ? seats->GetChild(s) : nullptr;
        if (!seat) continue;
        auto* view = seat->GetChild(0);
        auto* sitButton = seat->GetChild(1);
        // A seat the list leaves out is a free seat.
        const Records::UserShortDataResponse* p =
            static_cast<size_t>(s) < tableInfo->players.size() ? &tableInfo->players[static_cast<size_t>(s)] : nullptr;
        // An entry with an empty name also counts as a free seat. The continue below relies on
        // this flag: past it, p is known to be non-null.
        const bool free = !p || p->name.empty();
        if (view) view->SetActive(!free);
        if (sitButton) sitButton->SetActive(free);
        if (free || !view) continue;
        if (auto* top = view->GetChild(0)) {
            if (auto* nameObj = top->GetChild(0))
                if (auto* l = nameObj->GetComponent<engine::Label>()) l->SetText(p->name);
            if (auto* frame = top->GetChild(1))
                if (auto* picObj = frame->GetChild(0))
                    if (auto* pic = picObj->GetComponent<ProfileImage>()) pic->LoadImage(p->picURL);
        }
        auto* badge = badgeImage[static_cast<size_t>(s)].Get();
        auto* frame = profileImagePlacerTransform[static_cast<size_t>(s)].Get();
        // The badge object is active either way; the flag only picks the sizes. With a badge to
        // show, it is scaled to 0.5 and the player's frame to 0.72; without one they are 0.67 and
        // full size.
        const bool shows = BadgeRule::ShowsBadge(p->badgeID, sheet.size());
        if (badge) {
            badge->SetSprite(BadgeRule::SpriteFor(p->badgeID, sheet));
            badge->sceneObject().SetActive(true);
            badge->sceneObject().SetLocalScale(shows ? engine::Vec3{0.5f, 0.5f, 1} : engine::Vec3{0.67f, 0.67f, 1});
        }
        if (frame) frame->SetLocalScale(shows ? engine::Vec3{0.72f, 0.72f, 0.72f} : engine::Vec3{1, 1, 1});
    }
    if (auto* l = moneyInfoDisplayer.Get()) l->SetText(Utils::FormatMoney(bet));
    if (auto* l = potText.Get()) l->SetText(Utils::FormatMoney(pot));
    DrawTexts();
}

void TableBoardScript::DrawTexts() {
    if (!tableInfo) return;
    if (auto* l = roundCountInfo.Get()) l->SetText(std::to_string(totalGameCount) + " " + Localize("el"));
    if (auto* l = tablePairInfo.Get()) l->SetText(paired ? Localize("paired") : Localize("single"));
    if (auto* l = tableHelpInfo.Get()) {
        l->SetText(withHelp ? Localize("withHelp") : Localize("yardimsiz"));
        l->color = withHelp ? kGreen : kRed;
    }
    // The colours run the other way round from the help label: raisable is red, while having help
    // is green.
    if (auto* l = tableRaisableInfo.Get()) {
        l->SetText(raisable ? Localize("raisable") : Localize("katlamasiz"));
        l->color = raisable ? kRed : kGreen;
    }
}

void TableBoardScript::sitOnSide(int side) {
    if (auto* s = Sound::SoundManager::Instance()) s->PlaySitSound();
    MainMenuController::SendSitTableRequest(tableId, side, roomId);
    Services().wayPlayerJoinsGame("OTUR");
}

void TableBoardScript::watchGameAsAudience() { MainMenuController::SendEnterTableRequest(tableId, roomId); }

void TableBoardScript::activateNotEnoughDialogCover() {
    if (auto* c = cantEnterDialogCover.Get()) c->SetActive(true);
}

void TableBoardScript::deActivateNotEnoughDialogCover() {
    if (auto* c = cantEnterDialogCover.Get()) c->SetActive(false);
}

// --------------------------------------------------------- the three cards

void TableBoardsDisplayer::Awake() { slot_.Claim(*this, engine::SingletonMode::IfFree); }

void TableBoardsDisplayer::Start() {
    // Children are taken in the order 1, 2, 0, so that card 0 is the middle one and matches
    // curIndexOfMidTable. From card c the right neighbour is then (c + 1) % 3 and the left one (c
    // + 2) % 3. With fewer than three children, the handles already set are kept.
    if (auto* holder = tableBoardsHolder.Get(); holder && holder->ChildCount() >= 3) {
        // Left to right at the start: card 2, card 0, card 1.
        tableBoard[0] = holder->GetChild(1)->GetHandle();
        tableBoard[1] = holder->GetChild(2)->GetHandle();
        tableBoard[2] = holder->GetChild(0)->GetHandle();
        for (size_t i = 0; i < 3; ++i)
            if (!tableBoardScript[i])
                if (auto* o = tableBoard[i].Get()) tableBoardScript[i] = o->GetComponentHandle<TableBoardScript>();
    }
    curIndexOfMidTable = 0;
    Observer::ObserverCenter::init();
    AddObservers();
}

void TableBoardsDisplayer::AddObservers() {
    Observer::ObserverCenter::Get().AddObserver(Observer::CustomEvents::GET_ROOM_TABLES, *this);
}

void TableBoardsDisplayer::Notify(const std::string& key, const Observer::EventData& response) {
    if (key != Observer::CustomEvents::GET_ROOM_TABLES) return;
    if (auto* r = response.As<Records::GetRoomTablesResponse>()) OnGetRoomTables(*r);
}

// Handles an overrun of one step, not a full modulo: with five tables 5 becomes 0 and -1 becomes
// 4, but 7 also becomes 0.
int TableBoardsDisplayer::WrapList(int index) const {
    const int n = static_cast<int>(tablesInfo.size());
    if (n == 0) return 0;
    if (index >= n) return 0;
    if (index < 0) return n - 1;
    return index;
}

int TableBoardsDisplayer::WrapCard(int card) {
    if (card > 2) return 0;
    if (card < 0) return 2;
    return card;
}

void TableBoardsDisplayer::ShowOnCard(int card, int listIndex) {
    const auto c = static_cast<size_t>(card);
    // A list index out of range leaves the card and its shownIndex_ entry untouched.
    if (listIndex < 0 || static_cast<size_t>(listIndex) >= tablesInfo.size()) return;
    shownIndex_[c] = listIndex;
    if (auto* o = tableBoard[c].Get()) o->SetActive(true);
    if (auto* s = tableBoardScript[c].Get()) s->UpdateTableBoardInfo(tablesInfo[static_cast<size_t>(listIndex)]);
}

void TableBoardsDisplayer::OnGetRoomTables(const Records::GetRoomTablesResponse& response) {
    midTableIndexFromList = 0;
    tablesInfo = response.dataRef;
    const int n = static_cast<int>(tablesInfo.size());
    if (n == 0) {
        // No table in this room: no card may go on showing another room's table.
        for (size_t c = 0; c < 3; ++c) {
            shownIndex_[c] = -1;
            if (auto* o = tableBoard[c].Get()) o->SetActive(false);
        }
        return;
    }
    // The carousel keeps its position when a new list comes in, so the first table goes to
    // whichever card is in the middle now, not to card 0.
    const int c = curIndexOfMidTable;
    // With one or two tables the cards repeat them, so every card is a real table.
    ShowOnCard(c, 0);
    // With five tables the right card gets 1 and the left one 4; with two, both get 1; with one,
    // the modulo turns 1 into 0 and n - 1 is 0 as well.
    ShowOnCard((c + 1) % 3, 1 % n);
    ShowOnCard((c + 2) % 3, n - 1);
}

void TableBoardsDisplayer::UpdateTableBoardsData(int d) {
    curIndexOfMidTable = WrapCard(curIndexOfMidTable + d);
    if (tablesInfo.empty()) return;  // the cards follow the carousel; no table to bring in
    midTableIndexFromList = WrapList(midTableIndexFromList + d);
    if (d != 1 && d != -1) return;
    // After one step two cards already hold the right tables, and only the one that wrapped round
    // needs a new one. From card 0 and table 0 of five, d = 1 puts card 1 and table 1 in the
    // middle and table 2 on card 2; d = -1 puts card 2 and table 4 in the middle and table 3 on
    // card 1.
    const int incoming = WrapList(midTableIndexFromList + d);
    const int c = curIndexOfMidTable;
    ShowOnCard(d == 1 ? (c + 1) % 3 : (c + 2) % 3, incoming);
}

// The order is by card number, not left to right, and dead handles are skipped, so the result can
// be shorter than three.
std::vector<engine::SceneObject*> TableBoardsDisplayer::GetTablesPositionRef() const {
    std::vector<engine::SceneObject*> out;
    for (const auto& h : tableBoard)
        if (auto* o = h.Get()) out.push_back(o);
    return out;
}

std::vector<engine::SceneObject*> TableSlotsService::GetTablesPositionRef() {
    auto* d = Ui::TableBoardsDisplayer::instance();
    return d ? d->GetTablesPositionRef() : std::vector<engine::SceneObject*>{};
}

void TableBoardsDisplayer::activateNotEnoughMoneyKQ(const Records::FailedResponse& failed) {
    for (size_t i = 0; i < 3; ++i) {
        // The covers are children of the cards: a card that shows no table
        // yet (a refusal on arrival, or after an empty list) is shown for
        // its cover, or the player would see an empty carousel.
        if (auto* o = tableBoard[i].Get()) o->SetActive(true);
        if (auto* s = tableBoardScript[i].Get()) s->activateNotEnoughDialogCover();
        if (auto* l = cantEnterRoomTitle[i].Get()) l->SetText(failed.msg);
        if (auto* l = cantEnterRoomExplanation[i].Get()) l->SetText(failed.m);
        // A refusal with any other code leaves the buy button as it was.
        if (auto* b = buyButton[i].Get()) {
            if (failed.code == Records::GameError::NOT_ENOUGH_MONEY) b->SetActive(true);
            if (failed.code == Records::GameError::NOT_ENOUGH_LEVEL) b->SetActive(false);
        }
    }
}

// Raising the covers does not change shownIndex_, so -1 still marks the cards that no table has
// filled.
void TableBoardsDisplayer::deActivateNotEnoughMoneyKQ() {
    for (size_t i = 0; i < 3; ++i) {
        if (auto* s = tableBoardScript[i].Get()) s->deActivateNotEnoughDialogCover();
        // A card shown only for its cover goes back to hiding until a table list fills it.
        if (auto* o = tableBoard[i].Get(); o && shownIndex_[i] < 0) o->SetActive(false);
    }
}

}  // namespace Lobby::Ui
