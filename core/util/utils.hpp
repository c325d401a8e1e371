#pragma once
// Helpers that many screens share: money text, the MD5 digest, device and
// platform facts, look-ups of seats and players at the active table, the
// cached picture download, list shuffling, and the REST routines for the
// connection data and the daily bonus.
//
// Most members are class-wide; the instance (getInstance()) holds the login
// state of the connection-data request, the default picture and the
// daily-bonus routines. Main thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/records.hpp"
#include "core/util/sprite_cache.hpp"
#include "core/util/table_lookup.hpp"
#include "engine/io/http_client.hpp"
#include "engine/time/routine.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/sprite.hpp"

class Utils {
public:
    // Login types of the connection-data request (its field "f").
    static constexpr int LOGIN_GUEST = 0;
    static constexpr int LOGIN_FACEBOOK = 1;
    static constexpr int LOGIN_APPLE = 2;

    static Utils& getInstance();
    // Forgets the instance and the class-wide state (a new world in tests).
    static void Reset();

    // ------------------------------------------------------ money and text
    // Digits grouped by three with "." between groups, "-" in front of a
    // negative value; every 64-bit value, the most negative one included.
    static std::string FormatMoney(int64_t money);
    // MD5 of the UTF-8 bytes as 32 lowercase hexadecimal digits.
    static std::string Md5(std::string_view strToEncrypt);
    // The name of the room with that id in the global room list, or "".
    std::string GetRoomNameById(int id) const;

    // ------------------------------------------------- device and platform
    // "android" on Android, "ios" on iPhone, "android" anywhere else.
    static std::string GetPlatform();
    static std::string GetDeviceID();
    // 2: the Apple identity token; 1: the current social-login token ("" when
    // there is none); anything else: the device id.
    static std::string GetToken(int loginType);
    // The stored language code, 1 when none is stored.
    static int GetLanguage();
    // True when no user list is stored or the current user is not in it.
    static bool IsUsersFirstSession();
    // Width / height of the current screen is 2.16 or more.
    static bool IsWideScreen();
    static bool IsWideScreen(float width, float height);
    static bool IsDeviceIphoneX() { return false; }
    // Screens call it when they start; it changes nothing.
    template <class CanvasScaler>
    static void MatchCanvasToResolution(CanvasScaler&) {}
    // Opens the app's page in the device's store (on the desktop its web
    // page in the browser). Where nothing can be opened, an OK dialog says
    // that the page cannot be opened here. Returns whether it opened.
    static bool GotoAppStore();
    // The store link for this platform: the phone store's own link, else the
    // store's web page.
    static std::string AppStoreLink();
    // Opens an http or https page in the device's browser; any other
    // address, or a device that cannot, gets the same dialog.
    static bool OpenUrl(std::string_view url);
    // The OK dialog "the page cannot be opened on this device".
    static void ShowPageCannotBeOpened();

    // ------------------------------------------- players at the active table
    // Works on any list of seat views whose items have `playerData` (pointer-
    // like, may be empty) with `id`, `picURL`, `badgeID`, `name`, and `side`.
    template <class Players>
    static auto GetPlayerById(const Players& players, std::string_view userId) -> decltype(&*std::begin(players)) {
        for (auto& p : players)
            if (Deref(p).playerData && Deref(p).playerData->id == userId) return &p;
        return nullptr;
    }
    template <class Players>
    static std::optional<std::string> GetPlayerImgURLById(const Players& players, std::string_view userId) {
        if (auto* p = GetPlayerById(players, userId)) return Deref(*p).playerData->picURL;
        return std::nullopt;
    }
    template <class Players>
    static int GetPlayerSpriteIdById(const Players& players, std::string_view userId) {
        if (auto* p = GetPlayerById(players, userId)) return Deref(*p).playerData->badgeID;
        return -1;
    }
    // The table's player whose side is i (the last one when several match).
    static std::optional<TableLookup::SeatPlayer> GetPlayerBySide(int i);
    static std::string retrievePlayerNameFromId(std::string_view idRef);  // "-" when none
    static int retrieveBadgeidFromId(std::string_view idRef);            // -1 when none
    // (k + own side) mod 4 for the player at list position k; -1 when none.
    static int getSideOfPlayer(std::string_view IdOfPlayer);
    static bool IsMySide(int side);
    // The id belongs to a spectator of the session's table.
    bool IsAudience(std::string_view id) const;

