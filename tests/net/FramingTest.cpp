// Socket frames on a recording transport: what goes out byte for byte, and
// how the reader takes arrivals apart (split, joined, stray bytes, empty
// and oversized frames) and survives its own callback.
#include <gtest/gtest.h>

#include "NetDoubles.h"
#include "support/LogCapture.h"

using nettest::frame;

namespace {

// A connection on a recording transport, already connected to "hogpile" when a test starts, so the
// call log begins with that entry. The log is shared with the transport and stays readable after
// the connection is destroyed. The notes are declared before the connection and therefore outlive
// it.
struct Fixture {
    std::shared_ptr<nettest::RecordingTransport::Log> wire = std::make_shared<nettest::RecordingTransport::Log>();
    nettest::Notes notes;
    std::unique_ptr<SimpleConnection> conn;
    Fixture() {
        SimpleConnection::Options o;
        o.transport = std::make_unique<nettest::RecordingTransport>(wire);
        conn = std::make_unique<SimpleConnection>("proxy", 3012, notes.callback(), std::move(o));
        conn->connect("hogpile");
    }
    // An empty string is useful too: it adds no bytes but makes the reader take another pass over
    // what it already holds.
    void arrive(const std::string& bytes) {
        conn->receiveBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    }
    // Returns the encoded message alone; callers wrap it in frame() to add the header.
    std::string chat(const std::string& text) {
        netMsg m;
        m.addStringProperty("messageType", "MSG_STD_CHAT");
        m.addStringProperty("chat", text);
        return m.encode();
    }
    std::vector<std::string> chats() const {
        std::vector<std::string> c;
        // A message without a "chat" property shows up as "-", so unexpected notifications are not
        // lost from the comparison.
        for (auto& m : notes.all) c.push_back(m->retrieveStringProperty("chat").value_or("-"));
        return c;
    }
};

}  // namespace

TEST(Framing, TheProxyCommandByteForByte) {
    Fixture f;
    f.conn->sendProxyServerCmd();
    // The explicit size keeps the zero bytes, at which the literal would otherwise be cut. The
    // length field 0x0d is 13: eight bytes of "PcmDPsrV", four of "abcd" and the closing zero.
    // With the 8-byte header that makes 21.
    const std::string want("VkzR\x00\x00\x00\x0dPcmDPsrVabcd\x00", 21);
    f.conn->connect("abcd");
    f.conn->sendProxyServerCmd();
    ASSERT_EQ(f.wire->frames.size(), 2u);
    EXPECT_EQ(f.wire->frames[1], want);
    // An empty server name: the length 9.
    f.conn->connect("");
    f.conn->sendProxyServerCmd();
    EXPECT_EQ(f.wire->frames[2], std::string("VkzR\x00\x00\x00\x09PcmDPsrV\x00", 17));
}

TEST(Framing, MessagesGoOutInOneReusedBufferWithThePatchedLength) {
    Fixture f;
    netMsg big;
    big.addStringProperty("chat", std::string(5000, 'x'));
    // The large message goes first so that the buffer has already grown. The short one after it
    // must neither reallocate nor carry leftover bytes from the 5000 characters.
    f.conn->sendMessage(big);
    const std::size_t capacity = f.conn->outputCapacity();
    netMsg small;
    small.addStringProperty("messageType", "MSG_STD_CHAT");
    small.addStringProperty("name", "Ann");
    small.addStringProperty("chat", "hi");
    f.conn->sendMessage(small);
    EXPECT_EQ(f.conn->outputCapacity(), capacity) << "the same buffer serves every frame";
    const std::string payload = "<m>\tmessageType\t<s>MSG_STD_CHAT</s>\tname\t<s>Ann</s>\tchat\t<s>hi</s>\t</m>\t";
    EXPECT_EQ(f.wire->frames.back(), frame(payload));
    EXPECT_EQ(f.wire->frames.back().substr(4, 4), std::string("\x00\x00\x00\x48", 4)) << "72 payload bytes";

    f.conn->sendStringMessage("raw");
    EXPECT_EQ(f.wire->frames.back(), frame("raw"));

    // A message that cannot be encoded writes nothing.
    netMsg bad;
    // A default-constructed value cannot be encoded. The frame count is taken beforehand to show
    // that no partial frame reached the transport.
    bad.set("x", NetValue());
    const std::size_t before = f.wire->frames.size();
    EXPECT_THROW(f.conn->sendMessage(bad), NetEncodeError);
    EXPECT_EQ(f.wire->frames.size(), before);
}

