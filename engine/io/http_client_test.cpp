/*
 * Checks form encoding and the address rules with tables, then runs real transfers against an HTTP
 * server on a loopback port of the same process. The fixture runs the server on its own thread,
 * with routes that echo, fail, stall, redirect or send a large body. The client makes no progress
 * by itself, so the tests drive it through Await, through direct polls or, in the last test,
 * through the frames of a World.
 */
#include "engine/io/http_client.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <httplib.h>

namespace engine {
namespace {

TEST(FormEncode, EncodesAsHtmlFormsDo) {
    struct Case {
        std::vector<HttpField> fields;
        std::string expected;
    } cases[] = {
        {{}, ""},
        {{{"f", "0"}, {"p", "android"}}, "f=0&p=android"},
        {{{"n", "Ali Veli"}}, "n=Ali+Veli"},
        {{{"t", "a+b&c=d/e"}}, "t=a%2Bb%26c%3Dd%2Fe"},
        {{{"n", "Şükrü"}}, "n=%C5%9E%C3%BCkr%C3%BC"},
        {{{"u", ""}, {"n", ""}}, "u=&n="},
        {{{"k", "-_.~*"}}, "k=-_.~*"},
    };
    // The name with Turkish letters shows that encoding works on UTF-8 bytes: "Ş" is the two bytes
    // C5 9E and becomes "%C5%9E". Empty values keep their "=", and no fields at all give an empty
    // string.
    for (const auto& c : cases) EXPECT_EQ(FormEncode(c.fields), c.expected);
}

TEST(UrlRules, HttpsAnywhereHttpOnlyToLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"https://api.example.com/api/auth/", true},
        {"HTTPS://api.example.com/", true},
        {"http://127.0.0.1:8080/api/auth/", true},
        {"http://127.1.2.3/", true},
        {"http://localhost/x", true},
        {"http://[::1]:9000/", true},
        {"http://api.example.com/api/auth/", false},
        {"http://10.0.0.1/", false},
        {"http://127.0.0.1.example.com/", false},
        {"http://1270.0.0.1/", false},
        {"ftp://127.0.0.1/file", false},
        {"file:///etc/passwd", false},
        {"api.example.com/picture.png", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUrlAllowed(c.url), c.allowed) << c.url;
}

// A loopback HTTP server for the transfers below.
class HttpClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Answers with the content type on the first line and the body after it, so one comparison
        // checks both.
        server_.Post("/echo", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.get_header_value("Content-Type") + "\n" + req.body, "text/plain");
        });
        server_.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no", "text/plain");
        });
        server_.Get("/big", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(std::string(5000, 'x'), "application/octet-stream");
        });
        server_.Get("/stall", [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex_);
            // Holds the answer until TearDown sets release_, or for 5 seconds at most, which
            // outlasts the short time-out and the abort tested below.
            cv_.wait_for(lock, std::chrono::seconds(5), [this] { return release_; });
            res.set_content("late", "text/plain");
        });
        server_.Post("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/landing", 302);
        });
        server_.Post("/kept", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("/echo", 307);
        });
        server_.Get("/landing", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content("GET " + req.body, "text/plain");
        });
        server_.Get("/away", [](const httplib::Request&, httplib::Response& res) {
            res.set_redirect("http://api.example.com/steal", 302);
        });
        server_.Get("/loop", [](const httplib::Request&, httplib::Response& res) { res.set_redirect("/loop", 302); });
        // Binding before the thread starts means the port is known, and connections can be
        // addressed to it, by the time a test builds its first address.
        port_ = server_.bind_to_any_port("127.0.0.1");
        ASSERT_GT(port_, 0);
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        // Wait until it runs: a stop that comes before that is a no-op, and
        // the listening thread would then never end.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!server_.is_running() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(server_.is_running());
        client_ = MakeCurlHttpClient();
    }
    void TearDown() override {
        {
            // Set under the mutex the stalled handler waits with, so the handler cannot miss the
            // change between its check and its sleep. Without the release, stopping the server
            // could wait for that handler to run out its 5 seconds.
            std::lock_guard lock(mutex_);
            release_ = true;
        }
        cv_.notify_all();
        client_.reset();
        server_.stop();
        // The thread does not exist if SetUp failed at the port check, since TearDown runs even
        // then.
        if (thread_.joinable()) thread_.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

    // Drives the client until the operation completes (bounded by real time).
    HttpResponse Await(const std::shared_ptr<HttpOperation>& op) {
        // The limit is longer than the 5 second stall, so a request that wrongly waits for it
        // still ends in a failed check, not a hang.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!op->IsDone() && std::chrono::steady_clock::now() < end) {
            client_->Poll();
            client_->WaitForActivity(20);
        }
        // EXPECT and not ASSERT, because ASSERT returns without a value and this function has to
        // return one. The response is returned by value, so it outlives an operation passed as a
        // temporary.
        EXPECT_TRUE(op->IsDone());
        return op->Response();
    }

    httplib::Server server_;
    std::thread thread_;
    int port_ = 0;
    std::shared_ptr<HttpClient> client_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool release_ = false;
};

TEST_F(HttpClientTest, PostsFormFieldsInOrder) {
    auto op = client_->PostForm(Url("/echo"), {{"f", "0"}, {"p", "android"}, {"n", "Ali Veli"}, {"u", ""}});
    const auto& r = Await(op);
    ASSERT_TRUE(r.Succeeded()) << HttpErrorName(r.error);
    EXPECT_EQ(r.status, 200);
    // The order is that of the list, the space arrives as "+", and the empty field is still sent
    // as "u=".
    EXPECT_EQ(r.body, "application/x-www-form-urlencoded\nf=0&p=android&n=Ali+Veli&u=");
}

