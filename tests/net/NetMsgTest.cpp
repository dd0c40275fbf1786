// The message text form: the worked examples token for token, the escapes,
// the typed getters, and the decoder's rules for text that is cut, foreign
// or nested too deep.
#include <gtest/gtest.h>

#include <cmath>

#include "net/WireNumber.h"
#include "net/netMsg.h"
#include "platform/core/Sprite.h"
#include "support/LogCapture.h"

namespace {

// Cuts at each TAB and keeps empty tokens. Text behind the last TAB is reported as a failure and
// left out of the result.
std::vector<std::string> tokensOf(const std::string& text) {
    std::vector<std::string> t;
    std::size_t from = 0;
    while (true) {
        const std::size_t tab = text.find('\t', from);
        if (tab == std::string::npos) {
            EXPECT_EQ(from, text.size()) << "every token ends with a TAB";
            return t;
        }
        t.push_back(text.substr(from, tab - from));
        from = tab + 1;
    }
}

}  // namespace

TEST(NetMsgText, TheChatExampleTokenForToken) {
    netMsg m;
    m.addStringProperty("messageType", "MSG_STD_CHAT");
    m.addStringProperty("name", "Ann");
    m.addStringProperty("chat", "hi");
    EXPECT_EQ(m.encode(), "<m>\tmessageType\t<s>MSG_STD_CHAT</s>\tname\t<s>Ann</s>\tchat\t<s>hi</s>\t</m>\t");
}

TEST(NetMsgText, AListOfTextsNumbersAndFlagsAsTextTokens) {
    netMsg m;
    // Items are named item0, item1 and so on, behind a token with their count. Numbers and flags
    // become text tokens like any string, so the receiver can't tell their types.
    m.set("scores", NetValue(NetValue::List{NetValue("10"), NetValue("20")}));
    m.addIntProperty("score", 1234);
    m.addBooleanProperty("keptPig", true);
    m.set("sound", NetValue(false));
    m.addUIntProperty("big", 4000000000u);
    const std::vector<std::string> want = {"<m>",        "scores", "<a:2>", "item0",          "<s>10</s>",
                                           "item1",      "<s>20</s>", "</a>", "score",         "<s>1234</s>",
                                           "keptPig",    "<s>1</s>", "sound", "<s>0</s>",      "big",
                                           "<s>4000000000</s>", "</m>"};
    EXPECT_EQ(tokensOf(m.encode()), want);
}

TEST(NetMsgText, NestedMessagesEmptyValuesAndDisplayObjects) {
    auto inner = std::make_shared<netMsg>();
    inner->addStringProperty("name", "Bo");
    netMsg m;
    m.set("rec", NetValue(inner));
    m.addStringProperty("empty", "");
    m.set("none", NetValue(NetValue::List{}));
    m.set("pic", NetValue(NetValue::Display(std::make_shared<rt::Sprite>())));
    // A display object in a list is skipped, yet the count stays 3 and the numbering keeps its
    // gap: item0, then item2. The reader closes the gap, so two items come back. As a property,
    // pic loses its name along with its value.
    m.set("mixed", NetValue(NetValue::List{NetValue("a"), NetValue(NetValue::Display(std::make_shared<rt::Sprite>())),
                                           NetValue("c")}));
    const std::vector<std::string> want = {"<m>", "rec", "<m>", "name", "<s>Bo</s>", "</m>", "empty", "<s></s>",
                                           "none", "<a:0>", "</a>", "mixed", "<a:3>", "item0", "<s>a</s>",
                                           "item2", "<s>c</s>", "</a>", "</m>"};
    EXPECT_EQ(tokensOf(m.encode()), want);

    const auto back = netMsg::decode(m.encode());
    ASSERT_TRUE(back->get("rec") && back->get("rec")->isMessage());
    EXPECT_EQ(back->get("rec")->message()->retrieveStringProperty("name"), "Bo");
    EXPECT_EQ(back->retrieveStringProperty("empty"), std::string());
    ASSERT_TRUE(back->get("none") && back->get("none")->list());
    EXPECT_TRUE(back->get("none")->list()->empty());
    EXPECT_FALSE(back->has("pic"));
    ASSERT_TRUE(back->get("mixed")->list());
    EXPECT_EQ(back->get("mixed")->list()->size(), 2u);
}

