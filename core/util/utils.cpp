/*
 * Gathers stateless helpers and a few pieces of process-wide state behind one class.
 * Function-local statics hold the instance, the HTTP override, the REST options, the sprite cache
 * and the screen-size source. Table questions go through the current TableLookup view, and a side
 * is turned into a relative seat before an area is asked for. The REST and picture routines share
 * one path: start an operation, guard it, wait for it, test the response, then parse or decode,
 * with an early return on failure. A downloaded picture enters the cache only after a live image
 * shows it.
 */
#include "core/util/utils.hpp"

#include "core/app/money_text.hpp"

#include <cmath>

#include <openssl/evp.h>
#include <spdlog/spdlog.h>

#include "core/app/constants.hpp"
#include "core/app/localization_manager.hpp"
#include "core/app/player_preferences.hpp"
#include "core/app/variables.hpp"
#include "core/app/rest_records.hpp"
#include "core/net/socket_controller.hpp"
#include "core/ui/dialogs/dialog_controller.hpp"
#include "core/ui/dialogs/yes_no_dialog.hpp"
#include "platform/platform.hpp"
#include "core/services/store_services.hpp"

std::string Utils::_appleToken;
std::string Utils::_userId;
std::string Utils::_userName;

namespace {
// A function-local static is built on first use, so it does not depend on the order in which
// source files initialise their globals. The slots below work the same way.
std::unique_ptr<Utils>& InstanceSlot() {
    static std::unique_ptr<Utils> slot;
    return slot;
}
std::shared_ptr<engine::HttpClient>& HttpOverride() {
    static std::shared_ptr<engine::HttpClient> client;
    return client;
}
engine::HttpOptions& RestOptionsSlot() {
    static engine::HttpOptions options;
    return options;
}
SpriteCache<engine::Sprite>& CacheSlot() {
    static SpriteCache<engine::Sprite> cache;
    return cache;
}
std::function<std::pair<float, float>()>& ScreenSource() {
    static std::function<std::pair<float, float>()> source;
    return source;
}
}  // namespace

// The default picture is loaded with the instance, so the first getInstance() pays for it, and the
// first one after Reset() loads it again.
Utils::Utils() : defaultProfileImage(engine::LoadSprite("bk_img")) {}

// The constructor is private, so the slot is filled with reset(new ...) because make_unique could
// not reach it. A reference kept across Reset() dangles.
Utils& Utils::getInstance() {
    auto& slot = InstanceSlot();
    if (!slot) slot.reset(new Utils());
    return *slot;
}

// Destroys the instance together with the callback stored in it. A sprite that an image still
// holds outlives the cleared cache through its shared pointer.
void Utils::Reset() {
    InstanceSlot().reset();
    _appleToken.clear();
    _userId.clear();
    _userName.clear();
    HttpOverride().reset();
    RestOptionsSlot() = engine::HttpOptions{};
    CacheSlot().Clear();
}

// ------------------------------------------------------------ money and text

std::string Utils::SessionToken() {
    // Presence is tested before success, and a record that was not accepted gives "" even when it
    // carries a token.
    const auto gateway = Network::SocketController::getInstance().connectedGame();
    return gateway && gateway->success ? gateway->token : std::string();
}

std::string Utils::FormatMoney(int64_t money) { return MoneyText::FormatMoney(money); }

std::string Utils::Md5(std::string_view strToEncrypt) {
    // EVP_MAX_MD_SIZE is OpenSSL's bound for its digests; MD5 fills 16 bytes and len reports that,
    // so the loop writes 32 characters.
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // A failed digest returns an empty string, which cannot be confused with a real digest, since
    // even empty input has one of 32 characters.
    if (EVP_Digest(strToEncrypt.data(), strToEncrypt.size(), md, &len, EVP_md5(), nullptr) != 1) return {};
    static const char* hex = "0123456789abcdef";
    std::string out;
    out.reserve(len * 2);
    for (unsigned int i = 0; i < len; ++i) {
        // High half first: the byte 0xd4 becomes "d" and then "4". Both halves are written even
        // when zero, so the length stays fixed.
        out.push_back(hex[md[i] >> 4]);
        out.push_back(hex[md[i] & 15]);
    }
    return out;
}

