/*
 * Creates textures and sprites, decodes pictures through an installed decoder and finds sprites
 * and sheets by name. The library's first look-up registers the built-in art; registering a sprite
 * does not. A sprite name is sought among single sprites, then lazy makers, then sheets, and last
 * gets a placeholder. One recursive mutex guards the maps and stays locked while makers and the
 * art registration run, so they can call the library again on the same thread.
 */
#include "engine/ui/sprite.hpp"

#include <algorithm>
#include <atomic>

#include <spdlog/spdlog.h>

namespace engine {

namespace {
// Both counters start at 1, so an id of 0 means that the object did not come from the factory
// functions below.
std::atomic<uint64_t> g_nextTextureId{1};
std::atomic<uint64_t> g_nextSpriteId{1};
std::mutex g_decoderMutex;
std::shared_ptr<ImageDecoder> g_decoder;

// The neutral stand-in for a sprite nobody has drawn: a grey rounded panel
// with a lighter frame.
SpritePtr MakePlaceholder(std::string name) {
    SpriteRecipe r;
    SpriteShape body;
    body.radius = 12;
    body.fill = SpriteShape::Fill::Vertical;
    body.color = Color::FromRgba8(150, 150, 156);
    body.color2 = Color::FromRgba8(112, 112, 120);
    r.shapes.push_back(body);
    // The frame copies the body's box and radius so that the two edges match, and comes second so
    // that it is painted on top.
    SpriteShape frame = body;
    frame.fill = SpriteShape::Fill::Solid;
    frame.color = Color::FromRgba8(200, 200, 206);
    frame.strokeWidth = 4;
    r.shapes.push_back(frame);
    auto s = Sprite::FromRecipe(std::move(name), {100, 100}, std::move(r));
    // The border of 16 is wider than the radius of 12 and the stroke of 4, so slicing stretches
    // neither the corners nor the frame.
    s->border[0] = s->border[1] = s->border[2] = s->border[3] = 16;
    s->placeholder = true;
    return s;
}
}  // namespace

std::shared_ptr<Texture> Texture::Create(int width, int height) {
    auto t = std::make_shared<Texture>();
    t->width = std::max(0, width);
    t->height = std::max(0, height);
    // The zero fill makes every pixel transparent. Widening to size_t before multiplying keeps
    // large sizes from overflowing int.
    t->rgba.assign(static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4, 0);
    t->id = g_nextTextureId++;
    t->version = 1;
    return t;
}

void SetImageDecoder(std::shared_ptr<ImageDecoder> decoder) {
    std::lock_guard lock(g_decoderMutex);
    g_decoder = std::move(decoder);
}

std::shared_ptr<Texture> LoadImage(const std::vector<uint8_t>& data) {
    std::shared_ptr<ImageDecoder> d;
    {
        std::lock_guard lock(g_decoderMutex);
        // The pointer is copied under the lock and used outside it: a slow decode does not block
        // SetImageDecoder, and a decoder replaced meanwhile lives until this call ends.
        d = g_decoder;
    }
    if (!d || data.empty()) return nullptr;
    try {
        return d->Decode(data.data(), data.size());
    } catch (const std::exception& e) {
        spdlog::warn("picture could not be decoded: {}", e.what());
        return nullptr;
    }
}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, std::string name) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    // The size must be read before the texture is moved away below. Without a texture the default
    // size stays.
    if (texture) s->size = {static_cast<float>(texture->width), static_cast<float>(texture->height)};
    s->texture = std::move(texture);
    s->id = g_nextSpriteId++;
    return s;
}

std::shared_ptr<Sprite> Sprite::FromRecipe(std::string name, Vec2 size, SpriteRecipe recipe) {
    auto s = std::make_shared<Sprite>();
    s->name = std::move(name);
    s->size = size;
    s->recipe = std::make_shared<const SpriteRecipe>(std::move(recipe));
    s->id = g_nextSpriteId++;
    return s;
}

SpritePtr SpriteSheet::Find(std::string_view spriteName) const {
    for (const auto& s : sprites)
        if (s && s->name == spriteName) return s;
    return nullptr;
}

SpriteLibrary& SpriteLibrary::Instance() {
    static SpriteLibrary library;
    return library;
}

SpriteLibrary::SpriteLibrary() = default;

