// Binary typed messages: the worked example byte for byte, the count
// register, "long" halves, short payloads and the trace texts, and that
// classes come only from the registry.
#include <gtest/gtest.h>

#include <cmath>

#include "NetDoubles.h"
#include "net/MdlMsg.h"
#include "platform/services/ByteArray.h"
#include "support/LogCapture.h"

using nettest::bytesOf;

namespace {

// Type 7 and "test.Msg" are also the defaults of decoded() below, so a test that leaves both out
// encodes and decodes under the same type and class.
std::shared_ptr<MdlMsg> makeMsg(const std::string& format, std::int32_t type = 7,
                                const std::string& className = "test.Msg") {
    return std::make_shared<MdlMsg>(className, type, format);
}

// The creator captures by value because the returned registry runs it after this call has ended.
// The names in lists start with an empty list, since a "[]" field that is read as a list must
// already hold one, or decoding gives null.
MdlRegistry registryWith(const std::string& className, const std::string& format, std::int32_t type,
                         std::vector<std::string> lists = {}) {
    MdlRegistry r;
    r.add(className, [=] {
        auto m = makeMsg(format, type, className);
        for (const auto& l : lists) m->set(l, NetValue(NetValue::List{}));
        return m;
    });
    return r;
}

std::string encoded(const MdlMsg& m) {
    rt::ByteArray b;
    EXPECT_TRUE(mdl::encodeObject(m, b));
    return bytesOf(b);
}

// The lookup knows one type number and answers nothing for the rest. A failed decode gives null,
// so a caller has to check the result before reading from it.
std::shared_ptr<MdlMsg> decoded(const std::string& bytes, const MdlRegistry& r, std::int32_t type = 7,
                                const std::string& className = "test.Msg") {
    const MdlTypeLookup lookup = [=](std::int32_t t) -> std::optional<std::string> {
        if (t == type) return className;
        return std::nullopt;
    };
    return mdl::decodeMsgType(type, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), lookup, r);
}

}  // namespace

TEST(MdlMsg, TheWorkedExampleByteForByteAndBack) {
    auto m = makeMsg("n:short;names:string[];flag:bool");
    m->addNumberProperty("n", 2);
    m->set("names", NetValue(NetValue::List{NetValue("ab"), NetValue("c")}));
    m->set("flag", NetValue(true));
    // n is 00 02 and sets the count for names. Each text is a two-byte length, its bytes and a
    // zero byte that the length leaves out: 00 02 61 62 00, then 00 01 63 00. The flag adds 01,
    // twelve bytes in all. The literal is cut before "ab" and "c" because a hex escape would take
    // those letters as digits.
    const std::string want("\x00\x02" "\x00\x02" "ab\x00" "\x00\x01" "c\x00" "\x01", 12);
    EXPECT_EQ(encoded(*m), want);

    const auto back = decoded(want, registryWith("test.Msg", "n:short;names:string[];flag:bool", 7, {"names"}));
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->get("n")->number(), 2);
    ASSERT_EQ(back->get("names")->list()->size(), 2u);
    EXPECT_EQ(*back->get("names")->list()->at(1).text(), "c");
    EXPECT_EQ(*back->get("flag")->boolean(), true);
}

