// libFuzzer target: random bytes in random chunks through reassembly and
// dispatch. Nothing may crash, hang or leak whatever the server sends.

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/net/dispatcher.hpp"
#include "core/net/frame.hpp"

#include <spdlog/spdlog.h>

namespace {

const Network::Dispatcher& Sink() {
    static const Network::Dispatcher d([] {
        Network::DispatchSinks s;
        s.post = [](std::string_view, Observer::EventData) {};
        s.toast = [](const std::string&, bool) {};
        s.localize = [](const std::string& key) { return std::optional<std::string>(key); };
        s.currentUserId = [] { return std::string("me"); };
        s.sendPing = [] {};
        return s;
    }());
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    spdlog::set_level(spdlog::level::off);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2) return 0;
    const Network::Dispatcher& dispatcher = Sink();

    // 1. The bytes as a body of the command named by the first byte, so that
    //    every record reader sees arbitrary text.
    {
        Network::Response r;
        r.cmd = static_cast<Network::Commands>(data[0] % 140);
        r.isSuccess = (data[1] & 1) != 0;
        r.data = Network::DecodeUtf8(data + 2, size - 2);
        dispatcher.HandleResponse(r);
    }

    // 2. The bytes as a received stream, split into chunks whose sizes come
    //    from the stream itself, each completed message dispatched.
    Network::FrameAssembler assembler(1 << 16);
    size_t pos = 0;
    size_t seed = data[0];
    while (pos < size) {
        seed = seed * 1103515245u + 12345u;
        const size_t chunk = std::min(size - pos, 1 + (seed >> 8) % 97);
        const bool ok = assembler.Feed(std::span<const uint8_t>(data + pos, chunk), 1767225600000,
                                       [&](Network::SocketMessage&& m) { dispatcher.HandleResponse(Network::Response::From(m)); });
        if (!ok) break;
        pos += chunk;
    }
    return 0;
}
