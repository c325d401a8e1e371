/*
 * Defines the messages exchanged with the game server, from login through table play to chat and
 * rewards. Larger messages are built from smaller ones by value: a UserState holds the table's
 * mode, users and current data, and the last of these holds the started game, the side cards and
 * the boards. A part must therefore be defined above the whole that holds it, and a nested record
 * exists even if its key never came. The macro list at the end declares the JSON functions of the
 * records, whose wire fields are listed in records.cpp.
 */
#pragma once
// Message records of the game-server protocol: plain data whose field names
// are the JSON keys, in wire order. Defaults follow the wire rules (0, false,
// "", empty list, default nested record) except where a field says otherwise.
// Tile, Per and UsableCardPosition live in tile.hpp.

#include <cstdint>
#include <string>
#include <vector>

#include "core/net/records/protocol.hpp"
#include "core/net/records/json_fields.hpp"
#include "core/net/records/tile.hpp"

// Fast readers of the tile types, with the same lenient rules as their
// nlohmann readers in tile.cpp (a wrong or missing value keeps the default).
void FastRead(const Records::fast::Document& d, const Records::fast::Node& n, UsableCardPosition& v);
void FastRead(const Records::fast::Document& d, const Records::fast::Node& n, Tile& v);
// These readers write into v in place and leave what they cannot read as it was, so pass a freshly
// made object where the defaults are wanted.
void FastRead(const Records::fast::Document& d, const Records::fast::Node& n, Per& v);