TEST(MdlMsg, FormatParsing) {
    // A ";" at the end adds no empty field.
    EXPECT_EQ(mdl::splitFormat("a:int;b:short;"), (std::vector<std::string>{"a:int", "b:short"}));
    EXPECT_EQ(mdl::splitFormat(""), std::vector<std::string>{});
    const mdl::Field fixed = mdl::splitFields("v:int[3]");
    EXPECT_EQ(fixed.name, "v");
    EXPECT_EQ(fixed.type, "int");
    EXPECT_TRUE(fixed.brackets);
    EXPECT_EQ(fixed.fixedCount, 3u);
    // Digits build up as value * 10 + digit: "1" gives 1, then "x" counts as 0 and makes 1 * 10 +
    // 0 = 10.
    EXPECT_EQ(mdl::splitFields("v:int[1x]").fixedCount, 10u) << "a non-digit counts as 0";
    EXPECT_EQ(mdl::splitFields("v:int[]").fixedCount, std::nullopt);
    EXPECT_FALSE(mdl::splitFields("v:int[2").brackets) << "no \"]\", no list";
    EXPECT_EQ(mdl::splitFields("v:int[2]junk").fixedCount, 2u);
    EXPECT_EQ(mdl::splitFields("a:b:c").type, "b:c");
    for (const char* t : {"int", "short", "byte", "long", "boolean", "Boolean", "bool", "String", "string"})
        EXPECT_TRUE(mdl::isSimpleType(t)) << t;
    EXPECT_FALSE(mdl::isSimpleType("test.Point"));
}

TEST(MdlMsg, TheCountRegister) {
    // "[]" before any integer field is one single value.
    auto first = makeMsg("names:string[];n:int");
    // No integer field comes before names, so it is set and written as one text and not as a list:
    // 00 04, "solo", 00, then n as 00 00 00 01.
    first->addStringProperty("names", "solo");
    first->addNumberProperty("n", 1);
    EXPECT_EQ(encoded(*first), std::string("\x00\x04solo\x00\x00\x00\x00\x01", 11));

    // A fixed count whatever the register holds.
    auto fixed = makeMsg("n:byte;v:int[3]");
    fixed->addNumberProperty("n", 1);
    // The register holds 1, yet [3] wins. Three values of four bytes follow the count byte, 1 + 3
    // * 4 = 13, and the surplus 4.0 is dropped without an error.
    fixed->set("v", NetValue(NetValue::List{NetValue(1.0), NetValue(2.0), NetValue(3.0), NetValue(4.0)}));
    EXPECT_EQ(encoded(*fixed), std::string("\x01\x00\x00\x00\x01\x00\x00\x00\x02\x00\x00\x00\x03", 13));

    // A zero count: an empty list, nothing written for it.
    auto zero = makeMsg("n:int;v:short[];t:byte");
    zero->addNumberProperty("n", 0);
    zero->set("v", NetValue(NetValue::List{}));
    zero->addNumberProperty("t", -1);
    EXPECT_EQ(encoded(*zero), std::string("\x00\x00\x00\x00\xff", 5));

    // List elements do not set the register; only single fields do.
    auto later = makeMsg("n:byte;a:byte[];b:byte[]");
    later->addNumberProperty("n", 2);
    // After a is written the register still holds the 2 from n. Had the element 6 set it, b would
    // need six values, and a list shorter than its count fails the encode.
    later->set("a", NetValue(NetValue::List{NetValue(5.0), NetValue(6.0)}));
    later->set("b", NetValue(NetValue::List{NetValue(7.0), NetValue(8.0)}));
    EXPECT_EQ(encoded(*later), std::string("\x02\x05\x06\x07\x08", 5));
}

