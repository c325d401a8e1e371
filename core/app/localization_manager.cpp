/*
 * Loads one language at a time into an immutable map and replaces the whole map on each change.
 * LoadLocalizedText parses the resource and Publish stores the result in the manager and, for the
 * live manager, in a mutex-guarded global that the static Lookup reads. ChangeLang saves the
 * choice, loads it and then raises onLangChanged, on which each subscribed LocalizedText fetches
 * its text again. ApplyStartupLanguage picks the stored language or falls back to the system's.
 */
#include "core/app/localization_manager.hpp"

#include <algorithm>
#include <cctype>

#include <spdlog/spdlog.h>

#include "core/app/player_preferences.hpp"
#include "engine/io/resources.hpp"
#include "engine/ui/label.hpp"

namespace {

// The live manager's texts as seen from other threads. Swapped whole, so a
// reader holding the old map keeps reading it safely.
std::mutex& PublishedMutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<const Localization::TextMap>& PublishedTexts() {
    static std::shared_ptr<const Localization::TextMap> texts;
    return texts;
}

std::mutex& SystemLanguageMutex() {
    static std::mutex m;
    return m;
}
std::function<std::string()>& SystemLanguageSource() {
    static std::function<std::string()> source;
    return source;
}

// A null map, as before the first load or after OnDestroy, counts as a missing key. The text is
// copied out, so it outlives the map.
std::optional<std::string> Find(const Localization::TextMap* texts, std::string_view key) {
    if (!texts) return std::nullopt;
    const auto it = texts->find(std::string(key));
    if (it == texts->end()) return std::nullopt;
    return it->second;
}

}  // namespace

LocalizationManager* LocalizationManager::Get() { return slot_.Get(); }

void LocalizationManager::Awake() {
    if (!slot_.Claim(*this)) return;  // a second copy: its object is on its way out
    // Must precede the load, because Publish fills the global map only while live_ is set.
    live_ = true;
    LoadLocalizedText(kLanguageFile, static_cast<int>(Lang::tr));
}

void LocalizationManager::OnDestroy() {
    // A copy that was refused in Awake stops here, so it cannot clear the live manager's published
    // texts.
    if (!live_) return;
    slot_.Release(*this);
    std::lock_guard lock(PublishedMutex());
    PublishedTexts().reset();
}

void LocalizationManager::Publish(std::shared_ptr<const TextMap> texts) {
    {
        std::lock_guard lock(textsMutex_);
        texts_ = texts;
    }
    // The first lock is already released, so the two mutexes are never held together and cannot
    // deadlock by order.
    if (live_) {
        std::lock_guard lock(PublishedMutex());
        PublishedTexts() = std::move(texts);
    }
}

std::shared_ptr<const LocalizationManager::TextMap> LocalizationManager::localizedText() const {
    std::lock_guard lock(textsMutex_);
    return texts_;
}

std::optional<std::string> LocalizationManager::JsonFileToString(std::string_view path) {
    std::string name(path);
    // Removes every ".json", wherever it stands: "language.json" becomes "language".
    for (auto pos = name.find(".json"); pos != std::string::npos; pos = name.find(".json"))
        name.erase(pos, 5);
    auto text = engine::Resources::LoadText(name);
    jsonstring = text.value_or("");
    return text;
}

void LocalizationManager::LoadLocalizedText(std::string_view fileName, int lang) {
    currentLanguage_ = lang;
    const auto text = JsonFileToString(fileName);
    if (!text || text->empty()) {
        spdlog::error("Cannot find file!");
        // Replaces the old texts with an empty map, so a failed load does not leave the previous
        // language showing under the new code.
        Publish(std::make_shared<const TextMap>());
        return;
    }
    auto result = Localization::ParseLanguage(*text, lang);
    if (!result.Ok()) spdlog::error("{}", result.error);
    // Taken before the map is moved away.
    const size_t count = result.texts.size();
    Publish(std::make_shared<const TextMap>(std::move(result.texts)));
    spdlog::info("Data loaded, dictionary contains: {} entries", count);
}

