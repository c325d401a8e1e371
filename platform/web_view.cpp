/*
 * Decides which addresses an in-app web view may open and which page messages reach the game.
 * LoadURL() accepts a web address with a usable host or a file below the assets root, and
 * remembers its origin; ReceiveMessage() then passes on only messages whose sender has that
 * origin. The platform work sits behind the Do... hooks, while the Receive... methods carry events
 * back to the handlers. ScriptedWebViews hands out scripted views through the same factory type
 * and keeps track of those still alive.
 */
#include "platform/web_view.hpp"

#include <algorithm>
#include <cctype>
#include <mutex>
#include <system_error>

#include <spdlog/spdlog.h>

#include "engine/io/resources.hpp"

namespace platform {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    // std::tolower is undefined for negative values other than EOF, and plain char may be signed,
    // hence the cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The prefix must be given in lower case, because only s is lowered.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && Lower(s.substr(0, prefix.size())) == prefix;
}

// The scheme of an address ("http"), lower-cased; "" when it has none.
std::string SchemeOf(std::string_view url) {
    const auto colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return "";
    // A scheme starts with a letter; digits, plus, minus and dot may follow. In "//host:80" the
    // slash before the colon fails this test, so there is no scheme.
    for (size_t i = 0; i < colon; ++i) {
        const char c = url[i];
        const bool ok = std::isalpha(static_cast<unsigned char>(c)) ||
                        (i > 0 && (std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'));
        if (!ok) return "";
    }
    return Lower(url.substr(0, colon));
}

// "host[:port]" of a web address ("" when there is none or it is malformed).
std::string AuthorityOf(std::string_view url) {
    const auto start = url.find("://");
    if (start == std::string_view::npos) return "";
    std::string_view rest = url.substr(start + 3);
    const auto end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    // Credentials before the host are not part of the origin, and an
    // address that carries them is not one of ours.
    if (authority.find('@') != std::string_view::npos) return "";
    if (authority.empty()) return "";
    // Browsers treat a backslash in a web address like a slash, so they could see a different host
    // from the one cut out here. Such an address gets no authority at all.
    for (char c : authority)
        if (std::isspace(static_cast<unsigned char>(c)) || c == '\\') return "";
    return Lower(authority);
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Percent-decoding of a file address's path; nothing for a malformed or
// NUL-carrying one.
std::optional<std::string> DecodePath(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        // Both digits must lie inside the text: "%41" gives "A", while "%4" at the end is
        // malformed.
        if (i + 2 >= s.size()) return std::nullopt;
        const int hi = HexValue(s[i + 1]), lo = HexValue(s[i + 2]);
        if (hi < 0 || lo < 0) return std::nullopt;
        const char c = static_cast<char>(hi * 16 + lo);
        if (c == '\0') return std::nullopt;
        out += c;
        i += 2;
    }
    return out;
}

// An empty path means no override, so setting an empty root brings back the one from
// engine::Resources.
std::filesystem::path& AssetsRootOverride() {
    static std::filesystem::path root;
    return root;
}

std::filesystem::path AssetsRootForChecks() {
    const auto& o = AssetsRootOverride();
    return o.empty() ? engine::Resources::AssetsRoot() : o;
}

}  // namespace

namespace WebAddress {

std::string OriginOf(std::string_view url) {
    const std::string scheme = SchemeOf(url);
    if (scheme == "file") return "file://";
    if (scheme != "http" && scheme != "https") return "";
    const std::string authority = AuthorityOf(url);
    if (authority.empty()) return "";
    return scheme + "://" + authority;
}

bool IsWeb(std::string_view url) { return !OriginOf(url).empty() && OriginOf(url) != "file://"; }

bool IsAssetFile(std::string_view url, const std::filesystem::path& assetsRoot) {
    if (!StartsWithNoCase(url, "file://") || assetsRoot.empty()) return false;
    std::string_view path = url.substr(7);
    // Only a local path: "file:///..." (an empty host) or "file://localhost/...".
    if (StartsWithNoCase(path, "localhost/")) path.remove_prefix(9);
    if (path.empty() || path.front() != '/') return false;
    path = path.substr(0, path.find_first_of("?#"));
    // Decoding comes after the query is cut off, so an encoded "%3F" stays part of the file name,
    // and before the path is resolved, so an encoded ".." is resolved like a plain one.
    const auto decoded = DecodePath(path);
    if (!decoded) return false;
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(assetsRoot, ec);
    if (ec) return false;
    // Resolves ".." and symbolic links in the part that exists, so a link inside the assets that
    // leads out of them is judged by its target.
    const auto file = std::filesystem::weakly_canonical(std::filesystem::path(*decoded), ec);
    if (ec) return false;
    // Comparing whole path components avoids the trap of a text prefix: with root /a/assets,
    // /a/assets2/x becomes "../assets2/x" and is refused. The root itself gives "." and is refused
    // above the final check.
    const auto rel = file.lexically_relative(root);
    if (rel.empty() || rel == ".") return false;
    const auto first = *rel.begin();
    return first != ".." && !rel.is_absolute();
}

std::string AppendQuery(std::string_view url, std::string_view query) {
    if (query.empty()) return std::string(url);
    const auto hash = url.find('#');
    // The query has to go before the fragment: "p?x=1#top" with "y=2" becomes "p?x=1&y=2#top". A
    // base already ending in "?" or "&" gets no extra separator.
    const std::string_view base = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view() : url.substr(hash);
    std::string out(base);
    const auto q = base.find('?');
    if (q == std::string_view::npos)
        out += '?';
    else if (q + 1 != base.size() && base.back() != '&')
        out += '&';
    out += query;
    out += fragment;
    return out;
}

std::string EscapeBlanks(std::string_view url) {
    std::string out;
    for (char c : url) {
        if (c == ' ')
            out += "%20";
        else
            out += c;
    }
    return out;
}

// Takes a single file name, not a path. Separators and characters with a meaning in an address are
// refused, so blanks are the only thing escaped. The file need not exist.
std::optional<std::string> AssetFileUrl(std::string_view name, const std::filesystem::path& assetsRoot) {
    if (name.empty() || name == "." || name == ".." || assetsRoot.empty()) return std::nullopt;
    for (char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || c == ':' || c == '%' || c == '?' || c == '#' || u < 0x20 || u == 0x7f)
            return std::nullopt;
    }
    std::error_code ec;
    const auto root = std::filesystem::weakly_canonical(assetsRoot, ec);
    if (ec) return std::nullopt;
    return "file://" + EscapeBlanks((root / std::string(name)).generic_string());
}

}  // namespace WebAddress

