#pragma once
// Texts by key for the current language, from the text resource "language"
// (which holds Turkish, English and German under the same keys), and the
// label component that shows one of them and follows language changes.
//
// The manager lives on a persistent object made with the login scene; a
// second copy (the login scene loaded again) destroys itself and the first
// stays live. Loads happen on the main thread; look-ups may come from any
// thread (the dispatcher looks up the penalty toast's text on the
// connection's delivery thread): the text map is immutable once built and is
// swapped whole under a lock, so a reader keeps the map it started with.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "core/app/localization_data.hpp"
#include "engine/scene/delegate.hpp"
#include "engine/scene/singleton.hpp"
#include "engine/scene/world.hpp"

namespace engine {
class Label;
}

class LocalizationManager : public engine::Component {
public:
    using Lang = Localization::Lang;
    using TextMap = Localization::TextMap;
    using LangChangeDelegate = engine::Delegate<>;

    // The resource's name as the code refers to it (".json" is dropped when
    // it is loaded).
    static constexpr std::string_view kLanguageFile = "language.json";

    // The live manager (nullptr when there is none).
    static LocalizationManager* Get();

    // Replaces the texts with those of `lang` (1 Turkish, 2 English, 3
    // German; any other code loads none).
    void LoadLocalizedText(std::string_view fileName, int lang);
    // The text of `key` in the loaded language; nothing when absent.
    // Callable from any thread.
    std::optional<std::string> GetLocalizedValue(std::string_view key) const;
    // Stores `val` under "LANGUAGE", loads its texts, then raises onLangChanged.
    void ChangeLang(int val);
    // The text of the resource named `path` with every ".json" removed
    // (nothing when it is absent); also kept in jsonstring.
    std::optional<std::string> JsonFileToString(std::string_view path);

    // The loaded texts (a snapshot; replaced whole at every load).
    std::shared_ptr<const TextMap> localizedText() const;
    // The language last loaded.
    int currentLanguage() const { return currentLanguage_; }

    std::string jsonstring;
    LangChangeDelegate onLangChanged;

    // The text of `key` in the live manager's language, from any thread;
    // nothing when there is no live manager or no such key. This is the
    // look-up to hand to code off the main thread.
    static std::optional<std::string> Lookup(std::string_view key);

    // Start-up choice of the language. The phone's language comes from a
    // source the platform layer installs (default: none, which reads as
    // Turkish); it may give a language name ("German") or a locale code
    // ("de", "de_DE.UTF-8", "de-AT").
    static void SetSystemLanguageSource(std::function<std::string()> source);
    static std::string SystemLanguage();
    // Turkish 1, English 2, German 3, anything else 1.
    static int LanguageFromSystem(std::string_view systemLanguage);
    // The stored choice when it is 1 to 3; otherwise the phone's language.
    static int ChooseLanguage(int stored, std::string_view systemLanguage);
    // Reads the stored "LANGUAGE"; when none is chosen picks the phone's
    // language and stores it; loads the chosen texts. Returns the language.
    int ApplyStartupLanguage();

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void Publish(std::shared_ptr<const TextMap> texts);

    mutable std::mutex textsMutex_;
    std::shared_ptr<const TextMap> texts_ = std::make_shared<const TextMap>();
    int currentLanguage_ = 0;
    bool live_ = false;

    static inline engine::SingletonSlot<LocalizationManager> slot_;
};

// Shows the text of `key` in the label on its object, and follows language
// changes. A key without a text leaves the label's authored text.
class LocalizedText : public engine::Component {
public:
    // The key is given when the component is added, as a scene would have it
    // set before the component wakes.
    explicit LocalizedText(std::string key_ = {}) : key(std::move(key_)) {}

    std::string key;

    // Puts the text of `key` into the label (logs "Language Key Not Found!"
    // and leaves the label as it is when there is none).
    void SetLang();

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDestroy() override;

private:
    engine::Handle<LocalizationManager> manager_;
    engine::DelegateId subscription_ = 0;
};