// The first room with the id wins. An unknown id and a room with an empty name give the same
// answer.
std::string Utils::GetRoomNameById(int id) const {
    for (const auto& room : Variables::Get().rooms)
        if (room.id == id) return room.name;
    return "";
}

// -------------------------------------------------------- device and platform

std::string Utils::GetPlatform() {
    switch (platform::Platform::Device().Platform()) {
        case platform::RuntimePlatform::IPhonePlayer: return "ios";
        case platform::RuntimePlatform::Android:
        default: return "android";
    }
}

std::string Utils::GetDeviceID() { return platform::Platform::Device().DeviceUniqueIdentifier(); }

std::string Utils::GetToken(int loginType) {
    if (loginType == LOGIN_APPLE) return _appleToken;
    if (loginType == LOGIN_FACEBOOK) return platform::Platform::Facebook().CurrentAccessToken().value_or("");
    return GetDeviceID();
}

int Utils::GetLanguage() {
    const int lang = PlayerPreferences::Get().GetLanguage();
    // A stored 0 becomes 1, so callers do not see 0.
    return lang == 0 ? 1 : lang;
}

// Expects a stored object with an array of strings under "userIDs". Text that does not parse
// throws and ends in the catch, so damaged storage counts as a first session instead of stopping
// the caller. Entries that are not strings are passed over before get_ref, which would throw on
// them.
bool Utils::IsUsersFirstSession() {
    const auto& user = Variables::Get().user;
    const std::string stored = PlayerPreferences::Get().GetUsers();
    try {
        auto j = Records::Json::parse(stored);
        if (!j.is_object()) return true;
        auto it = j.find("userIDs");
        if (it == j.end() || !it->is_array()) return true;
        if (!user) return true;
        for (const auto& id : *it)
            if (id.is_string() && id.get_ref<const std::string&>() == user->id) return false;
        return true;
    } catch (const std::exception&) {
        return true;
    }
}

void Utils::SetScreenSizeSource(std::function<std::pair<float, float>()> source) { ScreenSource() = std::move(source); }

// The height test comes first, so a height of 0 gives false without a division. 2340 x 1080 is
// 2.167 and counts as wide; 1920 x 1080 is 1.78 and does not.
bool Utils::IsWideScreen(float width, float height) { return height > 0 && width / height >= 2.16f; }

bool Utils::IsWideScreen() {
    // With no source set, 1920 x 1080 is assumed, which is not wide.
    const auto [w, h] = ScreenSource() ? ScreenSource()() : std::pair<float, float>{1920.f, 1080.f};
    return IsWideScreen(w, h);
}

std::string Utils::AppStoreLink() {
    switch (platform::Platform::Device().Platform()) {
        case platform::RuntimePlatform::Android:
            return "market://details?id=" + DataHolders::Constants::APP_ID_ANDROID();
        case platform::RuntimePlatform::IPhonePlayer:
            return "itms-apps://itunes.apple.com/app/id" + DataHolders::Constants::APP_ID_IOS();
        default:
            // No store app here: the game's page in the Android store, on the web.
            return "https://play.google.com/store/apps/details?id=" + DataHolders::Constants::APP_ID_ANDROID();
    }
}

bool Utils::GotoAppStore() {
    if (platform::Platform::Device().OpenStorePage(AppStoreLink())) return true;
    ShowPageCannotBeOpened();
    return false;
}

bool Utils::OpenUrl(std::string_view url) {
    // The address test runs first, so the device is not handed an address that IsWeb refuses.
    if (platform::WebAddress::IsWeb(url) && platform::Platform::Device().OpenUrl(url)) return true;
    ShowPageCannotBeOpened();
    return false;
}

