/*
 * Checks that frames are encoded byte for byte as expected and that a received stream is cut back
 * into the same messages however it is chunked. Requests are compared with literal byte lists;
 * server frames are built by Msg, encoded, and pushed through a FrameAssembler by FeedAll, which
 * collects what the sink receives. An assembler keeps partial input and its error state between
 * Feed calls, so tests use a fresh one for each stream. The last test covers the UTF-8 decoding on
 * its own.
 */
#include "core/net/frame.hpp"

#include <random>

#include <gtest/gtest.h>

namespace Network {
namespace {

// The cast keeps the low eight bits, so values such as 0xFF can be written as plain ints.
Bytes B(std::initializer_list<int> v) {
    Bytes b;
    for (int x : v) b.push_back(static_cast<uint8_t>(x));
    return b;
}

// Cuts are ascending offsets into bytes, not chunk sizes: {1, 2, 3, 34} on a 63-byte stream feeds
// 1, 1, 1, 31 and 29 bytes. With no cuts everything goes in as one chunk.
std::vector<SocketMessage> FeedAll(FrameAssembler& a, const Bytes& bytes, const std::vector<size_t>& cuts,
                                   bool* ok = nullptr, int64_t stamp = 1000) {
    std::vector<SocketMessage> out;
    size_t from = 0;
    bool good = true;
    auto sink = [&](SocketMessage&& m) { out.push_back(std::move(m)); };
    for (size_t cut : cuts) {
        // Feed stands on the left of && so that it still runs after an earlier chunk has failed;
        // good only remembers whether any call returned false.
        good = a.Feed(std::span<const uint8_t>(bytes.data() + from, cut - from), stamp, sink) && good;
        from = cut;
    }
    good = a.Feed(std::span<const uint8_t>(bytes.data() + from, bytes.size() - from), stamp, sink) && good;
    if (ok) *ok = good;
    return out;
}

// The fixed flags have two different bytes and the delay is negative, so a swapped byte order or a
// lost sign shows up in the header test.
ServerFrame Msg(int cmd, std::string body, int64_t ts = 5, bool ok = true) {
    ServerFrame f;
    f.cmd = cmd;
    f.type = 3;
    f.flags = 0x0102;
    f.isSuccess = ok;
    f.timestamp = ts;
    f.delay = -7;
    f.body = std::move(body);
    return f;
}

TEST(RequestFrame, LayoutIsBigEndianWithLengthOfEverythingAfterIt) {
    Request r(Commands::THROW_CARD, std::string("{\"a\":1}"), RequestType::SOCIAL_MESSAGE);
    // The length 15 is 8 header bytes (protocol, command, type and flags, two each) plus 7 body
    // bytes; the four length bytes do not count themselves.
    EXPECT_EQ(EncodeRequestFrame(r), (Bytes{0, 0, 0, 15, 0, 1, 0, 7, 0, 3, 0, 0, '{', '"', 'a', '"', ':', '1', '}'}));
    // A default request is AUTHORIZE, type 0, protocol 1, no body.
    EXPECT_EQ(EncodeRequestFrame(Request()), B({0, 0, 0, 8, 0, 1, 0, 0, 0, 0, 0, 0}));
    // "" and no body are the same bytes.
    EXPECT_EQ(EncodeRequestFrame(Request(Commands::AUTO_ADD_CARDS, std::string(), RequestType::GAME_MESSAGE)),
              EncodeRequestFrame(Request(Commands::AUTO_ADD_CARDS, std::nullopt, RequestType::GAME_MESSAGE)));
    // Codes above 255 use both bytes.
    Request big;
    big.cmd = 0x1234;
    EXPECT_EQ(EncodeRequestFrame(big)[6], 0x12);
    EXPECT_EQ(EncodeRequestFrame(big)[7], 0x34);
    EXPECT_EQ(KeepAliveFrame(), B({0, 0, 0, 2, 0, 0}));
}

TEST(FrameAssembler, ReadsEveryHeaderField) {
    FrameAssembler a;
    ServerFrame f = Msg(300, "héllo", -2);
    // Eight different bytes, so that any misplaced or dropped byte changes the value.
    f.timestamp = 0x0102030405060708;
    auto out = FeedAll(a, EncodeServerFrame(f), {});
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].command, 300);
    EXPECT_EQ(out[0].type, 3);
    EXPECT_EQ(out[0].flags, 0x0102);
    EXPECT_TRUE(out[0].isSuccess);
    EXPECT_EQ(out[0].timestamp, 0x0102030405060708);
    EXPECT_EQ(out[0].delay, -7);
    EXPECT_EQ(out[0].data, "héllo");
    EXPECT_EQ(a.Buffered(), 0u);
}

