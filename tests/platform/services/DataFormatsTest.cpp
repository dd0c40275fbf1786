/*
 * Covers the dynamic value type and the JSON, binary and XML forms that data takes on its way in
 * and out. Values are built or parsed, converted and compared again, so a loss in either direction
 * shows. Bad input has to come back as an empty result, and excessive nesting has to be turned
 * away by a depth limit. That limit is tested from both sides: far beyond it and exactly on it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/services/Json.h"
#include "platform/services/Value.h"
#include "platform/services/Xml.h"

using namespace rt;

TEST(ValueTest, ObjectsKeepOrderAndCompareByContent) {
    // Starts out null; the first assignment by name turns it into an object.
    Value v;
    v["b"] = 1;
    v["a"] = "x";
    v["b"] = 2;  // replaces in place
    EXPECT_EQ(v.keys(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(v.get("b")->asNumber(), 2);
    EXPECT_EQ(v, Value::object({{"a", "x"}, {"b", 2}})) << "member order plays no part in equality";
    EXPECT_NE(v, Value::object({{"a", "x"}, {"b", 3}}));
    EXPECT_TRUE(v.erase("b"));
    EXPECT_FALSE(v.erase("b"));
    EXPECT_EQ(v.size(), 1u);

    Value list = Value::array({1, "two", nullptr});
    EXPECT_EQ(list.at(1).asString(), "two");
    // An index past the end yields a null value and doesn't throw.
    EXPECT_TRUE(list.at(9).isNull());
    // Accessors don't convert: a text gives the fallback passed to asNumber, and a number gives an
    // empty string, although toText would write it out.
    EXPECT_EQ(Value("text").asNumber(7), 7);
    EXPECT_EQ(Value(3).asString(), "");
}

TEST(ValueTest, TextFormWritesNumbersAsTheRuntimeDoes) {
    // Whole numbers such as 1e15 are written without an exponent, and negative zero loses its
    // sign. Null is "null" by itself but empty inside a list, which gives the two commas in
    // "1,,x,2.5".
    struct Case { Value value; const char* text; };
    const Case cases[] = {
        {Value("a b"), "a b"},
        {Value(0.1 + 0.2), "0.30000000000000004"},
        {Value(1e15), "1000000000000000"},
        {Value(-0.0), "0"},
        {Value(std::nan("")), "NaN"},
        {Value(true), "true"},
        {Value(), "null"},
        {Value::array({1, nullptr, "x", 2.5}), "1,,x,2.5"},
        {Value::object({{"a", 1}}), "[object Object]"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.value.toText(), c.text) << c.value.debugString();
    EXPECT_EQ(Value::object({{"n", 0.1 + 0.2}}).debugString(), "{\"n\":0.30000000000000004}")
        << "the debug form writes numbers the same way";
}

TEST(JsonTest, TextThatDoesNotParseGivesNoDocument) {
    for (const char* bad : {"", "{", "{'a':1}", "[1,]", "nul", "{\"a\":1} trailing"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(json::parse(bad).has_value());
        EXPECT_FALSE(json::parseValue(bad).has_value());
    }
    auto v = json::parseValue(R"({"ads":[{"pic":"a.png","w":300}],"on":true,"n":null})");
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->get("ads")->at(0).get("w")->asNumber(), 300);
    EXPECT_TRUE(v->get("on")->asBool());
    EXPECT_TRUE(v->get("n")->isNull());
    EXPECT_EQ(json::stringify(json::fromValue(Value::object({{"k", Value::array({1.5, "s"})}}))),
              R"({"k":[1.5,"s"]})");
}

TEST(JsonTest, BinaryFormKeepsOrderAndOddNumbers) {
    // JSON text has no way to write NaN or infinity, so these two show that the binary form
    // carries them.
    Value v = Value::object({{"z", std::nan("")}, {"a", -INFINITY}, {"m", Value::object({{"y", 1}, {"b", 2}})},
                             {"list", Value::array({Value::object(), Value::array(), ""})}});
    auto bytes = json::encodeBinary(v);
    auto back = json::decodeBinary(bytes.data(), bytes.size());
    ASSERT_TRUE(back.has_value());
    // The values contain a NaN, so this passes only because Value's equality treats two NaNs as
    // equal, unlike ==  on doubles. It also covers the sign of the infinity, which isinf below
    // ignores.
    EXPECT_EQ(*back, v);
    EXPECT_EQ(back->keys(), (std::vector<std::string>{"z", "a", "m", "list"}));
    EXPECT_EQ(back->get("m")->keys(), (std::vector<std::string>{"y", "b"}));
    EXPECT_TRUE(std::isinf(back->get("a")->asNumber()));

    // Cutting the data in half leaves items unfinished; decoding must fail and not return the part
    // that was read.
    bytes.resize(bytes.size() / 2);
    EXPECT_FALSE(json::decodeBinary(bytes.data(), bytes.size()).has_value());
    EXPECT_FALSE(json::decodeBinary(nullptr, 0).has_value());
}

TEST(JsonTest, DeepNestingIsRefusedNotRecursedInto) {
    // A few hundred kilobytes of brackets from a server or a channel peer
    // would otherwise overflow the stack while being converted.
    const int deep = 200000;
    struct Case {
        const char* what;
        std::string text;
        bool parses;
    };
    // The first two texts are well formed, so depth alone can be the reason to refuse them. The
    // last shows that the limit is inclusive: exactly kMaxDepth lists still parse.
    const Case texts[] = {
        {"lists", std::string(deep, '[') + std::string(deep, ']'), false},
        {"objects", [&] {
             std::string t;
             for (int i = 0; i < deep; ++i) t += "{\"a\":";
             return t + "1" + std::string(deep, '}');
         }(), false},
        {"unclosed", std::string(deep, '['), false},
        {"at the limit", std::string(json::kMaxDepth, '[') + std::string(json::kMaxDepth, ']'), true},
    };
    for (const Case& c : texts) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(json::parseValue(c.text).has_value(), c.parses);
    }

    // The binary form: CBOR lists of one item inside each other.
    std::vector<std::uint8_t> cbor(deep, 0x81);
    cbor.push_back(0xF6);
    EXPECT_FALSE(json::decodeBinary(cbor.data(), cbor.size()).has_value());
    Value nested = Value::array();
    // The starting list is one level, the loop adds kMaxDepth - 2 and the object around it adds
    // one more, which comes to exactly kMaxDepth. With a limit of 10 that would be 1 + 8 + 1.
    for (int i = 0; i < json::kMaxDepth - 2; ++i) nested = Value::array({nested});
    const auto bytes = json::encodeBinary(Value::object({{"k", nested}}));
    EXPECT_TRUE(json::decodeBinary(bytes.data(), bytes.size()).has_value()) << "values as deep as the limit read back";
}

TEST(XmlTest, TextThatDoesNotParseGivesNoDocument) {
    for (const char* bad : {"", "   ", "just text", "<a><b></a>", "<a", "<a x='1></a>"}) {
        SCOPED_TRACE(bad);
        auto r = xml::parse(bad);
        EXPECT_FALSE(r);
        EXPECT_FALSE(r.error.empty());
    }
    auto r = xml::parse("  <appLocalCache ver='2'><cachedItem id='a&amp;b' ver='3'/></appLocalCache>\n");
    ASSERT_TRUE(r);
    auto root = r.doc->document_element();
    EXPECT_EQ(root.attribute("ver").as_uint(), 2u);
    EXPECT_STREQ(root.child("cachedItem").attribute("id").value(), "a&b");
    // Printing without indentation drops the outer whitespace, uses double quotes and escapes the
    // ampersand again, so the text differs from the input but means the same.
    EXPECT_EQ(xml::toString(*r.doc), "<appLocalCache ver=\"2\"><cachedItem id=\"a&amp;b\" ver=\"3\"/></appLocalCache>");
}

TEST(XmlTest, DeepNestingDoesNotParse) {
    auto nested = [](int depth) {
        std::string t;
        for (int i = 0; i < depth; ++i) t += "<a>";
        for (int i = 0; i < depth; ++i) t += "</a>";
        return t;
    };
    auto deep = xml::parse(nested(100000));
    EXPECT_FALSE(deep);
    EXPECT_NE(deep.error.find("nested deeper than"), std::string::npos) << deep.error;
    auto limit = xml::parse(nested(xml::kMaxDepth));
    ASSERT_TRUE(limit) << limit.error;
    // Every level is indented further than its parent, so the output grows with the square of the
    // depth. The depth limit is what keeps that growth bounded.
    EXPECT_LT(xml::toString(*limit.doc, true).size(), 1000000u) << "indented printing stays small";
}

TEST(XmlTest, EntitiesFromOutsideAreNeverExpanded) {
    // Declares one entity that points to a local file and one with inline text, then uses the
    // inline one in an attribute as well, since attribute values are decoded separately from
    // element text.
    const char* hostile =
        "<?xml version='1.0'?>"
        "<!DOCTYPE r [<!ENTITY ext SYSTEM 'file:///etc/passwd'><!ENTITY big 'AAAAAAAAAA'>]>"
        "<r a='&big;'>&ext;&big;&lt;</r>";
    auto r = xml::parse(hostile);
    ASSERT_TRUE(r) << r.error;
    const std::string text = r.doc->child("r").text().get();
    // "root:" is what the password file would normally contain, so finding it would mean the file
    // had been read in.
    EXPECT_EQ(text.find("root:"), std::string::npos);
    EXPECT_EQ(text.find("AAAAAAAAAA"), std::string::npos);
    EXPECT_NE(text.find('<'), std::string::npos) << "the predefined entities still decode";
    EXPECT_EQ(std::string(r.doc->child("r").attribute("a").value()).find("AAAA"), std::string::npos);
}