void Utils::ShowPageCannotBeOpened() {
    spdlog::info("a web page could not be opened on this device");
    auto* controller = DialogController::OfDialogCanvas();
    auto* dialog = controller ? controller->GetYesNoDialog() : nullptr;
    if (!dialog) {
        spdlog::warn("no dialog to say that the page cannot be opened");
        return;
    }
    // Type, texts and handler are all set before Show(), so nothing an earlier user of the dialog
    // left in them can appear.
    dialog->SetType(YesNoDialog::DialogType::OK);
    dialog->SetMessageString(LocalizationManager::Lookup("webview_unavailable").value_or("Bu sayfa bu cihazda açılamıyor."));
    dialog->SetOkButtonString(LocalizationManager::Lookup("button_ok").value_or("TAMAM"));
    dialog->onOk = nullptr;  // the button only closes it
    dialog->Show();
}

// -------------------------------------------------- players at the table

std::optional<TableLookup::SeatPlayer> Utils::GetPlayerBySide(int i) {
    const auto* t = TableLookup::GetTableView();
    if (!t) return std::nullopt;
    // The result is a copy, but its playerData is a plain pointer into the table's data: it may be
    // null for an empty seat and is usable only while the table keeps that record.
    std::optional<TableLookup::SeatPlayer> found;
    for (const auto& p : t->GetPlayers())
        if (p.side == i) found = p;
    return found;
}

std::string Utils::retrievePlayerNameFromId(std::string_view idRef) {
    const auto* t = TableLookup::GetTableView();
    if (!t) return "-";
    // Held in a local because GetPlayerById returns a pointer into the list; a temporary would be
    // gone before the name is read. A match has a record, so playerData needs no further test.
    const auto players = t->GetPlayers();
    if (auto* p = GetPlayerById(players, idRef)) return p->playerData->name;
    return "-";
}

int Utils::retrieveBadgeidFromId(std::string_view idRef) {
    const auto* t = TableLookup::GetTableView();
    if (!t) return -1;
    // Here the temporary list is enough: it lives to the end of the expression and the answer is a
    // plain int.
    return GetPlayerSpriteIdById(t->GetPlayers(), idRef);
}

// The view's own side field is not read: position and own side suffice because the list is in
// screen-seat order. This is the inverse of RelativeSeat: own side 3 and position 2 give 5 % 4 =
// 1, and RelativeSeat(1, 3) gives 2 again.
int Utils::getSideOfPlayer(std::string_view IdOfPlayer) {
    const auto* t = TableLookup::GetTableView();
    if (!t) return -1;
    const auto players = t->GetPlayers();
    for (size_t k = 0; k < players.size(); ++k)
        if (players[k].playerData && players[k].playerData->id == IdOfPlayer)
            return (static_cast<int>(k) + TableLookup::OwnSide()) % 4;
    return -1;
}

// Without a table the player side counts as -1, and side 0 is then mine, in line with OwnSide()
// giving 0. The PlayerHasSat() test denies that to a user who has sat while the side still reads
// -1.
bool Utils::IsMySide(int side) {
    const auto* t = TableLookup::GetTableView();
    const int playerSide = t ? t->GetPlayerSide() : -1;
    if (side == playerSide) return true;
    return side == 0 && playerSide == -1 && !(t && t->PlayerHasSat());
}

// ------------------------------------------------------- sides to areas

namespace {
// The one place that tests table and mode for the public area look-ups, so a null result can mean
// no table, another mode or no such area.
engine::SceneObject* AreaOf(TableLookup::Area area) {
    const auto* t = TableLookup::GetTableView();
    if (!t) return nullptr;
    const auto mode = t->GetMode();
    if (mode != TableLookup::Mode::Classic && mode != TableLookup::Mode::Tutorial) return nullptr;
    return t->GetArea(area);
}
int Rel(int side) { return TableLookup::RelativeSeat(side, TableLookup::OwnSide()); }
}  // namespace

engine::SceneObject* Utils::GetSideCardContainerBySide(int side) {
    return AreaOf(TableLookup::SideCardContainerForSeat(Rel(side)));
}

