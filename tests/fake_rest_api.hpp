#pragma once
// A REST API on loopback for tests (cpp-httplib on 127.0.0.1 and an
// ephemeral port). Each path answers the way a test scripts it: a body with
// a status, a stall until the server stops (for time-outs), or a handler.
// Every request is recorded with its form fields in the order they came.

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace httplib {
class Server;
}

namespace okeytest {

struct RestRequest {
    std::string method;
    std::string path;
    std::string contentType;
    std::string body;
    std::vector<std::pair<std::string, std::string>> fields;  // decoded, in order

    // The first value of a field, or "" when absent.
    std::string Field(const std::string& name) const;
};

struct RestAnswer {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    bool stall = false;  // never answers (until the server stops)
};

class FakeRestApi {
public:
    FakeRestApi();
    ~FakeRestApi();
    FakeRestApi(const FakeRestApi&) = delete;
    FakeRestApi& operator=(const FakeRestApi&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>": the REST base address for the client.
    std::string BaseUrl() const;

    // Scripts the answer of a path (POST or GET).
    void Answer(const std::string& path, RestAnswer answer);
    void Answer(const std::string& path, std::function<RestAnswer(const RestRequest&)> handler);

    std::vector<RestRequest> Requests() const;
    size_t RequestCount(const std::string& path) const;
    // The newest request to a path (an empty record when none came): other
    // screens ask the API at the same time, so the newest of all may be theirs.
    RestRequest LastRequestTo(const std::string& path) const;
    bool WaitForRequests(const std::string& path, size_t count, int timeoutMs = 5000) const;

    // Splits and decodes an application/x-www-form-urlencoded body.
    static std::vector<std::pair<std::string, std::string>> ParseForm(const std::string& body);

private:
    RestAnswer Handle(const RestRequest& r);

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    bool stopping_ = false;
    std::map<std::string, std::function<RestAnswer(const RestRequest&)>> handlers_;
    std::vector<RestRequest> requests_;
};

}  // namespace okeytest
