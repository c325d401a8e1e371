// Every text key the client looks up exists in Turkish, English and German.
//
// Two nets: every template and every scene is built in each language and no
// label may report a missing key; and the keys written literally in the
// sources next to a look-up (GetLocalizedValue, Lookup, Text, a
// LocalizedText) must all be in the resource.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/client.hpp"
#include "core/app/localization_manager.hpp"
#include "core/ui/dialogs/dialog_templates.hpp"
#include "engine/io/resources.hpp"
#include "engine/io/settings_store.hpp"
#include "engine/log/log.hpp"
#include "engine/time/clock.hpp"
#include "platform/platform.hpp"
#include "tests/e2e_fixture.hpp"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = OKEY_SOURCE_DIR;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// key -> the languages that have it
std::map<std::string, std::set<std::string>> ShippedKeys() {
    const auto json = nlohmann::json::parse(ReadFile(kRoot / "assets" / "language.json"));
    std::map<std::string, std::set<std::string>> keys;
    for (const char* lang : {"tr", "en", "de"})
        for (const auto& entry : json.at(lang))
            if (!entry.value("value", std::string()).empty()) keys[entry.at("key").get<std::string>()].insert(lang);
    return keys;
}

class TextKeysTest : public okeytest::ClientTest {
protected:
    void SetUp() override {
        okeytest::ClientTest::SetUp();
        platform::Platform::SetEventLogPath(dir_ / "analytics.jsonl");
        ASSERT_NO_FATAL_FAILURE(StartClient({}, /*frames=*/3));
    }
};

TEST_F(TextKeysTest, EveryTemplateAndSceneFindsItsTextsInEachLanguage) {
    const auto templates = engine::Resources::TemplateNames();
    ASSERT_FALSE(templates.empty());
    for (int lang : {1, 2, 3}) {
        SCOPED_TRACE("language " + std::to_string(lang));
        auto* manager = LocalizationManager::Get();
        ASSERT_NE(manager, nullptr);
        manager->ChangeLang(lang);
        for (const auto& name : templates) {
            SCOPED_TRACE("template " + name);
            engine::log::Capture capture;
            auto* canvas = &Dialogs::CreateDialogCanvas(*world_);
            auto* made = engine::Resources::Instantiate(name, canvas);
            if (made) made->SetActive(true);
            Frames(2);
            EXPECT_FALSE(capture.Contains("Language Key Not Found!"));
            world_->Destroy(*canvas);
            if (made && !made->IsChildOf(*canvas)) world_->Destroy(*made);
            Frames(1);
        }
        for (int scene = 0; scene <= 4; ++scene) {
            SCOPED_TRACE("scene " + std::to_string(scene));
            engine::log::Capture capture;
            world_->LoadScene(scene);
            Frames(3);
            EXPECT_FALSE(capture.Contains("Language Key Not Found!"));
        }
        world_->LoadScene(0);
        Frames(3);
    }
}

TEST(TextKeys, KeysWrittenInTheSourcesAreInEveryLanguage) {
    const auto shipped = ShippedKeys();
    // A literal key right after a look-up call or a LocalizedText.
    const std::regex lookup(
        R"re((?:GetLocalizedValue|Lookup|Ui::Text|Localize|LocalizedText>)\s*\(\s*(?:[A-Za-z_][A-Za-z0-9_]*\s*,\s*)?"([A-Za-z][A-Za-z0-9_\-]*)")re");
    std::set<std::string> used;
    for (const char* folder : {"core", "app", "rules", "table", "tutorial", "lobby", "social", "store"}) {
        const fs::path dir = kRoot / folder;
        if (!fs::exists(dir)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            const auto path = entry.path();
            const auto ext = path.extension();
            if (ext != ".cpp" && ext != ".hpp") continue;
            if (path.filename().string().find("_test") != std::string::npos) continue;
            const std::string text = ReadFile(path);
            for (std::sregex_iterator it(text.begin(), text.end(), lookup), end; it != end; ++it) used.insert((*it)[1]);
        }
    }
    ASSERT_FALSE(used.empty());
    for (const auto& key : used) {
        // Fixed label texts in capitals ("TAMAM") go through the same
        // helpers; they are not keys.
        if (std::all_of(key.begin(), key.end(), [](char c) { return std::isupper(static_cast<unsigned char>(c)); }))
            continue;
        const auto it = shipped.find(key);
        ASSERT_NE(it, shipped.end()) << "text key missing from language.json: " << key;
        EXPECT_EQ(it->second.size(), 3u) << "text key missing in a language: " << key;
    }
}

}  // namespace
