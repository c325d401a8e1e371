#pragma once
// A player's picture that loads a moment after its view is shown: a seat
// panel, a game-over row. The short wait lets the view's owner fill in the
// address after showing it (the game-over dialog shows itself, then writes
// its rows) and keeps a burst of views that open together from asking for
// their pictures in the same frame.
//
// In the tutorial the picture is one of the tutorial table's built-in
// avatars (`spriteId` from 1), never a download: the tutorial's players are
// robots without a picture of their own.

#include <cstdint>
#include <functional>
#include <string>

#include "engine/scene/world.hpp"
#include "engine/ui/graphic.hpp"

namespace Game {

class LoadImageWhenActive : public engine::Component {
public:
    // How long after the view is shown the picture is asked for.
    static constexpr float kDelaySeconds = 0.3f;

    std::string url;
    // A built-in avatar number (from 1) of the tutorial; -1 for none.
    int spriteId = -1;
    engine::Handle<engine::Image> playerImage;

    // Sets what the view shows. While the view is shown the picture is
    // loaded kDelaySeconds later (a second call restarts the wait); a hidden
    // view loads it when it is next shown.
    void Show(std::string pictureUrl, int builtInAvatar = -1);
    // Whether a load is waiting for its moment.
    bool Pending() const { return pending_ != 0; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Schedule();
    void Load();
    uint64_t pending_ = 0;
};

}  // namespace Game
