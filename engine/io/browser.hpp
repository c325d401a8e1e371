#pragma once
// The system's web browser behind one call, so that code outside the front
// end can hand it a page without knowing how. The SDL front end installs the
// desktop's (engine::sdl::InstallBrowser); tests install their own or none.
// Without an opener nothing is opened and Open says so.
//
// The opener is given the address as it is: deciding which addresses may
// leave the client is the caller's business.

#include <functional>
#include <string_view>

namespace engine::browser {

// True when the browser took the address.
using Opener = std::function<bool(std::string_view url)>;

// Replaces the opener (nullptr: none). Any thread.
void SetOpener(Opener opener);
// Hands `url` to the opener; false when there is none or it failed.
bool Open(std::string_view url);

}  // namespace engine::browser
