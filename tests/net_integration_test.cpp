// The client's game-server connection against a scripted server on loopback:
// real TCP, a manual clock for the delivery thread, bounded waits only.

#include <atomic>
#include <thread>

#include <gtest/gtest.h>

#include "core/events/custom_events.hpp"
#include "core/net/socket_controller.hpp"
#include "core/services/tutorial_services.hpp"
#include "tests/fake_game_server.hpp"
#include "tests/net_test_support.hpp"

namespace okeytest {
namespace {

using namespace Network;
using namespace Records;
namespace Events = Observer::CustomEvents;

// Used as the step in the last argument of successive server messages, so that 1 * kMs, 2 * kMs
// and so on rise in the order of sending.
constexpr int64_t kMs = 1'000'000;

// Joins a real SocketController to a scripted server over loopback. The controller's hooks write
// into this fixture (recorder, toast list, tutorial flag) and may do so from the connection's
// threads, so the members they touch must outlive the controller and be readable while it runs.
struct NetTest : ::testing::Test {
    FakeGameServer server;
    // One clock shared by the recorder and the controller, so the times from events.TimeOf can be
    // compared directly with clock->MonotonicMs(). It is moved by pumping, so real waiting alone
    // brings no timeout nearer.
    std::shared_ptr<engine::ManualClock> clock = std::make_shared<engine::ManualClock>(0, 1'767'225'600'000);
    PostRecorder events;
    std::vector<std::pair<std::string, bool>> toasts;
    // Guards toasts: the hook appends during a delivery pass while the test thread may be reading
    // the list.
    std::mutex toastMutex;
    // Read by its hook at the moment of each call, so a test can log in over the network first and
    // switch the mode afterwards.
    std::atomic<bool> tutorialMode{false};
    // Declared last, so even plain destruction would end it before the members its hooks refer to.
    std::unique_ptr<SocketController> controller;

    // Builds the controller and gives it a connection record, but opens nothing: each test decides
    // when to connect, mostly through Login. The fixed hook answers come back in the AUTHORIZE
    // request, where language code 2 becomes "lang":2.
    void SetUp() override {
        // Must come before anything can post, or the recorded times would not be on the test's
        // clock.
        events.SetClock(clock);
        SocketController::Hooks h;
        h.post = [this](std::string_view k, Observer::EventData d) { events.Add(k, std::move(d)); };
        h.toast = [this](const std::string& t, bool p) {
            std::lock_guard lock(toastMutex);
            toasts.emplace_back(t, p);
        };
        h.currentUserId = [] { return std::string("me"); };
        // Not being a Facebook user is what makes isGuest true in the expected LoginRequest.
        h.isFacebookUser = [] { return false; };
        h.languageCode = [] { return 2; };
        h.platform = [] { return std::string("ios"); };
        h.isTutorialMode = [this] { return tutorialMode.load(); };
        h.appBundleVersion = "1.0.7";
        h.clock = clock;
        controller = std::make_unique<SocketController>(std::move(h));
        Gateway g;
        g.success = true;
        g.token = "session-token";
        g.host = " " + server.host() + " ";  // trimmed before the look-up
        g.port = server.port();
        // ConnectToServer needs this record: without one it opens no connection and calls the
        // cannot-reconnect hook, as a later test shows.
        controller->SetConnectedGame(g);
    }
    // Ends the controller explicitly while the server, the clock and everything the hooks capture
    // through this are still alive.
    void TearDown() override { controller.reset(); }

