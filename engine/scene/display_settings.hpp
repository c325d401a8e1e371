#pragma once
// How the application wants its frames and screen: a frame-rate target, the
// vertical sync count and whether the screen may dim and sleep. A world
// service, so that scenes set it (world.Service<DisplaySettings>()) and the
// window loop follows it every frame; headless runs keep the values and
// ignore them.

#include "engine/scene/world.hpp"

namespace engine {

class DisplaySettings : public Service {
public:
    DisplaySettings() = default;
    explicit DisplaySettings(World&) {}

    // Frames per second the loop aims at; 0 or less: the loop's own default.
    int targetFrameRate = -1;
    // 0: no vertical sync (the loop paces itself by the target); 1 or more:
    // present on every vertical blank.
    int vSyncCount = 1;
    // The screen never dims or sleeps while the application runs.
    bool screenNeverSleeps = false;

    // The frame time the loop aims at: 1 / targetFrameRate, or 1 / fallbackFps
    // without a target (0 when neither is positive).
    float FrameSeconds(float fallbackFps) const {
        if (targetFrameRate > 0) return 1.f / static_cast<float>(targetFrameRate);
        return fallbackFps > 0 ? 1.f / fallbackFps : 0.f;
    }
};

}  // namespace engine