TEST_F(HttpClientTest, HttpErrorIsNotATransportFailure) {
    // A 404 is a complete answer: error stays None, and the status and body reach the caller.
    const auto& r = Await(client_->Get(Url("/missing")));
    EXPECT_FALSE(r.IsNetworkError());
    EXPECT_TRUE(r.IsHttpError());
    EXPECT_EQ(r.status, 404);
    EXPECT_EQ(r.body, "no");
}

TEST_F(HttpClientTest, AnswerOverTheCapFails) {
    // The body has 5000 bytes: a cap of 1000 stops it, while a cap of exactly 5000 lets it
    // through, so the limit is inclusive.
    HttpOptions small;
    small.maxBodyBytes = 1000;
    EXPECT_EQ(Await(client_->Get(Url("/big"), small)).error, HttpError::TooLarge);
    HttpOptions enough;
    enough.maxBodyBytes = 5000;
    const auto& r = Await(client_->Get(Url("/big"), enough));
    EXPECT_TRUE(r.Succeeded());
    EXPECT_EQ(r.body.size(), 5000u);
}

TEST_F(HttpClientTest, TotalTimeoutIsATransportFailure) {
    HttpOptions quick;
    // Far below the stall, so only the client's own deadline can end the request.
    quick.totalTimeoutMs = 150;
    const auto& r = Await(client_->Get(Url("/stall"), quick));
    EXPECT_EQ(r.error, HttpError::Timeout);
    EXPECT_TRUE(r.IsNetworkError());
}

TEST_F(HttpClientTest, RedirectsFollowTheBrowserRules) {
    // 302 after a POST goes on as a GET without the body.
    const auto& moved = Await(client_->PostForm(Url("/moved"), {{"t", "secret"}}));
    ASSERT_TRUE(moved.Succeeded());
    // The route writes "GET " followed by the request body, so nothing after the space proves the
    // form was dropped.
    EXPECT_EQ(moved.body, "GET ");
    // 307 repeats the POST with its body.
    const auto& kept = Await(client_->PostForm(Url("/kept"), {{"a", "1"}}));
    ASSERT_TRUE(kept.Succeeded());
    // The content type in the echo shows that the form header is set again for the second hop.
    EXPECT_EQ(kept.body, "application/x-www-form-urlencoded\na=1");
}

TEST_F(HttpClientTest, RedirectToPlainHttpElsewhereIsRefused) {
    // The first request is allowed, being loopback; the refusal comes from checking the redirect's
    // target before any connection to it.
    EXPECT_EQ(Await(client_->Get(Url("/away"))).error, HttpError::Refused);
    // The route redirects to itself, so the default limit of 5 hops ends it.
    EXPECT_EQ(Await(client_->Get(Url("/loop"))).error, HttpError::Transport);
}

TEST_F(HttpClientTest, RefusedAddressesNeverLeaveTheProcess) {
    auto op = client_->Get("http://api.example.com/x");
    // Done without a single Poll: the refusal happens inside Get, and the request is never counted
    // as in flight.
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(op->Response().error, HttpError::Refused);
    EXPECT_EQ(client_->InFlight(), 0u);
    EXPECT_EQ(client_->Get("ftp://127.0.0.1/")->Response().error, HttpError::Refused);
}

TEST_F(HttpClientTest, ClosedPortIsATransportFailure) {
    // A port held bound but not listening: a connect there is refused, and
    // no other process can take the port while the request runs (a port
    // released before the request could be reused by another listener).
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is left at 0, so the system picks a free one, and getsockname reads back which.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    const int port = ntohs(a.sin_port);
    const auto& r = Await(client_->Get("http://127.0.0.1:" + std::to_string(port) + "/"));
    EXPECT_EQ(r.error, HttpError::Transport);
    ::close(fd);
}

TEST_F(HttpClientTest, AbortCompletesOnTheNextPoll) {
    auto op = client_->Get(Url("/stall"));
    int calls = 0;
    op->OnComplete([&](const HttpResponse& r) {
        ++calls;
        EXPECT_EQ(r.error, HttpError::Aborted);
    });
    // Starts the transfer; the stalled route cannot have answered yet. Abort then only marks the
    // operation, and the second Poll is what completes it, runs the callback once and empties the
    // list.
    client_->Poll();
    op->Abort();
    client_->Poll();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(client_->InFlight(), 0u);
}

TEST_F(HttpClientTest, ServicePollsInTheInputPhase) {
    World world;
    auto& http = world.Service<HttpService>();
    // The fixture keeps its own reference to the same client, so the loop can wait on its sockets
    // while the service polls it.
    http.SetClient(client_);
    auto op = http.Client().PostForm(Url("/echo"), {{"x", "1"}});
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!op->IsDone() && std::chrono::steady_clock::now() < end) {
        // WaitForActivity only waits and completes nothing, so the operation can finish only
        // through the service's poll inside Step.
        world.Step(1.f / 60.f);
        client_->WaitForActivity(20);
    }
    ASSERT_TRUE(op->IsDone());
    EXPECT_TRUE(op->Response().Succeeded());
}

}  // namespace
}  // namespace engine
