/*
 * Checks the address rules and the origin filter of the WebView base class through
 * ScriptedWebView, which records the addresses that reach DoLoad and lets a test play the page, so
 * neither a network nor a real browser is needed. The assets root is process-wide state: the
 * fixture points it at a temporary folder before each of its tests and clears it afterwards. Most
 * tests walk a table of cases, and the last one also passes through the Platform slot that holds
 * the view factory.
 */
#include "platform/web_view.hpp"

#include <fstream>

#include <gtest/gtest.h>

#include "platform/platform.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;

class WebViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests of one process share the path, which works because TearDown removes it each time.
        root_ = fs::temp_directory_path() / ("okey_webview_" + std::to_string(::getpid()));
        fs::create_directories(root_ / "pages");
        // The temporary stream closes at the end of the statement, so the file is on disk before
        // the test body runs.
        std::ofstream(root_ / "pages" / "promo.html") << "<html></html>";
        std::ofstream(root_ / "promo page.html") << "<html></html>";
        WebView::SetAssetsRootForChecks(root_);
    }
    void TearDown() override {
        // The root is static and would outlive the fixture, leaving later tests to check against a
        // deleted folder.
        WebView::SetAssetsRootForChecks({});
        fs::remove_all(root_);
    }
    // Joins the path as it stands: blanks are not escaped and ".." is not resolved, which the case
    // that climbs out of the root relies on.
    std::string FileUrl(const std::string& rel) const { return "file://" + (root_ / rel).generic_string(); }
    fs::path root_;
};

TEST_F(WebViewTest, OnlyWebAddressesAndAssetFilesAreLoaded) {
    struct Case {
        std::string url;
        bool loaded;
    };
    // The root folder itself is refused, as only files inside it count. "pages/../../outside.html"
    // goes down one level and up two, ending beside the root; the "%2e%2e" row does the same in
    // escaped form, so dots must be decoded before the path is resolved.
    const std::vector<Case> cases = {
        {"https://promo.example/page?id=3", true},
        {"http://127.0.0.1:8080/p", true},
        {"HTTPS://Promo.Example/", true},
        {FileUrl("pages/promo.html"), true},
        {"file://" + WebAddress::EscapeBlanks((root_ / "promo page.html").generic_string()), true},
        {"file://localhost" + (root_ / "pages/promo.html").generic_string(), true},
        {"", false},
        {"promo.html", false},
        {"javascript:alert(1)", false},
        {"data:text/html,<script>x</script>", false},
        {"ftp://promo.example/x", false},
        {"https://", false},
        {"https:///path", false},
        {"https://user:pw@promo.example/", false},
        {"file:///etc/passwd", false},
        {FileUrl("pages/../../outside.html"), false},
        {"file://" + root_.generic_string() + "/pages/%2e%2e/%2e%2e/x", false},
        {"file://otherhost/" + root_.generic_string(), false},
        {"file://" + root_.generic_string() + "/a%00b", false},
        {"file://" + root_.generic_string(), false},
    };
    for (const auto& c : cases) {
        // A new view for each row, so the recorded loads and errors count from zero. It is
        // available by default, so DoLoad adds no error of its own and any error comes from the
        // address check.
        ScriptedWebView view(false);
        std::vector<std::string> errors;
        WebView::Handlers h;
        h.onError = [&](const std::string& e) { errors.push_back(e); };
        view.SetHandlers(h);
        EXPECT_EQ(view.LoadURL(c.url), c.loaded) << c.url;
        EXPECT_EQ(view.loads().size(), c.loaded ? 1u : 0u) << c.url;
        EXPECT_EQ(errors.size(), c.loaded ? 0u : 1u) << c.url;
    }
}