TEST(Framing, AReceivedMessageIsItselfPlusTheEventAndSendsBackSo) {
    Fixture f;
    netMsg ping;
    ping.addStringProperty("messageType", "MSG_STD_PING");
    ping.addStringProperty("t", "7");
    f.arrive(frame(ping.encode()));
    ASSERT_EQ(f.notes.all.size(), 1u);
    const auto& got = f.notes.all[0];
    EXPECT_EQ(got->retrieveStringProperty("XXnmXXeventXX"), "message");
    EXPECT_EQ(got->retrieveStringProperty("messageType"), "MSG_STD_PING");
    EXPECT_EQ(got->retrieveStringProperty("t"), "7");
    // The received object is sent as it stands, so the event property added on arrival goes out
    // with it. Skipping 8 bytes drops the marker and the length before decoding.
    f.conn->sendMessage(got);
    const auto echoed = netMsg::decode(f.wire->frames.back().substr(8));
    EXPECT_EQ(echoed->retrieveStringProperty("XXnmXXeventXX"), "message");
}

TEST(Framing, ArrivalsSplitJoinedAndOutOfStep) {
    struct Case {
        const char* what;
        std::vector<std::string> arrivals;
        // Each entry lists the chats delivered so far, not just those from that arrival.
        std::vector<std::vector<std::string>> chatsAfterEach;
    };
    Fixture proto;
    const std::string a = frame(proto.chat("a")), b = frame(proto.chat("b"));
    // A pass that meets a wrong marker drops four bytes and stops until the next arrival. Eight
    // stray bytes thus cost two passes, and the frame is read on the third. Six stray bytes put
    // the frame at offset 6, which steps to 4 and 8 jump over, so it is never found.
    const Case cases[] = {
        {"two frames in one arrival", {a + b}, {{"a", "b"}}},
        {"one frame over three arrivals", {a.substr(0, 3), a.substr(3, 10), a.substr(13)}, {{}, {}, {"a"}}},
        {"a zero-length frame holds the one behind it",
         {frame("") + a, ""},
         {{}, {"a"}}},
        {"four stray bytes ahead of a frame", {"junk" + a, ""}, {{}, {"a"}}},
        {"six stray bytes: 4-byte steps, one per arrival", {"junkxy" + a, "", "", ""}, {{}, {}, {}, {}}},
        {"eight stray bytes then a frame", {"junkjunk" + a, "", ""}, {{}, {}, {"a"}}},
        {"a header split before its length", {a.substr(0, 6), a.substr(6) + b}, {{}, {"a", "b"}}},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps bytes left unread by one from leaking into the next.
        Fixture f;
        for (std::size_t i = 0; i < c.arrivals.size(); ++i) {
            f.arrive(c.arrivals[i]);
            EXPECT_EQ(f.chats(), c.chatsAfterEach[i]) << c.what << ", after arrival " << i;
        }
    }
}

TEST(Framing, AFrameOverTheCapClosesWithOneIoErrorAsItsHeaderIsRead) {
    Fixture f;
    testsupport::LogCapture log;
    const std::uint32_t n = net::kMaxFrameLength + 1;
    std::string header = "VkzR";
    // The length is written with its highest byte first. Only these 8 bytes arrive, which shows
    // that the frame is refused on its header, before any payload is buffered.
    for (int shift : {24, 16, 8, 0}) header += static_cast<char>((n >> shift) & 0xff);
    f.arrive(header);
    ASSERT_EQ(f.notes.kinds(), std::vector<std::string>{"ioerror"});
    EXPECT_EQ(f.notes.description(0), "frame of 1048577 bytes exceeds the limit");
    EXPECT_EQ(f.wire->calls.back(), "disconnect");
    EXPECT_EQ(f.conn->reader().unread(), 0u);
    EXPECT_EQ(f.conn->lastErrorText(), "frame of 1048577 bytes exceeds the limit");
    // A frame at the cap is still read.
    Fixture g;
    // The limit is inclusive: 1048576 payload bytes pass, and one more is refused.
    g.arrive(frame(std::string(net::kMaxFrameLength, 'z')));
    EXPECT_EQ(g.notes.kinds(), std::vector<std::string>{"message"});
    // A new connection forgets the last error.
    f.conn->connect("hogpile");
    EXPECT_EQ(f.conn->lastErrorText(), std::nullopt);
}

TEST(Framing, GarbageThatNeverMakesAFrameIsBoundedByTheSameCap) {
    Fixture f;
    const std::string junk(256 * 1024, 'j');
    int arrivals = 0;
    // The count of 100 only keeps the loop from running forever if the limit never triggers. Four
    // pieces of 256 KiB equal the cap, so the error is expected by the sixth arrival at the
    // latest.
    while (f.notes.all.empty() && arrivals < 100) {
        f.arrive(junk);
        ++arrivals;
        EXPECT_LE(f.conn->reader().unread(), net::kMaxFrameLength + 8 + 2 * junk.size());
    }
    ASSERT_EQ(f.notes.kinds(), std::vector<std::string>{"ioerror"});
    EXPECT_NE(f.notes.description(0).find("exceeds the limit"), std::string::npos);
    EXPECT_LE(arrivals, 6);
}

