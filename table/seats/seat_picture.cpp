#include "table/seats/seat_picture.hpp"

#include "core/ui/widgets/player/player_widgets.hpp"

namespace Game {

bool IsWebPictureAddress(std::string_view url) {
    auto startsWith = [url](std::string_view scheme) { return url.size() > scheme.size() && url.starts_with(scheme); };
    return startsWith("http://") || startsWith("https://");
}

void LoadPlayerPicture(const std::string& url, engine::Handle<engine::Image> image) {
    auto* img = image.Get();
    if (!img) return;
    auto* picture = img->GetComponent<ProfileImage>();
    if (!picture) picture = &img->sceneObject().AddComponent<ProfileImage>();
    picture->image = image;
    const std::string address = IsWebPictureAddress(url) ? url : std::string();
    // The seats refresh on every change of the table's users: an address
    // already shown (or being fetched) is not asked for again.
    if (!address.empty() && picture->imageURL == address && picture->holdsReference()) return;
    picture->LoadImage(address);
}

}  // namespace Game
