#pragma once
// The reference-counted cache of downloaded pictures, by picture address.
// Images that show the same address share one sprite; a sprite is dropped
// only when no image shows it (count 0) and the cache holds 50 entries or
// more when a new picture arrives. At most one entry goes per clean-up, so
// the cache can grow past 50 while every picture is on screen.
//
// Entries keep the order in which their addresses first arrived; the clean-up
// drops the oldest unused one.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

template <class Sprite>
class SpriteCache {
public:
    static constexpr size_t kCleanUpThreshold = 50;

    struct CachedSprite {
        std::shared_ptr<Sprite> sprite;
        int refCount = 0;
        void incRefCount() { ++refCount; }
        void decRefCount() {
            if (refCount > 0) --refCount;
        }
    };

    CachedSprite* Find(std::string_view url) {
        for (auto& [key, entry] : entries_)
            if (key == url) return &entry;
        return nullptr;
    }
    bool Contains(std::string_view url) const {
        return std::any_of(entries_.begin(), entries_.end(), [&](const auto& e) { return e.first == url; });
    }
    size_t size() const { return entries_.size(); }

    // A new download: count 1, replacing an entry of the same address in place.
    CachedSprite& Store(const std::string& url, std::shared_ptr<Sprite> sprite) {
        if (auto* e = Find(url)) {
            e->sprite = std::move(sprite);
            e->refCount = 1;
            return *e;
        }
        entries_.emplace_back(url, CachedSprite{std::move(sprite), 1});
        return entries_.back().second;
    }

    // An image stops showing the address; nothing when it is not cached.
    void Release(std::string_view url) {
        if (auto* e = Find(url)) e->decRefCount();
    }

    // From 50 entries on, drops the first entry that no image uses;
    // `destroy` frees its picture. Returns whether an entry went.
    bool CleanUp(const std::function<void(Sprite&)>& destroy = {}) {
        if (entries_.size() < kCleanUpThreshold) return false;
        auto it = std::find_if(entries_.begin(), entries_.end(), [](const auto& e) { return e.second.refCount == 0; });
        if (it == entries_.end()) return false;
        if (destroy && it->second.sprite) destroy(*it->second.sprite);
        entries_.erase(it);
        return true;
    }

    void Clear() { entries_.clear(); }

private:
    std::vector<std::pair<std::string, CachedSprite>> entries_;
};
