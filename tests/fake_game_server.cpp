/*
 * One thread accepts connections and starts a reader thread for each, which appends incoming bytes
 * to that client's record, splits off complete frames and hands them to the handler. The record,
 * the client list and the handler sit behind mutex_, and cv_ is signalled whenever a wait
 * condition may have changed. Clients are addressed by the order in which they were accepted;
 * entries stay until destruction, so an index keeps its meaning. An index not yet accepted throws,
 * so a test waits with WaitForClients before it uses one.
 */
#include "tests/fake_game_server.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>

namespace okeytest {

struct FakeGameServer::Client {
    // Stays open until the destructor, even after CloseClient, so the reader never polls a
    // descriptor number that was reused.
    int fd = -1;
    std::thread reader;
    // Held for a whole send, so writes from a handler and from the test thread don't mix their
    // bytes. Separate from the server mutex, so a send that blocks doesn't stop the readers from
    // recording.
    std::mutex writeMutex;
    Network::Bytes received;        // under the server mutex
    std::vector<ClientFrame> frames;  // under the server mutex
    size_t parsed = 0;              // bytes of `received` already split into frames
    bool closed = false;            // under the server mutex
};

namespace {

// send may take only part of the data, so the loop goes on from where it stopped. MSG_NOSIGNAL
// turns a write to a closed peer into a false result instead of a SIGPIPE that would end the test
// process.
bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Big-endian: 00 00 01 02 gives 258. The shifts are done unsigned, so a top byte of 0x80 or more
// doesn't overflow a signed int.
int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}
int ReadU16(const uint8_t* p) { return (p[0] << 8) | p[1]; }

}  // namespace

FakeGameServer::FakeGameServer() {
    listenFd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    if (listenFd_ < 0) throw std::runtime_error("socket failed");
    int one = 1;
    ::setsockopt(listenFd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    if (::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listenFd_, 16) != 0)
        throw std::runtime_error("bind/listen failed");
    // The kernel chose the port during bind, so it has to be read back before port() can report
    // it.
    socklen_t len = sizeof addr;
    ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    // Started last, because AcceptLoop uses listenFd_ at once.
    acceptThread_ = std::thread([this] { AcceptLoop(); });
}

FakeGameServer::~FakeGameServer() {
    // The accept thread is joined first, so clients_ can't grow while the readers are being
    // collected.
    stop_ = true;
    if (acceptThread_.joinable()) acceptThread_.join();
    std::vector<Client*> all;
    {
        std::lock_guard lock(mutex_);
        for (auto& c : clients_) all.push_back(c.get());
    }
    // Joined without mutex_, since a reader may need that lock to finish its round. Each
    // descriptor is closed only after its reader has ended.
    for (Client* c : all) {
        if (c->reader.joinable()) c->reader.join();
        if (c->fd >= 0) ::close(c->fd);
    }
    ::close(listenFd_);
}

void FakeGameServer::SetFrameHandler(FrameHandler handler) {
    std::lock_guard lock(mutex_);
    handler_ = std::move(handler);
}

void FakeGameServer::AcceptLoop() {
    while (!stop_) {
        pollfd p{listenFd_, POLLIN, 0};
        // The 20 ms limit bounds how long a stop goes unnoticed; a blocking accept could hold up
        // the destructor forever.
        if (::poll(&p, 1, 20) <= 0) continue;
        const int fd = ::accept(listenFd_, nullptr, nullptr);
        if (fd < 0) continue;
        int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        auto client = std::make_unique<Client>();
        client->fd = fd;
        Client* raw = client.get();
        {
            // The client is listed before its reader starts, so the reader can find its own index
            // when it calls the handler.
            std::lock_guard lock(mutex_);
            clients_.push_back(std::move(client));
            raw->reader = std::thread([this, raw] { ReadLoop(raw); });
        }
        cv_.notify_all();
    }
}

void FakeGameServer::ReadLoop(Client* c) {
    uint8_t buf[65536];
    while (!stop_) {
        pollfd p{c->fd, POLLIN, 0};
        const int r = ::poll(&p, 1, 20);
        if (r <= 0) continue;
        const ssize_t n = ::recv(c->fd, buf, sizeof buf, 0);
        // Zero is an orderly end, which CloseClient also brings about through shutdown; an error
        // other than EINTR counts as closed too. The reader ends here, but the record stays
        // readable.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            std::lock_guard lock(mutex_);
            c->closed = true;
            cv_.notify_all();
            return;
        }
        std::vector<ClientFrame> fresh;
        FrameHandler handler;
        {
            std::lock_guard lock(mutex_);
            c->received.insert(c->received.end(), buf, buf + n);
            // TCP keeps no frame borders, so one read may hold several frames or part of one. An
            // incomplete tail stays in `received` and is tried again after the next read.
            for (;;) {
                const size_t left = c->received.size() - c->parsed;
                if (left < 4) break;
                const uint8_t* f = c->received.data() + c->parsed;
                const int32_t length = ReadI32(f);
                // The length field doesn't count its own 4 bytes. A length of 10 needs 14 bytes in
                // all: 8 of header fields from offset 4, then a 2-byte body at offset 12. With 13
                // bytes there the loop waits.
                if (length < 2 || static_cast<size_t>(length) + 4 > left) break;
                ClientFrame frame;
                frame.raw.assign(f, f + 4 + length);
                frame.protocol = ReadU16(f + 4);
                if (frame.protocol == 0) {
                    frame.keepAlive = true;
                } else if (length >= 8) {
                    frame.cmd = ReadU16(f + 6);
                    frame.type = ReadU16(f + 8);
                    frame.flags = ReadU16(f + 10);
                    frame.body.assign(reinterpret_cast<const char*>(f + 12), static_cast<size_t>(length - 8));
                }
                c->parsed += 4 + static_cast<size_t>(length);
                c->frames.push_back(frame);
                fresh.push_back(std::move(frame));
            }
            // Copied so that it can run without mutex_: a handler that answers calls Get, which
            // takes the same non-recursive lock.
            handler = handler_;
        }
        // Waiters wake before the handler runs, so WaitForFrames may return before the scripted
        // answer has been sent.
        cv_.notify_all();
        if (handler) {
            size_t index = 0;
            {
                std::lock_guard lock(mutex_);
                for (size_t i = 0; i < clients_.size(); ++i)
                    if (clients_[i].get() == c) index = i;
            }
            for (const auto& f : fresh) handler(*this, index, f);
        }
    }
}