TEST(MdlMsg, LongIsTwoHalvesInTwosComplement) {
    struct Case {
        double value;
        std::string bytes;
        double back;
    };
    // A value is rounded down and then split by 2^32, high half first. So -1.5 becomes -2, with
    // halves ff ff ff ff and ff ff ff fe, and 2^53 - 1 becomes 00 1f ff ff and ff ff ff ff. NaN is
    // written as zero.
    const Case cases[] = {
        {-1, std::string(8, '\xff'), -1},
        {0, std::string(8, '\0'), 0},
        {4294967296.0, std::string("\x00\x00\x00\x01\x00\x00\x00\x00", 8), 4294967296.0},
        {-4294967296.0, std::string("\xff\xff\xff\xff\x00\x00\x00\x00", 8), -4294967296.0},
        {1.5, std::string("\x00\x00\x00\x00\x00\x00\x00\x01", 8), 1},
        {-1.5, std::string("\xff\xff\xff\xff\xff\xff\xff\xfe", 8), -2},  // rounded down
        {NAN, std::string(8, '\0'), 0},
        {9007199254740991.0, std::string("\x00\x1f\xff\xff\xff\xff\xff\xff", 8), 9007199254740991.0},
    };
    for (const Case& c : cases) {
        rt::ByteArray b;
        mdl::writeNumberAsInt64(c.value, b);
        EXPECT_EQ(bytesOf(b), c.bytes) << c.value;
        auto m = makeMsg("v:long");
        m->addNumberProperty("v", c.value);
        const auto back = decoded(encoded(*m), registryWith("test.Msg", "v:long", 7));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back->get("v")->number(), c.back) << c.value;
    }
    // Infinities and huge values write something defined.
    rt::ByteArray b;
    mdl::writeNumberAsInt64(INFINITY, b);
    mdl::writeNumberAsInt64(-1e300, b);
    EXPECT_EQ(b.length(), 16u);
}

TEST(MdlMsg, AShortPayloadReadsDefaultsWithAWarningAndTheNextFrameIsItsOwn) {
    testsupport::LogCapture log;
    const MdlRegistry r = registryWith("test.Msg", "a:int;s:string;f:bool;b:byte", 7);
    // a takes 5, then the text claims 9 bytes where two are left. It reads as empty, and the
    // leftover "ab" is not passed on to f and b, which get their defaults.
    const auto m = decoded(std::string("\x00\x00\x00\x05\x00\x09" "ab", 8), r);
    ASSERT_TRUE(m);
    EXPECT_EQ(*m->get("a")->number(), 5);
    EXPECT_EQ(*m->get("s")->text(), "");
    EXPECT_EQ(*m->get("f")->boolean(), false);
    EXPECT_EQ(*m->get("b")->number(), 0);
    EXPECT_TRUE(log.contains("ended early"));

    // Through the connection: the short frame is delivered, the next one read from its own tag.
    auto wire = std::make_shared<nettest::RecordingTransport::Log>();
    nettest::Notes notes;
    SimpleConnection::Options o;
    o.transport = std::make_unique<nettest::RecordingTransport>(wire);
    // The connection gets a plain pointer, so the registry must outlive it; r is declared before
    // conn and is destroyed after it.
    o.registry = &r;
    o.typeNameLookup = [](std::int32_t t) -> std::optional<std::string> {
        if (t == 7) return std::string("test.Msg");
        return std::nullopt;
    };
    SimpleConnection conn("h", 1, notes.callback(), std::move(o));
    conn.connect("s");
    const std::string shortPayload = std::string("tRwN\x00\x00\x00\x07\x00\x00\x00\x05", 12);
    const std::string unknownType = std::string("tRwN\x00\x00\x00\x08zz", 10);
    // The three frames arrive in one call, so a short decode that disturbed the reader's place
    // would damage the frames behind it.
    const std::string arrival = nettest::frame(shortPayload) + nettest::frame(unknownType) +
                                nettest::frame("<m>\tk\t<s>v</s>\t</m>\t");
    conn.receiveBytes(reinterpret_cast<const std::uint8_t*>(arrival.data()), arrival.size());
    ASSERT_EQ(notes.kinds(), (std::vector<std::string>{"message", "message", "message"}));
    const auto typed = notes.all[0]->get("mdlmsg");
    ASSERT_TRUE(typed && typed->isMessage());
    EXPECT_EQ(*typed->message()->get("a")->number(), 5);
    // A type the lookup does not list is read as text.
    EXPECT_TRUE(notes.all[1]->has("value"));
    EXPECT_EQ(notes.all[2]->retrieveStringProperty("k"), "v");
}

