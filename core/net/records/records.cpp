/*
 * Turns parsed JSON into the game's tile types and binds each protocol record to the list of
 * fields that travels on the wire. The three FastRead functions walk the nodes of a Document and
 * are lenient: a member that is missing, null or out of range leaves the target field as it was.
 * Their helpers form a chain in which Find fetches the member, ToInt32 checks and narrows it, and
 * ReadInt or ReadEnum stores it. CheckRecord is strict instead and throws a RecordError when a
 * UserState holds a colour or table type outside the known values.
 */
#include "core/net/records/records.hpp"

#include <limits>
#include <string>

namespace {

using Records::fast::Document;
using Records::fast::Node;

// Mirrors ToInt32 of tile.cpp.
bool ToInt32(const Node& v, int& out) {
    // out is written just before a return of true, so after a false the caller's value is
    // untouched.
    constexpr auto lo = std::numeric_limits<int>::min();
    constexpr auto hi = std::numeric_limits<int>::max();
    switch (v.kind) {
        // The comparison is made as uint64_t, before the cast: 99999999999 is above 2147483647 and
        // is refused here instead of wrapping to some other int.
        case Node::Kind::Unsigned:
            if (v.unsignedValue > static_cast<uint64_t>(hi)) return false;
            out = static_cast<int>(v.unsignedValue);
            return true;
        // A signed node can miss the range at either end, so both ends are tested before the cast.
        case Node::Kind::Integer:
            if (v.integer < lo || v.integer > hi) return false;
            out = static_cast<int>(v.integer);
            return true;
        case Node::Kind::Float:
            // The range test stands first because casting a double outside int64_t is undefined,
            // and || stops before that cast. Written as a negated "in range" it also refuses NaN,
            // for which both comparisons are false. After that 7.0 equals its truncated self and
            // passes, while 1.5 becomes 1 and is refused.
            if (!(v.number >= lo && v.number <= hi) || v.number != static_cast<double>(static_cast<int64_t>(v.number)))
                return false;
            out = static_cast<int>(v.number);
            return true;
        // Any other kind, a text such as "12" included, counts as no number; nothing is converted.
        default: return false;
    }
}

// Folds an explicit null into absence, so the readers below need one test for both. The pointer is
// borrowed from the lookup in d; callers here use it at once and do not keep it.
const Node* Find(const Document& d, const Node& n, const char* key) {
    const Node* v = d.Find(n, key);
    return v && v->kind != Node::Kind::Null ? v : nullptr;
}

// Stores the member when it is present and fits an int. A value such as "x" is dropped without an
// error, so out must hold its default beforehand and the caller cannot tell a bad value from a
// missing key.
void ReadInt(const Document& d, const Node& n, const char* key, int& out) {
    if (const Node* v = Find(d, n, key)) {
        int value = 0;
        if (ToInt32(*v, value)) out = value;
    }
}

// Works like ReadInt, but the number must also pass valid before it is cast, so a number outside
// the accepted set never reaches the field this way. E is deduced from the field while the check
// is chosen by hand, so the two must be matched at each call.
template <class E>
void ReadEnum(const Document& d, const Node& n, const char* key, E& out, bool (*valid)(int)) {
    if (const Node* v = Find(d, n, key)) {
        int value = 0;
        if (ToInt32(*v, value) && valid(value)) out = static_cast<E>(value);
    }
}

// The accepted numbers have a gap: -1 to 3 and 5 pass, 4 does not. A tile sent with type 4 keeps
// the type it had, while its number and bucket are still read.
bool IsTileType(int v) { return (v >= -1 && v <= 3) || v == 5; }
// Has to grow together with PerSortType: a new value 3 would be dropped silently until it is
// admitted here.
bool IsPerSortType(int v) { return v >= 0 && v <= 2; }
// Both bounds are inclusive, so 3 is taken and 7 leaves the position type at its default.
bool IsPositionType(int v) { return v >= 0 && v <= 3; }

}  // namespace

// Each member is read on its own, so a bad one does not spoil the others: from {"type":7} nothing
// is taken and v keeps its three indices and its type.
void FastRead(const Document& d, const Node& n, UsableCardPosition& v) {
    ReadInt(d, n, "boardIndex", v.boardIndex);
    ReadInt(d, n, "perIndex", v.perIndex);
    ReadInt(d, n, "cardIndex", v.cardIndex);
    ReadEnum(d, n, "type", v.type, IsPositionType);
}

