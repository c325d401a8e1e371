#pragma once
// The in-memory global data of the logged-in session: the user record,
// rooms, bets, online count, lobbies, tips, jackpot, inbox and the screen
// scale factors. One instance, made on first use; main thread only (no lock).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/net/records/records.hpp"
#include "engine/math/vec.hpp"

// An inbox message (answer of "/api/messages/list"). The inbox rows and the
// unread counters share these objects, so a read flag set in one place is
// seen everywhere.
struct MessageHolder {
    int64_t timestamp = 0;  // milliseconds since 1970-01-01 UTC
    int32_t id = 0;
    std::string title;
    std::string message;
    bool read = false;
};
OKEY_DECLARE_RECORD_JSON(MessageHolder)

class Variables {
public:
    // The single instance, made on first use.
    static Variables& Get();
    // Drops the instance so that the next Get() makes a fresh one (a new
    // world in tests; the application never calls it).
    static void Reset();
    // Where the screen size in pixels comes from when the instance is made;
    // the window front end sets it. Default: 1920 x 1080.
    static void SetScreenSizeSource(std::function<engine::Vec2()> source);

    // Empties the session part: online count, user and rooms. Bets, jackpot,
    // tips, lobbies, messages and the rest keep their values.
    void Clear();

    float scaleX = 1;  // screen width / 1920, fixed at creation
    float scaleY = 1;  // screen height / 1080, fixed at creation
    std::string howToPlayVyrso;
    std::optional<Records::UserModel> user;  // nothing until the login answer
    std::vector<Records::Room> rooms;
    std::vector<Records::BetResponse> bets;
    int32_t onlineCount = 0;
    std::vector<Records::Lobby> lobbies;
    std::vector<std::string> tips;
    bool initCampaignOpened = false;
    std::optional<Records::JackpotInfoResponse> jackpot;  // nothing before the first jackpot record
    std::vector<std::shared_ptr<MessageHolder>> messages;

private:
    Variables();
};