TEST(MdlMsg, ListCountsAreBoundedByTheBytesLeft) {
    testsupport::LogCapture log;
    const MdlRegistry r = registryWith("test.Msg", "n:int;v:int[]", 7, {"v"});
    // The count claims 2147483647 values, but 8 bytes are left and an int takes 4, so the list
    // stops at 8 / 4 = 2.
    const auto m = decoded(std::string("\x7f\xff\xff\xff\x00\x00\x00\x01\x00\x00\x00\x02", 12), r);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->get("v")->list()->size(), 2u);
    EXPECT_TRUE(log.contains("fit in the bytes left"));

    // Nested objects with no fields of their own still cost a byte each.
    MdlRegistry nested;
    nested.add("test.Outer", [] {
        auto m = makeMsg("n:int;e:test.Empty[]", 9, "test.Outer");
        m->set("e", NetValue(NetValue::List{}));
        return m;
    });
    nested.add("test.Empty", [] { return makeMsg("", 0, "test.Empty"); });
    // A class with an empty format reads no bytes, so its size alone would set no limit. At one
    // byte for each element, the three bytes left allow three elements.
    const auto outer = decoded(std::string("\x7f\xff\xff\xff" "abc", 7), nested, 9, "test.Outer");
    ASSERT_TRUE(outer);
    EXPECT_EQ(outer->get("e")->list()->size(), 3u);
}

TEST(MdlMsg, NestedObjectsAndTheTraceTexts) {
    MdlRegistry r;
    r.add("test.Point", [] { return makeMsg("x:short;y:short", 0, "test.Point"); });
    // The creator supplies the at message and the empty pts list because decoding fails when
    // either is unset. The elements of pts are made through the registry, under the name
    // test.Point.
    r.add("test.Shape", [] {
        auto m = makeMsg("at:test.Point;n:byte;pts:test.Point[]", 3, "test.Shape");
        m->set("at", NetValue(NetValue::Message(makeMsg("x:short;y:short", 0, "test.Point"))));
        m->set("pts", NetValue(NetValue::List{}));
        return m;
    });
    auto shape = r.create("test.Shape");
    shape->get("at")->message()->addNumberProperty("x", 1);
    shape->get("at")->message()->addNumberProperty("y", -1);
    shape->addNumberProperty("n", 1);
    auto p = r.create("test.Point");
    p->addNumberProperty("x", 3);
    p->addNumberProperty("y", 4);
    shape->set("pts", NetValue(NetValue::List{NetValue(NetValue::Message(p))}));
    const std::string bytes = encoded(*shape);
    // at gives 00 01 and ff ff, n gives 01 and is the count for pts, and the one point gives 00 03
    // and 00 04. Nothing marks where a nested object begins or ends.
    EXPECT_EQ(bytes, std::string("\x00\x01\xff\xff\x01\x00\x03\x00\x04", 9));
    const auto back = decoded(bytes, r, 3, "test.Shape");
    ASSERT_TRUE(back);
    EXPECT_EQ(*back->get("pts")->list()->at(0).message()->get("y")->number(), 4);

    testsupport::LogCapture log;
    // Encoding without a format.
    MdlMsg noFormat("test.X", 1, "a:int");
    // The format is kept as a property of the message, so removing it leaves the encoder without a
    // field list.
    noFormat.remove("messageFormat");
    rt::ByteArray b;
    EXPECT_FALSE(mdl::encodeObject(noFormat, b));
    EXPECT_TRUE(log.contains("error: encodeObject - messageType:"));
    // A nested object of the wrong class.
    auto wrong = r.create("test.Shape");
    wrong->set("at", NetValue(NetValue::Message(makeMsg("", 0, "test.Other"))));
    EXPECT_FALSE(mdl::encodeObject(*wrong, b));
    EXPECT_TRUE(log.contains("error: object class mismatch encode"));
    // A list too short for its count.
    auto shortList = makeMsg("v:int[2]");
    // Missing values fail the encode and are not padded, whereas surplus values are dropped, as
    // the fixed count in TheCountRegister shows.
    shortList->set("v", NetValue(NetValue::List{NetValue(1.0)}));
    EXPECT_FALSE(mdl::encodeObject(*shortList, b));
    EXPECT_TRUE(log.contains("error: encodeArray"));
    // Decoding into a class that did not construct its list.
    MdlRegistry bare;
    bare.add("test.Msg", [] { return makeMsg("n:byte;v:byte[]"); });
    EXPECT_EQ(decoded(std::string("\x01\x05", 2), bare), nullptr);
    EXPECT_TRUE(log.contains("error: array not constructed"));
    EXPECT_TRUE(log.contains("error: decodeMsgType"));
    // An element class the registry does not know.
    MdlRegistry noElement;
    // v holds a list here, so decoding gets as far as creating an element and fails on its class.
    noElement.add("test.Msg", [] {
        auto m = makeMsg("n:byte;v:test.Unknown[]");
        m->set("v", NetValue(NetValue::List{}));
        return m;
    });
    EXPECT_EQ(decoded(std::string("\x01\x05", 2), noElement), nullptr);
    EXPECT_TRUE(log.contains("error: create array element"));
    // A nested field the class did not construct.
    MdlRegistry noNested;
    // Four bytes are enough for two shorts, so the null result comes from the unset field and not
    // from a short payload.
    noNested.add("test.Msg", [] { return makeMsg("at:test.Point"); });
    EXPECT_EQ(decoded(std::string("\x00\x01\x00\x02", 4), noNested), nullptr);
    EXPECT_TRUE(log.contains("error: object class mismatch decode "));
    // A class whose declared type differs: still delivered, with a trace.
    MdlRegistry other;
    // The class says 99 while the payload is decoded as type 7. The difference is logged but does
    // not discard the message.
    other.add("test.Msg", [] { return makeMsg("a:byte", 99); });
    EXPECT_NE(decoded(std::string("\x01", 1), other), nullptr);
    EXPECT_TRUE(log.contains("error: decodeMsgType message type mismatch"));
    // Only registered classes are ever made.
    EXPECT_EQ(decoded(std::string("\x01", 1), MdlRegistry{}), nullptr);
    EXPECT_EQ(MdlRegistry{}.create("test.Msg"), nullptr);
}

