#pragma once
// Binary frames of the game-server connection.
//
// Client to server: length(4) protocol(2) cmd(2) type(2) flags(2) body.
// Server to client: length(4) protocol(2) cmd(2) type(2) flags(2) success(1)
//                   timestamp(8, ns) delay(4) body.
// Keep-alive, both ways: 00 00 00 02 00 00 (length 2, protocol 0).
// Every integer is big-endian; the length counts every byte after itself.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/net/records/protocol.hpp"

namespace Network {

using Bytes = std::vector<uint8_t>;

inline constexpr size_t MAX_PACKET_LENGTH = 65536;  // one receive
inline constexpr int32_t kClientHeaderLength = 8;   // after the length field
inline constexpr int32_t kServerHeaderLength = 21;  // after the length field
inline constexpr int32_t kKeepAliveLength = 2;
// A frame longer than this is taken as a broken stream rather than a reason to
// grow the reassembly buffer without bound.
inline constexpr int32_t kMaxFrameLength = 8 * 1024 * 1024;

// One outgoing frame for a request; an absent body and "" give the same bytes.
Bytes EncodeRequestFrame(const Request& request);
// The keep-alive frame.
const Bytes& KeepAliveFrame();

// The server's side of a message frame. The client never writes these; the
// loopback game server of the tests, the benchmarks and the fuzzer do.
struct ServerFrame {
    int protocol = 1;
    int cmd = 0;
    int type = 0;
    int flags = 0;
    bool isSuccess = true;
    int64_t timestamp = 0;
    int32_t delay = 0;
    std::string body;
};
Bytes EncodeServerFrame(const ServerFrame& frame);
void AppendServerFrame(Bytes& out, const ServerFrame& frame);

// Body bytes as UTF-8 text; ill-formed sequences become U+FFFD, so every body
// handed on is valid UTF-8 whatever the peer sent.
std::string DecodeUtf8(const uint8_t* data, size_t size);

// Turns the received byte stream into messages, whatever the split of the
// stream into receives. Frames whose length field cannot be right (below the
// keep-alive's 2, below a message header's 21, above kMaxFrameLength) break
// the stream: Feed returns false from then on and the connection drops.
class FrameAssembler {
public:
    enum class Error { None, LengthTooSmall, LengthTooLarge, MessageTooShort };

    explicit FrameAssembler(int32_t maxFrameLength = kMaxFrameLength) : maxFrameLength_(maxFrameLength) {}

    // Appends one receive and hands every completed frame to `sink`
    // (callable with SocketMessage&&), in arrival order. Keep-alive frames
    // become CLIENT_PING messages stamped with `keepAliveStampMs` (local
    // milliseconds since 1970). Returns false once the stream is broken.
    template <class Sink>
    bool Feed(std::span<const uint8_t> bytes, int64_t keepAliveStampMs, Sink&& sink);

    Error error() const { return error_; }
    std::string_view ErrorText() const;
    size_t Buffered() const { return buffer_.size() - start_; }
    // Length field of the frame being assembled, or -1 while fewer than four
    // bytes of it are buffered.
    int32_t CurrentMessageLength() const;

private:
    // Parses whole frames from [p, p+n); returns the bytes consumed. Stops at
    // the first incomplete frame or on error.
    template <class Sink>
    size_t ParseFrames(const uint8_t* p, size_t n, int64_t stamp, Sink& sink);
    bool CheckLength(int32_t length);

    Bytes buffer_;
    size_t start_ = 0;
    int32_t maxFrameLength_;
    Error error_ = Error::None;
};

namespace detail {
inline uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline int32_t ReadI32(const uint8_t* p) {
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]});
}
inline int64_t ReadI64(const uint8_t* p) {
    uint64_t v = 0;
    for (int i = 0; i < 8; ++i) v = (v << 8) | p[i];
    return static_cast<int64_t>(v);
}
}  // namespace detail

template <class Sink>
size_t FrameAssembler::ParseFrames(const uint8_t* p, size_t n, int64_t stamp, Sink& sink) {
    size_t pos = 0;
    while (n - pos >= 4) {
        const int32_t length = detail::ReadI32(p + pos);
        if (!CheckLength(length)) return pos;
        const size_t total = 4 + static_cast<size_t>(length);
        if (n - pos < total) break;
        const uint8_t* f = p + pos + 4;
        const int protocol = detail::ReadU16(f);
        SocketMessage m;
        if (protocol == 0) {
            m.command = static_cast<int>(Commands::CLIENT_PING);
            m.isSuccess = true;
            m.timestamp = stamp;
        } else {
            if (length < kServerHeaderLength) {
                error_ = Error::MessageTooShort;
                return pos;
            }
            m.command = detail::ReadU16(f + 2);
            m.type = detail::ReadU16(f + 4);
            m.flags = detail::ReadU16(f + 6);
            m.isSuccess = f[8] != 0;
            m.timestamp = detail::ReadI64(f + 9);
            m.delay = detail::ReadI32(f + 17);
            m.data = DecodeUtf8(f + kServerHeaderLength, static_cast<size_t>(length - kServerHeaderLength));
        }
        pos += total;
        sink(std::move(m));
    }
    return pos;
}

template <class Sink>
bool FrameAssembler::Feed(std::span<const uint8_t> bytes, int64_t keepAliveStampMs, Sink&& sink) {
    if (error_ != Error::None) return false;
    if (Buffered() == 0) {
        // Nothing pending: read whole frames straight from the receive and keep
        // only the unfinished tail.
        buffer_.clear();
        start_ = 0;
        const size_t used = ParseFrames(bytes.data(), bytes.size(), keepAliveStampMs, sink);
        if (error_ != Error::None) return false;
        buffer_.assign(bytes.begin() + static_cast<std::ptrdiff_t>(used), bytes.end());
        return true;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    start_ += ParseFrames(buffer_.data() + start_, buffer_.size() - start_, keepAliveStampMs, sink);
    if (error_ != Error::None) return false;
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 0) {
        buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
        start_ = 0;
    }
    return true;
}

}  // namespace Network
