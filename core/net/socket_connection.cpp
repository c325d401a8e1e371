/*
 * Runs one connection to the game server on two threads. The I/O thread connects, reads bytes, has
 * them assembled into messages and puts these in a bounded queue; it also performs all writes, one
 * frame at a time. The delivery thread takes one message per pass, hands it to the data callback,
 * paces itself and watches for silence. lockObj_ guards the queue and the silence and
 * end-of-stream state, callbackMutex_ the callbacks and closed_. Callbacks should be set before
 * Connect, which works once per object. After a normal end of stream the queue is still delivered,
 * while other failures stop delivery at once.
 */
#include "core/net/socket_connection.hpp"

#include <algorithm>
#include <chrono>
#include <exception>

#include <spdlog/spdlog.h>

#include "core/net/records/records.hpp"

namespace Network {
namespace {

// Gives every connection in the process its own number, starting at 1. It is atomic so that
// connections may be created on several threads.
std::atomic<uint64_t> g_nextSerial{1};

// Text of whitespace only gives an empty string. For " host\n" first is 1 and last is 4, so four
// characters are kept.
std::string Trim(const std::string& s) {
    const auto first = s.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r\n\f\v");
    return s.substr(first, last - first + 1);
}

}  // namespace

std::shared_ptr<SocketConnection> SocketConnection::createConnection(std::string host, int port, bool isDNS,
                                                                     Options options) {
    // Read before options is moved into the constructor.
    const bool startThread = options.startDeliveryThread;
    std::shared_ptr<SocketConnection> c(new SocketConnection(std::move(host), port, isDNS, std::move(options)));
    if (startThread) {
        {
            std::lock_guard lock(c->stopMutex_);
            // Counted before the thread starts, so WaitStopped cannot see zero while the thread is
            // still on its way up.
            ++c->runningThreads_;
        }
        // The thread holds a plain pointer. A shared one would keep the connection alive from its
        // own loop, and the destructor that ends the loop could not run. The destructor joins the
        // thread, so the pointer does not outlive the object.
        c->deliveryThread_ = std::thread([raw = c.get()] { raw->RunDelivery(); });
    }
    return c;
}

SocketConnection::SocketConnection(std::string host, int port, bool isDNS, Options options)
    : serial_(g_nextSerial.fetch_add(1)),
      host_(std::move(host)),
      port_(port),
      isDNS_(isDNS),
      clock_(options.clock ? std::move(options.clock) : engine::MakeRealClock()),
      isAppPaused_(std::move(options.isAppPaused)),
      maxQueuedBytes_(options.maxQueuedBytes),
      buffer_(std::make_unique<std::array<uint8_t, MAX_PACKET_LENGTH>>()),
      assembler_(options.maxFrameLength) {}

// Callbacks are cleared first so that none is picked up from here on; one already copied by a
// thread may still finish, and the joins wait for it. The last reference must not be released on
// either of the connection's own threads, since a thread cannot join itself.
SocketConnection::~SocketConnection() {
    {
        std::lock_guard lock(callbackMutex_);
        onConnect_ = nullptr;
        onDisconnect_ = nullptr;
        onData_ = nullptr;
        closed_ = true;
    }
    isRunning_ = false;
    connected_ = false;
    clock_->WakeAll();
    io_.stop();
    // The I/O thread is joined before the delivery thread, so the count that WaitStopped tests
    // below concerns the delivery thread alone.
    if (ioThread_.joinable()) ioThread_.join();
    if (deliveryThread_.joinable()) {
        // The delivery thread may have gone to sleep just after the wake-up
        // above (a clock that only moves when told to would keep it there):
        // wake it until it has stopped.
        while (!WaitStopped(10)) clock_->WakeAll();
        deliveryThread_.join();
    }
}

void SocketConnection::SetOnConnect(ConnectionCallback cb) {
    std::lock_guard lock(callbackMutex_);
    onConnect_ = std::move(cb);
}
void SocketConnection::SetOnDisconnect(ConnectionCallback cb) {
    std::lock_guard lock(callbackMutex_);
    onDisconnect_ = std::move(cb);
}
void SocketConnection::SetOnData(DataCallback cb) {
    std::lock_guard lock(callbackMutex_);
    onData_ = std::move(cb);
}

// Reads the system's wall clock directly, so a clock passed in the options has no effect on it.
int64_t SocketConnection::CurrentTimeMillis() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

// ------------------------------------------------------------------ I/O side

void SocketConnection::StartIoThread() {
    // Keeps io_.run() from returning while no operation is pending. CloseSocket releases it, and
    // the thread then ends once the remaining handlers have run.
    work_.emplace(io_.get_executor());
    {
        std::lock_guard lock(stopMutex_);
        ++runningThreads_;
    }
    ioThread_ = std::thread([this] {
        for (;;) {
            try {
                io_.run();
                break;
            } catch (const std::exception& e) {
                // A handler that throws must not take the process down with it.
                spdlog::error("socket I/O failed: {}", e.what());
                // After the drop the loop enters run() again, because the posted CloseSocket and
                // the aborted operations still need a thread to run on.
                Disconnect();
            }
        }
        NotifyStopped();
    });
}

void SocketConnection::Connect() {
    // closed_ is tested first, so a closed connection never starts a thread. The exchange lets
    // just one of several callers through.
    if (closed_ || connectStarted_.exchange(true)) return;
    StartIoThread();
    asio::post(io_, [this] { StartConnect(); });
}

void SocketConnection::StartConnect() {
    // Tested again because the connection may have been closed between the post and this handler.
    if (closed_) return;
    const std::string host = Trim(host_);
    auto connectTo = [this](const asio::ip::tcp::endpoint& ep) {
        asio::error_code ec;
        socket_.open(ep.protocol(), ec);
        // Turns off the delay that gathers small writes, so short frames leave at once. If open
        // failed, this is skipped and ec still holds that error for the test below.
        if (!ec) socket_.set_option(asio::ip::tcp::no_delay(true), ec);
        if (ec) {
            spdlog::error("error : {}", ec.message());
            Disconnect();
            return;
        }
        socket_.async_connect(ep, [this](const asio::error_code& e) { OnConnected(e); });
    };
    // Without DNS the host must be a literal IP address; a name fails to parse and ends as a drop.
    if (!isDNS_) {
        asio::error_code ec;
        const auto address = asio::ip::make_address(host, ec);
        if (ec) {
            spdlog::error("error : {}", ec.message());
            Disconnect();
            return;
        }
        connectTo(asio::ip::tcp::endpoint(address, static_cast<unsigned short>(port_)));
        return;
    }
    resolver_.async_resolve(host, std::to_string(port_),
                            [this, connectTo](const asio::error_code& ec, asio::ip::tcp::resolver::results_type results) {
                                if (ec || results.empty()) {
                                    spdlog::error("error : {}", ec ? ec.message() : "no address for the host");
                                    Disconnect();
                                    return;
                                }
                                // Only the first resolved address is tried. If it does not answer,
                                // the connection is dropped.
                                connectTo(results.begin()->endpoint());
                            });
}

void SocketConnection::OnConnected(const asio::error_code& ec) {
    if (ec) {
        spdlog::error("connect failed: {}", ec.message());
        Disconnect();
        return;
    }
    // Held until onConnect_ returns. CloseConnection on another thread sets closed_ under the same
    // lock, so it is either seen here or waits for the callback to finish. lockObj_ is taken
    // inside this lock, so no code may take callbackMutex_ while holding lockObj_.
    std::lock_guard lock(callbackMutex_);
    if (closed_) return;  // closed while connecting: the connect never counts
    asio::error_code epError;
    const auto ep = socket_.remote_endpoint(epError);
    if (!epError) remote_ = ep.address().to_string() + ":" + std::to_string(ep.port());
    {
        // The silence rule counts from here: a login that is never answered
        // ends like any other silence.
        std::lock_guard queueLock(lockObj_);
        lastMessageProcessTime_ = static_cast<double>(clock_->MonotonicMs());
        silenceArmed_ = true;
    }
    // Set before the callback runs, because Write discards frames while connected_ is false and a
    // login sent from onConnect_ would be lost.
    connected_ = true;
    spdlog::info("Socket connected to {}", remote_);
    StartReceive();
    if (onConnect_) onConnect_(*this);
}

// One read is pending at a time, and the next starts only after HandleReceived has returned, so
// buffer_ can be reused without overwriting bytes still being parsed.
void SocketConnection::StartReceive() {
    socket_.async_read_some(asio::buffer(*buffer_), [this](const asio::error_code& ec, size_t n) {
        if (ec == asio::error::eof || (!ec && n == 0)) {
            spdlog::info("Client {}, disconnected", remote_);
            OnEndOfStream();
            return;
        }
        if (ec) {
            // An aborted read is the normal result of closing the socket here, so it is not logged
            // as an error.
            if (ec != asio::error::operation_aborted) spdlog::error("receive failed: {}", ec.message());
            Disconnect();
            return;
        }
        HandleReceived(std::span<const uint8_t>(buffer_->data(), n));
        if (assembler_.error() != FrameAssembler::Error::None || overflowed_) return;
        StartReceive();
    });
}

// The fixed overhead makes messages without data count too, so a flood of empty ones also reaches
// the limit. Enqueue and dequeue must use this same cost, or queuedBytes_ drifts.
size_t SocketConnection::QueuedCost(const SocketMessage& m) {
    return kQueuedMessageOverhead + (m.data ? m.data->size() : 0);
}

void SocketConnection::HandleReceived(std::span<const uint8_t> bytes) {
    if (overflowed_) return;
    const bool ok = assembler_.Feed(bytes, clock_->UtcMs(), [this](SocketMessage&& m) {
        if (overflowed_) return;
        const size_t cost = QueuedCost(m);
        std::lock_guard lock(lockObj_);
        // The first test keeps the subtraction from wrapping below zero. With a limit of 1000, 900
        // bytes queued and a cost of 150, 900 exceeds 850 and the connection overflows; a cost of
        // 100 still fits.
        if (cost > maxQueuedBytes_ || queuedBytes_ > maxQueuedBytes_ - cost) {
            // Only a mark is set here, because the assembler is still in the middle of its feed.
            // Further messages from the same bytes are ignored, and the drop follows once Feed has
            // returned.
            overflowed_ = true;
            return;
        }
        queuedBytes_ += cost;
        messageQueue_.Enqueue(std::move(m));
    });
    if (overflowed_) {
        spdlog::error("the game server sends faster than the client can take: more than {} bytes wait for delivery; "
                      "dropping the connection",
                      maxQueuedBytes_);
        {
            // What waits is given up with the connection.
            std::lock_guard lock(lockObj_);
            messageQueue_.Clear();
            queuedBytes_ = 0;
        }
        Disconnect();
        return;
    }
    if (!ok) {
        spdlog::error("broken frame stream from the game server: {}", assembler_.ErrorText());
        Disconnect();
    }
}

void SocketConnection::OnEndOfStream() {
    // Nothing more can be written or read; what was received before the close
    // still goes out, and the drop is reported after the last of it.
    connected_ = false;
    // Called directly, not posted, since this already runs on the I/O thread.
    CloseSocket();
    bool reportNow = false;
    {
        std::lock_guard lock(lockObj_);
        endOfStream_ = true;
        // inFlight_ covers a message that has left the queue but whose callback has not finished.
        // If anything is left, DeliveryStep reports the drop instead, and dropReported_ under the
        // lock makes sure only one of the two does.
        if (messageQueue_.Count() == 0 && !inFlight_ && !dropReported_) reportNow = dropReported_ = true;
    }
    if (reportNow)
        Disconnect();
    else
        clock_->WakeAll();
}

void SocketConnection::Send(const Request& request) {
    if (!IsConnected()) return;  // not connected (yet or any more): dropped
    Write(EncodeRequestFrame(request));
}

void SocketConnection::SendClientPing() {
    if (!IsConnected()) return;
    Write(KeepAliveFrame());
}

void SocketConnection::Write(Bytes frame) {
    // Every frame goes through the I/O thread's one write queue, so frames
    // written from several threads leave whole and never interleave.
    asio::post(io_, [this, f = std::move(frame)]() mutable {
        // Tested again on the I/O thread, as the connection may have dropped since the frame was
        // posted.
        if (!connected_ || !socket_.is_open()) return;
        writeQueue_.push_back(std::move(f));
        if (!writing_) WriteNext();
    });
}

void SocketConnection::WriteNext() {
    writing_ = true;
    // asio::buffer only refers to the bytes, so the frame stays at the front of the queue until
    // its write has completed. Frames that arrive meanwhile are appended behind it and picked up
    // by the handler.
    asio::async_write(socket_, asio::buffer(writeQueue_.front()), [this](const asio::error_code& ec, size_t) {
        if (ec) {
            if (ec != asio::error::operation_aborted) spdlog::error("send failed: {}", ec.message());
            writeQueue_.clear();
            writing_ = false;
            Disconnect();
            return;
        }
        writeQueue_.pop_front();
        if (writeQueue_.empty())
            writing_ = false;
        else
            WriteNext();
    });
}

void SocketConnection::CloseSocket() {
    asio::error_code ec;
    resolver_.cancel();
    if (socket_.is_open()) {
        socket_.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
        socket_.close(ec);
    }
    work_.reset();
}

void SocketConnection::Disconnect() {
    dropped_ = true;
    ConnectionCallback cb;
    {
        // One drop, one report, whichever thread notices it first.
        std::lock_guard lock(callbackMutex_);
        // Copied under the lock and called outside it, so the callback may use the setters. The
        // report counts as made even when no callback is set.
        if (!disconnectReported_) cb = onDisconnect_;
        disconnectReported_ = true;
    }
    if (cb) cb(*this);
    connected_ = false;
    isRunning_ = false;
    // The socket belongs to the I/O thread, so the close is posted there. Before Connect there is
    // no such thread and nothing to close.
    if (connectStarted_) asio::post(io_, [this] { CloseSocket(); });
    clock_->WakeAll();
}

void SocketConnection::CloseConnection() {
    {
        std::lock_guard lock(callbackMutex_);
        // Set under the lock that OnConnected holds, so a connect finishing at the same moment
        // cannot slip past it.
        closed_ = true;
    }
    connected_ = false;
    isRunning_ = false;
    if (connectStarted_) asio::post(io_, [this] { CloseSocket(); });
    clock_->WakeAll();
}

// ------------------------------------------------------------- delivery side

void SocketConnection::RunDelivery() {
    while (isRunning_) DeliveryStep();
    // Comes last, since whoever waits for the count may go on as soon as it reaches zero.
    NotifyStopped();
}

void SocketConnection::DeliveryStep() {
    passes_.fetch_add(1);
    int64_t wait = kDeliveryWaitMs;
    std::optional<SocketMessage> message;
    enum class Silence { None, KeepAlive, Drop, NoAnswer } silence = Silence::None;
    {
        std::lock_guard lock(lockObj_);
        // Called with lockObj_ held, so it must return quickly: the I/O thread needs that lock to
        // queue messages.
        const bool paused = isAppPaused_ && isAppPaused_();
        // While the app is paused messages stay in the queue and keep counting against its byte
        // limit.
        if (messageQueue_.Count() > 0 && !paused) {
            message = messageQueue_.Dequeue();
            queuedBytes_ -= std::min(queuedBytes_, QueuedCost(*message));
            // Set in the same locked step as the dequeue. Otherwise OnEndOfStream could find an
            // empty queue and report the drop before this message is delivered.
            inFlight_ = true;
            const double now = static_cast<double>(clock_->MonotonicMs());
            if (lastMessageTimestamp_ > 0) {
                // In doubles: a hostile timestamp must not overflow the subtraction.
                const double gap =
                    (static_cast<double>(message->timestamp) - static_cast<double>(lastMessageTimestamp_)) / 1'000'000.0;
                const double elapsed = now - lastMessageProcessTime_;
                // Applies when messages are handled faster than the server spaced them and a
                // backlog remains after this one. The wait is then a quarter of the server's gap,
                // within the two bounds: a gap of 400 ms gives 100 ms before clamping. In other
                // cases the standard wait stands.
                if (elapsed < gap && messageQueue_.Count() >= kBacklogCount) {
                    const double quarter = std::clamp(gap * 0.25, static_cast<double>(kBacklogWaitMinMs),
                                                      static_cast<double>(kBacklogWaitMaxMs));
                    wait = static_cast<int64_t>(quarter);
                    spdlog::debug("Sleep for {}", wait);
                }
            }
        }
    }
    if (message) {
        DataCallback cb;
        {
            // Released before the callback runs, so a slow callback does not block the setters or
            // Disconnect on other threads.
            std::lock_guard lock(callbackMutex_);
            cb = onData_;
        }
        if (cb) {
            try {
                cb(*this, *message);
            } catch (const std::exception& e) {
                // Caught so that inFlight_ is still cleared below. If it stayed set, the end of
                // the stream would never be reported.
                spdlog::error("dispatch failed: {}", e.what());
            }
        }
        std::lock_guard lock(lockObj_);
        lastMessageTimestamp_ = message->timestamp;
        inFlight_ = false;
        // Before the first answer, the server's keep-alives do not stand in
        // for one: a server that only echoes keep-alives is still dropped.
        const bool keepAlive = message->command == static_cast<int>(Commands::CLIENT_PING);
        // Connected at 1000 ms, a keep-alive handled at 5000 leaves the mark at 1000, while
        // another kind of message at 6000 moves it to 6000. From then on keep-alives move it too.
        if (answered_ || !keepAlive || !silenceArmed_) {
            lastMessageProcessTime_ = static_cast<double>(clock_->MonotonicMs());
            silenceArmed_ = true;
        }
        if (!keepAlive) answered_ = true;
    }
    bool reportDrop = false;
    {
        // The outcome is only decided under the lock and acted on after it, because Disconnect
        // takes callbackMutex_ and runs a callback.
        std::lock_guard lock(lockObj_);
        if (endOfStream_ && messageQueue_.Count() == 0 && !inFlight_ && !dropReported_) reportDrop = dropReported_ = true;
        if (silenceArmed_ && !reportDrop) {
            const double silent = static_cast<double>(clock_->MonotonicMs()) - lastMessageProcessTime_;
            if (silent >= kDropAfterMs)
                silence = answered_ ? Silence::Drop : Silence::NoAnswer;
            else if (silent >= kKeepAliveAfterMs && answered_)
                silence = Silence::KeepAlive;
        }
    }
    if (reportDrop) {
        Disconnect();
    } else if (silence == Silence::Drop) {
        spdlog::warn("no message from the game server for 40 s: dropping the connection");
        Disconnect();
    } else if (silence == Silence::NoAnswer) {
        spdlog::warn("no answer from the game server within 40 s of connecting: dropping the connection");
        Disconnect();
    } else if (silence == Silence::KeepAlive) {
        SendClientPing();
    }
    if (!isRunning_) return;  // dropped in this pass: no sleep to wake from

    if (message && message->command == static_cast<int>(Commands::USER_STATE)) {
        try {
            if (auto state = Records::ReadRecord<Records::UserState>(message->data.value_or("")))
                if (state->tableId >= 0) wait = kSeatedPauseMs;
        } catch (const std::exception& e) {
            spdlog::error("USER_STATE could not be read: {}", e.what());
        }
        clock_->SleepMs(wait);
        std::lock_guard lock(lockObj_);
        // The mark moves to the end of the pause, so the sleep counts neither as server silence
        // nor as time elapsed before the next message.
        lastMessageProcessTime_ = static_cast<double>(clock_->MonotonicMs());
        return;
    }
    clock_->SleepMs(wait);
}

size_t SocketConnection::QueuedCount() const {
    std::lock_guard lock(lockObj_);
    return messageQueue_.Count();
}

size_t SocketConnection::QueuedBytes() const {
    std::lock_guard lock(lockObj_);
    return queuedBytes_;
}

void SocketConnection::NotifyStopped() {
    std::lock_guard lock(stopMutex_);
    --runningThreads_;
    // Notified under the lock, so a waiter cannot return and go on to destroy the condition
    // variable while it is still in use here.
    stopCv_.notify_all();
}

// Waits in real time, not on clock_, so it ends even when that clock stands still. The result is
// true when no thread runs, including when none was started.
bool SocketConnection::WaitStopped(int64_t realTimeoutMs) const {
    std::unique_lock lock(stopMutex_);
    return stopCv_.wait_for(lock, std::chrono::milliseconds(realTimeoutMs), [this] { return runningThreads_ == 0; });
}

}  // namespace Network
