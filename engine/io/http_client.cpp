/*
 * Runs HTTP requests through a libcurl multi handle without blocking. A request that passes the
 * address rules becomes a Transfer and is handed to curl; Poll then moves the data, turns finished
 * transfers into responses and completes their operations, which ends the wait of routines and
 * runs callbacks. Redirects are followed by hand: the same Transfer is launched again with the
 * next address, under the deadline set at the start. No lock guards transfers or operations, so
 * requests, aborts and polls belong on one thread.
 */
#include "engine/io/http_client.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <mutex>

#include <curl/curl.h>
#include <spdlog/spdlog.h>

namespace engine {

const char* HttpErrorName(HttpError e) {
    switch (e) {
        case HttpError::None: return "none";
        case HttpError::Transport: return "transport failure";
        case HttpError::Timeout: return "timed out";
        case HttpError::TooLarge: return "answer too large";
        case HttpError::Refused: return "address not allowed";
        case HttpError::Aborted: return "aborted";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// ------------------------------------------------------------ HttpOperation

void HttpOperation::OnComplete(std::function<void(const HttpResponse&)> fn) {
    if (done_) {
        if (fn) fn(response_);
        return;
    }
    // There is one slot: a second call before completion replaces the earlier callback.
    onComplete_ = std::move(fn);
}

void HttpOperation::Abort() {
    // Only sets a flag. The client's next Poll drops the transfer and completes the operation, so
    // no callback runs inside Abort.
    if (!done_) abortRequested_ = true;
}

void HttpOperation::Complete(HttpResponse r) {
    // The first result stands; a later one is ignored.
    if (done_) return;
    response_ = std::move(r);
    done_ = true;
    // The response and the flag are set before this, so a callback that asks IsDone, or registers
    // another callback, finds the operation finished. Moving it to a local keeps it alive while it
    // runs.
    if (auto fn = std::move(onComplete_)) fn(response_);
}

// ------------------------------------------------------------- form & URLs

std::string FormEscape(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    // Unsigned, because isalnum does not accept arbitrary negative values and c >> 4 must be an
    // index from 0 to 15: the byte 0xC5 becomes "%C5".
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '*') {
            out.push_back(static_cast<char>(c));
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string FormEncode(const std::vector<HttpField>& fields) {
    std::string out;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) out.push_back('&');
        out += FormEscape(fields[i].name);
        out.push_back('=');
        out += FormEscape(fields[i].value);
    }
    return out;
}

bool IsLoopbackHost(std::string_view host) {
    std::string h(host);
    std::transform(h.begin(), h.end(), h.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (h == "localhost" || h == "::1" || h == "[::1]") return true;
    // 127.0.0.0/8 written as a dotted quad.
    int parts = 0, value = -1;
    bool first127 = false;
    // Runs one step past the last character, so the end of the text closes the last part just as a
    // dot closes the others.
    for (size_t i = 0; i <= h.size(); ++i) {
        if (i == h.size() || h[i] == '.') {
            // value is -1 until a digit is read, so an empty part, as in "127..0.1", or an empty
            // host fails here.
            if (value < 0 || value > 255) return false;
            if (parts == 0) first127 = value == 127;
            ++parts;
            value = -1;
        } else if (std::isdigit(static_cast<unsigned char>(h[i]))) {
            value = (value < 0 ? 0 : value * 10) + (h[i] - '0');
            // Checked at every digit, so a long number cannot overflow: "1270" fails at its fourth
            // digit.
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4 && first127;
}

namespace {

struct UrlParts {
    std::string scheme, host, port, path;
};

bool ParseUrl(std::string_view url, UrlParts& out) {
    CURLU* u = curl_url();
    if (!u) return false;
    std::string s(url);
    // The copy gives curl the terminated string it needs. With no flags set, curl does not guess a
    // missing scheme, so a bare host and path is not accepted.
    bool ok = curl_url_set(u, CURLUPART_URL, s.c_str(), 0) == CURLUE_OK;
    auto get = [&](CURLUPart part, std::string& dst) {
        char* p = nullptr;
        // A part that is absent, such as the port, leaves dst empty. The string curl hands out
        // must be freed with curl_free.
        if (curl_url_get(u, part, &p, 0) == CURLUE_OK && p) {
            dst = p;
            curl_free(p);
        }
    };
    if (ok) {
        get(CURLUPART_SCHEME, out.scheme);
        get(CURLUPART_HOST, out.host);
        get(CURLUPART_PORT, out.port);
        get(CURLUPART_PATH, out.path);
    }
    curl_url_cleanup(u);
    return ok && !out.scheme.empty() && !out.host.empty();
}

// scheme://host[:port]/path: what may appear in a log (no query, no user info).
std::string LoggableUrl(std::string_view url) {
    UrlParts p;
    if (!ParseUrl(url, p)) return "<unparsable address>";
    return p.scheme + "://" + p.host + (p.port.empty() ? "" : ":" + p.port) + p.path;
}

}  // namespace

bool IsUrlAllowed(std::string_view url, std::string* why) {
    UrlParts p;
    if (!ParseUrl(url, p)) {
        if (why) *why = "not an absolute address";
        return false;
    }
    std::string scheme = p.scheme;
    std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (scheme == "https") return true;
    if (scheme == "http") {
        // An IPv6 host comes from curl in its brackets, which is why IsLoopbackHost knows "[::1]"
        // too.
        if (IsLoopbackHost(p.host)) return true;
        if (why) *why = "plain http is only allowed to loopback hosts";
        return false;
    }
    if (why) *why = "scheme " + scheme + " is not allowed";
    return false;
}

// --------------------------------------------------------------- libcurl

namespace {

using SteadyClock = std::chrono::steady_clock;

// One request across all its redirect hops. The easy handle and the headers belong to the current
// hop; the operation, options, hop count and deadline last for the whole chain. Curl keeps a
// pointer to this object for WriteBody, so it must not move: the client holds it by unique_ptr,
// and a growing list moves only that pointer.
struct Transfer {
    std::shared_ptr<HttpOperation> op;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool post = false;
    std::string url;
    std::string body;
    HttpOptions options;
    std::string received;
    bool tooLarge = false;
    int redirects = 0;
    SteadyClock::time_point deadline;
};

size_t WriteBody(char* data, size_t size, size_t n, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t bytes = size * n;
    // A body of exactly maxBodyBytes passes. The flag lets Finish tell this stop from other write
    // errors.
    if (t->received.size() + bytes > t->options.maxBodyBytes) {
        t->tooLarge = true;
        return 0;  // aborts the transfer with CURLE_WRITE_ERROR
    }
    t->received.append(data, bytes);
    return bytes;
}

class CurlHttpClient final : public HttpClient {
public:
    CurlHttpClient() {
        static std::once_flag once;
        // Process-wide setup shared by all clients, done once even if several threads make
        // clients.
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi_ = curl_multi_init();
    }
    ~CurlHttpClient() override {
        // The easy handles must leave the multi handle before that is cleaned up.
        for (auto& t : transfers_) Release(*t);
        transfers_.clear();
        if (multi_) curl_multi_cleanup(multi_);
    }

    std::shared_ptr<HttpOperation> PostForm(std::string url, std::vector<HttpField> form,
                                            HttpOptions options) override {
        return Start(std::move(url), true, FormEncode(form), options);
    }
    std::shared_ptr<HttpOperation> Get(std::string url, HttpOptions options) override {
        return Start(std::move(url), false, {}, options);
    }
    size_t InFlight() const override { return transfers_.size(); }
    void WaitForActivity(int maxMs) override {
        // With nothing in flight curl_multi_poll would sleep for the whole maxMs, so it is
        // skipped.
        if (multi_ && !transfers_.empty()) curl_multi_poll(multi_, nullptr, 0, maxMs, nullptr);
    }

    void Poll() override {
        if (!multi_) return;
        std::vector<std::pair<std::shared_ptr<HttpOperation>, HttpResponse>> finished;

        // Aborts are taken before curl moves any data, so an aborted transfer reports Aborted even
        // if its answer could have arrived during this poll.
        for (auto it = transfers_.begin(); it != transfers_.end();) {
            if ((*it)->op->AbortRequested()) {
                HttpResponse r;
                r.error = HttpError::Aborted;
                finished.emplace_back((*it)->op, std::move(r));
                Release(**it);
                it = transfers_.erase(it);
            } else {
                ++it;
            }
        }

        int running = 0;
        curl_multi_perform(multi_, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = std::find_if(transfers_.begin(), transfers_.end(),
                                   [&](const auto& t) { return t->easy == msg->easy_handle; });
            if (it == transfers_.end()) continue;
            Transfer& t = **it;
            HttpResponse r;
            // The message is no longer valid once its handle is removed, so the result is passed
            // by value before any Release. On false the transfer stays in the list with a new easy
            // handle, which the next Poll drives.
            if (Finish(t, msg->data.result, r)) {
                finished.emplace_back(t.op, std::move(r));
                Release(t);
                transfers_.erase(it);
            }
        }
        // Callbacks last: they may start new requests.
        for (auto& [op, r] : finished) op->Complete(std::move(r));
    }

private:
    std::shared_ptr<HttpOperation> Start(std::string url, bool post, std::string body, HttpOptions options) {
        auto op = std::make_shared<HttpOperation>();
        std::string why;
        // A refused or failed start returns an operation that is already done and never enters the
        // list, so a callback registered on it runs at once.
        if (!IsUrlAllowed(url, &why)) {
            spdlog::warn("http: refused {}: {}", LoggableUrl(url), why);
            HttpResponse r;
            r.error = HttpError::Refused;
            op->Complete(std::move(r));
            return op;
        }
        auto t = std::make_unique<Transfer>();
        t->op = op;
        t->post = post;
        t->url = std::move(url);
        t->body = std::move(body);
        t->options = options;
        t->deadline = SteadyClock::now() + std::chrono::milliseconds(options.totalTimeoutMs);
        if (!Launch(*t)) {
            HttpResponse r;
            r.error = HttpError::Transport;
            Release(*t);
            op->Complete(std::move(r));
            return op;
        }
        transfers_.push_back(std::move(t));
        return op;
    }

    bool Launch(Transfer& t) {
        if (!multi_) return false;
        // Each hop gets what is left of the total: of 30000 ms with 25000 spent, the next hop has
        // 5000, which also lowers its connect limit from 10000 to 5000.
        const auto remaining =
            std::chrono::duration_cast<std::chrono::milliseconds>(t.deadline - SteadyClock::now()).count();
        // Curl reads a time-out of 0 as no limit, so a spent deadline must stop here.
        if (remaining <= 0) return false;
        t.easy = curl_easy_init();
        if (!t.easy) return false;
        CURL* e = t.easy;
        curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        // Redirects are followed here, hop by hop, so that each hop passes the
        // same scheme and host rules as the first address.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
        curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(std::min<int64_t>(t.options.connectTimeoutMs, remaining)));
        curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(remaining));
        // Stops early when the server announces a larger size; WriteBody catches answers that do
        // not announce theirs.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.options.maxBodyBytes));
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &WriteBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        if (t.post) {
            // Curl does not copy the header list, so it stays in the Transfer until Release.
            t.headers = curl_slist_append(t.headers, "Content-Type: application/x-www-form-urlencoded");
            curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers);
            // The size must be set before COPYPOSTFIELDS, which copies that many bytes at once.
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(t.body.size()));
            curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, t.body.c_str());
        } else {
            curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
        }
        return curl_multi_add_handle(multi_, e) == CURLM_OK;
    }

    void Release(Transfer& t) {
        // Clears what it frees, so a second call does no harm: Poll releases again after a
        // redirect that could not be launched. The headers go after the handle that uses them.
        if (t.easy) {
            if (multi_) curl_multi_remove_handle(multi_, t.easy);
            curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headers) {
            curl_slist_free_all(t.headers);
            t.headers = nullptr;
        }
    }

    // Returns false when the transfer goes on (a redirect hop was started).
    bool Finish(Transfer& t, CURLcode code, HttpResponse& r) {
        const std::string where = LoggableUrl(t.url);
        if (code != CURLE_OK) {
            // The cap shows as a write error when WriteBody stops the transfer, or as
            // FILESIZE_EXCEEDED when curl does.
            if (t.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
                r.error = HttpError::TooLarge;
            else if (code == CURLE_OPERATION_TIMEDOUT)
                r.error = HttpError::Timeout;
            else if (code == CURLE_UNSUPPORTED_PROTOCOL)
                r.error = HttpError::Refused;
            else
                r.error = HttpError::Transport;
            spdlog::warn("http: {} {} failed: {} ({})", t.post ? "POST" : "GET", where, HttpErrorName(r.error),
                         curl_easy_strerror(code));
            return true;
        }
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (status == 301 || status == 302 || status == 303 || status == 307 || status == 308) {
            char* location = nullptr;
            curl_easy_getinfo(t.easy, CURLINFO_REDIRECT_URL, &location);
            if (location && *location) {
                // Copied now, because location belongs to the easy handle that Release frees
                // below.
                std::string next = location;
                std::string why;
                // With a limit of 5, five hops are followed and a sixth redirect answer ends the
                // request.
                if (t.redirects >= t.options.maxRedirects) {
                    r.error = HttpError::Transport;
                    spdlog::warn("http: {} too many redirects", where);
                    return true;
                }
                if (!IsUrlAllowed(next, &why)) {
                    r.error = HttpError::Refused;
                    spdlog::warn("http: redirect from {} to {} refused: {}", where, LoggableUrl(next), why);
                    return true;
                }
                // As browsers do: 303, and 301/302 after a POST, go on as GET.
                if (status != 307 && status != 308) {
                    t.post = false;
                    t.body.clear();
                }
                Release(t);
                t.url = std::move(next);
                // Drops the redirect page's own body, which would otherwise precede the next
                // answer and count against its cap.
                t.received.clear();
                ++t.redirects;
                if (!Launch(t)) {
                    // Launch does not tell why it failed, so the clock decides between the two
                    // errors.
                    r.error = SteadyClock::now() >= t.deadline ? HttpError::Timeout : HttpError::Transport;
                    return true;
                }
                return false;
            }
        }
        // A redirect status without a location also gets here and is handed over as an ordinary
        // answer with its 3xx status.
        r.status = status;
        r.body = std::move(t.received);
        char* ct = nullptr;
        if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_TYPE, &ct) == CURLE_OK && ct) r.contentType = ct;
        r.effectiveUrl = t.url;
        if (status >= 400) spdlog::warn("http: {} {} answered {}", t.post ? "POST" : "GET", where, status);
        return true;
    }

    CURLM* multi_ = nullptr;
    std::vector<std::unique_ptr<Transfer>> transfers_;
};

}  // namespace

std::shared_ptr<HttpClient> MakeCurlHttpClient() { return std::make_shared<CurlHttpClient>(); }

// ------------------------------------------------------------- HttpService

HttpService::HttpService(World&) {}
HttpService::~HttpService() = default;

HttpClient& HttpService::Client() {
    // Made on first use unless SetClient came earlier; until there is a client, Run has nothing to
    // poll.
    if (!client_) client_ = MakeCurlHttpClient();
    return *client_;
}

void HttpService::Run(Phase, World&) {
    if (client_) client_->Poll();
}

}  // namespace engine