TEST(NetMsgText, ANullValueFailsTheEncodeAndAppendsNothing) {
    netMsg m;
    m.addStringProperty("ok", "x");
    m.set("bad", NetValue());
    EXPECT_THROW(m.encode(), NetEncodeError);
    // "ok" comes before the null, so an encoder that appended as it went would leave half a
    // message behind "kept".
    std::string out = "kept";
    EXPECT_THROW(m.encodeTo(out), NetEncodeError);
    EXPECT_EQ(out, "kept");

    netMsg item;
    item.set("list", NetValue(NetValue::List{NetValue("a"), NetValue()}));
    EXPECT_THROW(item.encode(), NetEncodeError);
}

TEST(NetMsgText, EscapesBothWaysInTheirOrder) {
    struct Case {
        std::string text, written;
    };
    // A backslash is written as \z and a TAB as \t, backslashes first. In the other order the
    // backslash of a new \t would be escaped again, and a TAB would end up as \zt. Reading turns
    // \t back before \z, or else \zt would become \t and then a TAB.
    const Case cases[] = {
        {"plain", "plain"},
        {"a\tb", "a\\tb"},
        {"back\\slash", "back\\zslash"},
        {"\\t", "\\zt"},  // a backslash and a t, not a TAB
        {"\\\t", "\\z\\t"},
        {"\t\\\\\t", "\\t\\z\\z\\t"},
        {"\\z", "\\zz"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(net::escapeText(c.text), c.written) << c.text;
        EXPECT_EQ(net::unescapeText(c.written), c.text) << c.written;
        netMsg m;
        m.addStringProperty("t", c.text);
        EXPECT_EQ(netMsg::decode(m.encode())->retrieveStringProperty("t"), c.text);
    }
    // Names are written escaped and read as they stand.
    netMsg named;
    // The escape keeps the TAB from splitting the name into two tokens. As the reader does not
    // undo it, a name with a TAB or backslash does not survive a round trip.
    named.addStringProperty("a\tb", "v");
    const auto back = netMsg::decode(named.encode());
    EXPECT_TRUE(back->has("a\\tb"));
    EXPECT_FALSE(back->has("a\tb"));
}

TEST(NetMsgText, TypedGettersReadTextsOnly) {
    netMsg m;
    const std::pair<const char*, const char*> texts[] = {
        {"one", "1"},        {"zero", "0"},          {"empty", ""},       {"words", "hello"},  {"neg", "-7.9"},
        {"wrap", "4294967297"}, {"big", "1e300"},    {"forty", "1234567890123456789012345678901234567890"},
        {"nan", "NaN"},      {"inf", "Infinity"},    {"half", "0.5"},     {"spaced", " 42 "},  {"hex", "0x10"},
        {"high", "2147483648"}, {"minus", "-1"},     {"huge", "1e400"},
    };
    for (auto [name, text] : texts) m.addStringProperty(name, text);
    // Stored as a number, so the getters that read texts give 0 or false for it, while
    // retrieveProperty() still returns the number.
    m.addIntProperty("local", 5);

    struct Want {
        const char* name;
        std::int32_t asInt;
        std::uint32_t asUint;
        double asNumber;
        bool asBool;
    };
    const double inf = INFINITY;
    // The fraction is cut off and the rest wraps modulo 2^32: "-7.9" gives -7, or 4294967296 - 7 =
    // 4294967289 unsigned, and "4294967297" gives 1. The flag follows the integer, so "0.5" and
    // "1e300" are false although their numbers are not zero. "NaN", "Infinity" and "0x10" do not
    // count as numbers and give 0, while "1e400" does and overflows to infinity.
    const Want wants[] = {
        {"one", 1, 1, 1, true},
        {"zero", 0, 0, 0, false},
        {"empty", 0, 0, 0, false},
        {"words", 0, 0, 0, false},
        {"neg", -7, 4294967289u, -7.9, true},
        {"wrap", 1, 1, 4294967297.0, true},
        {"big", 0, 0, 1e300, false},  // 1e300 is a multiple of 2^32
        {"forty", net::wrapToInt32(1234567890123456789012345678901234567890.0),
         net::wrapToUint32(1234567890123456789012345678901234567890.0), 1234567890123456789012345678901234567890.0,
         net::wrapToInt32(1234567890123456789012345678901234567890.0) != 0},
        {"nan", 0, 0, 0, false},
        {"inf", 0, 0, 0, false},
        {"half", 0, 0, 0.5, false},
        {"spaced", 42, 42, 42, true},
        {"hex", 0, 0, 0, false},
        {"high", -2147483647 - 1, 2147483648u, 2147483648.0, true},
        {"minus", -1, 4294967295u, -1, true},
        {"huge", 0, 0, inf, false},
        {"local", 0, 0, 0, false},  // a number set here is no text
        {"missing", 0, 0, 0, false},
    };
    for (const Want& w : wants) {
        EXPECT_EQ(m.retrieveIntProperty(w.name), w.asInt) << w.name;
        EXPECT_EQ(m.retrieveUIntProperty(w.name), w.asUint) << w.name;
        EXPECT_EQ(m.retrieveNumberProperty(w.name), w.asNumber) << w.name;
        EXPECT_EQ(m.retrieveBooleanProperty(w.name), w.asBool) << w.name;
    }
    // A missing text gives nullopt, where the number and flag getters give 0 or false, so this
    // getter can tell "missing" from "0".
    EXPECT_EQ(m.retrieveStringProperty("local"), std::nullopt);
    EXPECT_EQ(m.retrieveStringProperty("missing"), std::nullopt);
    EXPECT_EQ(m.retrieveStringProperty("one"), "1");
    EXPECT_TRUE(m.retrieveProperty("local").isNumber());
}

TEST(NetMsgText, TheWireNumberHelperHasAnAnswerForEveryShape) {
    // The forty-digit number's true remainder modulo 2^32, worked by hand
    // from the double nearest to it.
    const double forty = 1234567890123456789012345678901234567890.0;
    // fmod is exact, so rem is the true remainder and lies below 2^32, which makes the cast well
    // defined. A direct cast of forty would be out of range.
    const double rem = std::fmod(forty, 4294967296.0);
    EXPECT_EQ(net::wireUint("1234567890123456789012345678901234567890"), static_cast<std::uint32_t>(rem));
    EXPECT_EQ(net::wireInt("-4294967296"), 0);
    EXPECT_EQ(net::wireInt("-2147483649"), 2147483647);
    EXPECT_EQ(net::wireInt("3.99"), 3);
    EXPECT_EQ(net::wireInt("-3.99"), -3);
    EXPECT_EQ(net::wireInt("1e-400"), 0);
    EXPECT_EQ(net::wireReal("-1e400"), -INFINITY);
    EXPECT_EQ(net::wireReal("1e-400"), 0.0);
    EXPECT_EQ(net::wireReal(".5"), 0.5);
    EXPECT_EQ(net::wireReal("5."), 5.0);
    // A number needs a digit on at least one side of the point and after an exponent mark. A
    // second sign, an inner space or trailing letters reject the whole text and do not end the
    // number early.
    for (const char* no : {"", " ", "+", "-", ".", "e5", "1e", "1e+", "--1", "1 2", "12abc", "NaN", "nan", "inf", "0x1f"})
        EXPECT_EQ(net::readWireNumber(no), std::nullopt) << no;
    EXPECT_EQ(net::readWireNumber("+7"), 7.0);
    EXPECT_EQ(net::readWireNumber("0000000000000000000000000000000000000000000000001"), 1.0);
}

TEST(NetMsgDecode, TextsOutsideTheFormsAndCutTexts) {
    // Text that is not in a message form is kept whole under "value". For an empty text that means
    // a value that is present but empty.
    const auto plain = netMsg::decode("hello there");
    EXPECT_EQ(plain->size(), 1u);
    EXPECT_EQ(plain->retrieveStringProperty("value"), "hello there");
    EXPECT_FALSE(plain->has("messageType"));

    const auto empty = netMsg::decode("");
    EXPECT_EQ(empty->retrieveStringProperty("value"), "");

    const auto cut = netMsg::decode("<m>\tmessageType\t<s>MSG_X</s>\tname\t<s>Ann</s>\tchat\t");
    EXPECT_EQ(cut->retrieveStringProperty("messageType"), "MSG_X");
    EXPECT_EQ(cut->retrieveStringProperty("name"), "Ann");
    // The cut name's value is the empty token behind the last TAB: null.
    ASSERT_TRUE(cut->has("chat"));
    EXPECT_TRUE(cut->get("chat")->isNull());

    // item1 has no value and not even a closing TAB, so it adds nothing, and the item and property
    // read before it are kept.
    const auto cutInList = netMsg::decode("<m>\ta\t<s>1</s>\tl\t<a:3>\titem0\t<s>x</s>\titem1");
    EXPECT_EQ(cutInList->retrieveStringProperty("a"), "1");
    ASSERT_TRUE(cutInList->get("l")->list());
    EXPECT_EQ(cutInList->get("l")->list()->size(), 1u);
}

TEST(NetMsgDecode, UnknownTokensNullItemsAndSkippedClosers) {
    // The token "x" is no value form, so property x is null and reading goes on at y. The stray
    // closer stands where a name is expected and is skipped; taken as a name it would use up "z"
    // as its value and shift the pairs behind it.
    const auto m = netMsg::decode("<m>\tx\tx\ty\t<s>after</s>\t</a>\tz\t<s>z</s>\t</m>\t");
    ASSERT_TRUE(m->has("x"));
    EXPECT_TRUE(m->get("x")->isNull());
    EXPECT_EQ(m->retrieveStringProperty("y"), "after");
    EXPECT_EQ(m->retrieveStringProperty("z"), "z");

    // A null item ends its list; what follows is read as properties.
    const auto l = netMsg::decode("<m>\tl\t<a:3>\titem0\t<s>a</s>\titem1\t?\tb\t<s>b</s>\t</m>\t");
    // The "?" ends the list without a closer, so "b" is read as the next property name and not as
    // an item.
    ASSERT_TRUE(l->get("l")->list());
    EXPECT_EQ(l->get("l")->list()->size(), 1u);
    EXPECT_EQ(l->retrieveStringProperty("b"), "b");

    // The count in the list token is not used.
    const auto counted = netMsg::decode("<m>\tl\t<a:99>\titem0\t<s>a</s>\t</a>\t</m>\t");
    EXPECT_EQ(counted->get("l")->list()->size(), 1u);

    // Short text tokens read as empty texts.
    const auto shortText = netMsg::decode("<m>\ta\t<s>\tb\tXs\t</m>\t");
    // "<s>" and "Xs" are too short to hold both an opening and a closing tag, so they give an
    // empty text and not null.
    EXPECT_EQ(shortText->retrieveStringProperty("a"), "");
    EXPECT_EQ(shortText->retrieveStringProperty("b"), "");
}

TEST(NetMsgDecode, NestingDeeperThanTheBoundReadsAsNullWithOneWarning) {
    testsupport::LogCapture log;
    std::string text = "<m>\t";
    const int depth = 5000;
    for (int i = 0; i < depth; ++i) text += "n\t<m>\t";
    text += "leaf\t<s>x</s>\t";
    for (int i = 0; i < depth; ++i) text += "</m>\t";
    text += "after\t<s>yes</s>\t</m>\t";
    // While passing over the deep part, the decoder has to pair openers with closers. If the first
    // closer ended the skipping, the rest would close the outer messages and "after" would be
    // lost.
    const auto m = netMsg::decode(text);
    EXPECT_EQ(m->retrieveStringProperty("after"), "yes") << "the deep part is passed over, not read as properties";
    int levels = 0;
    std::shared_ptr<netMsg> at = m;
    while (at->get("n") && at->get("n")->isMessage()) {
        at = at->get("n")->message();
        ++levels;
    }
    // The outermost message takes up one level of the bound but is not counted in levels, hence
    // the minus one. The next n keeps its name and holds null.
    EXPECT_EQ(levels, netMsg::kMaxDecodeDepth - 1);
    EXPECT_TRUE(at->get("n") && at->get("n")->isNull());
    EXPECT_EQ(log.count("nested deeper than"), 1);

    // Lists nest the same way.
    std::string lists = "<m>\tl\t";
    for (int i = 0; i < depth; ++i) lists += "<a:1>\titem0\t";
    lists += "<s>x</s>\t";
    for (int i = 0; i < depth; ++i) lists += "</a>\t";
    lists += "after\t<s>yes</s>\t</m>\t";
    EXPECT_EQ(netMsg::decode(lists)->retrieveStringProperty("after"), "yes");
}

TEST(NetMsgDecode, TheXmlForm) {
    // The unknown element q keeps its name and becomes null. CDATA lets "<" and "&" stand as they
    // are, but the \t inside it is still turned into a TAB, so the text escapes apply on top of
    // the XML ones.
    const auto m = netMsg::decode(
        "<x n=\"\"><s n=\"messageType\">MSG_A</s><s n=\"t\"><![CDATA[a<b&\\tc]]></s>"
        "<a n=\"l\" s=\"2\"><s n=\"item0\">1</s><x n=\"item1\"><s n=\"name\">Bo</s></x></a><q n=\"odd\"/></x>");
    EXPECT_EQ(m->retrieveStringProperty("messageType"), "MSG_A");
    EXPECT_EQ(m->retrieveStringProperty("t"), "a<b&\tc");
    ASSERT_TRUE(m->get("l") && m->get("l")->list());
    ASSERT_EQ(m->get("l")->list()->size(), 2u);
    EXPECT_EQ(m->get("l")->list()->at(1).message()->retrieveStringProperty("name"), "Bo");
    EXPECT_TRUE(m->get("odd")->isNull());

    // Broken XML, or text between a message's children, is read as tab text.
    EXPECT_EQ(netMsg::decode("<x n=\"\"><s n=\"a\">1</s>")->retrieveStringProperty("value"), "<x n=\"\"><s n=\"a\">1</s>");
    EXPECT_TRUE(netMsg::decode("<x n=\"\">loose<s n=\"a\">1</s></x>")->has("value"));

    // The XML writer and reader agree.
    netMsg out;
    // The text mixes markup characters, a backslash followed by "z" and a TAB, so it comes back
    // intact only if both layers of escaping are undone in the right order.
    out.addStringProperty("t", "x<y>&\\z\t");
    out.addIntProperty("n", 3);
    out.set("l", NetValue(NetValue::List{NetValue("a"), NetValue("b")}));
    const auto back = netMsg::decode(out.encode(true));
    EXPECT_EQ(back->retrieveStringProperty("t"), "x<y>&\\z\t");
    // This getter reads texts only, so the 3 must have been written as a text in the XML form too.
    EXPECT_EQ(back->retrieveIntProperty("n"), 3);
    EXPECT_EQ(back->get("l")->list()->size(), 2u);
}

TEST(NetMsgDump, IndentsNestsAndNeverShowsSecrets) {
    auto rec = std::make_shared<netMsg>();
    rec->addStringProperty("name", "Ann");
    rec->addStringProperty("portalToken", "tok-999");
    netMsg m;
    m.addStringProperty("messageType", "MSG_GLINT_USER");
    m.addStringProperty("XXnmXXeventXX", "message");
    m.addStringProperty("authTicket", "secret-1234");
    m.addStringProperty("userName", "Tester");
    m.set("rec", NetValue(rec));
    m.set("list", NetValue(NetValue::List{NetValue("a")}));
    // messageType and XXnmXXeventXX are left out, each level indents by three more spaces, and
    // list items are labelled by index. authTicket and the nested portalToken keep their names but
    // not their values.
    const std::vector<std::string> want = {"   authTicket = (hidden)", "   userName = Tester", "   rec = netMsg",
                                           "      name = Ann",          "      portalToken = (hidden)",
                                           "   list = Array",           "      0 = a"};
    EXPECT_EQ(m.dumpLines(), want);
    // dump() writes to the log, so the hidden values are looked for there too. Finding userName
    // shows that the lines did arrive, without which their absence would prove nothing.
    testsupport::LogCapture log;
    m.dump();
    EXPECT_FALSE(log.contains("secret-1234"));
    EXPECT_FALSE(log.contains("tok-999"));
    EXPECT_TRUE(log.contains("userName = Tester"));
}