    // Connects and waits for the AUTHORIZE frame on client `index`.
    void Login(size_t index = 0) {
        // `index` is the number the server gives the new client, counted from 0 over the whole
        // test, so loops pass server.ClientCount() as read just before. AUTHORIZE is received but
        // not answered. A failed ASSERT in here fails the test but returns only from Login, not
        // from the test that called it.
        controller->ConnectToServer();
        ASSERT_TRUE(server.WaitForClients(index + 1));
        ASSERT_TRUE(server.WaitForFrames(index, 1));
    }
    // Valid only once ConnectToServer has made a connection. Each further connect replaces the
    // current one, so call this again after a Login instead of keeping the reference.
    SocketConnection& Conn() { return *controller->gameConnection(); }
    // Runs delivery passes until `done` holds. The clock advances with the passes, so a condition
    // on MonotonicMs comes true after enough of them; maxPasses makes a condition that never holds
    // fail the test instead of hanging it.
    bool PumpUntil(const std::function<bool()>& done, int maxPasses = 100) { return Pump(*clock, Conn(), done, maxPasses); }
    // Sends a sentinel request and waits for it, so that every frame written
    // before it has arrived too.
    std::vector<ClientFrame> FramesThroughSentinel(size_t client) {
        // The sentinel works because one connection's frames arrive in the order they were
        // written. The result still includes AUTHORIZE, so a size of 1 means that nothing else was
        // sent. The sentinel is removed from the returned copy only and stays in the server's own
        // list, which later counts must allow for.
        const size_t before = server.Frames(client).size();
        controller->SendGetCCU();
        EXPECT_TRUE(server.WaitForFrames(client, before + 1));
        auto frames = server.Frames(client);
        // If a late frame is the one that satisfied the wait, the last frame may not be the
        // sentinel; this check then reports it instead of letting the wrong frame be dropped.
        EXPECT_EQ(frames.back().cmd, static_cast<int>(Commands::CCU));
        frames.pop_back();
        return frames;
    }
};

TEST_F(NetTest, ConnectPostsGameConnectedAndAuthorizes) {
    Login();
    const auto frames = server.Frames(0);
    // The values come from SetUp: the token from the gateway record, the platform, language and
    // bundle version from the hooks.
    LoginRequest expected{"session-token", "ios", 13, true, 2, GameType::ZARVEL, "1.0.7"};
    EXPECT_EQ(frames[0].raw,
              EncodeRequestFrame(Request(Commands::AUTHORIZE, WriteRecord(expected), RequestType::GAME_MESSAGE)));
    // The frame above is built with the client's own encoder and writer, so a mistake in those
    // would appear on both sides. The literal text pins the field names, their order and the enum
    // value 0 for ZARVEL independently.
    EXPECT_EQ(frames[0].body,
              R"({"token":"session-token","platform":"ios","version":13,"isGuest":true,"lang":2,"gameType":0,"appVersion":"1.0.7"})");
    // The server having the AUTHORIZE frame does not prove that the post has been recorded, hence
    // a wait. It needs no pumping, since GAME_CONNECTED does not depend on the clock.
    ASSERT_TRUE(events.WaitFor(Events::GAME_CONNECTED));
    EXPECT_EQ(*events.Posts()[0].data.As<std::string>(), "null");
    EXPECT_TRUE(controller->IsConnected());
}

TEST_F(NetTest, MessagesArriveInOrderWhateverTheSplit) {
    Login();
    Bytes stream;
    AppendServerFrame(stream, FakeGameServer::Message(Commands::THROW_CARD,
                                                      R"({"card":{"number":12,"bucket":0,"type":3},"side":2,"nextSide":3,"remainedCount":40})",
                                                      true, 1 * kMs));
    AppendServerFrame(stream, FakeGameServer::Message(Commands::CCU, R"({"ccu":321})", true, 2 * kMs));
    AppendServerFrame(stream, FakeGameServer::Message(Commands::ADD_BOT, "bot-1", true, 3 * kMs));
    // Split inside the first length field, inside a header, inside a body and
    // right after a frame.
    ASSERT_TRUE(server.SendInParts(0, stream, {1, 2, 3, 11, 30, 60, 107, 109}));
    ASSERT_TRUE(server.SendKeepAlive(0));
    // Several frames in one write.
    ASSERT_TRUE(server.SendFrames(0, {FakeGameServer::Message(Commands::FRIEND_ONLINE, "u1", true, 4 * kMs),
                                      FakeGameServer::Message(Commands::FRIEND_OFFLINE, "u2", true, 5 * kMs)}));
    // Waiting for the last message sent is enough: delivery keeps the order, so the earlier ones
    // have been posted by then.
    ASSERT_TRUE(PumpUntil([&] { return events.Count(Events::FRIEND_OFFLINE) == 1; }));
    const auto posts = events.Posts();
    ASSERT_EQ(posts.size(), 6u);  // GAME_CONNECTED plus five messages; the keep-alive posts nothing
    EXPECT_EQ(events.Keys(), (std::vector<std::string>{"GAME_CONNECTED", "THROW_CARD", "CCU", "ADD_BOT", "FRIEND_ONLINE",
                                                       "FRIEND_OFFLINE"}));
    EXPECT_EQ(posts[1].data.As<ThrowCardResponse>()->remainedCount, 40);
    EXPECT_EQ(posts[2].data.As<CCUResponse>()->ccu, 321);
    // The body of ADD_BOT is plain text and is posted as a string, while THROW_CARD and CCU are
    // parsed into their record types.
    EXPECT_EQ(*posts[3].data.As<std::string>(), "bot-1");
}

TEST_F(NetTest, KeepAliveFromThirtySecondsAndDropAtForty) {
    Login();
    // A first delivered message gives the silence a known start. It also matters for the
    // keep-alives: the next test shows that a client still waiting for its first answer sends
    // none.
    ASSERT_TRUE(server.SendFrame(0, FakeGameServer::Message(Commands::CCU, R"({"ccu":1})", true, 1 * kMs)));
    ASSERT_TRUE(PumpUntil([&] { return events.Count(Events::CCU) == 1; }));
    // Silence counts from the delivery itself, not from when the test saw it.
    const int64_t deliveredAt = events.TimeOf(Events::CCU);
    // Stops 200 ms short of the 30 s mark, so a keep-alive that starts too early would show up in
    // the next check.
    ASSERT_TRUE(PumpUntil([&] { return clock->MonotonicMs() >= deliveredAt + 29'800; }, 400));
    EXPECT_EQ(FramesThroughSentinel(0).size(), 1u);  // only AUTHORIZE so far

    // Keep-alives every pass from 30 s on.
    ASSERT_TRUE(PumpUntil([&] { return clock->MonotonicMs() >= deliveredAt + 39'500; }, 200));
    // From 30 s to 39.5 s is 9.5 s, which at one keep-alive per 100 ms makes about 95. The bounds
    // of 90 and 97 leave room for a few passes either way. The sentinel sent at 29.8 s did not
    // restart the count, because only what the server sends breaks the silence.
    ASSERT_TRUE(server.WaitForFrames(0, 2 + 90));  // AUTHORIZE, the sentinel, the keep-alives
    int keepAlives = 0;
    for (const auto& f : server.Frames(0)) {
        if (!f.keepAlive) continue;
        ++keepAlives;
        // The first four bytes hold the length of what follows, here 2, so a keep-alive is six
        // bytes in all.
        EXPECT_EQ(f.raw, (Bytes{0, 0, 0, 2, 0, 0}));
    }
    EXPECT_GE(keepAlives, 90);
    EXPECT_LE(keepAlives, 97);
    EXPECT_FALSE(events.Count(Events::GAME_DISCONNECTED));

    // The drop at 40 s.
    ASSERT_TRUE(PumpUntil([&] { return events.Count(Events::GAME_DISCONNECTED) > 0; }, 20));
    // The lower bound catches a drop that comes early; the upper one allows 200 ms because the
    // limit is noticed in a delivery pass, not at the exact millisecond.
    EXPECT_GE(events.TimeOf(Events::GAME_DISCONNECTED) - deliveredAt, 40'000);
    EXPECT_LE(events.TimeOf(Events::GAME_DISCONNECTED) - deliveredAt, 40'200);
    ASSERT_TRUE(server.WaitForClientClosed(0));
    EXPECT_FALSE(controller->IsConnected());
}

// Covers the wait for the first answer, where the silence is counted from the connect because no
// message has been delivered yet. Both rounds must end within the same 40 s to 40.2 s window.
TEST_F(NetTest, LoginNeverAnsweredIsDroppedFortySecondsAfterTheConnect) {
    // The server's own keep-alives are no answer: they do not hold off the drop.
    struct Case {
        const char* name;
        bool serverKeepAliveAt20s;
    };
    for (const Case c : {Case{"silent server", false}, Case{"server sending only keep-alives", true}}) {
        SCOPED_TRACE(c.name);
        const size_t client = server.ClientCount();
        // The recorder keeps the events of earlier rounds, so each round waits for the count to
        // exceed what it found at its start.
        const size_t before = events.Count(Events::GAME_DISCONNECTED);
        // Read before Login, which does not pump: the clock stands still until the first pass, so
        // this is also the time of the connect.
        const int64_t connectedAt = clock->MonotonicMs();
        Login(client);
        // Starting as true in the silent round keeps the lambda from sending anything.
        bool keepAliveSent = !c.serverKeepAliveAt20s;
        ASSERT_TRUE(PumpUntil(
            [&] {
                // Sends one keep-alive halfway through and tries again on the next pass if the
                // send failed. If it restarted the silence, the drop would come near 60 s instead
                // of 40 s and miss the upper bound.
                if (!keepAliveSent && clock->MonotonicMs() >= connectedAt + 20'000)
                    keepAliveSent = server.SendKeepAlive(client);
                return events.Count(Events::GAME_DISCONNECTED) > before;
            },
            500));
        // Pumping stopped as soon as the drop was recorded, so the newest post is the drop.
        const int64_t droppedAt = events.Posts().back().atMs;
        EXPECT_GE(droppedAt - connectedAt, 40'000);
        EXPECT_LE(droppedAt - connectedAt, 40'200);
        ASSERT_TRUE(server.WaitForClientClosed(client));
        EXPECT_FALSE(controller->IsConnected());
        // The client waited for the answer without keep-alives of its own.
        const auto frames = server.Frames(client);
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].cmd, static_cast<int>(Commands::AUTHORIZE));
    }
}

// The close may reach the client while messages are still queued. Complete messages must be posted
// first, in order, and GAME_DISCONNECTED last; an incomplete frame at the end is discarded without
// a post.
TEST_F(NetTest, MessagesSentBeforeTheCloseAreDeliveredBeforeTheDrop) {
    const Bytes authorize = EncodeServerFrame(FakeGameServer::Message(Commands::AUTHORIZE, R"({"user":{"id":"u1"}})", true, 1));
    Bytes three;
    AppendServerFrame(three, FakeGameServer::Message(Commands::CCU, R"({"ccu":1})", true, 1));
    AppendServerFrame(three, FakeGameServer::Message(Commands::CCU, R"({"ccu":2})", true, 2));
    AppendServerFrame(three, FakeGameServer::Message(Commands::ADD_BOT, "bot", true, 3));
    Bytes withHalf = three;
    const Bytes half = EncodeServerFrame(FakeGameServer::Message(Commands::CCU, R"({"ccu":9})", true, 4));
    // Twelve bytes are the 4-byte length field and eight bytes after it, so the fourth frame
    // announces more than ever arrives. If it were delivered, a third CCU would appear among the
    // keys.
    withHalf.insert(withHalf.end(), half.begin(), half.begin() + 12);
    struct Case {
        const char* name;
        Bytes stream;
        std::vector<std::string> keys;  // after GAME_CONNECTED
    };
    const std::vector<Case> cases = {
        {"the login answer, then the close", authorize, {"AUTHORIZE", "GAME_DISCONNECTED"}},
        {"three messages, then the close", three, {"CCU", "CCU", "ADD_BOT", "GAME_DISCONNECTED"}},
        {"three messages and half of one, then the close", withHalf, {"CCU", "CCU", "ADD_BOT", "GAME_DISCONNECTED"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorder is shared by the rounds; this position marks where the events of the
        // current one begin.
        const size_t start = events.Keys().size();
        const size_t dropsBefore = events.Count(Events::GAME_DISCONNECTED);
        const size_t client = server.ClientCount();
        Login(client);
        // Each earlier round left one GAME_CONNECTED behind, so this round's own is number client
        // + 1. In the second round client is 1 and the wait is for two.
        ASSERT_TRUE(events.WaitFor(Events::GAME_CONNECTED, client + 1));
        // The whole stream is sent before the close; what is incomplete in the third case is the
        // stream itself.
        ASSERT_TRUE(server.SendPartThenClose(client, c.stream, c.stream.size()));
        ASSERT_TRUE(PumpUntil([&] { return events.Count(Events::GAME_DISCONNECTED) > dropsBefore; }));
        // The drop may be posted before the connection's threads have finished. Waiting for them
        // means that the keys and the queue count read below no longer change.
        ASSERT_TRUE(Conn().WaitStopped(5000));
        auto keys = events.Keys();
        // Removes what earlier rounds posted, leaving GAME_CONNECTED and then the expected keys.
        keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(start));
        ASSERT_FALSE(keys.empty());
        EXPECT_EQ(keys.front(), "GAME_CONNECTED");
        keys.erase(keys.begin());
        EXPECT_EQ(keys, c.keys);
        EXPECT_EQ(Conn().QueuedCount(), 0u);
    }
}

TEST_F(NetTest, FloodPastTheQueueBudgetDropsTheConnection) {
    // Nothing is delivered meanwhile (the test does not pump): what the
    // server sends waits in the queue until the budget is spent.
    Bytes bigFrames;
    // Header and body together come to exactly kMaxFrameLength, so each frame is still acceptable
    // by itself and the drop has to come from the total in the queue.
    const std::string body(static_cast<size_t>(kMaxFrameLength - kServerHeaderLength), 'x');
    for (int i = 0; i < 6; ++i) AppendServerFrame(bigFrames, FakeGameServer::Message(Commands::CCU, body, true, i + 1));
    Bytes keepAlives;
    // A keep-alive has no body, so what it costs the budget is the fixed overhead per queued
    // message. The division gives how many fill the budget, and the extra 1000 go past it. Without
    // that overhead a flood of tiny frames would hardly count.
    const size_t keepAliveCount = kMaxQueuedBytes / SocketConnection::kQueuedMessageOverhead + 1000;
    for (size_t i = 0; i < keepAliveCount; ++i) keepAlives.insert(keepAlives.end(), {0, 0, 0, 2, 0, 0});
    struct Case {
        const char* name;
        // A reference, so the large streams are not copied for each case; both are locals that
        // outlive the loop.
        const Bytes& stream;
    };
    for (const Case c : {Case{"frames of the longest length", bigFrames}, Case{"a flood of keep-alives", keepAlives}}) {
        SCOPED_TRACE(c.name);
        const size_t client = server.ClientCount();
        const size_t before = events.Count(Events::GAME_DISCONNECTED);
        Login(client);
        server.SendRaw(client, c.stream);  // fails once the client has hung up
        // Waited for without pumping, because the budget is enforced while receiving and not in a
        // delivery pass. The limit is longer than elsewhere since a lot of data has to cross
        // first.
        ASSERT_TRUE(events.WaitFor(Events::GAME_DISCONNECTED, before + 1, 20000));
        EXPECT_TRUE(server.WaitForClientClosed(client));
        // The controller still holds the dropped connection here, so its final queue state can be
        // read.
        EXPECT_LE(Conn().QueuedBytes(), kMaxQueuedBytes);
        EXPECT_EQ(Conn().QueuedCount(), 0u);  // given up with the connection
        EXPECT_EQ(events.Count(Events::CCU), 0u);
    }
}

// The frames here have an acceptable length but would expand into far too many records. The limit
// applies when the body is parsed, and exceeding it ends the connection instead of just skipping
// the message.
TEST_F(NetTest, MessageThatWouldMakeTooMuchDropsTheConnection) {
    std::string emptyObjects = "[";  // 7.5 MB of "{}," : two and a half million records
    for (int i = 0; i < 2'500'000; ++i) emptyObjects += i ? ",{}" : "{}";
    emptyObjects += "]";
    std::string rooms = R"({"user":{"id":"u1"},"rooms":[)";
    // 30,000 empty rooms take only about 90 KB of text, so it is the number of records to build,
    // not the bytes received, that is too much.
    for (int i = 0; i < 30'000; ++i) rooms += i ? ",{}" : "{}";
    rooms += "]}";
    struct Case {
        const char* name;
        Commands cmd;
        const std::string& body;
    };
    for (const Case c : {Case{"a table list of empty records", Commands::GET_ROOM_TABLES, emptyObjects},
                         Case{"a login answer with too many rooms", Commands::AUTHORIZE, rooms}}) {
        SCOPED_TRACE(c.name);
        const size_t client = server.ClientCount();
        const size_t drops = events.Count(Events::GAME_DISCONNECTED);
        // Counts the posts under the command's own event name so far, so that the check below sees
        // only what this round adds.
        const size_t key = events.Count(CommandName(c.cmd).value());
        Login(client);
        ASSERT_TRUE(server.SendFrame(client, FakeGameServer::Message(c.cmd, c.body, true, 1)));
        // Pumped, unlike the flood and bad-length tests: the body is parsed in a delivery pass,
        // and the drop follows from that.
        ASSERT_TRUE(PumpUntil([&] { return events.Count(Events::GAME_DISCONNECTED) > drops; }));
        EXPECT_TRUE(server.WaitForClientClosed(client));
        // A login answer is refused (posted without a record); nothing else is posted.
        const auto posts = events.Posts();
        EXPECT_EQ(events.Count(CommandName(c.cmd).value()), key + (c.cmd == Commands::AUTHORIZE ? 1 : 0));
        for (const auto& p : posts) EXPECT_FALSE(p.data.Is<AuthorizeResponse>());
    }
}

TEST_F(NetTest, CloseInTheMiddleOfAFrameDisconnectsAndDeliversNothing) {
    Login();
    const Bytes frame = EncodeServerFrame(FakeGameServer::Message(Commands::CCU, R"({"ccu":5})", true, 1));
    // Ten bytes are the 4-byte length field and six bytes more, so the frame has begun but cannot
    // be delivered.
    ASSERT_TRUE(server.SendPartThenClose(0, frame, 10));
    // No pumping is needed, as no complete message is queued ahead of the drop.
    ASSERT_TRUE(events.WaitFor(Events::GAME_DISCONNECTED));
    ASSERT_TRUE(Conn().WaitStopped(5000));
    EXPECT_EQ(events.Count(Events::CCU), 0u);
    EXPECT_EQ(Conn().QueuedCount(), 0u);
}

// Just the four length bytes are sent, so the client has to refuse on the length alone. Zero is
// less than even a keep-alive's 2; 0x7FFFFFFF announces 2,147,483,647 bytes, which a client that
// waited for the body or reserved room for it would not get past.
TEST_F(NetTest, ImpossibleFrameLengthDropsTheConnection) {
    for (const Bytes& bad : {Bytes{0, 0, 0, 0}, Bytes{0x7F, 0xFF, 0xFF, 0xFF}}) {
        const size_t client = server.ClientCount();
        Login(client);
        const size_t before = events.Count(Events::GAME_DISCONNECTED);
        ASSERT_TRUE(server.SendRaw(client, bad));
        ASSERT_TRUE(events.WaitFor(Events::GAME_DISCONNECTED, before + 1));
        EXPECT_TRUE(server.WaitForClientClosed(client));
    }
}

// Several threads may call the senders at once. Each frame must reach the socket in one piece, and
// the frames of one thread must keep their order; how the threads mix with each other is left
// open.
TEST_F(NetTest, FramesFromManyThreadsNeverInterleave) {
    Login();
    constexpr int kThreads = 4, kEach = 150;
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t)
        writers.emplace_back([&, t] {
            // Each text names its writer and its number and is padded to a different length:
            // number 17 of writer 2 is "t2-17" and 217 x's. Bytes mixed in from another frame
            // would therefore break the text or the framing.
            for (int i = 0; i < kEach; ++i)
                controller->SendChatMessage("t" + std::to_string(t) + "-" + std::to_string(i) + std::string(200 + i, 'x'));
        });
    for (auto& w : writers) w.join();
    // 4 writers with 150 messages each make 600 frames, and AUTHORIZE is one more.
    ASSERT_TRUE(server.WaitForFrames(0, 1 + kThreads * kEach));
    // next[t] is the number expected next from writer t; it rises by one with each of that
    // writer's frames, whatever comes from the others in between.
    std::vector<int> next(kThreads, 0);
    const auto frames = server.Frames(0);
    // Starts at 1 because frame 0 is AUTHORIZE.
    for (size_t i = 1; i < frames.size(); ++i) {
        const auto& f = frames[i];
        ASSERT_EQ(f.cmd, static_cast<int>(Commands::CHAT_MESSAGE));
        ASSERT_EQ(f.type, static_cast<int>(RequestType::CHAT_MESSAGE));
        // The writer is the single digit after the 't', which works as long as kThreads is at most
        // 10.
        const int t = f.body[1] - '0';
        const std::string expected = "t" + std::to_string(t) + "-" + std::to_string(next[t]) + std::string(200 + next[t], 'x');
        ASSERT_EQ(f.body, expected);  // whole, and in each writer's order
        ++next[t];
    }
    // The parsed frames must account for each byte received, AUTHORIZE included, so no stray bytes
    // lie between or after them.
    EXPECT_EQ(server.Received(0).size(), frames.size() == 0 ? 0 : [&] {
        size_t n = 0;
        for (const auto& f : frames) n += f.raw.size();
        return n;
    }());
}

// Once CloseConnection has returned, the connect callback must not start any more, even if the
// connect was just succeeding on another thread. A callback before that moment is allowed.
TEST_F(NetTest, CloseDuringConnectNeverFiresOnConnect) {
    // The outcome depends on thread timing, so the race is run many times to meet different
    // interleavings.
    for (int i = 0; i < 30; ++i) {
        // Made directly, without the controller, so that the callback and the moment of the close
        // are in the test's hands.
        auto conn = SocketConnection::createConnection(server.host(), server.port(), true, {});
        // Both flags are atomic because the callback runs on the connection's thread. They are
        // captured by reference, so that thread must have stopped before the round ends, which
        // WaitStopped below sees to.
        std::atomic<bool> closeReturned{false};
        std::atomic<bool> lateConnect{false};
        conn->SetOnConnect([&](SocketConnection&) {
            if (closeReturned) lateConnect = true;
        });
        conn->Connect();
        conn->CloseConnection();
        // Set only after the call has returned: a callback that finds it true has started too
        // late.
        closeReturned = true;
        ASSERT_TRUE(conn->WaitStopped(5000));
        EXPECT_FALSE(lateConnect) << "round " << i;
        EXPECT_FALSE(conn->IsConnected());
    }
}

TEST_F(NetTest, EachNewConnectionClosesThePreviousOne) {
    // Four presses of a login button: four connections, one left open.
    for (size_t i = 0; i < 4; ++i) Login(i);
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(server.WaitForClientClosed(i)) << "connection " << i;
    EXPECT_FALSE(server.ClientClosed(3));
    EXPECT_TRUE(controller->IsConnected());

    ASSERT_TRUE(server.SendFrame(3, FakeGameServer::Message(Commands::CCU, R"({"ccu":2})", true, 2)));
    // Besides checking that the fourth connection works, these passes give the closed ones a
    // chance to report, so the zero count of drops below carries weight.
    ASSERT_TRUE(PumpUntil([&] { return events.Count(Events::CCU) == 1; }));
    EXPECT_EQ(events.Posts().back().data.As<CCUResponse>()->ccu, 2);
    // The closed ones were no longer current: they reported nothing.
    EXPECT_EQ(events.Count(Events::GAME_DISCONNECTED), 0u);
    EXPECT_EQ(events.Count(Events::GAME_CONNECTED), 4u);
}

// Stands for a connect callback that arrives after its connection was replaced. Authorising then
// would put a second AUTHORIZE on the connection that is current now.
TEST_F(NetTest, StaleConnectPostsGameConnectedButDoesNotAuthorize) {
    Login();
    // Never connected; it only has to be a different object from the controller's current
    // connection when it is passed to onConnect.
    auto stale = SocketConnection::createConnection("127.0.0.1", 1, true, {});
    controller->onConnect(*stale);
    EXPECT_EQ(events.Count(Events::GAME_CONNECTED), 2u);
    EXPECT_EQ(FramesThroughSentinel(0).size(), 1u);
}

TEST_F(NetTest, PingIsAnsweredWithPing) {
    Login();
    ASSERT_TRUE(server.SendFrame(0, FakeGameServer::Message(Commands::PING, "", true, 1)));
    // The answer is written by the I/O thread and may still be on its way
    // when the delivery thread has moved on: pump a few passes at a time and
    // give the answer real time to arrive.
    bool answered = false;
    for (int round = 0; round < 50 && !answered; ++round) {
        // The result is ignored on purpose: the wait below decides whether the answer came. At
        // most 50 rounds of 5 passes are made, so a missing answer ends in a failure and not in an
        // endless loop.
        PumpUntil([&] { return server.Frames(0).size() >= 2; }, 5);
        answered = server.WaitForFrames(0, 2, 100);
    }
    ASSERT_TRUE(answered);
    // The same twelve bytes that SendPingMessage writes in EverySenderWritesItsFrame.
    EXPECT_EQ(server.Frames(0)[1].raw, (Bytes{0, 0, 0, 8, 0, 1, 0, 49, 0, 0, 0, 0}));
    // A ping is dealt with inside the network code and is not posted to the rest of the app.
    EXPECT_EQ(events.Count(Events::PING), 0u);
}

TEST_F(NetTest, RefusalShowsTheServersText) {
    Login();
    ASSERT_TRUE(server.SendFrame(
        0, FakeGameServer::Message(Commands::THROW_CARD,
                                   R"({"code":13,"msg":"Sıra sende değil","m":"","card":{"number":5,"bucket":1,"type":0}})",
                                   false, 1)));
    // The post and the toast come from the same delivery pass: wait for both.
    auto toastCount = [&] {
        std::lock_guard lock(toastMutex);
        return toasts.size();
    };
    ASSERT_TRUE(PumpUntil([&] { return events.Count(Events::THROW_CARD) == 1 && toastCount() == 1; }));
    // The false success flag selects the error record for the same command, so listeners get
    // THROW_CARD with a different type from that of an accepted throw.
    EXPECT_TRUE(events.Posts().back().data.Is<ThrowCardErrorResponse>());
    // Held until the test ends. toastCount takes the same non-recursive mutex, so it must not be
    // called from here on.
    std::lock_guard lock(toastMutex);
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_EQ(toasts[0].first, "Sıra sende değil");
}

// Builds the expected bytes with the client's encoder. Leaving the body out means a request
// without one, which is kept apart from an empty text such as the one SendChatMessage("") passes.
Bytes Frame(Commands cmd, RequestType type, std::optional<std::string> body = std::nullopt) {
    return EncodeRequestFrame(Request(cmd, std::move(body), type));
}

// Goes through the controller's senders one by one and compares the bytes on the wire. Entries
// with literal JSON or literal bytes pin the format itself; those that use WriteRecord check the
// command, the type and that the record is passed on whole.
TEST_F(NetTest, EverySenderWritesItsFrame) {
    Login();
    using RT = RequestType;
    Tile blue12(12, 0, TileType::BLUE);
    AddPerRequest addPer;
    Per per;
    per.cards.push_back(std::make_shared<Tile>(3, 0, TileType::RED));
    per.index = 0;
    per.perType = PerSortType::SERIAL;
    addPer.pers.push_back(per);
    addPer.type = 1;
    AddCardRequestNew addCard;
    addCard.card = Tile(4, 1, TileType::BLACK);
    addCard.position.boardIndex = 2;
    addCard.position.type = UsableCardPositionType::RIGHT;
    CreateTableRequest create{3, true, false, true, 5, 1000, false, true, Theme::GREEN};
    // The third value does not travel: the expected JSON has only user_id and message.
    FriendChatMessage chat{"u9", "selam", "me"};
    AddFriendResponse friendAnswer;
    friendAnswer.userId = "u3";
    friendAnswer.result = true;
    SearchUserResponse search;
    search.search = "ali";
    OnlinesRequest onlines{"friend", 500, true, 12};
    ClaimAwardMultiRequest claim;
    claim.bonusId = 4;

    struct Op {
        const char* name;
        std::function<void()> call;
        // The frames one call writes, in order. Usually there is one, but
        // SendVyrsoQuickPlayRequest writes two.
        std::vector<Bytes> frames;
    };
    // Some calls send less than they are given: SendQuickPlayRequest(1, 1, 1) is expected as a
    // bare frame of length 8 with no body, while SendQuickPlayFilterRequest(-1, 0, 1) does carry
    // its values, as pair -1, raise 0 and help 1.
    const std::vector<Op> ops = {
        {"SendThrowCardRequest", [&] { controller->SendThrowCardRequest(blue12); },
         {Frame(Commands::THROW_CARD, RT::GAME_MESSAGE, R"({"card":{"number":12,"bucket":0,"type":3}})")}},
        {"SendTakeCardFromDeckRequest", [&] { controller->SendTakeCardFromDeckRequest(); },
         {Frame(Commands::PULL_CARD_FROM_DECK, RT::GAME_MESSAGE)}},
        {"SendPullLeftCardFromPlayerRequest", [&] { controller->SendPullLeftCardFromPlayerRequest(); },
         {Frame(Commands::PULL_CARD_FROM_PLAYER, RT::GAME_MESSAGE)}},
        {"SendTakeBackRequest", [&] { controller->SendTakeBackRequest(); }, {Frame(Commands::TAKE_BACK, RT::GAME_MESSAGE)}},
        {"SendAddPerRequest", [&] { controller->SendAddPerRequest(addPer); },
         {Frame(Commands::ADD_PER, RT::GAME_MESSAGE, WriteRecord(addPer))}},
        {"SendAddCardRequest", [&] { controller->SendAddCardRequest(addCard); },
         {Frame(Commands::ADD_CARD, RT::GAME_MESSAGE,
                R"({"card":{"number":4,"bucket":1,"type":1},"position":{"boardIndex":2,"perIndex":0,"cardIndex":0,"type":1}})")}},
        {"SendAutoPlaceAdditionalsRequest", [&] { controller->SendAutoPlaceAdditionalsRequest(); },
         {Bytes{0, 0, 0, 8, 0, 1, 0, 87, 0, 0, 0, 0}}},
        {"SendGetScoreBoard", [&] { controller->SendGetScoreBoard(); }, {Frame(Commands::GET_SCOREBOARD, RT::GAME_MESSAGE)}},
        {"SendSitTable", [&] { controller->SendSitTable({12, 3, 4}); },
         {Frame(Commands::SIT_TABLE, RT::GAME_MESSAGE, R"({"tableId":12,"side":3,"roomId":4})")}},
        {"SendEnterTable", [&] { controller->SendEnterTable({12, 4, ""}); },
         {Frame(Commands::ENTER_TABLE, RT::GAME_MESSAGE, R"({"tableId":12,"roomId":4,"token":""})")}},
        {"SendEnterRoom", [&] { controller->SendEnterRoom({4}); },
         {Frame(Commands::ENTER_ROOM, RT::GAME_MESSAGE, R"({"id":4})")}},
        {"SendCreateTableRequest", [&] { controller->SendCreateTableRequest(create); },
         {Frame(Commands::CREATE_TABLE, RT::GAME_MESSAGE,
                R"({"roomId":3,"paired":true,"raisable":false,"withHelp":true,"totalGameCount":5,"bet":1000,"isPrivate":false,"isVip":true,"color":4})")}},
        {"SendExitTable", [&] { controller->SendExitTable(); }, {Frame(Commands::EXIT_TABLE, RT::GAME_MESSAGE)}},
        {"SendExitRoom", [&] { controller->SendExitRoom(); }, {Frame(Commands::EXIT_ROOM, RT::GAME_MESSAGE)}},
        {"SendQuickPlayRequest", [&] { controller->SendQuickPlayRequest(QuickPlayRequest(1, 1, 1)); },
         {Bytes{0, 0, 0, 8, 0, 1, 0, 1, 0, 0, 0, 0}}},
        {"SendQuickPlayFilterRequest", [&] { controller->SendQuickPlayFilterRequest(QuickPlayRequest(-1, 0, 1)); },
         {Frame(Commands::GET_FILTERED_TABLES, RT::GAME_MESSAGE, R"({"gameCount":0,"pair":-1,"raise":0,"help":1,"money":0})")}},
        {"SendVyrsoQuickPlayRequest", [&] { controller->SendVyrsoQuickPlayRequest(3); },
         {Frame(Commands::QUICK_PLAY_1VS1, RT::GAME_MESSAGE, R"({"bet_id":3})"), Bytes{0, 0, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0}}},
        {"SendQuickPlayCancelRequest", [&] { controller->SendQuickPlayCancelRequest(); },
         {Frame(Commands::QUICKPLAY_1VS1_MATCHMAKING_ABORT, RT::GAME_MESSAGE)}},
        {"SendRequestProfile", [&] { controller->SendRequestProfile("u42"); },
         {Frame(Commands::USER_PROFILE, RT::GAME_MESSAGE, "u42")}},
        {"SendGotoFriendsTable", [&] { controller->SendGotoFriendsTable("u43"); },
         {Frame(Commands::GOTO_FRIENDS_TABLE, RT::GAME_MESSAGE, "u43")}},
        {"SendAppOnBackground", [&] { controller->SendAppOnBackground(); },
         {Frame(Commands::APP_ON_BACKGROUND, RT::GAME_MESSAGE)}},
        {"SendAppOnForeground", [&] { controller->SendAppOnForeground(); },
         {Frame(Commands::APP_ON_FOREGROUND, RT::GAME_MESSAGE)}},
        {"SendChatMessage", [&] { controller->SendChatMessage(""); }, {Frame(Commands::CHAT_MESSAGE, RT::CHAT_MESSAGE, "")}},
        {"SendPrivateChatMessage", [&] { controller->SendPrivateChatMessage(chat); },
         {Frame(Commands::PRIVATE_CHAT, RT::SOCIAL_MESSAGE, R"({"user_id":"u9","message":"selam"})")}},
        {"SendGetFriends", [&] { controller->SendGetFriends(); }, {Frame(Commands::GET_FRIENDS, RT::SOCIAL_MESSAGE)}},
        {"SendGetOnlineFriends", [&] { controller->SendGetOnlineFriends(); },
         {Frame(Commands::GET_ONLINE_FRIENDS, RT::SOCIAL_MESSAGE)}},
        {"SendFriendRequest", [&] { controller->SendFriendRequest({"u5", "Ayşe"}); },
         {Frame(Commands::ADD_FRIEND_REQUEST, RT::SOCIAL_MESSAGE, R"({"userId":"u5","name":"Ayşe"})")}},
        {"SendFriendResponse", [&] { controller->SendFriendResponse(friendAnswer); },
         {Frame(Commands::ADD_FRIEND_RESPONSE, RT::SOCIAL_MESSAGE, WriteRecord(friendAnswer))}},
        {"SendBlockFriendRequest", [&] { controller->SendBlockFriendRequest("u6"); },
         {Frame(Commands::BLOCK_USER, RT::SOCIAL_MESSAGE, "u6")}},
        {"SendUnBlockFriendRequest", [&] { controller->SendUnBlockFriendRequest("u6"); },
         {Frame(Commands::UNBLOCK_USER, RT::SOCIAL_MESSAGE, "u6")}},
        {"SendRemoveFriendRequest", [&] { controller->SendRemoveFriendRequest("u7"); },
         {Frame(Commands::REMOVE_FRIEND, RT::SOCIAL_MESSAGE, "u7")}},
        {"SendSearchUserRequest", [&] { controller->SendSearchUserRequest(search); },
         {Frame(Commands::SEARCH_USERS, RT::SOCIAL_MESSAGE, R"({"search":"ali","friendsList":[]})")}},
        {"SendRequestSetUserBadge", [&] { controller->SendRequestSetUserBadge("me", 5); },
         {Frame(Commands::SET_USER_BADGE, RT::SOCIAL_MESSAGE, R"({"userId":"me","badgeID":5})")}},
        {"SendGetOnlines", [&] { controller->SendGetOnlines(onlines); },
         {Frame(Commands::GET_ONLINES, RT::SOCIAL_MESSAGE, R"({"type":"friend","bet":500,"isVip":true,"level":12})")}},
        {"SendInviteUser", [&] { controller->SendInviteUser({"u8", "Can"}); },
         {Frame(Commands::INVITE_USER, RT::SOCIAL_MESSAGE, R"({"userId":"u8","name":"Can"})")}},
        {"SendGlobalChat", [&] { controller->SendGlobalChat("merhaba"); },
         {Frame(Commands::GLOBAL_CHAT_MESSAGE, RT::SOCIAL_MESSAGE, "merhaba")}},
        {"SendLatestGlobalChat", [&] { controller->SendLatestGlobalChat(); },
         {Frame(Commands::GLOBAL_CHAT_LATEST, RT::SOCIAL_MESSAGE)}},
        {"SendRegisterToGlobalChat", [&] { controller->SendRegisterToGlobalChat(); },
         {Frame(Commands::REGISTER_GLOBAL_CHAT, RT::SOCIAL_MESSAGE)}},
        {"SendUnRegisterToGlobalChat", [&] { controller->SendUnRegisterToGlobalChat(); },
         {Frame(Commands::UNREGISTER_GLOBAL_CHAT, RT::SOCIAL_MESSAGE)}},
        {"SendDailyBonusTimer", [&] { controller->SendDailyBonusTimer(); },
         {Frame(Commands::DAILY_BONUS_TIMER, RT::GENERAL_MESSAGE)}},
        {"SendDailyBonusTimerMulti", [&] { controller->SendDailyBonusTimerMulti(); },
         {Frame(Commands::DAILY_BONUS_TIMER_MULTI, RT::GENERAL_MESSAGE)}},
        {"SendGetCCU", [&] { controller->SendGetCCU(); }, {Bytes{0, 0, 0, 8, 0, 1, 0, 92, 0, 4, 0, 0}}},
        {"SendClaimAwardMulti", [&] { controller->SendClaimAwardMulti(claim); },
         {Frame(Commands::CLAIM_AWARD_MULTI, RT::GENERAL_MESSAGE, R"({"type":0,"bonusId":4})")}},
        {"SendPingMessage", [&] { controller->SendPingMessage(); }, {Bytes{0, 0, 0, 8, 0, 1, 0, 49, 0, 0, 0, 0}}},
    };
    // Starts at the frames already there, which is AUTHORIZE, and moves on after each call, so
    // every operation is compared with its own frames only.
    size_t seen = server.Frames(0).size();
    for (const auto& op : ops) {
        SCOPED_TRACE(op.name);
        op.call();
        ASSERT_TRUE(server.WaitForFrames(0, seen + op.frames.size()));
        const auto frames = server.Frames(0);
        // Exact, so a call that writes too much fails here. If its extra frame arrives after this
        // check, it shifts the frames of the next operation, which then fails instead.
        ASSERT_EQ(frames.size(), seen + op.frames.size());
        for (size_t i = 0; i < op.frames.size(); ++i) EXPECT_EQ(frames[seen + i].raw, op.frames[i]);
        seen = frames.size();
    }
}

// Takes the place of the tutorial's game logic and notes each call as a line of text with its main
// value and the side, so that the order and the arguments can be compared in one go.
class FakeTutorial : public TutorialSocketController {
public:
    // Has no lock: the controller calls the tutorial directly on the thread that sends, which in
    // this test is the one that reads the list.
    std::vector<std::string> calls;
    void SendThrowCardRequest(const Tile& t, int side) override {
        calls.push_back("throw " + std::to_string(t.number) + " side " + std::to_string(side));
    }
    void SendTakeCardFromDeckRequest(int side) override { calls.push_back("deck side " + std::to_string(side)); }
    void SendPullLeftCardFromPlayerRequest(int side) override { calls.push_back("left side " + std::to_string(side)); }
    void SendTakeBackRequest(int side) override { calls.push_back("back side " + std::to_string(side)); }
    void SendAddPerRequest(const AddPerRequest& r, int side) override {
        calls.push_back("per " + std::to_string(r.type) + " side " + std::to_string(side));
    }
    void SendAddCardRequest(const AddCardRequestNew& r, int side) override {
        calls.push_back("card " + std::to_string(r.card.number) + " side " + std::to_string(side));
    }
    void SendAutoPlaceAdditionalsRequest(int side) override { calls.push_back("auto side " + std::to_string(side)); }
    void SendAppOnBackground(int side) override { calls.push_back("background side " + std::to_string(side)); }
    void SendAppOnForeground(int side) override { calls.push_back("foreground side " + std::to_string(side)); }
};

TEST_F(NetTest, TutorialModeRoutesMovesAwayFromTheNetwork) {
    // Done before the mode is switched, so there is a live connection to which a wrongly routed
    // move would go.
    Login();
    auto tutorial = std::make_shared<FakeTutorial>();
    // The instance is shared by the whole process, not owned by this controller, so it has to be
    // taken out again at the end.
    TutorialSocketController::SetInstance(tutorial);
    tutorialMode = true;
    AddPerRequest per;
    per.type = 1;
    AddCardRequestNew card;
    card.card = Tile(9, 0, TileType::YELLOW);
    controller->SendThrowCardRequest(Tile(12, 0, TileType::BLUE));
    controller->SendTakeCardFromDeckRequest();
    controller->SendPullLeftCardFromPlayerRequest();
    controller->SendTakeBackRequest();
    controller->SendAddPerRequest(per);
    controller->SendAddCardRequest(card);
    controller->SendAutoPlaceAdditionalsRequest();
    // Has no counterpart in the tutorial: it appears neither in the recorded calls nor at the
    // server.
    controller->SendGetScoreBoard();
    controller->SendAppOnBackground();
    controller->SendAppOnForeground();
    // Lobby requests of the live connection stay off the network meanwhile.
    controller->SendSitTable(SitTableRequest{});
    controller->SendGetOnlines(OnlinesRequest{});
    // Moves called without a side reach the tutorial with side 0.
    EXPECT_EQ(tutorial->calls,
              (std::vector<std::string>{"throw 12 side 0", "deck side 0", "left side 0", "back side 0", "per 1 side 0",
                                        "card 9 side 0", "auto side 0", "background side 0", "foreground side 0"}));
    // Tutorial mode is still on here; the sentinel gets through because SendGetCCU is not held
    // back by it.
    EXPECT_EQ(FramesThroughSentinel(0).size(), 1u);  // nothing but AUTHORIZE reached the server
    // Keeps later tests from reaching this test's fake. The checks above are EXPECTs, so this line
    // runs even when one of them fails.
    TutorialSocketController::SetInstance(nullptr);
}

TEST_F(NetTest, ForegroundAfterALostConnectionReconnects) {
    Login();
    server.CloseClient(0);
    ASSERT_TRUE(events.WaitFor(Events::GAME_DISCONNECTED));
    // Lets the old connection finish completely, so the foreground call finds a dead connection
    // and not one that is still closing.
    ASSERT_TRUE(Conn().WaitStopped(5000));
    EXPECT_FALSE(controller->IsConnected());
    // With the connection gone this call connects again instead of sending APP_ON_FOREGROUND, so
    // the new client's only frame is AUTHORIZE.
    controller->SendAppOnForeground();
    ASSERT_TRUE(server.WaitForClients(2));
    ASSERT_TRUE(server.WaitForFrames(1, 1));
    const auto frames = FramesThroughSentinel(1);
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].cmd, static_cast<int>(Commands::AUTHORIZE));
}

TEST_F(NetTest, NoRecordShowsTheCannotReconnectDialog) {
    bool shown = false;
    SocketController::Hooks h;
    h.showCannotReconnectPopup = [&] { shown = true; };
    // A second controller with no connection record; the fixture's own already got one in SetUp.
    SocketController c(h);
    c.ConnectToServer();
    // Checked at once, because the hook is called within ConnectToServer itself.
    EXPECT_TRUE(shown);
    EXPECT_EQ(c.gameConnection(), nullptr);
    EXPECT_FALSE(c.IsConnected());
    c.SendGetCCU();  // without a connection object nothing happens
    // Returning to the foreground does not create a first connection; it mends only one that
    // existed before.
    c.SendAppOnForeground();
    EXPECT_EQ(c.gameConnection(), nullptr);
}

TEST_F(NetTest, ConnectFailureReportsADisconnect) {
    Gateway g;
    g.host = "127.0.0.1";
    g.port = 1;  // nothing listens there
    // Replaces the record from SetUp, so the next connect goes to the closed port instead of the
    // scripted server.
    controller->SetConnectedGame(g);
    controller->ConnectToServer();
    // A connect that fails is reported with the same event as a later drop, so listeners need just
    // one path for both. Only the missing GAME_CONNECTED tells them apart.
    ASSERT_TRUE(events.WaitFor(Events::GAME_DISCONNECTED));
    EXPECT_EQ(events.Count(Events::GAME_CONNECTED), 0u);
}

}  // namespace
}  // namespace okeytest
