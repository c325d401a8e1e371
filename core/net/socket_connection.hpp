#pragma once
// One TCP connection to the game server: connect, frame writing, reassembly
// of received frames into a timestamp-ordered queue, and the delivery thread
// that hands at most one message per pass to the dispatcher, paces
// deliveries, keeps the connection alive and drops it after 40 s without a
// delivered message (counted from the connect: a server that never answers
// the login is dropped too). What the server sent before it closed its side
// is still delivered; the drop is reported after it. A connection object
// serves one connection only; reconnecting makes a new one.
//
// Memory: the bytes waiting for delivery are bounded (maxQueuedBytes); a
// server that sends faster than the client delivers, past that bound, is
// dropped with a log line. The reassembly buffer is bounded by the longest
// frame (maxFrameLength).
//
// Threads: socket I/O runs on the connection's own I/O thread (standalone
// Asio); delivery runs on its own delivery thread. Send, Disconnect and
// CloseConnection may be called from any thread. Every sleep and every
// reading of the time goes through the injected clock.

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>

// Asio uses std::atomic_thread_fence, which GCC warns about under
// ThreadSanitizer (it cannot model fences); the warning is not about our code.
#if defined(__SANITIZE_THREAD__) && defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wtsan"
#endif
#include <asio.hpp>

#include "core/net/frame.hpp"
#include "core/net/priority_queue.hpp"
#include "core/net/records/protocol.hpp"
#include "engine/time/clock.hpp"

namespace Network {

// Bytes that may wait for delivery on one connection: four frames of the
// longest length, whatever their split into messages.
inline constexpr size_t kMaxQueuedBytes = 4 * static_cast<size_t>(kMaxFrameLength);

struct SocketConnectionOptions {
    // Time and sleeps of the delivery thread; a RealClock of the
    // connection's own when empty (so that waking it wakes no one else).
    std::shared_ptr<engine::Clock> clock;
    // The application's paused flag: while it reads true nothing is delivered.
    std::function<bool()> isAppPaused;
    // Without the thread, DeliveryStep is driven by the caller (tests).
    bool startDeliveryThread = true;
    int32_t maxFrameLength = kMaxFrameLength;
    // Bytes that may wait for delivery: message bodies plus a fixed cost per
    // message (so a flood of empty frames counts too).
    size_t maxQueuedBytes = kMaxQueuedBytes;
};

class SocketConnection {
public:
    using Options = SocketConnectionOptions;

    using ConnectionCallback = std::function<void(SocketConnection&)>;
    using DataCallback = std::function<void(SocketConnection&, const SocketMessage&)>;

    static constexpr int64_t kDeliveryWaitMs = 100;
    static constexpr int64_t kBacklogWaitMinMs = 100;
    static constexpr int64_t kBacklogWaitMaxMs = 500;
    static constexpr size_t kBacklogCount = 4;
    static constexpr int64_t kSeatedPauseMs = 3000;
    static constexpr int64_t kKeepAliveAfterMs = 30000;
    static constexpr int64_t kDropAfterMs = 40000;
    // What one queued message costs beyond its body.
    static constexpr size_t kQueuedMessageOverhead = sizeof(SocketMessage);

    // Makes a connection object and starts its delivery thread; does not connect.
    static std::shared_ptr<SocketConnection> createConnection(std::string host, int port, bool isDNS,
                                                              Options options = {});
    ~SocketConnection();
    SocketConnection(const SocketConnection&) = delete;
    SocketConnection& operator=(const SocketConnection&) = delete;

    // Set before Connect.
    void SetOnConnect(ConnectionCallback cb);
    void SetOnDisconnect(ConnectionCallback cb);
    void SetOnData(DataCallback cb);

    // Starts the asynchronous resolve and connect; returns at once.
    void Connect();
    // Writes one frame; dropped when the socket is not connected.
    void Send(const Request& request);
    // Writes the keep-alive frame (same rule).
    void SendClientPing();
    // Calls onDisconnect, then shuts the socket down and stops the delivery thread.
    void Disconnect();
    // Closes the socket and stops delivering at once; calls no callback itself,
    // and once it has returned onConnect never fires.
    void CloseConnection();

