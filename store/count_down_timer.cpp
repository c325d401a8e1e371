/*
 * Writes the daily-bonus count into its label and, when the time has run out, sends the game
 * server its timer request.
 */
#include "store/count_down_timer.hpp"

#include <cmath>

#include <fmt/format.h>

#include "core/net/socket_controller.hpp"

namespace Store {

std::string CountDownTimer::Format(float hours, float minutes, float seconds) {
    // Split caps seconds at 59, so rounding here cannot produce 60.
    auto whole = [](float v) { return std::llround(v); };
    return fmt::format("{:02}:{:02}:{:02}", whole(hours), whole(minutes), whole(seconds));
}

void CountDownTimer::Show(float h, float m, float s) {
    if (auto* l = timeText.Get()) l->SetText(Format(h, m, s));
}

void CountDownTimer::OnRanOut() { Network::SocketController::getInstance().SendDailyBonusTimerMulti(); }

}  // namespace Store