void SpriteLibrary::EnsureArt() {
    if (artLoaded_) return;
    // Set before registering, so that a look-up made during registration does not start it again.
    // Callers hold mutex_.
    artLoaded_ = true;
    RegisterProceduralArt(*this);
}

std::string_view SpriteLibrary::StripFolder(std::string_view name) {
    // Cuts after the last slash, so "A/B/tile" and "tile" name the same entry. The result points
    // into the caller's text.
    const size_t slash = name.rfind('/');
    return slash == std::string_view::npos ? name : name.substr(slash + 1);
}

bool SpriteLibrary::Has(std::string_view fullName) {
    std::lock_guard lock(mutex_);
    EnsureArt();
    const std::string name(StripFolder(fullName));
    // A lazy name counts as known without running its maker; a name that only has a placeholder
    // does not.
    if (sprites_.count(name) || lazy_.count(name)) return true;
    for (auto& [_, list] : sheets_)
        for (auto& s : list)
            if (s->name == name) return true;
    return false;
}

SpritePtr SpriteLibrary::Get(std::string_view fullName) {
    std::lock_guard lock(mutex_);
    EnsureArt();
    const std::string name(StripFolder(fullName));
    if (auto it = sprites_.find(name); it != sprites_.end()) return it->second;
    if (auto it = lazy_.find(name); it != lazy_.end()) {
        // The maker is taken out and its entry erased before it runs, because it may change lazy_
        // through the library and make the iterator invalid. If it gives null, the search goes on
        // to the sheets and the placeholder.
        auto maker = std::move(it->second);
        lazy_.erase(it);
        SpritePtr s = maker ? maker() : nullptr;
        if (s) {
            sprites_[name] = s;
            return s;
        }
    }
    for (auto& [_, list] : sheets_)
        for (auto& s : list)
            if (s->name == name) return s;
    if (auto it = placeholders_.find(name); it != placeholders_.end()) return it->second;
    spdlog::warn("sprite '{}' is not drawn yet; showing a placeholder", name);
    auto p = MakePlaceholder(name);
    // Kept apart from sprites_, so a real sprite registered later under this name is found first.
    placeholders_[name] = p;
    return p;
}

const std::vector<SpritePtr>& SpriteLibrary::Sheet(std::string_view fullName) {
    std::lock_guard lock(mutex_);
    EnsureArt();
    const std::string name(StripFolder(fullName));
    if (auto it = sheets_.find(name); it != sheets_.end()) return it->second;
    spdlog::warn("sprite sheet '{}' does not exist", name);
    // Storing an empty sheet keeps the warning to one per name. The returned reference stays valid
    // as the map grows, since unordered_map does not move its elements.
    sheets_[name] = {};
    return sheets_[name];
}

void SpriteLibrary::Register(SpritePtr sprite) {
    if (!sprite) return;
    std::lock_guard lock(mutex_);
    // Drops a waiting maker, which could otherwise make SpriteNames list the name twice.
    lazy_.erase(sprite->name);
    sprites_[sprite->name] = std::move(sprite);
}

void SpriteLibrary::RegisterSheet(std::string sheetName, std::vector<SpritePtr> sprites) {
    std::lock_guard lock(mutex_);
    sheets_[std::move(sheetName)] = std::move(sprites);
}

void SpriteLibrary::RegisterLazy(std::string name, std::function<SpritePtr()> maker) {
    std::lock_guard lock(mutex_);
    // A finished sprite wins over a maker that comes later; a second maker for a name not yet made
    // replaces the first.
    if (sprites_.count(name)) return;
    lazy_[std::move(name)] = std::move(maker);
}

std::vector<std::string> SpriteLibrary::SpriteNames() {
    std::lock_guard lock(mutex_);
    EnsureArt();
    std::vector<std::string> out;
    for (auto& [n, _] : sprites_) out.push_back(n);
    for (auto& [n, _] : lazy_) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<std::string> SpriteLibrary::SheetNames() {
    std::lock_guard lock(mutex_);
    EnsureArt();
    std::vector<std::string> out;
    // Empty lists are left out, which also hides the entries that Sheet stores for unknown names.
    for (auto& [n, list] : sheets_)
        if (!list.empty()) out.push_back(n);
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine
