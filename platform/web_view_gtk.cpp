// The desktop web view: GTK's WebKit in a window of its own. Built only
// when the build found the package's headers (OKEY_HAVE_WEBKIT); otherwise
// the desktop's web view is the unavailable one.
//
// The client does not link WebKit or GTK: their two hundred shared
// libraries would cost every start-up a third of its time and most of its
// memory, for pages most sessions never open. The library is loaded the
// first time a view is made, and every entry point is resolved from it by
// name; a machine without it (or without a display) gets views that report
// themselves unavailable, as a build without the web view does. Only the
// headers are used at build time, for the types and the signatures of the
// entry points, so the linker refuses any direct call that would bring the
// library back at start.
//
// GTK is started on first use; without a display it cannot start, and every
// view then reports itself unavailable. GTK's events are handed over from
// Poll(), which the client calls once per frame: a few non-blocking
// iterations of GTK's main context, so the game's frame loop stays the only
// loop. A page posts its messages with
//     window.webkit.messageHandlers.okey.postMessage("close");
// and a message counts as coming from the page the view shows at that
// moment.

#include "platform/web_view_gtk.hpp"

#include <spdlog/spdlog.h>

#if OKEY_HAVE_WEBKIT

#include <map>
#include <memory>
#include <mutex>

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include "engine/util/shared_library.hpp"

namespace platform {
namespace {

constexpr const char* kHandlerName = "okey";
// The library's run-time name; GTK, GLib and JavaScriptCore come with it.
constexpr const char* kWebKitLibrary = "libwebkit2gtk-4.1.so.0";
// Enough for a burst of page events without ever spinning for long.
constexpr int kMaxIterationsPerPoll = 64;

// The entry points the view uses, with the signatures of the headers.
struct WebKitApi {
#define OKEY_WEBKIT_ENTRY(name) decltype(&::name) name = nullptr;
#define OKEY_WEBKIT_ENTRIES(X)                                                                                       \
    X(gtk_init_check)                                                                                                \
    X(gtk_window_new)                                                                                                \
    X(gtk_window_set_title)                                                                                          \
    X(gtk_window_set_default_size)                                                                                   \
    X(gtk_window_resize)                                                                                             \
    X(gtk_window_move)                                                                                               \
    X(gtk_container_add)                                                                                             \
    X(gtk_widget_show)                                                                                               \
    X(gtk_widget_hide)                                                                                               \
    X(gtk_widget_destroy)                                                                                            \
    X(g_signal_connect_data)                                                                                         \
    X(g_signal_handlers_disconnect_matched)                                                                          \
    X(g_object_unref)                                                                                                \
    X(g_main_context_iteration)                                                                                      \
    X(g_free)                                                                                                        \
    X(jsc_value_is_string)                                                                                           \
    X(jsc_value_to_string)                                                                                           \
    X(webkit_user_content_manager_new)                                                                               \
    X(webkit_user_content_manager_register_script_message_handler)                                                  \
    X(webkit_web_view_new_with_user_content_manager)                                                                 \
    X(webkit_web_view_set_background_color)                                                                          \
    X(webkit_web_view_load_uri)                                                                                      \
    X(webkit_web_view_get_uri)                                                                                       \
    X(webkit_javascript_result_get_js_value)
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    OKEY_WEBKIT_ENTRIES(OKEY_WEBKIT_ENTRY)
    G_GNUC_END_IGNORE_DEPRECATIONS
#undef OKEY_WEBKIT_ENTRY