TEST(FrameAssembler, KeepAliveBecomesClientPingStampedWithLocalMilliseconds) {
    FrameAssembler a;
    // The keep-alive carries no time of its own; the stamp handed to Feed must come back as the
    // message's timestamp.
    auto out = FeedAll(a, KeepAliveFrame(), {}, nullptr, 1'767'225'600'123);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].command, static_cast<int>(Commands::CLIENT_PING));
    EXPECT_TRUE(out[0].isSuccess);
    EXPECT_FALSE(out[0].data.has_value());
    EXPECT_EQ(out[0].timestamp, 1'767'225'600'123);
}

TEST(FrameAssembler, SplitsInsideTheLengthFieldAndBetweenFrames) {
    Bytes stream;
    AppendServerFrame(stream, Msg(7, "{\"x\":1}"));
    AppendServerFrame(stream, Msg(8, "second"));
    // Length field, the 21 header bytes a server message has after it, and the 7 bytes of {"x":1}:
    // the second frame starts at offset 32.
    const size_t firstEnd = 4 + 21 + 7;
    // After 1, 2 or 3 bytes of the first length field; two whole frames in one
    // receive; a receive that ends 1 to 3 bytes into the next length field.
    const std::vector<std::vector<size_t>> cases = {
        {1}, {2}, {3}, {}, {firstEnd + 1}, {firstEnd + 2}, {firstEnd + 3}, {1, 2, 3, firstEnd + 2}};
    for (const auto& cuts : cases) {
        FrameAssembler a;
        // Starts as the opposite of what is expected, so the check passes only if FeedAll really
        // wrote the result.
        bool ok = false;
        auto out = FeedAll(a, stream, cuts, &ok);
        ASSERT_TRUE(ok);
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].command, 7);
        EXPECT_EQ(out[0].data, "{\"x\":1}");
        EXPECT_EQ(out[1].command, 8);
        EXPECT_EQ(out[1].data, "second");
    }
}

TEST(FrameAssembler, LengthUnreadUntilFourBytesAreThere) {
    FrameAssembler a;
    Bytes f = EncodeServerFrame(Msg(1, "abc"));
    auto sink = [](SocketMessage&&) {};
    // Three bytes are not enough for the length, which reads as -1 until the fourth arrives and
    // then gives 21 + 3 = 24, before any of the message itself is there.
    a.Feed(std::span<const uint8_t>(f.data(), 3), 0, sink);
    EXPECT_EQ(a.CurrentMessageLength(), -1);
    a.Feed(std::span<const uint8_t>(f.data() + 3, 1), 0, sink);
    EXPECT_EQ(a.CurrentMessageLength(), 24);
}

TEST(FrameAssembler, AnyChunkingGivesTheSameMessagesAsOneRead) {
    // A fixed seed makes the same stream and the same cuts on each run, so a failure can be
    // repeated.
    std::mt19937 rng(1234);
    Bytes stream;
    for (int i = 0; i < 40; ++i) {
        // Six of the 40 frames (3, 10, 17, 24, 31 and 38) are keep-alives, mixing very short
        // frames with bodies of 0 to 299 bytes.
        if (i % 7 == 3)
            {
            ServerFrame keepAlive;
            keepAlive.protocol = 0;
            AppendServerFrame(stream, keepAlive);
        }
        else
            AppendServerFrame(stream, Msg(i, std::string(static_cast<size_t>(rng() % 300), static_cast<char>('a' + i % 26)),
                                          i * 1000, i % 2 == 0));
    }
    FrameAssembler whole;
    const auto expected = FeedAll(whole, stream, {});
    ASSERT_EQ(expected.size(), 40u);

    // An ASSERT inside the lambda leaves only the lambda, so the remaining chunkings still run
    // after a size mismatch. Keep-alive timestamps can be compared because FeedAll gives each run
    // the same default stamp.
    auto same = [&](const std::vector<SocketMessage>& got) {
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].command, expected[i].command);
            EXPECT_EQ(got[i].isSuccess, expected[i].isSuccess);
            EXPECT_EQ(got[i].timestamp, expected[i].timestamp);
            EXPECT_EQ(got[i].data, expected[i].data);
        }
    };
    // Every single split point of the first frames, then random chunkings.
    for (size_t cut = 1; cut < 200; ++cut) {
        FrameAssembler a;
        same(FeedAll(a, stream, {cut}));
    }
    for (int round = 0; round < 200; ++round) {
        std::vector<size_t> cuts;
        size_t at = 0;
        for (;;) {
            // Odd rounds advance 1 to 7 bytes and even rounds 1 to 400, covering both slivers of a
            // header and several frames at once. The added 1 keeps the loop moving.
            at += 1 + rng() % (round % 2 ? 7 : 400);
            if (at >= stream.size()) break;
            cuts.push_back(at);
        }
        FrameAssembler a;
        same(FeedAll(a, stream, cuts));
    }
}