TEST(Framing, ACallbackThatThrowsLeavesTheReaderAtTheNextHeader) {
    Fixture f;
    int calls = 0;
    // This replaces the handler given to the constructor, so it has to add to the notes itself.
    f.conn->setNetEventHandler([&](const std::shared_ptr<netMsg>& m) {
        ++calls;
        f.notes.all.push_back(m);
        if (calls == 1) throw std::runtime_error("handler failed");
    });
    const std::string a = frame(f.chat("a")), b = frame(f.chat("b"));
    EXPECT_THROW(f.arrive(a + b), std::runtime_error);
    EXPECT_EQ(f.chats(), std::vector<std::string>{"a"});
    // The pending length must be cleared before the callback runs. If it survived the exception,
    // the header of the second frame would be taken as payload of the first.
    EXPECT_EQ(f.conn->reader().pendingLength(), 0u);
    // The second frame is already buffered, and an empty arrival is enough to resume reading.
    f.arrive("");
    EXPECT_EQ(f.chats(), (std::vector<std::string>{"a", "b"})) << "the second frame is read as a frame, not a header";
}

TEST(Framing, ACallbackThatDisconnectsOrDestroysEndsThePass) {
    {
        Fixture f;
        f.conn->setNetEventHandler([&](const std::shared_ptr<netMsg>& m) {
            f.notes.all.push_back(m);
            f.conn->disconnect();
        });
        f.arrive(frame(f.chat("a")) + frame(f.chat("b")));
        EXPECT_EQ(f.chats(), std::vector<std::string>{"a"});
    }
    {
        Fixture f;
        f.conn->setNetEventHandler([&](const std::shared_ptr<netMsg>& m) {
            f.notes.all.push_back(m);
            // The connection is destroyed while its own receiveBytes is still on the stack, so the
            // reader may not touch any member after the callback returns.
            f.conn.reset();
        });
        f.arrive(frame(f.chat("a")) + frame(f.chat("b")));
        EXPECT_EQ(f.chats(), std::vector<std::string>{"a"});
        EXPECT_EQ(f.conn, nullptr);
    }
    {
        // Connecting again from the callback empties the input.
        Fixture f;
        f.conn->setNetEventHandler([&](const std::shared_ptr<netMsg>& m) {
            f.notes.all.push_back(m);
            f.conn->connect("again");
        });
        f.arrive(frame(f.chat("a")) + frame(f.chat("b")));
        EXPECT_EQ(f.chats(), std::vector<std::string>{"a"});
        EXPECT_EQ(f.conn->reader().unread(), 0u);
    }
    {
        // A send from the callback goes out before the next frame is delivered.
        Fixture f;
        std::vector<std::string> order;
        f.conn->setNetEventHandler([&](const std::shared_ptr<netMsg>& m) {
            order.push_back("got " + m->retrieveStringProperty("chat").value_or(""));
            f.conn->sendStringMessage("answer");
            // The number of frames on the wire is noted inside the callback, which proves that the
            // answer left at once and was not queued until the pass ended.
            order.push_back("sent " + std::to_string(f.wire->frames.size()));
        });
        f.arrive(frame(f.chat("a")) + frame(f.chat("b")));
        EXPECT_EQ(order, (std::vector<std::string>{"got a", "sent 1", "got b", "sent 2"}));
    }
}

TEST(Framing, ManyFramesInOneArrivalAreDeliveredInOrder) {
    Fixture f;
    std::string all;
    const int n = 10000;
    for (int i = 0; i < n; ++i) all += frame(f.chat(std::to_string(i)));
    f.arrive(all);
    ASSERT_EQ(f.notes.all.size(), static_cast<std::size_t>(n));
    // Checks a sample of eleven messages, from 0 in steps of 997 up to 9970; the total count above
    // covers the rest.
    for (int i = 0; i < n; i += 997) EXPECT_EQ(f.notes.all[i]->retrieveStringProperty("chat"), std::to_string(i));
    EXPECT_EQ(f.conn->reader().unread(), 0u);
}

TEST(Framing, DisconnectNotifiesNothingAndTheTransportIsAsked) {
    Fixture f;
    f.conn->disconnect();
    f.conn->reconnect("other");
    EXPECT_TRUE(f.notes.all.empty());
    // The first entry comes from the fixture's constructor. Reconnecting passes the new name to
    // the transport and also replaces the stored server name.
    EXPECT_EQ(f.wire->calls, (std::vector<std::string>{"connect hogpile", "disconnect", "reconnect other"}));
    EXPECT_EQ(f.conn->serverName(), "other");
}
