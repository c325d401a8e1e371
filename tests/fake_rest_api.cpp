/*
 * An httplib server passes every GET and POST to one function, which copies the request into a
 * RestRequest, records it and looks up the scripted answer by exact path. That function runs on
 * the server's threads while the test reads and scripts from its own, so the scripts, the records
 * and the stop flag share mutex_, and cv_ wakes both waiting tests and stalled answers. Scripts
 * may be added or replaced while the server runs.
 */
#include "tests/fake_rest_api.hpp"

#include <cctype>
#include <chrono>

#include <httplib.h>

namespace okeytest {

namespace {
// "a+b%21" becomes "a b!". A percent sign without two hex digits after it is kept as it stands, so
// std::stoi never sees text it would throw on.
std::string Decode(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out.push_back(' ');
        } else if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                   std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}
}  // namespace

std::string RestRequest::Field(const std::string& name) const {
    for (const auto& [k, v] : fields)
        if (k == name) return v;
    return "";
}

std::vector<std::pair<std::string, std::string>> FakeRestApi::ParseForm(const std::string& body) {
    std::vector<std::pair<std::string, std::string>> out;
    // Without this the loop below would return one empty pair for an empty body.
    if (body.empty()) return out;
    size_t start = 0;
    // The <= lets a trailing '&' give a last empty pair: "a=1&" yields ("a", "1") and ("", "").
    while (start <= body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string::npos) end = body.size();
        // Split before decoding, so an encoded '&' or '=' stays inside its value: "b=x%26y" gives
        // ("b", "x&y").
        const std::string part = body.substr(start, end - start);
        const size_t eq = part.find('=');
        if (eq == std::string::npos)
            out.emplace_back(Decode(part), "");
        else
            out.emplace_back(Decode(part.substr(0, eq)), Decode(part.substr(eq + 1)));
        start = end + 1;
    }
    return out;
}

FakeRestApi::FakeRestApi() : server_(std::make_unique<httplib::Server>()) {
    auto serve = [this](const httplib::Request& req, httplib::Response& res) {
        RestRequest r;
        r.method = req.method;
        r.path = req.path;
        r.contentType = req.get_header_value("Content-Type");
        r.body = req.body;
        r.fields = ParseForm(req.body);
        const RestAnswer a = Handle(r);
        if (a.stall) {
            std::unique_lock lock(mutex_);
            // The flag is checked again at each wake-up, since every new request signals cv_ too.
            // After 30 seconds the client gets the 503 even if nobody stops the server.
            cv_.wait_for(lock, std::chrono::seconds(30), [this] { return stopping_; });
            res.status = 503;
            return;
        }
        res.status = a.status;
        res.set_content(a.body, a.contentType.c_str());
    };
    server_->Post(R"(/.*)", serve);
    server_->Get(R"(/.*)", serve);
    // Bound before the thread starts, so port_ is known when the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // The server must be running before anyone can stop it: a stop that
    // comes first is a no-op and the listening thread would never end.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server_->is_running() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeRestApi::~FakeRestApi() {
    {
        std::lock_guard lock(mutex_);
        // Set and signalled before the join, or a stalled answer could hold it up for the rest of
        // its 30 seconds.
        stopping_ = true;
    }
    cv_.notify_all();
    server_->stop();
    if (thread_.joinable()) thread_.join();
}

std::string FakeRestApi::BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

void FakeRestApi::Answer(const std::string& path, RestAnswer answer) {
    Answer(path, [answer](const RestRequest&) { return answer; });
}

void FakeRestApi::Answer(const std::string& path, std::function<RestAnswer(const RestRequest&)> handler) {
    std::lock_guard lock(mutex_);
    // Replaces an earlier script for the path. A request already being handled keeps the copy it
    // took.
    handlers_[path] = std::move(handler);
}

RestAnswer FakeRestApi::Handle(const RestRequest& r) {
    std::function<RestAnswer(const RestRequest&)> handler;
    {
        std::lock_guard lock(mutex_);
        // Recorded before the handler runs, so a request counts even when its path has no script
        // and gets the 404, and WaitForRequests may return before the answer is out.
        requests_.push_back(r);
        auto it = handlers_.find(r.path);
        if (it != handlers_.end()) handler = it->second;
    }
    cv_.notify_all();
    if (!handler) return RestAnswer{404, "{}", "application/json", false};
    // Called without mutex_, so a handler may itself call Requests or Answer. Handlers for
    // requests that arrive together may overlap.
    return handler(r);
}

std::vector<RestRequest> FakeRestApi::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

size_t FakeRestApi::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    size_t n = 0;
    for (const auto& r : requests_) n += r.path == path;
    return n;
}

RestRequest FakeRestApi::LastRequestTo(const std::string& path) const {
    std::lock_guard lock(mutex_);
    // Searched from the back, as requests_ is in order of arrival.
    for (auto it = requests_.rbegin(); it != requests_.rend(); ++it)
        if (it->path == path) return *it;
    return {};
}

bool FakeRestApi::WaitForRequests(const std::string& path, size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    // The count covers the server's whole life, so earlier requests to the path count as well.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        size_t n = 0;
        for (const auto& r : requests_) n += r.path == path;
        return n >= count;
    });
}

}  // namespace okeytest