void WebView::SetAssetsRootForChecks(std::filesystem::path root) { AssetsRootOverride() = std::move(root); }

void WebView::SetFrame(const WebViewFrame& frame) {
    frame_ = frame;
    DoSetFrame(frame);
}

bool WebView::LoadURL(const std::string& url) {
    const bool web = WebAddress::IsWeb(url);
    if (!web && !WebAddress::IsAssetFile(url, AssetsRootForChecks())) {
        // The address itself is not logged: it may carry anything.
        spdlog::warn("web view: refused an address that is neither a web address nor an asset file (scheme \"{}\")",
                     SchemeOf(url));
        ReceiveError("address refused");
        return false;
    }
    // Set before DoLoad(), so a message arriving during the load is checked against the new page.
    // A refused address returns earlier and leaves the old origin in place.
    origin_ = WebAddress::OriginOf(url);
    DoLoad(url);
    return true;
}

void WebView::SetVisibility(bool visible) {
    visible_ = visible;
    DoSetVisibility(visible);
}

void WebView::ReceiveMessage(const std::string& message, std::string_view senderOrigin) {
    // Before the first accepted load the origin is empty and every message is dropped.
    if (origin_.empty() || Lower(senderOrigin) != origin_) {
        spdlog::warn("web view: dropped a page message from another origin");
        return;
    }
    if (handlers_.onMessage) handlers_.onMessage(message);
}

void WebView::ReceiveError(const std::string& error) {
    if (handlers_.onError) handlers_.onError(error);
}

void WebView::ReceiveLoaded(const std::string& url) {
    if (handlers_.onLoaded) handlers_.onLoaded(url);
}

void WebView::ReceiveClosedByUser() {
    // The state changes before the handler runs, so the handler already finds the view hidden;
    // DoSetVisibility() is not called.
    visible_ = false;
    if (handlers_.onClosedByUser) handlers_.onClosedByUser();
}

WebViewFactory ScriptedWebViews::Factory() {
    // The lambda captures this, so the ScriptedWebViews object must outlive every copy of the
    // factory.
    return [this](bool transparent) {
        auto view = std::make_shared<ScriptedWebView>(transparent, available_);
        // Only a weak reference is stored: the caller owns the view, and created_ still counts it
        // after it is gone.
        views_.push_back(view);
        ++created_;
        return view;
    };
}

std::vector<std::shared_ptr<ScriptedWebView>> ScriptedWebViews::Views() const {
    std::vector<std::shared_ptr<ScriptedWebView>> out;
    for (const auto& w : views_)
        if (auto v = w.lock()) out.push_back(std::move(v));
    return out;
}

// Searches from the newest backwards and skips views already destroyed, so the result may be older
// than the last one created.
std::shared_ptr<ScriptedWebView> ScriptedWebViews::Last() const {
    for (auto it = views_.rbegin(); it != views_.rend(); ++it)
        if (auto v = it->lock()) return v;
    return nullptr;
}

}  // namespace platform