namespace Records {

OKEY_RECORDS_TILE_TYPES_USING

enum class TakeBackActionType : int { ADD_PER = 0, PULL_CARD = 1, ADD_CARD = 2, NONE = 3 };
// Used by MoneyResponse as a number. Award::type is a text and is not tied to these values.
enum class AwardType : int { NO_AWARD = 0, GENERAL = 1, END_GAME = 2, PURCHASE = 3 };
// The table colour themes (`ThemeConfig.Theme`); the table's theme component
// uses this enumeration.
enum class Theme : int { BLUE = 0, BLACK = 1, PINK = 2, YELLOW = 3, GREEN = 4 };
// The numbers are what is sent: a LoginRequest writes ZARVEL as 0. A new game needs a new number,
// since renumbering the old ones would change the meaning of messages.
enum class GameType : int { ZARVEL = 0, SPADES_DUEL = 1, SPADES_CLASSIC = 2, BATAK_IHALELI = 3, ZARVEL_DUEL = 4 };
using Network::GameError;

// ------------------------------------------------------------ login and state

struct LoginRequest {
    // This is an aggregate, so {"tok", "ios", 13, true, 2, GameType::ZARVEL, "1.2.3"} fills it by
    // position. Moving a field breaks such callers as well as the order on the wire.
    std::string token;
    std::string platform;
    int32_t version = 0;
    bool isGuest = false;
    int32_t lang = 0;
    GameType gameType = GameType::ZARVEL;
    std::string appVersion;
};

// Whole numbers are checked against the width of their field. A money of 9000000000 fits its
// int64_t, whereas a level of 4294967296 does not fit int32_t and makes the whole record
// unreadable.
struct UserModel {
    // User ids are texts, and {"id":12} is an error, not a conversion. Lobbies, rooms and tables
    // have numeric ids.
    std::string id;
    std::string firstName;
    std::string name;
    std::string platform;
    int64_t money = 0;
    int64_t joinDate = 0;
    int64_t lastLoginDate = 0;
    int32_t wonGames = 0;
    int32_t lostGames = 0;
    int32_t totalGames = 0;
    int64_t experience = 0;
    int64_t oldExperience = 0;
    int32_t level = 0;
    int64_t nextLevelExp = 0;
    bool isVip = false;
    bool isPaid = false;
    bool isBanned = false;
    bool isMuted = false;
    std::string displayID;
    std::string picURL;
    bool isBlock = false;
    bool isFriend = false;
    int32_t nodeID = 0;
    bool isGuest = false;
    int32_t potBreak = 0;
    int32_t badgeID = -1;  // -1: no badge
    bool isReport = false;
};

struct Lobby {
    int32_t id = 0;
    std::string name;
    int32_t userCount = 0;
};

// The bet limits are 64-bit, while the bet of a BetResponse is 32-bit, so compare the two in the
// wider type.
struct Room {
    int32_t id = 0;
    int64_t minBet = 0;
    int64_t maxBet = 0;
    bool vip = false;
    std::string name;
    int32_t minRounds = 0;
};

// id and bet_id are separate keys, as are name and bet_name. The underscores have to stay, because
// renaming a member here would also rename its key.
struct BetResponse {
    int32_t id = 0;
    int32_t bet = 0;
    std::string bet_name;
    std::string name;
    int32_t bet_id = 0;
};

struct AuthorizeResponse {
    // If the key is missing, a default UserModel with an empty id stands here; there is no null to
    // test for.
    UserModel user;
    std::vector<Lobby> lobbies;
    std::vector<Room> rooms;
    int32_t userCount = 0;
    // A missing key gives 0 here but -1 in user.badgeID, so the two fall back to different values.
    int32_t badgeID = 0;
    std::vector<BetResponse> bets;
    std::string vyrsoText;
    std::vector<std::string> tips;
};

struct FailedResponse {
    // A missing code reads as VALID, so the code alone does not tell an absent value from one that
    // was sent as VALID.
    GameError code = GameError::VALID;
    std::string msg;
    std::string m;
};

// Repeats the fields of FailedResponse and adds the card. The two are not related by inheritance,
// so a change to the common fields has to be made in both.
struct ThrowCardErrorResponse {
    GameError code = GameError::VALID;
    std::string msg;
    std::string m;
    Tile card;
};

struct ServerMessageResponse {
    std::string message;
};

struct UserExitResponse {
    std::string msg;
    int32_t code = 0;
};

// ------------------------------------------------------------ table play

struct ThrowCardSender {
    Tile card;
};

struct ThrowCardResponse {
    Tile card;
    int32_t side = 0;
    int32_t nextSide = 0;
    int32_t remainedCount = 0;
};

struct PullCardFromDeckResponse {
    Tile card;
    int32_t side = 0;
    int32_t nextSide = 0;
    int32_t remainedCount = 0;
    // Empty when the key is missing or null; a value that is not a list is an error for the whole
    // record.
    std::vector<UsableCardPosition> usablePositions;
};

struct AddPerRequest {
    // A Per keeps its cards through shared pointers, unlike StartGameResponse::hand, which holds
    // the tiles themselves.
    std::vector<Per> pers;
    int32_t type = 0;  // 1 runs and sets, 0 pairs
};

struct AddCardRequestNew {
    Tile card;
    UsableCardPosition position;
};

struct AddCardResponseNew {
    Tile card;
    UsableCardPosition position;
    int32_t side = 0;
    // Present even when nothing was sent, as a default Tile, so its existence does not show that a
    // swap took place.
    Tile swappedOkey;
    // A body with {"isSuccess":true} still leaves this false, so the receiver has to set it after
    // the read.
    bool isSuccess = false;  // not on the wire: the frame's success byte
};

struct AutoAddCardResponse {
    // The elements are read from JSON like any AddCardResponseNew, so their isSuccess stays false
    // unless the receiver sets it.
    std::vector<AddCardResponseNew> cards;
    int32_t side = 0;
};

struct SwapOkeyResponse {
    Tile card;
    // The empty braces give the enumerator numbered 0, whichever that is.
    PerSortType type{};
    int32_t index = 0;
    int32_t okeyIndex = 0;
    int32_t side = 0;
    int32_t boardSide = 0;
};

struct SwapOkeyRequest {
    Tile card;
    // A plain number here but a PerSortType in SwapOkeyResponse; the code that fills the request
    // does the conversion.
    int32_t type = 0;
    int32_t index = 0;
    int32_t boardSide = 0;
};

struct UsableCard {
    Tile card;
    std::vector<UsableCardPosition> positions;
};

struct UsableCardsResponse {
    std::vector<UsableCard> cards;
};

struct ActionsResponse {
    UsableCardPosition position;
    Tile card;
    Tile swappedOkey;
    // A missing actionType reads as ADD_PER, which is 0, and not as NONE, which is 3. An action
    // without effect has to be sent as 3.
    TakeBackActionType actionType = TakeBackActionType::ADD_PER;
    Per boardPer;
};

struct TakeBackResponse {
    int32_t side = 0;
    std::vector<ActionsResponse> actions;
};

// Carries the same kind of action list as TakeBackResponse and adds a total, so a change to
// ActionsResponse affects both messages.
struct FirstOpenActionsForOpponentsResponse {
    int32_t side = 0;
    std::vector<ActionsResponse> actions;
    int32_t total = 0;
};

struct BoardCardsResponse {
    std::vector<Per> pers;
    int32_t side = 0;
    int32_t perTotal = 0;
    bool isFirstOpen = false;
};

struct Board {
    int32_t side = 0;
    std::vector<Per> pers;
    // Names NONE outright, so {"side":1} gives a board marked NONE, where SideCardsResponse falls
    // back to the enumerator numbered 0.
    PerSortType perType = PerSortType::NONE;
};

struct SideCardsResponse {
    int32_t index = 0;
    PerSortType perType{};
    std::vector<Tile> cards;
    int32_t side = 0;
};

struct NotifyForOpenResponse {
    std::string id;
};

struct NotifyForPunish {
    std::string id;
    // Kept as a number and not as an enumeration, so a value outside this list is still read and
    // its users have to allow for it.
    int32_t punishType = 0;  // CANT_OPEN 0, AVAILABLE_CARD 1, OKEY 2, NOT_ENOUGH_PER 3, NONE 4
};

struct GameLimitsResponse {
    int32_t consecutiveLimit = 0;
    int32_t doubleLimit = 0;
};

struct CountDownResponse {
    int32_t count = 0;
    int32_t side = 0;
    int32_t gameNumber = 0;
    int32_t total = 0;
    bool canLeave = false;
};

// Has the same five fields as CountDownResponse but is a distinct type, and C++ does not convert
// one into the other.
struct CountDownForTurnResponse {
    int32_t count = 0;
    int32_t side = 0;
    int32_t gameNumber = 0;
    int32_t total = 0;
    bool canLeave = false;
};

// Nested in SitInsteadBotResponse and TableCurrentData, and through the latter in UserState and
// EnterTableResponse, so a field added here changes all of those messages.
struct StartGameResponse {
    int32_t dealer = 0;
    std::vector<Tile> hand;
    Tile okey;
    int32_t remainingCardCount = 0;
    // 32-bit here, though TableModeResponse and TableInfoResponse carry a 64-bit pot. A number
    // above 2147483647 in this field fails the whole record.
    int32_t pot = 0;
    std::vector<int32_t> limits;
    int32_t gameNumber = 0;
    std::vector<int32_t> openedTotals;
    bool isCardPulled = false;
};

struct GamePointResponse {
    std::string id;
    std::vector<int32_t> points;
    int64_t money = 0;
    int32_t total = 0;
    std::string team;
    int32_t teamTotal = 0;
};

struct GameOverResponse {
    std::vector<GamePointResponse> scores;
    bool isGameEnded = false;
    bool justReset = false;
};

// ------------------------------------------------------------ table membership

struct TableModeResponse {
    bool paired = false;
    bool raisable = false;
    bool withHelp = false;
    int32_t totalGameCount = 0;
    // Bets are int32_t here and in RoomTablesResponse, but int64_t in CreateTableRequest,
    // EnterTableResponse and TableInfoResponse. Copying from a wide one to a narrow one needs a
    // range check.
    int32_t bet = 0;
    int64_t pot = 0;
};

struct PlayerResponse {
    std::string id;
    std::string name;
    int64_t money = 0;
    bool vip = false;
    std::string platform;
    std::string gift;
    bool isBot = false;
    std::string picURL;
    bool isOwner = false;
    int32_t badgeID = 0;
};

struct TableUsersResponse {
    int32_t tableId = 0;
    int32_t roomId = 0;
    std::vector<PlayerResponse> players;
    // Has the same element type as players, so the list an entry stands in is what tells the two
    // groups apart.
    std::vector<PlayerResponse> audiences;
    std::vector<int32_t> punishments;
    std::string tableOwnerId;
};

struct UserOutFromTableResponse {
    std::string id;
};

struct SitTableRequest {
    int32_t tableId = 0;
    int32_t side = 0;
    int32_t roomId = 0;
};

struct SitTableResponse {
    bool isSuccess = false;
    Theme color = Theme::BLUE;
};

// Both keys also occur in TableCurrentData, which adds the boards, the times, the totals and the
// usable cards.
struct SitInsteadBotResponse {
    StartGameResponse startGameResponse;
    std::vector<SideCardsResponse> sideCards;
};

struct TableCurrentData {
    StartGameResponse startGameResponse;
    std::vector<SideCardsResponse> sideCards;
    std::vector<Board> boards;
    int32_t currentTime = 0;
    int32_t currentSide = 0;
    int32_t totalTime = 0;
    std::vector<int32_t> userOpenedTotals;
    // This is a record around a list, so in JSON the cards lie one level deeper, at
    // usableCards.cards.
    UsableCardsResponse usableCards;
};

struct UserState {
    enum class TableType : int { CLASSIC = 0, VYRSO = 1 };
    TableModeResponse tableMode;
    TableUsersResponse tableUsers;
    TableCurrentData tableCurrentData;
    // A missing key gives 0 and not -1, so being at no table has to be sent explicitly and code
    // must compare with -1.
    int32_t tableId = 0;  // -1: at no table
    int32_t roomId = 0;
    int32_t lobbyId = 0;
    Theme color = Theme::BLUE;
    TableType tableType = TableType::CLASSIC;
};
// A user state whose colour or table type is none of their values says
// nothing sure about where the user is: unreadable (a RecordError).
void CheckRecord(const UserState& r);

struct EnterTableRequest {
    int32_t tableId = 0;
    int32_t roomId = 0;
    std::string token;
};

struct EnterTableResponse {
    int32_t tableId = 0;
    int32_t roomId = 0;
    int64_t bet = 0;
    TableCurrentData tableCurrentData;
    std::string token;
    Theme color = Theme::BLUE;
};

struct CreateTableRequest {
    int32_t roomId = 0;
    bool paired = false;
    bool raisable = false;
    bool withHelp = false;
    int32_t totalGameCount = 0;
    int64_t bet = 0;
    bool isPrivate = false;
    bool isVip = false;
    Theme color = Theme::BLUE;
};

// ------------------------------------------------------------ lobby

struct EnterRoomRequest {
    int32_t id = 0;
};

struct QuickPlayRequest {
    int32_t gameCount = 0;
    int32_t pair = 0;   // in requests -1 = either
    int32_t raise = 0;
    int32_t help = 0;
    int64_t money = 0;

