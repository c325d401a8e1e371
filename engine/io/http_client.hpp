#pragma once
// HTTP for the game's REST calls and picture downloads.
//
// Requests never block the main thread: the client keeps every transfer in
// a curl multi handle that HttpService polls once per frame, and a routine
// waits for the operation's IsDone(). Completion callbacks run on the main
// thread during that poll.
//
// Safety rules applied to every request and every redirect hop:
//   - only the https and http schemes;
//   - plain http only to loopback hosts (localhost, 127.0.0.0/8, ::1), which
//     the tests use; anything else must be https;
//   - TLS certificate and host name verification on;
//   - a connect time-out and a total time-out (an expiry is a transport
//     failure);
//   - a cap on the answer's size (a larger answer is a transport failure).
// Bodies are never logged: a form may carry a session token or a signature.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/world.hpp"
#include "engine/time/routine.hpp"

namespace engine {

struct HttpField {
    std::string name;
    std::string value;
};

struct HttpOptions {
    int64_t connectTimeoutMs = 10'000;
    int64_t totalTimeoutMs = 30'000;
    size_t maxBodyBytes = 4u << 20;
    int maxRedirects = 5;
};

enum class HttpError {
    None,
    Transport,  // DNS, connect, TLS, reset, malformed answer
    Timeout,
    TooLarge,
    Refused,    // scheme or host not allowed (also on a redirect)
    Aborted,
};

const char* HttpErrorName(HttpError e);

struct HttpResponse {
    HttpError error = HttpError::None;
    long status = 0;
    std::string body;
    std::string contentType;
    std::string effectiveUrl;

    bool IsNetworkError() const { return error != HttpError::None; }
    bool IsHttpError() const { return error == HttpError::None && status >= 400; }
    bool Succeeded() const { return !IsNetworkError() && !IsHttpError(); }
};

// One request in flight. Shared between the client and whoever waits for it.
class HttpOperation {
public:
    bool IsDone() const { return done_; }
    const HttpResponse& Response() const { return response_; }
    // Runs once on completion (at once when already done), on the main thread.
    void OnComplete(std::function<void(const HttpResponse&)> fn);
    // Drops the transfer; the operation completes with HttpError::Aborted.
    void Abort();

    // For HttpClient implementations.
    void Complete(HttpResponse r);
    bool AbortRequested() const { return abortRequested_; }

private:
    bool done_ = false;
    bool abortRequested_ = false;
    HttpResponse response_;
    std::function<void(const HttpResponse&)> onComplete_;
};

class HttpClient {
public:
    virtual ~HttpClient() = default;
    // A form POST (application/x-www-form-urlencoded), fields in the given order.
    virtual std::shared_ptr<HttpOperation> PostForm(std::string url, std::vector<HttpField> form,
                                                    HttpOptions options = {}) = 0;
    virtual std::shared_ptr<HttpOperation> Get(std::string url, HttpOptions options = {}) = 0;
    // Advances transfers without blocking; main thread, once per frame.
    virtual void Poll() = 0;
    virtual size_t InFlight() const = 0;
    // Blocks up to maxMs for socket activity (tools and tests that drive the
    // client without frames; never on the main thread of a running world).
    virtual void WaitForActivity(int maxMs) { (void)maxMs; }
};

// The libcurl implementation.
std::shared_ptr<HttpClient> MakeCurlHttpClient();

// name=value pairs joined by '&', each part percent-encoded as HTML forms do
// (unreserved characters kept, space as '+', every other byte as %XX).
std::string FormEncode(const std::vector<HttpField>& fields);
std::string FormEscape(std::string_view text);

// Whether a request may go to `url`: https anywhere, http only to loopback.
// `why` (optional) receives the reason of a refusal.
bool IsUrlAllowed(std::string_view url, std::string* why = nullptr);
bool IsLoopbackHost(std::string_view host);

// Inside a routine: `co_await engine::WaitForHttp(op);` resumes once the
// operation has completed.
inline detail::PredicateWait WaitForHttp(std::shared_ptr<HttpOperation> op) {
    return WaitUntil([op = std::move(op)] { return !op || op->IsDone(); });
}

// Aborts the operation when it goes out of scope unfinished: a routine that
// ends early (its owner destroyed) takes its transfer with it.
class HttpOperationGuard {
public:
    explicit HttpOperationGuard(std::shared_ptr<HttpOperation> op) : op_(std::move(op)) {}
    HttpOperationGuard(const HttpOperationGuard&) = delete;
    HttpOperationGuard& operator=(const HttpOperationGuard&) = delete;
    ~HttpOperationGuard() {
        if (op_ && !op_->IsDone()) op_->Abort();
    }

private:
    std::shared_ptr<HttpOperation> op_;
};

// The world's HTTP client, polled in the input phase of every frame so that
// routines see completions in the same frame. Tests swap the client.
class HttpService final : public Service {
public:
    explicit HttpService(World& world);
    ~HttpService() override;
    HttpClient& Client();
    void SetClient(std::shared_ptr<HttpClient> client) { client_ = std::move(client); }

    int Order() const override { return -100; }
    bool RunsIn(Phase p) const override { return p == Phase::Input; }
    void Run(Phase phase, World& world) override;

private:
    std::shared_ptr<HttpClient> client_;
};

}  // namespace engine
