#pragma once
// The in-app web view: a page shown over the game, opaque or transparent,
// inside margins given in screen pixels, whose script can post text
// messages to the client. Campaign pages and the cross-promotion use it.
//
// Every implementation shares the checks of this base class:
// - only web addresses (http, https, with a host) and files inside the
//   assets folder are loaded; any other address is refused with an error
//   and nothing is loaded;
// - a script message is handed on only when it comes from the origin of the
//   page the client loaded last; messages of any other origin (a page the
//   user navigated to, a frame of another site) are dropped.
//
// Implementations: GTK's WebKit in a window of its own (when the build has
// it, see web_view_gtk.cpp), the "not available" view that refuses every
// page with its reason, and the tests' double, which loads nothing and lets
// a test post page messages. All calls and callbacks are on the main
// thread; Poll() (once per frame) hands over what happened meanwhile and
// never blocks.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where the view sits: its distance from each edge of a screen of the
// given size, in pixels from the top left.
struct WebViewFrame {
    int left = 0, top = 0, right = 0, bottom = 0;
    int screenWidth = 0, screenHeight = 0;
    bool operator==(const WebViewFrame&) const = default;
};

namespace WebAddress {
// "http://host" or "https://host:port" (scheme and host lower-cased) for a
// web address with a host; "file://" for a file address; "" for anything else.
std::string OriginOf(std::string_view url);
// An http or https address with a host.
bool IsWeb(std::string_view url);
// A file:// address of a file inside `assetsRoot` (after resolving "..").
bool IsAssetFile(std::string_view url, const std::filesystem::path& assetsRoot);
// `url` with the query parameters `query` ("a=1&b=2") added: after "?" when
// the address has no query yet, after "&" when it has one; before a "#"
// fragment.
std::string AppendQuery(std::string_view url, std::string_view query);
// Blanks written as "%20" (what the pages' addresses need).
std::string EscapeBlanks(std::string_view url);
// The file:// address of the asset file `name` in `assetsRoot`: `name` must
// be a plain file name (no folder, no "..", no drive or scheme); nothing
// otherwise.
std::optional<std::string> AssetFileUrl(std::string_view name, const std::filesystem::path& assetsRoot);
}  // namespace WebAddress

class WebView {
public:
    struct Handlers {
        // A text message the page's script posted (from the accepted origin).
        std::function<void(const std::string& message)> onMessage;
        // The page could not be loaded (or the address was refused).
        std::function<void(const std::string& error)> onError;
        // A page finished loading.
        std::function<void(const std::string& url)> onLoaded;
        // The player closed the view's window itself (desktop).
        std::function<void()> onClosedByUser;
    };

    virtual ~WebView() = default;

    // Whether pages can be shown on this machine; UnavailableReason() says
    // why not, in words for the log.
    virtual bool Available() const = 0;
    virtual std::string UnavailableReason() const { return ""; }

    void SetHandlers(Handlers handlers) { handlers_ = std::move(handlers); }
    void SetFrame(const WebViewFrame& frame);
    // Loads a web address or an asset file and takes its origin as the one
    // messages are accepted from; false (and onError) for any other address.
    bool LoadURL(const std::string& url);
    void SetVisibility(bool visible);
    bool Visible() const { return visible_; }
    const WebViewFrame& frame() const { return frame_; }
    // The origin script messages are accepted from ("" before a load).
    const std::string& acceptedOrigin() const { return origin_; }
    // Hands over what the page did since the last call. Never blocks.
    virtual void Poll() {}

    // The assets folder file addresses must lie in (default: the engine's).
    static void SetAssetsRootForChecks(std::filesystem::path root);

protected:
    virtual void DoLoad(const std::string& url) = 0;
    virtual void DoSetVisibility(bool visible) = 0;
    virtual void DoSetFrame(const WebViewFrame&) {}

    // For implementations: a message posted by a page of `senderOrigin`.
    void ReceiveMessage(const std::string& message, std::string_view senderOrigin);
    void ReceiveError(const std::string& error);
    void ReceiveLoaded(const std::string& url);
    void ReceiveClosedByUser();

private:
    Handlers handlers_;
    WebViewFrame frame_;
    std::string origin_;
    bool visible_ = false;
};

// Makes a web view, transparent or opaque.
using WebViewFactory = std::function<std::shared_ptr<WebView>(bool transparent)>;

// Refuses every page with its reason (a build without a web view, a
// machine without a display).
class UnavailableWebView final : public WebView {
public:
    explicit UnavailableWebView(std::string reason) : reason_(std::move(reason)) {}
    bool Available() const override { return false; }
    std::string UnavailableReason() const override { return reason_; }

protected:
    void DoLoad(const std::string&) override { ReceiveError(reason_); }
    void DoSetVisibility(bool) override {}

private:
    std::string reason_;
};

// The tests' double: loads nothing, records what it is asked, and lets the
// test play the page (post a message, finish or fail the load).
class ScriptedWebView final : public WebView {
public:
    explicit ScriptedWebView(bool transparent, bool available = true) : transparent_(transparent), available_(available) {}
    bool Available() const override { return available_; }
    std::string UnavailableReason() const override { return available_ ? "" : "no display"; }

    // As if the page of `origin` had posted `message`.
    void PostFromPage(const std::string& message, std::string_view origin) { ReceiveMessage(message, origin); }
    // As if the page at the accepted origin had posted `message`.
    void PostFromPage(const std::string& message) { ReceiveMessage(message, acceptedOrigin()); }
    void FailLoad(const std::string& error) { ReceiveError(error); }
    void FinishLoad() { ReceiveLoaded(loads_.empty() ? "" : loads_.back()); }
    void CloseWindow() { ReceiveClosedByUser(); }

    bool transparent() const { return transparent_; }
    // Every address handed to the view (refused ones are not).
    const std::vector<std::string>& loads() const { return loads_; }

protected:
    void DoLoad(const std::string& url) override {
        loads_.push_back(url);
        if (!available_) ReceiveError("no display");
    }
    void DoSetVisibility(bool) override {}

private:
    bool transparent_;
    bool available_;
    std::vector<std::string> loads_;
};

// Keeps every double it makes, for the test to play their pages. The
// factory refers to this object: it must outlive the factory's use (tests
// reset the platform before it goes).
class ScriptedWebViews {
public:
    explicit ScriptedWebViews(bool available = true) : available_(available) {}
    WebViewFactory Factory();
    // The views made so far that still exist, oldest first.
    std::vector<std::shared_ptr<ScriptedWebView>> Views() const;
    std::shared_ptr<ScriptedWebView> Last() const;
    int created() const { return created_; }

private:
    bool available_;
    int created_ = 0;
    std::vector<std::weak_ptr<ScriptedWebView>> views_;
};

// The web view this build has: GTK's WebKit when it was built with it
// (unavailable without a display), else the unavailable view.
WebViewFactory DesktopWebViewFactory();
// Whether this build has a real web view.
bool BuildHasWebView();

}  // namespace platform
