/*
 * Sets up and takes down what an end-to-end test needs around the client: its folder, its
 * configuration file and a log sink that collects reports of features not built. The rest are
 * helpers that read back what the client sent, logged or drew. Shutting down resets process-wide
 * state, so the next test in the same process starts afresh.
 */
#include "tests/e2e_fixture.hpp"

#include <cctype>
#include <fstream>

#include <unistd.h>

#include <spdlog/sinks/base_sink.h>
#include <spdlog/spdlog.h>

#include "core/app/localization_manager.hpp"
#include "core/services/service_slot.hpp"
#include "engine/sdl/sdl_app.hpp"

namespace okeytest {

namespace fs = std::filesystem;

struct NotBuiltWatch::Sink final : spdlog::sinks::base_sink<std::mutex> {
    std::vector<std::string> lines;
    // The base sink calls this with its mutex held, so it must not lock again; Lines() is called
    // from outside and does.
    void sink_it_(const spdlog::details::log_msg& msg) override {
        std::string_view text(msg.payload.data(), msg.payload.size());
        if (text.find("not built in this client") != std::string_view::npos) lines.emplace_back(text);
    }
    void flush_() override {}
    std::vector<std::string> Lines() {
        std::lock_guard lock(mutex_);
        return lines;
    }
};

NotBuiltWatch::NotBuiltWatch() : sink_(std::make_shared<Sink>()) {
    Services::ForgetNotBuiltReports();
    spdlog::default_logger()->sinks().push_back(sink_);
}

NotBuiltWatch::~NotBuiltWatch() {
    // The logger's sink list is changed here without a lock, so no other thread may be logging at
    // that moment.
    auto& sinks = spdlog::default_logger()->sinks();
    std::erase(sinks, std::static_pointer_cast<spdlog::sinks::sink>(sink_));
}

std::vector<std::string> NotBuiltWatch::Lines() const { return sink_->Lines(); }

fs::path FreshTestFolder() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string("okey_") + (info ? info->test_suite_name() : "test") + "_" +
                       (info ? info->name() : "") + "_" + std::to_string(::getpid());
    // A parameterised test has a slash in its name, which would otherwise nest folders: "Shots/0"
    // becomes "Shots_0".
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    const fs::path dir = fs::temp_directory_path() / name;
    // An earlier process with the same id may have left files here; a missing folder is no error.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

void ShutDownClient(std::unique_ptr<engine::World>& world, const fs::path& folder) {
    world.reset();
    Network::SocketController::getInstance().ShutDownConnections();
    Network::SocketController::getInstance().SetConnectedGame(std::nullopt);
    platform::Platform::Reset();
    Utils::Reset();
    Variables::Reset();
    // The error code keeps a failed removal from throwing, so a leftover folder does not fail the
    // test.
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}

void WriteClientConfig(const fs::path& file, const std::string& restBase) {
    // The values go in without JSON escaping, so restBase must hold no quotes or backslashes. The
    // temporary stream closes at the end of the statement, before a caller reads the file.
    std::ofstream(file) << R"({"BASE_DOMAIN": ")" << restBase << R"(", "SECRET_KEY": ")" << kTestSalt
                        << R"(", "APP_ID_IOS": "1", "APP_ID_ANDROID": "test", "PRIVACY_POLICY": "http://127.0.0.1/p"})";
}

std::vector<ClientFrame> SentFrames(const FakeGameServer& server, int cmd, size_t client) {
    std::vector<ClientFrame> out;
    for (auto& f : server.Frames(client))
        if (!f.keepAlive && f.cmd == cmd) out.push_back(std::move(f));
    return out;
}

bool WaitInRealTime(const std::function<bool()>& done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
        // Asks once more at the deadline, so a condition met during the last sleep still counts.
        if (std::chrono::steady_clock::now() >= end) return done();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

size_t EventsLogged(const fs::path& file, const std::string& event, const std::string& sdk) {
    size_t n = 0;
    for (const auto& line : platform::EventLogFile::ReadAll(file))
        n += line.value("sdk", "") == sdk && line.value("event", "") == event;
    return n;
}

void RenderInLanguage(engine::World& world, const fs::path& folder, const std::string& name) {
    const int lang = LocalizationManager::Get() ? LocalizationManager::Get()->currentLanguage() : 1;
    static const char* kLang[] = {"", "tr", "en", "de"};
    // Language 2 turns "menu" into "menu_en.png"; a number outside 1 to 3 falls back to "tr".
    const char* suffix = lang >= 1 && lang <= 3 ? kLang[lang] : "tr";
    engine::sdl::RenderToPng(world, (folder / (name + "_" + suffix + ".png")).string());
}

}  // namespace okeytest
