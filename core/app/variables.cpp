/*
 * Creates, resets and partly clears the one session data object, held in a function-local static.
 */
#include "core/app/variables.hpp"

OKEY_DEFINE_RECORD_JSON(MessageHolder, timestamp, id, title, message, read)

namespace {

std::unique_ptr<Variables>& Slot() {
    static std::unique_ptr<Variables> instance;
    return instance;
}

std::function<engine::Vec2()>& ScreenSizeSource() {
    static std::function<engine::Vec2()> source;
    return source;
}

}  // namespace

Variables::Variables() {
    // The source is asked only here, so it must be set before the first Get; 1280 x 720 gives
    // about 0.667 for both factors.
    const engine::Vec2 screen = ScreenSizeSource() ? ScreenSizeSource()() : engine::Vec2{1920, 1080};
    scaleX = screen.x / 1920.0f;
    scaleY = screen.y / 1080.0f;
}

Variables& Variables::Get() {
    auto& slot = Slot();
    if (!slot) slot.reset(new Variables());
    return *slot;
}

// References from an earlier Get dangle afterwards.
void Variables::Reset() { Slot().reset(); }

void Variables::SetScreenSizeSource(std::function<engine::Vec2()> source) {
    ScreenSizeSource() = std::move(source);
}

void Variables::Clear() {
    onlineCount = 0;
    user.reset();
    rooms.clear();
}