    // Connects `handler` to the signal of `instance` with `self` as its data.
    template <typename Handler>
    void Connect(gpointer instance, const char* signal, Handler handler, gpointer self) const {
        g_signal_connect_data(instance, signal, reinterpret_cast<GCallback>(handler), self, nullptr, GConnectFlags{});
    }
    void DisconnectAll(gpointer instance, gpointer self) const {
        g_signal_handlers_disconnect_matched(instance, G_SIGNAL_MATCH_DATA, 0, 0, nullptr, nullptr, self);
    }
    void DrainEvents() const {
        for (int i = 0; i < kMaxIterationsPerPoll && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }
};

// The library loaded and GTK started, or why not (logged once).
struct WebKitRuntime {
    explicit WebKitRuntime(const std::string& library) : lib(library) {}
    engine::SharedLibrary lib;  // stays loaded: GTK cannot be unloaded once started
    WebKitApi api;
    bool ready = false;
    std::string unavailable;
};

std::unique_ptr<const WebKitRuntime> Load(const std::string& library) {
    auto runtime = std::make_unique<WebKitRuntime>(library);
    WebKitRuntime& r = *runtime;
    if (!r.lib.loaded()) {
        r.unavailable = "WebKitGTK is not installed";
        spdlog::info("web view: {} cannot be loaded ({}); pages are not shown", library, r.lib.error());
        return runtime;
    }
    bool complete = true;
#define OKEY_WEBKIT_RESOLVE(name)                                                      \
    if (!r.lib.Resolve(r.api.name, #name)) {                                           \
        spdlog::info("web view: {} has no {}; pages are not shown", library, #name);   \
        complete = false;                                                              \
    }
    OKEY_WEBKIT_ENTRIES(OKEY_WEBKIT_RESOLVE)
#undef OKEY_WEBKIT_RESOLVE
    if (!complete) {
        r.unavailable = "this WebKitGTK is not the one the client was built for";
        return runtime;
    }
    if (!r.api.gtk_init_check(nullptr, nullptr)) {
        r.unavailable = "no display for the web view";
        spdlog::info("web view: GTK cannot start here (no display); pages are not shown");
        return runtime;
    }
    r.ready = true;
    return runtime;
}

// Once per process and library, on the first view made.
const WebKitRuntime& Runtime(const std::string& library) {
    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<const WebKitRuntime>> loaded;
    std::lock_guard lock(mutex);
    auto& slot = loaded[library];
    if (!slot) slot = Load(library);
    return *slot;
}
#undef OKEY_WEBKIT_ENTRIES

class GtkWebView final : public WebView {
public:
    GtkWebView(const WebKitRuntime& runtime, bool transparent) : runtime_(runtime), api_(&runtime_.api) {
        if (!runtime_.ready) return;
        const WebKitApi& g = *api_;
        window_ = g.gtk_window_new(GTK_WINDOW_TOPLEVEL);
        g.gtk_window_set_title(Window(), "okey101");
        g.gtk_window_set_default_size(Window(), 960, 540);
        manager_ = g.webkit_user_content_manager_new();
        g.Connect(manager_, "script-message-received::okey", &GtkWebView::OnScriptMessage, this);
        g.webkit_user_content_manager_register_script_message_handler(manager_, kHandlerName);
        view_ = g.webkit_web_view_new_with_user_content_manager(manager_);
        if (transparent) {
            const GdkRGBA clear{0, 0, 0, 0};
            g.webkit_web_view_set_background_color(View(), &clear);
        }
        g.Connect(view_, "load-changed", &GtkWebView::OnLoadChanged, this);
        g.Connect(view_, "load-failed", &GtkWebView::OnLoadFailed, this);
        g.Connect(window_, "delete-event", &GtkWebView::OnDelete, this);
        g.gtk_container_add(reinterpret_cast<GtkContainer*>(window_), view_);
        g.gtk_widget_show(view_);
    }

    ~GtkWebView() override {
        if (!window_) return;
        const WebKitApi& g = *api_;
        g.DisconnectAll(manager_, this);
        g.DisconnectAll(view_, this);
        g.DisconnectAll(window_, this);
        g.gtk_widget_destroy(window_);
        g.g_object_unref(manager_);
        // Let GTK finish the destruction now rather than at some later poll.
        g.DrainEvents();
    }

    bool Available() const override { return window_ != nullptr; }
    std::string UnavailableReason() const override {
        return window_ ? "" : runtime_.unavailable;
    }

    void Poll() override {
        if (window_) api_->DrainEvents();
    }

protected:
    void DoLoad(const std::string& url) override {
        if (!window_) return ReceiveError(UnavailableReason());
        api_->webkit_web_view_load_uri(View(), url.c_str());
    }

    void DoSetVisibility(bool visible) override {
        if (!window_) return;
        if (visible)
            api_->gtk_widget_show(window_);
        else
            api_->gtk_widget_hide(window_);
    }

    void DoSetFrame(const WebViewFrame& f) override {
        if (!window_) return;
        const int w = f.screenWidth - f.left - f.right, h = f.screenHeight - f.top - f.bottom;
        if (w > 0 && h > 0) api_->gtk_window_resize(Window(), w, h);
        api_->gtk_window_move(Window(), f.left, f.top);
    }

private:
    // GTK's checked casts call into the library; these widgets are known
    // to be of their type.
    GtkWindow* Window() const { return reinterpret_cast<GtkWindow*>(window_); }
    WebKitWebView* View() const { return reinterpret_cast<WebKitWebView*>(view_); }

    static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
        auto* me = static_cast<GtkWebView*>(self);
        const WebKitApi& g = *me->api_;
        JSCValue* value = g.webkit_javascript_result_get_js_value(result);
        if (!value || !g.jsc_value_is_string(value)) return;
        gchar* text = g.jsc_value_to_string(value);
        const std::string message = text ? text : "";
        g.g_free(text);
        const gchar* uri = g.webkit_web_view_get_uri(me->View());
        me->ReceiveMessage(message, WebAddress::OriginOf(uri ? uri : ""));
    }

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        if (event != WEBKIT_LOAD_FINISHED) return;
        auto* me = static_cast<GtkWebView*>(self);
        const gchar* uri = me->api_->webkit_web_view_get_uri(view);
        me->ReceiveLoaded(uri ? uri : "");
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
        static_cast<GtkWebView*>(self)->ReceiveError(error && error->message ? error->message : "load failed");
        return TRUE;
    }

    static gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer self) {
        auto* me = static_cast<GtkWebView*>(self);
        me->api_->gtk_widget_hide(window);
        me->ReceiveClosedByUser();
        return TRUE;  // keep the window: the view lives on, hidden
    }

    const WebKitRuntime& runtime_;
    const WebKitApi* api_;
    GtkWidget* window_ = nullptr;
    GtkWidget* view_ = nullptr;
    WebKitUserContentManager* manager_ = nullptr;
};

}  // namespace

WebViewFactory WebKitWebViewFactory(std::string library) {
    return [library = std::move(library)](bool transparent) -> std::shared_ptr<WebView> {
        return std::make_shared<GtkWebView>(Runtime(library), transparent);
    };
}

WebViewFactory DesktopWebViewFactory() { return WebKitWebViewFactory(kWebKitLibrary); }

bool BuildHasWebView() { return true; }

}  // namespace platform

#else

namespace platform {

WebViewFactory WebKitWebViewFactory(std::string) {
    return [](bool) -> std::shared_ptr<WebView> {
        return std::make_shared<UnavailableWebView>("this build has no web view");
    };
}

WebViewFactory DesktopWebViewFactory() { return WebKitWebViewFactory({}); }

bool BuildHasWebView() { return false; }

}  // namespace platform

#endif