TEST(MdlMsg, SendingWritesTheTagAndTypeOrNothing) {
    auto wire = std::make_shared<nettest::RecordingTransport::Log>();
    nettest::Notes notes;
    SimpleConnection::Options o;
    o.transport = std::make_unique<nettest::RecordingTransport>(wire);
    SimpleConnection conn("h", 1, notes.callback(), std::move(o));
    // Type 258 is 0x0102, so the expected bytes 00 00 01 02 would expose a wrong byte order.
    auto m = makeMsg("a:short", 258);
    m->addNumberProperty("a", 1);
    EXPECT_TRUE(conn.sendMdlMessage(*m));
    ASSERT_EQ(wire->frames.size(), 1u);
    EXPECT_EQ(wire->frames[0], nettest::frame(std::string("tRwN\x00\x00\x01\x02\x00\x01", 10)));

    testsupport::LogCapture log;
    // p is left unset, so encoding fails, the send returns false and no second frame reaches the
    // transport.
    auto bad = makeMsg("p:test.Missing", 1);
    EXPECT_FALSE(conn.sendMdlMessage(*bad));
    EXPECT_EQ(wire->frames.size(), 1u);
    EXPECT_TRUE(log.contains("error: sendMdlMessage: test.Msg"));

    auto longText = makeMsg("s:string", 1);
    // A text's length is written in two bytes, 65535 at most, so 70000 does not fit. This throws
    // out of the send where the failure above returned false, but again before the transport is
    // handed a frame.
    longText->addStringProperty("s", std::string(70000, 'x'));
    EXPECT_THROW(conn.sendMdlMessage(*longText), std::length_error);
    EXPECT_EQ(wire->frames.size(), 1u);
}