FakeGameServer::Client* FakeGameServer::Get(size_t index) const {
    std::lock_guard lock(mutex_);
    if (index >= clients_.size()) throw std::out_of_range("no such client");
    // The pointer outlives the lock: clients are held by unique_ptr, so a growing vector doesn't
    // move them.
    return clients_[index].get();
}

size_t FakeGameServer::ClientCount() const {
    std::lock_guard lock(mutex_);
    return clients_.size();
}

bool FakeGameServer::WaitForClients(size_t count, int timeoutMs) const {
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return clients_.size() >= count; });
}

bool FakeGameServer::SendRaw(size_t client, std::span<const uint8_t> bytes) {
    Client* c = Get(client);
    std::lock_guard lock(c->writeMutex);
    return WriteAll(c->fd, bytes.data(), bytes.size());
}

// Joined into one buffer first, so the client may find several frames in a single read.
bool FakeGameServer::SendFrames(size_t client, const std::vector<Network::ServerFrame>& frames) {
    Network::Bytes all;
    for (const auto& f : frames) Network::AppendServerFrame(all, f);
    return SendRaw(client, all);
}

bool FakeGameServer::SendInParts(size_t client, const Network::Bytes& bytes, const std::vector<size_t>& splitAt) {
    size_t from = 0;
    for (size_t at : splitAt) {
        // Offsets that would make an empty part, go backwards or pass the end are skipped. Ten
        // bytes split at {3, 3, 12} go out as 3 and then 7.
        if (at <= from || at >= bytes.size()) continue;
        if (!SendRaw(client, std::span<const uint8_t>(bytes.data() + from, at - from))) return false;
        from = at;
    }
    return SendRaw(client, std::span<const uint8_t>(bytes.data() + from, bytes.size() - from));
}

bool FakeGameServer::SendKeepAlive(size_t client) { return SendRaw(client, Network::KeepAliveFrame()); }

bool FakeGameServer::SendPartThenClose(size_t client, const Network::Bytes& bytes, size_t count) {
    // A count past the end sends all the bytes. The connection is closed even when the send fails.
    const bool ok = SendRaw(client, std::span<const uint8_t>(bytes.data(), std::min(count, bytes.size())));
    CloseClient(client);
    return ok;
}

// shutdown also wakes the reader, which then marks the client closed.
void FakeGameServer::CloseClient(size_t client) {
    Client* c = Get(client);
    std::lock_guard lock(c->writeMutex);
    ::shutdown(c->fd, SHUT_RDWR);
}

Network::Bytes FakeGameServer::Received(size_t client) const {
    Client* c = Get(client);
    std::lock_guard lock(mutex_);
    return c->received;
}

std::vector<ClientFrame> FakeGameServer::Frames(size_t client) const {
    Client* c = Get(client);
    std::lock_guard lock(mutex_);
    return c->frames;
}

bool FakeGameServer::WaitForFrames(size_t client, size_t count, int timeoutMs) const {
    Client* c = Get(client);
    std::unique_lock lock(mutex_);
    // Counts all frames since the connection began, keep-alives included, so frames that came
    // before the call satisfy it at once. False means the time ran out.
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return c->frames.size() >= count; });
}

bool FakeGameServer::ClientClosed(size_t client) const {
    Client* c = Get(client);
    std::lock_guard lock(mutex_);
    return c->closed;
}

bool FakeGameServer::WaitForClientClosed(size_t client, int timeoutMs) const {
    Client* c = Get(client);
    std::unique_lock lock(mutex_);
    return cv_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return c->closed; });
}

Network::ServerFrame FakeGameServer::Message(Network::Commands cmd, std::string body, bool isSuccess, int64_t timestamp,
                                             Network::RequestType type) {
    Network::ServerFrame f;
    f.cmd = static_cast<int>(cmd);
    f.type = static_cast<int>(type);
    f.isSuccess = isSuccess;
    f.timestamp = timestamp;
    f.body = std::move(body);
    return f;
}

}  // namespace okeytest
