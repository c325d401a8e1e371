// The desktop web view against a real page, where the build has it and a
// display is there (skipped otherwise): a local page posts its messages,
// which arrive through Poll() from the page's own origin.
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/web_view.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

TEST(DesktopWebView, APagePostsItsMessagesThroughPoll) {
    if (!BuildHasWebView()) GTEST_SKIP() << "this build has no web view";
    // GTK and WebKit keep allocations for the life of the process and run
    // threads of their own: not ours to check under the sanitizers.
    if (kSanitized) GTEST_SKIP() << "not under the sanitizers";
    const fs::path root = fs::temp_directory_path() / ("okey_gtk_webview_" + std::to_string(::getpid()));
    fs::create_directories(root);
    std::ofstream(root / "page.html")
        << "<html><body><script>"
           "window.webkit.messageHandlers.okey.postMessage('2');"
           "window.webkit.messageHandlers.okey.postMessage('close');"
           "</script></body></html>";
    WebView::SetAssetsRootForChecks(root);
    auto view = DesktopWebViewFactory()(false);
    ASSERT_TRUE(view);
    if (!view->Available()) {
        WebView::SetAssetsRootForChecks({});
        fs::remove_all(root);
        GTEST_SKIP() << "no display: " << view->UnavailableReason();
    }
    std::vector<std::string> messages, errors;
    bool loaded = false;
    WebView::Handlers h;
    h.onMessage = [&](const std::string& m) { messages.push_back(m); };
    h.onError = [&](const std::string& e) { errors.push_back(e); };
    h.onLoaded = [&](const std::string&) { loaded = true; };
    view->SetHandlers(h);
    view->SetFrame({100, 100, 100, 100, 1280, 720});
    ASSERT_TRUE(view->LoadURL("file://" + (root / "page.html").generic_string()));
    view->SetVisibility(true);
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (messages.size() < 2 && errors.empty() && std::chrono::steady_clock::now() < end) {
        view->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // the page runs in its own process
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(messages, (std::vector<std::string>{"2", "close"}));
    while (!loaded && std::chrono::steady_clock::now() < end) {
        view->Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_TRUE(loaded);
    view.reset();
    WebView::SetAssetsRootForChecks({});
    fs::remove_all(root);
}

}  // namespace
}  // namespace platform