// The pivot is touched only when there is a pile to go to. With own side 3, side 1 is relative
// seat (1 - 3) mod 4 = 2, so a tile for side 1 gets the callback.
engine::SceneObject* Utils::GetPulledCardContainerBySide(int side, const std::function<void()>& setPivotTopRight) {
    const int rel = Rel(side);
    auto* area = AreaOf(TableLookup::SideCardContainerForSeat(rel));
    if (area && rel == 2 && setPivotTopRight) setPivotTopRight();
    return area;
}

engine::SceneObject* Utils::GetAnimPositionBySide(int side) { return AreaOf(TableLookup::AnimPositionForSeat(Rel(side))); }

// ----------------------------------------------------------- REST

engine::HttpClient& Utils::Http() {
    // The override wins, then the running world's client; the curl client is made only when both
    // are absent and then kept. The reference does not own the client, so fetch it anew for each
    // request instead of keeping it across SetHttpClient().
    if (auto& c = HttpOverride()) return *c;
    if (auto* w = engine::World::Current()) return w->Service<engine::HttpService>().Client();
    static std::shared_ptr<engine::HttpClient> fallback = engine::MakeCurlHttpClient();
    return *fallback;
}

void Utils::SetHttpClient(std::shared_ptr<engine::HttpClient> client) { HttpOverride() = std::move(client); }

const engine::HttpOptions& Utils::RestOptions() { return RestOptionsSlot(); }
void Utils::SetRestOptions(engine::HttpOptions options) { RestOptionsSlot() = options; }

std::vector<engine::HttpField> Utils::ConnectionDataForm(int loginType) {
    const std::string platformName = GetPlatform();
    const std::string token = GetToken(loginType);
    // Token, platform and secret are joined in this order without separators: token "abc" on an
    // iPhone hashes "abcios" followed by the secret. The same two variables fill the fields t and
    // p, so the form cannot disagree with its signature.
    const std::string signature = Md5(token + platformName + DataHolders::Constants::SECRET_KEY());
    return {
        {"f", std::to_string(loginType)},
        {"p", platformName},
        {"v", std::to_string(DataHolders::Constants::ApplicationVersion)},
        {"s", signature},
        {"t", token},
        {"d", GetDeviceID()},
        {"lang", std::to_string(GetLanguage())},
        {"u", _userId},
        {"n", _userName},
    };
}

engine::Routine Utils::GetDailyBonusStatus() {
    auto op = Http().PostForm(DataHolders::Constants::DAILY_AWARDS_STATUS(), {{"t", SessionToken()}}, RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        // A network error is logged by its name, any other failure by its HTTP status.
        spdlog::warn("daily bonus status: request failed ({})",
                     r.IsNetworkError() ? engine::HttpErrorName(r.error) : std::to_string(r.status));
        co_return;
    }
    std::optional<Records::DailyBonusResponse> bonus;
    try {
        bonus = Records::ReadRecord<Records::DailyBonusResponse>(r.body);
    } catch (const std::exception& e) {
        spdlog::warn("daily bonus status: unreadable answer: {}", e.what());
        co_return;
    }
    if (!bonus) {
        spdlog::warn("daily bonus status: empty answer");
        co_return;
    }
    // The panel reads awards[index]: an index outside the list is the
    // server's mistake and shows no panel.
    if (bonus->status) {
        // The sign is tested before the cast, which would turn -1 into a huge number. With 3
        // awards, 0 to 2 pass and 3 is refused.
        if (bonus->index < 0 || static_cast<size_t>(bonus->index) >= bonus->awards.size()) {
            spdlog::warn("daily bonus status: day {} outside the {} awards", bonus->index, bonus->awards.size());
            co_return;
        }
        Loyalty::LoyaltyController::instance().Enable(*bonus);
    }
}

