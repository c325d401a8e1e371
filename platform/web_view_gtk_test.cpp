// The desktop web view against a real page, where the build has it and a
// display is there (skipped otherwise): a local page posts its messages,
// which arrive through Poll() from the page's own origin. And where the
// machine has no usable WebKitGTK: every view says so and loads nothing.
#include <chrono>
#include <fstream>
#include <thread>

#include <gtest/gtest.h>

#include "platform/web_view.hpp"
#include "platform/web_view_gtk.hpp"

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

TEST(DesktopWebView, WithoutAUsableLibraryEveryViewIsUnavailableAndLoadsNothing) {
    struct Case {
        const char* library;
        const char* reason;  // in a build with the web view
    } cases[] = {
        {"libokey-no-such-webkit.so.0", "WebKitGTK is not installed"},
        // A library that loads but is not WebKitGTK.
        {"libm.so.6", "this WebKitGTK is not the one the client was built for"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        auto factory = WebKitWebViewFactory(c.library);
        for (bool transparent : {false, true}) {  // the second view finds the library already tried
            auto view = factory(transparent);
            ASSERT_TRUE(view);
            EXPECT_FALSE(view->Available());
            EXPECT_EQ(view->UnavailableReason(), BuildHasWebView() ? c.reason : "this build has no web view");
            std::vector<std::string> errors;
            WebView::Handlers h;
            h.onError = [&](const std::string& e) { errors.push_back(e); };
            h.onLoaded = [](const std::string&) { ADD_FAILURE() << "nothing loads"; };
            view->SetHandlers(h);
            view->SetFrame({10, 10, 10, 10, 1280, 720});
            EXPECT_TRUE(view->LoadURL("https://kampanya.example/"));  // the address is fine; the view is not
            view->SetVisibility(true);
            view->Poll();
            EXPECT_EQ(errors, (std::vector<std::string>{view->UnavailableReason()}));
        }
    }
}

}  // namespace
}  // namespace platform