// From {"number":"x","bucket":1.0,"type":4} just bucket changes, to 1: number is a text and type
// fails IsTileType. Fields not named here, such as isOkey, are left alone.
void FastRead(const Document& d, const Node& n, Tile& v) {
    ReadInt(d, n, "number", v.number);
    ReadInt(d, n, "bucket", v.bucket);
    ReadEnum(d, n, "type", v.type, IsTileType);
}

// A cards value that is not a list skips the block and leaves v.cards as it was; index, perType
// and the two sides are read regardless.
void FastRead(const Document& d, const Node& n, Per& v) {
    if (const Node* cards = Find(d, n, "cards"); cards && cards->kind == Node::Kind::Array) {
        // The old cards are dropped after the kind test, so a wrong value does not cost the
        // existing list, while an empty array does clear it.
        v.cards.clear();
        v.cards.reserve(cards->count);
        // Children form a chain of node indices: firstChild begins it, next leads on and 0 ends
        // it. Index 0 therefore can never stand for a child, and a firstChild of 0 means no pass
        // through the loop.
        for (uint32_t i = cards->firstChild; i != 0; i = d.At(i).next) {
            // The list holds shared pointers, so each element needs a Tile of its own or the cards
            // would alias one object. The tile is added even if none of its members was usable,
            // which keeps positions in the list equal to those in the JSON.
            auto tile = std::make_shared<Tile>();
            FastRead(d, d.At(i), *tile);
            v.cards.push_back(std::move(tile));
        }
    }
    ReadInt(d, n, "index", v.index);
    ReadEnum(d, n, "perType", v.perType, IsPerSortType);
    ReadInt(d, n, "side", v.side);
    ReadInt(d, n, "boardSide", v.boardSide);
}