TEST_F(WebViewTest, MessagesAreAcceptedOnlyFromTheLoadedPagesOrigin) {
    struct Case {
        std::string loaded;
        std::string sender;
        bool accepted;
    };
    const std::vector<Case> cases = {
        {"https://promo.example/c?id=1", "https://promo.example", true},
        {"https://promo.example/c", "HTTPS://PROMO.EXAMPLE", true},
        {"https://promo.example/c", "http://promo.example", false},
        {"https://promo.example/c", "https://promo.example:8443", false},
        {"https://promo.example/c", "https://evil.example", false},
        {"https://promo.example/c", "https://promo.example.evil.example", false},
        {"https://promo.example/c", "", false},
        {"https://promo.example/c", "file://", false},
        {FileUrl("pages/promo.html"), "file://", true},
        {FileUrl("pages/promo.html"), "https://promo.example", false},
    };
    for (const auto& c : cases) {
        ScriptedWebView view(false);
        std::vector<std::string> heard;
        WebView::Handlers h;
        h.onMessage = [&](const std::string& m) { heard.push_back(m); };
        view.SetHandlers(h);
        // A refused load would leave no accepted origin, and the rows expecting a dropped message
        // would then pass for the wrong reason.
        ASSERT_TRUE(view.LoadURL(c.loaded)) << c.loaded;
        view.PostFromPage("close", c.sender);
        EXPECT_EQ(heard.size(), c.accepted ? 1u : 0u) << c.loaded << " from " << c.sender;
    }
    // Nothing loaded yet: no origin is accepted.
    ScriptedWebView fresh(false);
    int heard = 0;
    WebView::Handlers h;
    h.onMessage = [&](const std::string&) { ++heard; };
    fresh.SetHandlers(h);
    // The accepted origin is also "" before a load, so plain equality would accept this message.
    fresh.PostFromPage("close", "");
    fresh.PostFromPage("close", "https://promo.example");
    EXPECT_EQ(heard, 0);
    // A later load moves the accepted origin; a refused load keeps it.
    ASSERT_TRUE(fresh.LoadURL("https://a.example/"));
    ASSERT_FALSE(fresh.LoadURL("javascript:1"));
    fresh.PostFromPage("1", "https://a.example");
    ASSERT_TRUE(fresh.LoadURL("https://b.example/"));
    fresh.PostFromPage("2", "https://a.example");
    fresh.PostFromPage("3", "https://b.example");
    // "1" counts because the refused load left a.example in place, "2" is dropped because
    // b.example has replaced it, and "3" counts.
    EXPECT_EQ(heard, 2);
}

TEST(WebAddressTest, QueryIsJoinedWithQuestionMarkOrAmpersand) {
    struct Case {
        std::string url, query, expected;
    };
    // An address already ending in "?" or "&" gets no second separator, and an empty query adds no
    // bare "?". In "c?a=1#x?y" the second "?" belongs to the fragment, so the parameters go in
    // before the "#".
    const std::vector<Case> cases = {
        {"https://p.example/c", "id=3&platform=ios", "https://p.example/c?id=3&platform=ios"},
        {"https://p.example/c?lang=tr", "id=3", "https://p.example/c?lang=tr&id=3"},
        {"https://p.example/c?", "id=3", "https://p.example/c?id=3"},
        {"https://p.example/c?a=1&", "id=3", "https://p.example/c?a=1&id=3"},
        {"https://p.example/c#top", "id=3", "https://p.example/c?id=3#top"},
        {"https://p.example/c?a=1#x?y", "id=3", "https://p.example/c?a=1&id=3#x?y"},
        {"https://p.example/c", "", "https://p.example/c"},
        {"", "id=3", "?id=3"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddress::AppendQuery(c.url, c.query), c.expected) << c.url;
}

TEST_F(WebViewTest, AssetFileUrlTakesOnlyAPlainFileName) {
    // The expected address uses the resolved root, since the temporary folder may be reached
    // through a symbolic link.
    EXPECT_EQ(WebAddress::AssetFileUrl("promo page.html", root_),
              "file://" + WebAddress::EscapeBlanks((fs::weakly_canonical(root_) / "promo page.html").generic_string()));
    // The explicit length 3 keeps the NUL inside the name; without it the string would end there
    // and become "a", a plain file name.
    for (const std::string& bad : std::vector<std::string>{"", ".", "..", "../x.html", "pages/promo.html", "/etc/passwd", "a\\b.html",
                                  "C:x.html", "https://x", "a%2f..", "x?y", "x#y", std::string("a\0b", 3)})
        EXPECT_FALSE(WebAddress::AssetFileUrl(bad, root_)) << bad;
    EXPECT_FALSE(WebAddress::AssetFileUrl("x.html", {}));
}

TEST_F(WebViewTest, UnavailableViewsRefuseEveryPageWithTheirReason) {
    UnavailableWebView view("no display");
    std::vector<std::string> errors;
    WebView::Handlers h;
    h.onError = [&](const std::string& e) { errors.push_back(e); };
    view.SetHandlers(h);
    EXPECT_FALSE(view.Available());
    // The address itself is acceptable, so the one error expected comes from the view's DoLoad and
    // carries its reason.
    view.LoadURL("https://promo.example/");
    EXPECT_EQ(errors, (std::vector<std::string>{"no display"}));

    // The platform's slot hands out what the factory makes; Reset brings
    // the desktop's back.
    ScriptedWebViews doubles;
    // The factory refers to doubles, so the Reset below has to come before doubles goes out of
    // scope.
    Platform::SetWebViews(doubles.Factory());
    // doubles keeps only weak pointers; holding made is what keeps the view alive for Last() to
    // find.
    auto made = Platform::CreateWebView(true);
    ASSERT_EQ(doubles.Last(), made);
    EXPECT_TRUE(doubles.Last()->transparent());
    Platform::Reset();
    if (!BuildHasWebView()) {
        // (A build with the real view would open a window where there is a
        // display: not in a unit test.)
        auto desktop = Platform::CreateWebView(false);
        ASSERT_TRUE(desktop);
        EXPECT_FALSE(desktop->Available());
    }
}

}  // namespace
}  // namespace platform
