// The desktop web view: GTK's WebKit in a window of its own. Built only
// when the build found the package (OKEY_HAVE_WEBKIT); otherwise the
// desktop's web view is the unavailable one.
//
// GTK is started on first use; without a display it cannot start, and every
// view then reports itself unavailable. GTK's events are handed over from
// Poll(), which the client calls once per frame: a few non-blocking
// iterations of GTK's main context, so the game's frame loop stays the only
// loop. A page posts its messages with
//     window.webkit.messageHandlers.okey.postMessage("close");
// and a message counts as coming from the page the view shows at that
// moment.

#include "platform/web_view.hpp"

#include <spdlog/spdlog.h>

#if OKEY_HAVE_WEBKIT

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace platform {
namespace {

constexpr const char* kHandlerName = "okey";
// Enough for a burst of page events without ever spinning for long.
constexpr int kMaxIterationsPerPoll = 64;

// Whether GTK could be started (once per process).
bool GtkReady() {
    static const bool ready = [] {
        const bool ok = gtk_init_check(nullptr, nullptr);
        if (!ok) spdlog::info("web view: GTK cannot start here (no display); pages are not shown");
        return ok;
    }();
    return ready;
}

class GtkWebView final : public WebView {
public:
    explicit GtkWebView(bool transparent) {
        if (!GtkReady()) return;
        window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(window_), "okey101");
        gtk_window_set_default_size(GTK_WINDOW(window_), 960, 540);
        manager_ = webkit_user_content_manager_new();
        g_signal_connect(manager_, "script-message-received::okey", G_CALLBACK(&GtkWebView::OnScriptMessage), this);
        webkit_user_content_manager_register_script_message_handler(manager_, kHandlerName);
        view_ = webkit_web_view_new_with_user_content_manager(manager_);
        if (transparent) {
            const GdkRGBA clear{0, 0, 0, 0};
            webkit_web_view_set_background_color(WEBKIT_WEB_VIEW(view_), &clear);
        }
        g_signal_connect(view_, "load-changed", G_CALLBACK(&GtkWebView::OnLoadChanged), this);
        g_signal_connect(view_, "load-failed", G_CALLBACK(&GtkWebView::OnLoadFailed), this);
        g_signal_connect(window_, "delete-event", G_CALLBACK(&GtkWebView::OnDelete), this);
        gtk_container_add(GTK_CONTAINER(window_), view_);
        gtk_widget_show(view_);
    }

    ~GtkWebView() override {
        if (!window_) return;
        g_signal_handlers_disconnect_by_data(manager_, this);
        g_signal_handlers_disconnect_by_data(view_, this);
        g_signal_handlers_disconnect_by_data(window_, this);
        gtk_widget_destroy(window_);
        g_object_unref(manager_);
        // Let GTK finish the destruction now rather than at some later poll.
        for (int i = 0; i < kMaxIterationsPerPoll && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

    bool Available() const override { return window_ != nullptr; }
    std::string UnavailableReason() const override { return window_ ? "" : "no display for the web view"; }

    void Poll() override {
        if (!window_) return;
        for (int i = 0; i < kMaxIterationsPerPoll && g_main_context_iteration(nullptr, FALSE); ++i) {
        }
    }

protected:
    void DoLoad(const std::string& url) override {
        if (!window_) return ReceiveError(UnavailableReason());
        webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view_), url.c_str());
    }

    void DoSetVisibility(bool visible) override {
        if (!window_) return;
        if (visible)
            gtk_widget_show(window_);
        else
            gtk_widget_hide(window_);
    }

    void DoSetFrame(const WebViewFrame& f) override {
        if (!window_) return;
        const int w = f.screenWidth - f.left - f.right, h = f.screenHeight - f.top - f.bottom;
        if (w > 0 && h > 0) gtk_window_resize(GTK_WINDOW(window_), w, h);
        gtk_window_move(GTK_WINDOW(window_), f.left, f.top);
    }

private:
    static void OnScriptMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer self) {
        auto* me = static_cast<GtkWebView*>(self);
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        JSCValue* value = webkit_javascript_result_get_js_value(result);
        G_GNUC_END_IGNORE_DEPRECATIONS
        if (!value || !jsc_value_is_string(value)) return;
        gchar* text = jsc_value_to_string(value);
        const std::string message = text ? text : "";
        g_free(text);
        const gchar* uri = webkit_web_view_get_uri(WEBKIT_WEB_VIEW(me->view_));
        me->ReceiveMessage(message, WebAddress::OriginOf(uri ? uri : ""));
    }

    static void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
        if (event != WEBKIT_LOAD_FINISHED) return;
        const gchar* uri = webkit_web_view_get_uri(view);
        static_cast<GtkWebView*>(self)->ReceiveLoaded(uri ? uri : "");
    }

    static gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar*, GError* error, gpointer self) {
        static_cast<GtkWebView*>(self)->ReceiveError(error && error->message ? error->message : "load failed");
        return TRUE;
    }

    static gboolean OnDelete(GtkWidget* window, GdkEvent*, gpointer self) {
        gtk_widget_hide(window);
        static_cast<GtkWebView*>(self)->ReceiveClosedByUser();
        return TRUE;  // keep the window: the view lives on, hidden
    }

    GtkWidget* window_ = nullptr;
    GtkWidget* view_ = nullptr;
    WebKitUserContentManager* manager_ = nullptr;
};

}  // namespace

WebViewFactory DesktopWebViewFactory() {
    return [](bool transparent) -> std::shared_ptr<WebView> { return std::make_shared<GtkWebView>(transparent); };
}

bool BuildHasWebView() { return true; }

}  // namespace platform

#else

namespace platform {

WebViewFactory DesktopWebViewFactory() {
    return [](bool) -> std::shared_ptr<WebView> {
        return std::make_shared<UnavailableWebView>("this build has no web view");
    };
}

bool BuildHasWebView() { return false; }

}  // namespace platform

#endif
