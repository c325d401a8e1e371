#include "table/seats/load_image_when_active.hpp"

#include "table/game_controller.hpp"
#include "table/seats/seat_picture.hpp"

namespace Game {

void LoadImageWhenActive::Show(std::string pictureUrl, int builtInAvatar) {
    // The same picture again (the seats refresh on every change of the
    // table's users) keeps the wait already running.
    if (pending_ && pictureUrl == url && builtInAvatar == spriteId) return;
    url = std::move(pictureUrl);
    spriteId = builtInAvatar;
    if (sceneObject().activeInHierarchy() && enabled()) Schedule();
}

void LoadImageWhenActive::OnEnable() { Schedule(); }

void LoadImageWhenActive::OnDisable() {
    // A hidden view's delayed call ends with it; the next showing asks again.
    pending_ = 0;
}

void LoadImageWhenActive::Schedule() {
    if (pending_) CancelInvoke(pending_);
    pending_ = InvokeAfter(kDelaySeconds, [this] {
        pending_ = 0;
        Load();
    });
}

void LoadImageWhenActive::Load() {
    auto* facade = GameController::instance();
    if (facade && facade->Mode() == GameMode::Tutorial && spriteId > 0 && playerImage) {
        // A number the tutorial has no avatar for keeps the picture shown.
        if (auto sprite = facade->BuiltInAvatar(spriteId)) playerImage->SetSprite(std::move(sprite));
        return;
    }
    if (!url.empty()) LoadPlayerPicture(url, playerImage);
}

}  // namespace Game