TEST(FrameAssembler, ImpossibleLengthsBreakTheStream) {
    struct Case {
        const char* what;
        Bytes bytes;
        FrameAssembler::Error error;
    };
    // The length 10 matches the ten bytes that follow, so the frame is complete; it fails because
    // a message needs 21.
    Bytes tooShortMessage = B({0, 0, 0, 10, 0, 1, 0, 7, 0, 0, 0, 0, 1, 0});
    // 0xFFFFFFFE is -2 as a signed 32-bit value, and 0x00800001 is one more than 8 MiB. Both are
    // refused from the length field alone, with no body bytes sent.
    const std::vector<Case> cases = {
        {"length 0", B({0, 0, 0, 0}), FrameAssembler::Error::LengthTooSmall},
        {"length 1", B({0, 0, 0, 1, 9}), FrameAssembler::Error::LengthTooSmall},
        {"negative length", B({0xFF, 0xFF, 0xFF, 0xFE}), FrameAssembler::Error::LengthTooSmall},
        {"above the limit", B({0x00, 0x80, 0x00, 0x01}), FrameAssembler::Error::LengthTooLarge},
        {"message shorter than its header", tooShortMessage, FrameAssembler::Error::MessageTooShort},
        {"length 2 with a nonzero protocol", B({0, 0, 0, 2, 0, 1}), FrameAssembler::Error::MessageTooShort},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        FrameAssembler a;
        // A good frame before the bad one is still delivered.
        Bytes stream = EncodeServerFrame(Msg(5, "ok"));
        stream.insert(stream.end(), c.bytes.begin(), c.bytes.end());
        bool ok = true;
        auto out = FeedAll(a, stream, {}, &ok);
        EXPECT_FALSE(ok);
        EXPECT_EQ(a.error(), c.error);
        EXPECT_EQ(out.size(), 1u);
        // Once broken, it stays broken.
        EXPECT_FALSE(a.Feed(EncodeServerFrame(Msg(5, "ok")), 0, [](SocketMessage&&) {}));
    }
}

TEST(FrameAssembler, LimitIsConfigurableAndAFrameAtTheLimitPasses) {
    // The limit applies to the value in the length field, without its own four bytes: a 10-byte
    // body gives exactly 31 and passes, an 11-byte one gives 32 and is refused.
    FrameAssembler a(21 + 10);
    bool ok = false;
    auto out = FeedAll(a, EncodeServerFrame(Msg(1, "0123456789")), {}, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(out.size(), 1u);
    EXPECT_FALSE(a.Feed(EncodeServerFrame(Msg(1, "0123456789X")), 0, [](SocketMessage&&) {}));
}

TEST(DecodeUtf8, KeepsValidTextAndReplacesBrokenSequences) {
    auto d = [](std::string s) { return DecodeUtf8(reinterpret_cast<const uint8_t*>(s.data()), s.size()); };
    EXPECT_EQ(d("plain ascii text longer than eight"), "plain ascii text longer than eight");
    EXPECT_EQ(d("Ayrılmak istediğine emin misin? ŞÇÖÜ €𝄞"), "Ayrılmak istediğine emin misin? ŞÇÖÜ €𝄞");
    // The literals are split because a hex escape would otherwise swallow the b as another digit.
    EXPECT_EQ(d("a\xFF" "b"), "a\xEF\xBF\xBD" "b");
    EXPECT_EQ(d("\xC3"), "\xEF\xBF\xBD");                         // cut short
    // Each byte of a broken sequence gets its own replacement character here: two for the overlong
    // pair, three for the surrogate below.
    EXPECT_EQ(d("\xC0\xAF"), "\xEF\xBF\xBD\xEF\xBF\xBD");         // overlong
    EXPECT_EQ(d("\xED\xA0\x80"), "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");  // surrogate
}

}  // namespace
}  // namespace Network