// The form carries nothing but the session token; the amount passed on is the one in the server's
// answer.
engine::Routine Utils::ClaimDailyBonusMoney() {
    auto op = Http().PostForm(DataHolders::Constants::DAILY_AWARDS_CLAIM(), {{"t", SessionToken()}}, RestOptions());
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        spdlog::warn("daily bonus claim: request failed ({})",
                     r.IsNetworkError() ? engine::HttpErrorName(r.error) : std::to_string(r.status));
        co_return;
    }
    std::optional<Records::DailyBonusClaimResponse> claim;
    try {
        claim = Records::ReadRecord<Records::DailyBonusClaimResponse>(r.body);
    } catch (const std::exception& e) {
        spdlog::warn("daily bonus claim: unreadable answer: {}", e.what());
        co_return;
    }
    if (!claim) {
        spdlog::warn("daily bonus claim: empty answer");
        co_return;
    }
    // A refused claim credits nothing.
    if (!claim->success) {
        spdlog::warn("daily bonus claim: refused ({})", claim->error);
        co_return;
    }
    // Chips stay 64-bit: a claim above 2^31 must not wrap.
    Loyalty::LoyaltyController::instance().UpdateMoneyInGame(claim->_money);
}

// ------------------------------------------------------------ pictures

SpriteCache<engine::Sprite>& Utils::downloadCache() { return CacheSlot(); }

void Utils::DestroyImage(std::string_view url) { CacheSlot().Release(url); }

void Utils::CleanUpSpriteCache() {
    // Dropping the cache's share frees the texture and sprite once no image
    // holds them any more.
    CacheSlot().CleanUp();
}

namespace {
// White removes any tint the image had. The default picture is set without this helper and leaves
// colour and aspect setting as they were.
void ShowPicture(engine::Image& image, engine::SpritePtr sprite) {
    image.color = engine::Color::White();
    image.SetSprite(std::move(sprite));
    image.preserveAspect = true;
}
}  // namespace

// Address and handle are taken by value because the coroutine outlives the call, and references
// could dangle after the first wait. The address is completed before the cache is asked, so both
// spellings of it share one entry.
engine::Routine Utils::DownloadImage(std::string url, engine::Handle<engine::Image> image) {
    if (!url.empty() && !url.starts_with("http")) url = "https://" + url;
    if (auto* cached = CacheSlot().Find(url)) {
        // Only an image that shows the picture counts: a gone one never
        // releases it, and its count would keep the entry from eviction.
        if (auto* img = image.Get()) {
            ShowPicture(*img, cached->sprite);
            cached->incRefCount();
        }
        // The picture is already set at this point. The cached entry is not used after the wait,
        // as another routine may have evicted it by then.
        co_await engine::NextFrame();
        co_return;
    }
    engine::HttpOptions options = RestOptions();
    // Changes a local copy, so the picture limit does not reach the REST calls.
    options.maxBodyBytes = kMaxPictureBytes;
    auto op = Http().Get(url, options);
    engine::HttpOperationGuard guard(op);
    co_await engine::WaitForHttp(op);

    const engine::SpritePtr fallback = Utils::getInstance().defaultProfileImage;
    const auto& r = op->Response();
    if (!r.Succeeded()) {
        if (auto* img = image.Get()) img->SetSprite(fallback);
        co_return;
    }
    std::shared_ptr<engine::Sprite> sprite;
    try {
        const std::vector<uint8_t> bytes(r.body.begin(), r.body.end());
        // A null texture and an exception both leave the sprite empty and so lead to the default
        // picture below.
        if (auto texture = engine::LoadImage(bytes)) sprite = engine::Sprite::FromTexture(std::move(texture), url);
    } catch (const std::exception& e) {
        spdlog::warn("picture could not be made: {}", e.what());
        sprite.reset();
    }
    // Looked up only now, since the image may have gone during the download. Nothing below
    // suspends, so the pointer stays good to the end.
    auto* img = image.Get();
    if (!sprite) {
        if (img) img->SetSprite(fallback);
        co_return;
    }
    // With no image left, the picture is dropped, not cached: Store() counts one image showing it,
    // and none would ever release that count.
    if (!img) co_return;
    sprite->pivot = {0.5f, 0.5f};
    sprite->pixelsPerUnit = 100;
    ShowPicture(*img, sprite);
    // Stored before the clean-up so that the new entry counts towards the threshold; its count of
    // 1 protects it from being the one dropped.
    CacheSlot().Store(url, sprite);
    CleanUpSpriteCache();
}