    // Declaring the constructor below suppresses the implicit default one, and a record must be
    // makeable empty before its fields are read into it.
    QuickPlayRequest() = default;
    // gameCount and money stay 0, so (-1, 0, 1) is written as
    // {"gameCount":0,"pair":-1,"raise":0,"help":1,"money":0}. With its constructors the struct is
    // no aggregate: {1, 2, 3} goes to pair, raise and help, not to the first three fields.
    QuickPlayRequest(int32_t pair_, int32_t raise_, int32_t help_) : pair(pair_), raise(raise_), help(help_) {}
};

struct QuickPlayVyrsoRequest {
    int32_t bet_id = 0;
};

struct TableInfoResponse {
    int32_t id = 0;
    int64_t pot = 0;
    int64_t bet = 0;
    bool paired = false;
    bool raisable = false;
    bool withHelp = false;
    int32_t totalGameCount = 0;
};

struct UserShortDataResponse {
    std::string id;
    std::string name;
    int64_t money = 0;
    bool vip = false;
    std::string platform;
    std::string gift;
    // A missing badge is -1 here, as in UserModel, whereas PlayerResponse falls back to 0.
    int32_t badgeID = -1;
    std::string picURL;
};

struct RoomTablesResponse {
    TableInfoResponse tableInfo;
    // Separate from tableInfo.bet: the two are keys at different levels, read independently of
    // each other and of different width.
    int32_t bet = 0;
    std::vector<UserShortDataResponse> players;
    int32_t roomId = 0;
    bool vip = false;
};

struct GetRoomTablesResponse {
    // The list must be a JSON array; {"dataRef":{"code":1}} is an error and does not give an empty
    // list.
    std::vector<RoomTablesResponse> dataRef;
};

struct RoomCountsResponse {
    std::vector<int32_t> counts;
};

struct CCUResponse {
    int32_t ccu = 0;
};

struct QueueTimeResponse {
    int64_t time = 0;
};

struct InviteRequest {
    std::string userId;
    std::string name;
};

struct InviteResponse {
    std::string userId;
    std::string name;
    std::string inviteId;
    int32_t level = 0;
    // Spelled badgeId here, badgeID or badge_id in other records. JSON keys are case-sensitive, so
    // a changed spelling would make the key look absent and quietly give 0.
    int32_t badgeId = 0;
    std::string pic;
    TableInfoResponse tInfo;
};

// ------------------------------------------------------------ social

struct ChatMessage {
    std::string id;
    std::string message;
    std::string name;
};

struct FriendChatMessage {
    std::string user_id;
    std::string message;
    std::string idOfSender;  // not on the wire
};

struct GlobalChatMessage {
    std::string id;
    std::string message;
    std::string name;
    int32_t badgeID = 0;
    std::string picURL;
};

struct GlobalChatMessageLatest {
    std::vector<GlobalChatMessage> messages;
};

struct FriendResponse {
    std::string id;
    std::string name;
    int64_t money = 0;
    int32_t table_id = 0;
    std::string profile_pic;
    bool isblocked = false;
    int32_t room_id = 0;
    // FriendData uses the same key but falls back to 0, so carry the difference along when turning
    // one into the other.
    int32_t badge_id = -1;
    bool isvip = false;
    bool deleteRequested = false;  // not on the wire
};

struct FriendsResponse {
    int32_t count = 0;
    int32_t start = 0;
    std::vector<FriendResponse> friendsList;
};

struct SearchUserResponse {
    std::string search;
    std::vector<FriendResponse> friendsList;
};

struct FriendData {
    std::string id;
    std::string name;
    int64_t money = 0;
    int64_t last_login_date = 0;
    int32_t login_passed = 0;
    int32_t room_id = 0;
    int32_t table_id = 0;
    std::string profile_pic;
    bool isblocked = false;
    int32_t badge_id = 0;
    bool isvip = false;
};

struct AddFriendRequest {
    std::string userId;
    std::string name;
};

struct AddFriendResponse {
    std::string userId;
    std::string name;
    bool result = false;
    // Written out in full with empty texts and zeros even when result is false, so look at result
    // before using it.
    FriendData friendData;
};

struct OnlinesRequest {
    std::string type;
    int64_t bet = 0;
    bool isVip = false;
    int32_t level = 0;
};

struct ShortUserDataResponse {
    std::string name;
    std::string profile_pic;
    std::string id;
    int32_t badgeID = -1;  // none when the server leaves it out
};

struct OnlinesResponse {
    std::string type;
    std::vector<ShortUserDataResponse> onlines;
};

struct OnlineFriendsResponse {
    // Plain texts, while friendsList in FriendsResponse and SearchUserResponse holds objects: one
    // key with two shapes, so the bodies are not interchangeable.
    std::vector<std::string> friendsList;
};

struct SetUserBadgeRequest {
    std::string userId;
    int32_t badgeID = 0;
};

struct VipStatusUpdateResponse {
    int32_t badgeID = 0;
    bool isVip = false;
};

// ------------------------------------------------------------ money and rewards

struct MoneyResponse {
    bool isAward = false;
    AwardType type = AwardType::NO_AWARD;
    int64_t money = 0;
};

struct ExperienceUpdateResponse {
    int64_t experience = 0;
};

struct Award {
    int64_t amount = 0;
    std::string type;
};

struct LevelUpResponse {
    std::string id;
    int32_t level = 0;
    int64_t nextLevelExp = 0;
    int64_t experience = 0;
    Award award;
};

// Also the type of Gateway::jackpot, so a field added here appears in the login answer too.
struct JackpotInfoResponse {
    int64_t value = 0;
    int64_t cap = 0;
    bool isReady = false;
};

struct JackpotWinResponse {
    std::string message;
    int64_t amount = 0;
};

struct JackpotAlertResponse {
    std::string message;
};

struct DailyBonusTimer {
    int64_t t = 0;
};

struct DailyBonusTimerMulti {
    // Being nested, it has to be named in full as DailyBonusTimerMulti::DailyBonusMulti in the
    // macro list below and in records.cpp.
    struct DailyBonusMulti {
        int64_t t = 0;
        int32_t id = 0;
        bool free = false;
        int32_t value = 0;
    };
    std::vector<DailyBonusMulti> bonusTimerList;
};

struct ClaimAwardMultiResponse {
    enum class ClaimAwardMultiType : int { DAILY_BONUS = 0 };
    ClaimAwardMultiType type = ClaimAwardMultiType::DAILY_BONUS;
    int64_t amount = 0;
    int64_t finalMoney = 0;
};

struct ClaimAwardMultiRequest {
    // Borrows the enumeration of the answer, so request and answer number a type alike.
    ClaimAwardMultiResponse::ClaimAwardMultiType type = ClaimAwardMultiResponse::ClaimAwardMultiType::DAILY_BONUS;
    int32_t bonusId = 0;
};

struct ClaimAwardResponse {
    // A type of its own although its values match ClaimAwardMultiType; as scoped enumerations the
    // two do not convert into each other.
    enum class ClaimAwardType : int { DAILY_BONUS = 0 };
    ClaimAwardType type = ClaimAwardType::DAILY_BONUS;
    int64_t amount = 0;
    int64_t finalMoney = 0;
};

// The connection record of the REST login (/api/auth/): where the game server
// is and the session token that authorises the socket.
struct Gateway {
    // An ordinary wire field, false when the key is missing, so an answer without it does not
    // count as a success.
    bool success = false;
    std::string token;
    std::string host;
    int32_t port = 0;
    JackpotInfoResponse jackpot;
    std::string error;
    bool migrate = false;
    bool sp = false;
    bool jackpotBanner = false;
    bool reVyrsoApp = false;
    std::string vyrsoAppURL;
};

// ------------------------------------------------------------ JSON

#define OKEY_RECORDS_ALL(X)                                                                                      \
    X(LoginRequest) X(UserModel) X(Lobby) X(Room) X(BetResponse) X(AuthorizeResponse) X(FailedResponse)           \
    X(ThrowCardErrorResponse) X(ServerMessageResponse) X(UserExitResponse) X(ThrowCardSender) X(ThrowCardResponse) \
    X(PullCardFromDeckResponse) X(AddPerRequest) X(AddCardRequestNew) X(AddCardResponseNew)                       \
    X(AutoAddCardResponse) X(SwapOkeyResponse) X(SwapOkeyRequest) X(UsableCard) X(UsableCardsResponse)            \
    X(ActionsResponse) X(TakeBackResponse) X(FirstOpenActionsForOpponentsResponse) X(BoardCardsResponse)          \
    X(Board) X(SideCardsResponse) X(NotifyForOpenResponse) X(NotifyForPunish) X(GameLimitsResponse)               \
    X(CountDownResponse) X(CountDownForTurnResponse) X(StartGameResponse) X(GamePointResponse)                    \
    X(GameOverResponse) X(TableModeResponse) X(PlayerResponse) X(TableUsersResponse) X(UserOutFromTableResponse)  \
    X(SitTableRequest) X(SitTableResponse) X(SitInsteadBotResponse) X(TableCurrentData) X(UserState)              \
    X(EnterTableRequest) X(EnterTableResponse) X(CreateTableRequest) X(EnterRoomRequest) X(QuickPlayRequest)      \
    X(QuickPlayVyrsoRequest) X(TableInfoResponse) X(UserShortDataResponse) X(RoomTablesResponse)                  \
    X(GetRoomTablesResponse) X(RoomCountsResponse) X(CCUResponse) X(QueueTimeResponse) X(InviteRequest)           \
    X(InviteResponse) X(ChatMessage) X(FriendChatMessage) X(GlobalChatMessage) X(GlobalChatMessageLatest)         \
    X(FriendResponse) X(FriendsResponse) X(SearchUserResponse) X(FriendData) X(AddFriendRequest)                  \
    X(AddFriendResponse) X(OnlinesRequest) X(ShortUserDataResponse) X(OnlinesResponse) X(OnlineFriendsResponse)   \
    X(SetUserBadgeRequest) X(VipStatusUpdateResponse) X(MoneyResponse) X(ExperienceUpdateResponse) X(Award)       \
    X(LevelUpResponse) X(JackpotInfoResponse) X(JackpotWinResponse) X(JackpotAlertResponse) X(DailyBonusTimer)    \
    X(DailyBonusTimerMulti) X(DailyBonusTimerMulti::DailyBonusMulti) X(ClaimAwardMultiResponse)                   \
    X(ClaimAwardMultiRequest) X(ClaimAwardResponse) X(Gateway)

// Applies the declaring macro once to each name in the list, which is why it stands below the
// structs. A new record needs its struct, an entry in the list and a field line in records.cpp.
OKEY_RECORDS_ALL(OKEY_DECLARE_RECORD_JSON)

}  // namespace Records