std::optional<std::string> LocalizationManager::GetLocalizedValue(std::string_view key) const {
    // This local pointer keeps the map alive during the search, even if another one is published
    // meanwhile.
    const auto texts = localizedText();
    return Find(texts.get(), key);
}

std::optional<std::string> LocalizationManager::Lookup(std::string_view key) {
    std::shared_ptr<const TextMap> texts;
    {
        std::lock_guard lock(PublishedMutex());
        texts = PublishedTexts();
    }
    return Find(texts.get(), key);
}

// The order matters: listeners read the texts during Invoke, so the new map must be in place by
// then.
void LocalizationManager::ChangeLang(int val) {
    PlayerPreferences::Get().SaveLang(val);
    LoadLocalizedText(kLanguageFile, val);
    onLangChanged.Invoke();  // does nothing without listeners
}

void LocalizationManager::SetSystemLanguageSource(std::function<std::string()> source) {
    std::lock_guard lock(SystemLanguageMutex());
    SystemLanguageSource() = std::move(source);
}

std::string LocalizationManager::SystemLanguage() {
    std::function<std::string()> source;
    {
        std::lock_guard lock(SystemLanguageMutex());
        source = SystemLanguageSource();
    }
    // Runs the copied source outside the lock, so it may itself call SetSystemLanguageSource.
    return source ? source() : std::string();
}

int LocalizationManager::LanguageFromSystem(std::string_view systemLanguage) {
    std::string s(systemLanguage);
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    if (s == "turkish") return static_cast<int>(Lang::tr);
    if (s == "english") return static_cast<int>(Lang::en);
    if (s == "german") return static_cast<int>(Lang::de);
    // A locale code: the language part before any region, encoding or modifier.
    const std::string code = s.substr(0, s.find_first_of("_-.@"));
    if (code == "tr") return static_cast<int>(Lang::tr);
    if (code == "en") return static_cast<int>(Lang::en);
    if (code == "de") return static_cast<int>(Lang::de);
    return static_cast<int>(Lang::tr);
}

// Stored 3 wins over any system language; stored 0 with "en-US" gives 2.
int LocalizationManager::ChooseLanguage(int stored, std::string_view systemLanguage) {
    if (stored >= 1 && stored <= 3) return stored;
    return LanguageFromSystem(systemLanguage);
}

int LocalizationManager::ApplyStartupLanguage() {
    auto prefs = PlayerPreferences::Get();
    const int stored = prefs.GetLanguage();  // 0 when not chosen (or not a language)
    const int lang = ChooseLanguage(stored, SystemLanguage());
    // Writes only on a difference: stored 0 on a German system saves 3, and the next start finds
    // it.
    if (stored != lang) prefs.SaveLang(lang);
    LoadLocalizedText(kLanguageFile, lang);
    return lang;
}

// ------------------------------------------------------------ LocalizedText

void LocalizedText::Awake() {
    if (auto* manager = LocalizationManager::Get()) {
        manager_ = manager->HandleAs<LocalizationManager>();
        subscription_ = manager->onLangChanged.Add([this] { SetLang(); });
    }
}

// Fetches the text on each enable, even when Awake found no manager to subscribe to.
void LocalizedText::OnEnable() { SetLang(); }

void LocalizedText::OnDestroy() {
    // The subscription captures this, so it must be removed before the object goes.
    if (auto* manager = manager_.Get()) manager->onLangChanged.Remove(subscription_);
    manager_.Reset();
}

void LocalizedText::SetLang() {
    auto* manager = LocalizationManager::Get();
    const auto text = manager ? manager->GetLocalizedValue(key) : std::nullopt;
    // A missing key leaves the label's present text untouched.
    if (!text) {
        spdlog::warn("Language Key Not Found!");
        return;
    }
    if (auto* label = GetComponent<engine::Label>()) label->SetText(*text);
}
