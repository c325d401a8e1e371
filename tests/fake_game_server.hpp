#pragma once
// A scripted game server on loopback for tests: real TCP on 127.0.0.1 and an
// ephemeral port. It accepts any number of clients, sends them frames the way
// a test asks (split at chosen bytes, several in one write, keep-alives, a
// close in the middle of a frame, or nothing at all), and records every byte
// each client sent, also parsed into client frames. A frame handler can
// answer requests as they arrive (a login script, for example).

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "core/net/frame.hpp"

namespace okeytest {

// One frame the client wrote: a request, or its keep-alive.
struct ClientFrame {
    bool keepAlive = false;
    int protocol = 0;
    int cmd = 0;
    int type = 0;
    int flags = 0;
    std::string body;
    Network::Bytes raw;  // the whole frame, length field included
};

class FakeGameServer {
public:
    using FrameHandler = std::function<void(FakeGameServer& server, size_t client, const ClientFrame& frame)>;

    FakeGameServer();
    ~FakeGameServer();
    FakeGameServer(const FakeGameServer&) = delete;
    FakeGameServer& operator=(const FakeGameServer&) = delete;

    int port() const { return port_; }
    std::string host() const { return "127.0.0.1"; }

    // Called on the client's reader thread for every complete frame it sends.
    void SetFrameHandler(FrameHandler handler);

    size_t ClientCount() const;
    bool WaitForClients(size_t count, int timeoutMs = 5000) const;

    // Sending. Each call is one write (SendInParts: one write per part).
    bool SendRaw(size_t client, std::span<const uint8_t> bytes);
    bool SendFrames(size_t client, const std::vector<Network::ServerFrame>& frames);
    bool SendFrame(size_t client, const Network::ServerFrame& frame) { return SendFrames(client, {frame}); }
    // Writes `bytes` split before each of the given offsets (ascending).
    bool SendInParts(size_t client, const Network::Bytes& bytes, const std::vector<size_t>& splitAt);
    bool SendKeepAlive(size_t client);
    // Writes the first `count` bytes of `bytes`, then closes the connection.
    bool SendPartThenClose(size_t client, const Network::Bytes& bytes, size_t count);
    void CloseClient(size_t client);

    // What the client sent.
    Network::Bytes Received(size_t client) const;
    std::vector<ClientFrame> Frames(size_t client) const;
    bool WaitForFrames(size_t client, size_t count, int timeoutMs = 5000) const;
    // True once the client has closed its side (or the connection broke).
    bool ClientClosed(size_t client) const;
    bool WaitForClientClosed(size_t client, int timeoutMs = 5000) const;

    // A server message frame with the usual defaults.
    static Network::ServerFrame Message(Network::Commands cmd, std::string body, bool isSuccess = true,
                                        int64_t timestamp = 0, Network::RequestType type = Network::RequestType::GAME_MESSAGE);

private:
    struct Client;
    void AcceptLoop();
    void ReadLoop(Client* client);
    Client* Get(size_t index) const;

    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;
    mutable std::condition_variable cv_;
    std::vector<std::unique_ptr<Client>> clients_;
    FrameHandler handler_;
};

}  // namespace okeytest
