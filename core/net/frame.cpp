/*
 * Writes frames as bytes, cleans body text and holds the non-template half of FrameAssembler. The
 * encoders append each header field high byte first and then the body. On the receiving side
 * ParseFrames calls CheckLength before it waits for the rest of a frame and DecodeUtf8 once a
 * message is complete. A failed check stays in error_, which makes later Feed calls return false.
 */
#include "core/net/frame.hpp"

#include <cstring>

namespace Network {
namespace {

// Keeps the low 16 bits: 258 gives 01 02, and 65537 wraps to 00 01.
void PutU16(Bytes& out, int v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}
void PutI32(Bytes& out, int32_t v) {
    // Shifting the unsigned value keeps the bit pattern of negative numbers: -1 gives FF FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>((u >> s) & 0xFF));
}
void PutI64(Bytes& out, int64_t v) {
    const auto u = static_cast<uint64_t>(v);
    for (int s = 56; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>((u >> s) & 0xFF));
}

// Length of the well-formed UTF-8 sequence at p (1 to 4), or 0 when the bytes
// there do not start one.
size_t Utf8SequenceLength(const uint8_t* p, size_t left) {
    // Needs at least one byte left, since this read comes before left is checked.
    const uint8_t b = p[0];
    if (b < 0x80) return 1;
    size_t len;
    // Range of the second byte, narrowed below for certain lead bytes.
    uint8_t lo = 0x80, hi = 0xBF;
    if (b >= 0xC2 && b <= 0xDF) {
        len = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0) lo = 0xA0;       // no overlong forms
        if (b == 0xED) hi = 0x9F;       // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0) lo = 0x90;
        if (b == 0xF4) hi = 0x8F;       // nothing above U+10FFFF
    } else {
        return 0;
    }
    // Must precede the reads of p[1] and beyond; a sequence cut off by the end counts as
    // ill-formed.
    if (left < len) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (size_t i = 2; i < len; ++i)
        if (p[i] < 0x80 || p[i] > 0xBF) return 0;
    return len;
}

}  // namespace

Bytes EncodeRequestFrame(const Request& request) {
    const std::string_view body = request.data ? std::string_view(*request.data) : std::string_view();
    Bytes out;
    out.reserve(4 + kClientHeaderLength + body.size());
    // A 5-byte body gives length 13 and 17 bytes in all.
    PutI32(out, static_cast<int32_t>(kClientHeaderLength + body.size()));
    PutU16(out, request.protocol);
    PutU16(out, request.cmd);
    PutU16(out, request.type);
    PutU16(out, request.flags);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

const Bytes& KeepAliveFrame() {
    static const Bytes frame{0, 0, 0, 2, 0, 0};
    return frame;
}

void AppendServerFrame(Bytes& out, const ServerFrame& f) {
    // Protocol 0 means keep-alive, so the other fields and the body are not written.
    if (f.protocol == 0) {
        out.insert(out.end(), KeepAliveFrame().begin(), KeepAliveFrame().end());
        return;
    }
    PutI32(out, static_cast<int32_t>(kServerHeaderLength + f.body.size()));
    PutU16(out, f.protocol);
    PutU16(out, f.cmd);
    PutU16(out, f.type);
    PutU16(out, f.flags);
    out.push_back(f.isSuccess ? 1 : 0);
    PutI64(out, f.timestamp);
    PutI32(out, f.delay);
    out.insert(out.end(), f.body.begin(), f.body.end());
}

Bytes EncodeServerFrame(const ServerFrame& frame) {
    Bytes out;
    AppendServerFrame(out, frame);
    return out;
}

std::string DecodeUtf8(const uint8_t* data, size_t size) {
    // Bodies are JSON and mostly ASCII: check eight bytes at a time first.
    size_t i = 0;
    while (i + 8 <= size) {
        uint64_t w;
        std::memcpy(&w, data + i, 8);
        // A set high bit in one of the eight bytes means non-ASCII; i stays at the block's start
        // for the scan below.
        if (w & 0x8080808080808080ULL) break;
        i += 8;
    }
    while (i < size) {
        const size_t len = Utf8SequenceLength(data + i, size - i);
        if (len == 0) break;
        i += len;
    }
    // Valid text, the usual case, needs just this one copy.
    if (i == size) return std::string(reinterpret_cast<const char*>(data), size);

    std::string out(reinterpret_cast<const char*>(data), i);
    out.reserve(size + 8);
    while (i < size) {
        const size_t len = Utf8SequenceLength(data + i, size - i);
        if (len == 0) {
            out += "\xEF\xBF\xBD";
            // Skips one byte only, so a valid character after a broken one survives: E2 82 41
            // becomes two U+FFFD and "A".
            ++i;
        } else {
            out.append(reinterpret_cast<const char*>(data + i), len);
            i += len;
        }
    }
    return out;
}

// Judges the length field alone, so an oversized frame is refused after four bytes. Negative
// values fail the first test; exactly maxFrameLength_ passes.
bool FrameAssembler::CheckLength(int32_t length) {
    if (length < kKeepAliveLength) {
        error_ = Error::LengthTooSmall;
        return false;
    }
    if (length > maxFrameLength_) {
        error_ = Error::LengthTooLarge;
        return false;
    }
    return true;
}

std::string_view FrameAssembler::ErrorText() const {
    switch (error_) {
        case Error::None: return "";
        case Error::LengthTooSmall: return "frame length below 2";
        case Error::LengthTooLarge: return "frame length above the limit";
        case Error::MessageTooShort: return "message frame shorter than its header";
    }
    return "";
}

int32_t FrameAssembler::CurrentMessageLength() const {
    // Counted from start_, so bytes already parsed are not included.
    if (Buffered() < 4) return -1;
    return detail::ReadI32(buffer_.data() + start_);
}

}  // namespace Network