namespace Records {

// Each of these lines names a record and then its wire fields, written in the order given. A field
// left out stays local, as with AddCardResponseNew::isSuccess, FriendChatMessage::idOfSender and
// FriendResponse::deleteRequested. A new struct member does not reach the wire until it is added
// to its line.
OKEY_DEFINE_RECORD_JSON(LoginRequest, token, platform, version, isGuest, lang, gameType, appVersion)
OKEY_DEFINE_RECORD_JSON(UserModel, id, firstName, name, platform, money, joinDate, lastLoginDate, wonGames, lostGames,
                        totalGames, experience, oldExperience, level, nextLevelExp, isVip, isPaid, isBanned, isMuted,
                        displayID, picURL, isBlock, isFriend, nodeID, isGuest, potBreak, badgeID, isReport)
OKEY_DEFINE_RECORD_JSON(Lobby, id, name, userCount)
OKEY_DEFINE_RECORD_JSON(Room, id, minBet, maxBet, vip, name, minRounds)
OKEY_DEFINE_RECORD_JSON(BetResponse, id, bet, bet_name, name, bet_id)
OKEY_DEFINE_RECORD_JSON(AuthorizeResponse, user, lobbies, rooms, userCount, badgeID, bets, vyrsoText, tips)
OKEY_DEFINE_RECORD_JSON(FailedResponse, code, msg, m)
OKEY_DEFINE_RECORD_JSON(ThrowCardErrorResponse, code, msg, m, card)
OKEY_DEFINE_RECORD_JSON(ServerMessageResponse, message)
OKEY_DEFINE_RECORD_JSON(UserExitResponse, msg, code)

OKEY_DEFINE_RECORD_JSON(ThrowCardSender, card)
OKEY_DEFINE_RECORD_JSON(ThrowCardResponse, card, side, nextSide, remainedCount)
OKEY_DEFINE_RECORD_JSON(PullCardFromDeckResponse, card, side, nextSide, remainedCount, usablePositions)
OKEY_DEFINE_RECORD_JSON(AddPerRequest, pers, type)
OKEY_DEFINE_RECORD_JSON(AddCardRequestNew, card, position)
OKEY_DEFINE_RECORD_JSON(AddCardResponseNew, card, position, side, swappedOkey)
OKEY_DEFINE_RECORD_JSON(AutoAddCardResponse, cards, side)
OKEY_DEFINE_RECORD_JSON(SwapOkeyResponse, card, type, index, okeyIndex, side, boardSide)
OKEY_DEFINE_RECORD_JSON(SwapOkeyRequest, card, type, index, boardSide)
OKEY_DEFINE_RECORD_JSON(UsableCard, card, positions)
OKEY_DEFINE_RECORD_JSON(UsableCardsResponse, cards)
OKEY_DEFINE_RECORD_JSON(ActionsResponse, position, card, swappedOkey, actionType, boardPer)
OKEY_DEFINE_RECORD_JSON(TakeBackResponse, side, actions)
OKEY_DEFINE_RECORD_JSON(FirstOpenActionsForOpponentsResponse, side, actions, total)
OKEY_DEFINE_RECORD_JSON(BoardCardsResponse, pers, side, perTotal, isFirstOpen)
OKEY_DEFINE_RECORD_JSON(Board, side, pers, perType)
OKEY_DEFINE_RECORD_JSON(SideCardsResponse, index, perType, cards, side)
OKEY_DEFINE_RECORD_JSON(NotifyForOpenResponse, id)
OKEY_DEFINE_RECORD_JSON(NotifyForPunish, id, punishType)
OKEY_DEFINE_RECORD_JSON(GameLimitsResponse, consecutiveLimit, doubleLimit)
OKEY_DEFINE_RECORD_JSON(CountDownResponse, count, side, gameNumber, total, canLeave)
OKEY_DEFINE_RECORD_JSON(CountDownForTurnResponse, count, side, gameNumber, total, canLeave)
OKEY_DEFINE_RECORD_JSON(StartGameResponse, dealer, hand, okey, remainingCardCount, pot, limits, gameNumber,
                        openedTotals, isCardPulled)
OKEY_DEFINE_RECORD_JSON(GamePointResponse, id, points, money, total, team, teamTotal)
OKEY_DEFINE_RECORD_JSON(GameOverResponse, scores, isGameEnded, justReset)

OKEY_DEFINE_RECORD_JSON(TableModeResponse, paired, raisable, withHelp, totalGameCount, bet, pot)
OKEY_DEFINE_RECORD_JSON(PlayerResponse, id, name, money, vip, platform, gift, isBot, picURL, isOwner, badgeID)
OKEY_DEFINE_RECORD_JSON(TableUsersResponse, tableId, roomId, players, audiences, punishments, tableOwnerId)
OKEY_DEFINE_RECORD_JSON(UserOutFromTableResponse, id)
OKEY_DEFINE_RECORD_JSON(SitTableRequest, tableId, side, roomId)
OKEY_DEFINE_RECORD_JSON(SitTableResponse, isSuccess, color)
OKEY_DEFINE_RECORD_JSON(SitInsteadBotResponse, startGameResponse, sideCards)
OKEY_DEFINE_RECORD_JSON(TableCurrentData, startGameResponse, sideCards, boards, currentTime, currentSide, totalTime,
                        userOpenedTotals, usableCards)
void CheckRecord(const UserState& r) {
    // Theme has int as its fixed underlying type, so it can hold a number like 12345 that names no
    // colour, and comparing as int sees it. 0 to 4 pass, -1 and 5 do not; the range test relies on
    // the colours having no gaps.
    const int color = static_cast<int>(r.color);
    if (color < static_cast<int>(Theme::BLUE) || color > static_cast<int>(Theme::GREEN))
        throw RecordError("color: " + std::to_string(color) + " is not a table colour");
    // Tested by name, not by range, so a further table type has to be added to this condition or
    // user states that carry it become unreadable.
    const int type = static_cast<int>(r.tableType);
    if (type != static_cast<int>(UserState::TableType::CLASSIC) && type != static_cast<int>(UserState::TableType::VYRSO))
        throw RecordError("tableType: " + std::to_string(type) + " is not a table type");
}
// Keys left out keep BLUE and CLASSIC, which pass the check above, so {"tableId":7} is readable
// and {"tableId":7,"tableType":2} is not.
OKEY_DEFINE_RECORD_JSON(UserState, tableMode, tableUsers, tableCurrentData, tableId, roomId, lobbyId, color, tableType)
OKEY_DEFINE_RECORD_JSON(EnterTableRequest, tableId, roomId, token)
OKEY_DEFINE_RECORD_JSON(EnterTableResponse, tableId, roomId, bet, tableCurrentData, token, color)
OKEY_DEFINE_RECORD_JSON(CreateTableRequest, roomId, paired, raisable, withHelp, totalGameCount, bet, isPrivate, isVip,
                        color)

OKEY_DEFINE_RECORD_JSON(EnterRoomRequest, id)
OKEY_DEFINE_RECORD_JSON(QuickPlayRequest, gameCount, pair, raise, help, money)
OKEY_DEFINE_RECORD_JSON(QuickPlayVyrsoRequest, bet_id)
OKEY_DEFINE_RECORD_JSON(TableInfoResponse, id, pot, bet, paired, raisable, withHelp, totalGameCount)
OKEY_DEFINE_RECORD_JSON(UserShortDataResponse, id, name, money, vip, platform, gift, badgeID, picURL)
OKEY_DEFINE_RECORD_JSON(RoomTablesResponse, tableInfo, bet, players, roomId, vip)
OKEY_DEFINE_RECORD_JSON(GetRoomTablesResponse, dataRef)
OKEY_DEFINE_RECORD_JSON(RoomCountsResponse, counts)
OKEY_DEFINE_RECORD_JSON(CCUResponse, ccu)
OKEY_DEFINE_RECORD_JSON(QueueTimeResponse, time)
OKEY_DEFINE_RECORD_JSON(InviteRequest, userId, name)
OKEY_DEFINE_RECORD_JSON(InviteResponse, userId, name, inviteId, level, badgeId, pic, tInfo)

OKEY_DEFINE_RECORD_JSON(ChatMessage, id, message, name)
OKEY_DEFINE_RECORD_JSON(FriendChatMessage, user_id, message)
OKEY_DEFINE_RECORD_JSON(GlobalChatMessage, id, message, name, badgeID, picURL)
OKEY_DEFINE_RECORD_JSON(GlobalChatMessageLatest, messages)
OKEY_DEFINE_RECORD_JSON(FriendResponse, id, name, money, table_id, profile_pic, isblocked, room_id, badge_id, isvip)
OKEY_DEFINE_RECORD_JSON(FriendsResponse, count, start, friendsList)
OKEY_DEFINE_RECORD_JSON(SearchUserResponse, search, friendsList)
OKEY_DEFINE_RECORD_JSON(FriendData, id, name, money, last_login_date, login_passed, room_id, table_id, profile_pic,
                        isblocked, badge_id, isvip)
OKEY_DEFINE_RECORD_JSON(AddFriendRequest, userId, name)
OKEY_DEFINE_RECORD_JSON(AddFriendResponse, userId, name, result, friendData)
OKEY_DEFINE_RECORD_JSON(OnlinesRequest, type, bet, isVip, level)
OKEY_DEFINE_RECORD_JSON(ShortUserDataResponse, name, profile_pic, id, badgeID)
OKEY_DEFINE_RECORD_JSON(OnlinesResponse, type, onlines)
OKEY_DEFINE_RECORD_JSON(OnlineFriendsResponse, friendsList)
OKEY_DEFINE_RECORD_JSON(SetUserBadgeRequest, userId, badgeID)
OKEY_DEFINE_RECORD_JSON(VipStatusUpdateResponse, badgeID, isVip)

OKEY_DEFINE_RECORD_JSON(MoneyResponse, isAward, type, money)
OKEY_DEFINE_RECORD_JSON(ExperienceUpdateResponse, experience)
OKEY_DEFINE_RECORD_JSON(Award, amount, type)
OKEY_DEFINE_RECORD_JSON(LevelUpResponse, id, level, nextLevelExp, experience, award)
OKEY_DEFINE_RECORD_JSON(JackpotInfoResponse, value, cap, isReady)
OKEY_DEFINE_RECORD_JSON(JackpotWinResponse, message, amount)
OKEY_DEFINE_RECORD_JSON(JackpotAlertResponse, message)
OKEY_DEFINE_RECORD_JSON(DailyBonusTimer, t)
OKEY_DEFINE_RECORD_JSON(DailyBonusTimerMulti, bonusTimerList)
OKEY_DEFINE_RECORD_JSON(DailyBonusTimerMulti::DailyBonusMulti, t, id, free, value)
OKEY_DEFINE_RECORD_JSON(ClaimAwardMultiResponse, type, amount, finalMoney)
OKEY_DEFINE_RECORD_JSON(ClaimAwardMultiRequest, type, bonusId)
OKEY_DEFINE_RECORD_JSON(ClaimAwardResponse, type, amount, finalMoney)

OKEY_DEFINE_RECORD_JSON(Gateway, success, token, host, port, jackpot, error, migrate, sp, jackpotBanner, reVyrsoApp,
                        vyrsoAppURL)

}  // namespace Records