    bool IsConnected() const { return connected_.load() && !closed_.load(); }
    bool IsRunning() const { return isRunning_.load(); }
    // Closed or dropped: nothing more comes from this connection.
    bool IsClosed() const { return closed_.load() || dropped_.load(); }
    // Tells connections apart for the socket controller (addresses get reused).
    uint64_t Serial() const { return serial_; }
    const std::string& host() const { return host_; }
    int port() const { return port_; }

    // Milliseconds since 1970-01-01 UTC.
    static int64_t CurrentTimeMillis();

    // One receive's bytes: reassembles and queues the messages. Runs on the
    // I/O thread; public so tests and the fuzzer can feed bytes directly.
    void HandleReceived(std::span<const uint8_t> bytes);
    // One pass of the delivery thread, its sleep included.
    void DeliveryStep();
    size_t QueuedCount() const;
    // Bytes waiting for delivery, counted as maxQueuedBytes counts them.
    size_t QueuedBytes() const;
    // Passes the delivery loop has started (lets a test step a manual clock
    // exactly one pass at a time).
    uint64_t PassCount() const { return passes_.load(); }
    // Waits, in real time, until the worker threads have ended.
    bool WaitStopped(int64_t realTimeoutMs) const;

private:
    SocketConnection(std::string host, int port, bool isDNS, Options options);
    void RunDelivery();
    void StartIoThread();
    void StartConnect();
    void OnConnected(const asio::error_code& ec);
    void StartReceive();
    void Write(Bytes frame);
    void WriteNext();
    void CloseSocket();
    void OnEndOfStream();
    void NotifyStopped();
    static size_t QueuedCost(const SocketMessage& m);

    const uint64_t serial_;
    const std::string host_;
    const int port_;
    const bool isDNS_;
    const std::shared_ptr<engine::Clock> clock_;
    const std::function<bool()> isAppPaused_;
    const size_t maxQueuedBytes_;

    std::recursive_mutex callbackMutex_;
    ConnectionCallback onConnect_;
    ConnectionCallback onDisconnect_;
    bool disconnectReported_ = false;
    DataCallback onData_;

    std::atomic<bool> isRunning_{true};
    std::atomic<bool> connected_{false};
    std::atomic<bool> closed_{false};
    std::atomic<bool> dropped_{false};  // Disconnect was called (set before its report)
    std::atomic<bool> connectStarted_{false};
    std::atomic<uint64_t> passes_{0};

    // I/O thread only.
    asio::io_context io_;
    std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work_;
    asio::ip::tcp::resolver resolver_{io_};
    asio::ip::tcp::socket socket_{io_};
    std::unique_ptr<std::array<uint8_t, MAX_PACKET_LENGTH>> buffer_;
    FrameAssembler assembler_;
    std::deque<Bytes> writeQueue_;
    bool writing_ = false;
    std::string remote_;
    bool overflowed_ = false;

    // Delivery state, under lockObj_.
    mutable std::mutex lockObj_;
    PriorityQueue<SocketMessage> messageQueue_;
    int64_t lastMessageTimestamp_ = 0;
    double lastMessageProcessTime_ = 0;
    size_t queuedBytes_ = 0;
    // The silence rule runs once connected (or once something was delivered).
    bool silenceArmed_ = false;
    // A message other than a keep-alive has been delivered: until then the
    // client sends no keep-alives and the server's do not hold off the drop.
    bool answered_ = false;
    // The server closed its side; the delivery thread reports the drop once
    // the queue is empty (dropReported_: exactly once, by either thread).
    bool endOfStream_ = false;
    bool inFlight_ = false;
    bool dropReported_ = false;

    std::thread ioThread_;
    std::thread deliveryThread_;
    mutable std::mutex stopMutex_;
    mutable std::condition_variable stopCv_;
    int runningThreads_ = 0;
};

}  // namespace Network
