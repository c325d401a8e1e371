#pragma once
// The desktop web view of GTK's WebKit, loaded from the named library when
// its first view is made (DesktopWebViewFactory() names the one of this
// system). A library that cannot be loaded, that lacks an entry point, or a
// machine without a display gives views that report themselves unavailable,
// with the reason; a build without the web view gives the unavailable view.

#include <string>

#include "platform/web_view.hpp"

namespace platform {

WebViewFactory WebKitWebViewFactory(std::string library);

}  // namespace platform
