#pragma once
// The slot behind every service the core calls in another subsystem. A
// service is an interface whose base class is also its default: until the
// subsystem that implements it installs its own object (app/ at start-up,
// a test with a double), the base answers and says in the log that the
// feature is not built. The accessor resolves to what was installed.
//
// Install services on the main thread, before the calls that use them (at
// start-up, or in a test's set-up); the accessors may then be used from any
// thread.

#include <memory>
#include <string_view>
#include <utility>

namespace Services {

// Writes, once per feature (its folder name) and operation, that a call
// reached a feature that is not built in this client, so it did nothing.
void NotBuilt(std::string_view feature, std::string_view operation);
// Forgets which of those lines were written, so each is written again (a
// new client run in the same process, as the end-to-end tests make).
void ForgetNotBuiltReports();

template <class T>
class ServiceSlot {
public:
    // The installed service, or the default (made on first use).
    static T& Get() {
        auto& s = Ptr();
        if (!s) s = std::make_shared<T>();
        return *s;
    }
    // Installs `service`; nullptr goes back to the default.
    static void Install(std::shared_ptr<T> service) { Ptr() = std::move(service); }

private:
    static std::shared_ptr<T>& Ptr() {
        static std::shared_ptr<T> slot;
        return slot;
    }
};

}  // namespace Services