    // ------------------------------------------------------ sides to areas
    // Nothing without a table, or in a mode other than classic and tutorial.
    static engine::SceneObject* GetSideCardContainerBySide(int side);
    // The same pile, for a tile going back to it; for the north-east pile
    // (relative seat 2) the tile's pivot is set to (1, 1) through setPivot.
    static engine::SceneObject* GetPulledCardContainerBySide(int side, const std::function<void()>& setPivotTopRight);
    static engine::SceneObject* GetAnimPositionBySide(int side);

    // ------------------------------------------------------------ pictures
    // A routine that shows the picture at `url` in `image`: from the cache
    // when it holds the address (one more image showing it), else downloaded
    // (an address without a scheme gets "https://"), decoded and cached with
    // count 1. A failed download or decode shows the default picture.
    engine::Routine DownloadImage(std::string url, engine::Handle<engine::Image> image);
    // An image stops showing the picture: its count goes down (not below 0).
    static void DestroyImage(std::string_view url);
    // From 50 entries on, drops the oldest picture no image shows.
    static void CleanUpSpriteCache();
    using CachedSprite = SpriteCache<engine::Sprite>::CachedSprite;
    static SpriteCache<engine::Sprite>& downloadCache();
    // Answers larger than this are not pictures of ours.
    static constexpr size_t kMaxPictureBytes = 4u << 20;
    // The sprite "bk_img", shown when a picture cannot be had.
    engine::SpritePtr defaultProfileImage;

    // --------------------------------------------------------------- lists
    // A new list with the items in random order; the given list ends empty.
    template <class T>
    static std::vector<T> Randomize(std::vector<T>& list) {
        std::mt19937 rng(std::random_device{}());
        std::vector<T> out;
        out.reserve(list.size());
        while (!list.empty()) {
            std::uniform_int_distribution<size_t> pick(0, list.size() - 1);
            const size_t i = pick(rng);
            out.push_back(std::move(list[i]));
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return out;
    }

    // ------------------------------------------------ connection data (REST)
    // The form of the connection-data request for a login type, fields in
    // wire order: f, p, v, s, t, d, lang, u, n.
    static std::vector<engine::HttpField> ConnectionDataForm(int loginType);
    // A routine that posts the form to LOGIN_URL and handles the answer
    // (stores the connection record, shows the refusal dialog); an accepted
    // answer with a usable game-server address then calls onGatewayFetched
    // (a refused or failed one does not: no connect follows it). The caller
    // runs it on the main thread. Defined with
    // the login code (core/session).
    engine::Routine GetConnectionData(int isGuest);
    // Handles one answer of the connection-data request (also core/session).
    void OnConnectionDataAnswer(int loginType, const engine::HttpResponse& response);

    // ------------------------------------------------ daily bonus (REST)
    // Routines run by the main menu and by the loyalty panel's collect action.
    engine::Routine GetDailyBonusStatus();
    engine::Routine ClaimDailyBonusMoney();

    // The HTTP client of the running world (or the one set for tests).
    static engine::HttpClient& Http();
    static void SetHttpClient(std::shared_ptr<engine::HttpClient> client);
    // Time-outs and size cap of the REST calls (connect 10 s, total 30 s,
    // answers up to 4 MiB unless set).
    static const engine::HttpOptions& RestOptions();
    static void SetRestOptions(engine::HttpOptions options);

    // The session token: the one of the socket controller's connection
    // record, its only keeper, when that record was accepted; "" otherwise.
    static std::string SessionToken();

    // Instance state of the login (see the connection-data request).
    std::function<void()> onGatewayFetched;
    int _isGuest = 0;    // the login type of the last request

    // Written by Sign in with Apple, never cleared.
    static std::string _appleToken;
    static std::string _userId;
    static std::string _userName;

    // The current screen size for IsWideScreen (the window front end sets it).
    static void SetScreenSizeSource(std::function<std::pair<float, float>()> source);

private:
    Utils();
    template <class P>
    static auto& Deref(P& p) {
        if constexpr (requires { p.playerData; })
            return p;
        else
            return *p;
    }
};
