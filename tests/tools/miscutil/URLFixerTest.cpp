// A URL's query moved into the variables, numbers as text, other kinds
// refused; the URL built with every variable encoded.
#include <gtest/gtest.h>

#include "tools/miscutil/URLFixer.h"

// fixURL returns the part before the "?" and changes vars in place. Values are percent-decoded, so
// x%3Dy becomes x=y, a name without "=" gets an empty text, and the number 2.5 already in vars
// turns into text.
TEST(URLFixer, FixURLMovesTheQueryIntoTheVariables) {
    rt::Value vars = rt::Value::object();
    vars["a"] = rt::Value("caller");
    vars["n"] = rt::Value(2.5);
    EXPECT_EQ(URLFixer::fixURL("f.txt?a=1&b=x%3Dy&flag", vars), "f.txt");
    EXPECT_EQ(vars.get("a")->asString(), "1") << "the URL's value replaces the caller's";
    EXPECT_EQ(vars.get("b")->asString(), "x=y");
    EXPECT_EQ(vars.get("flag")->asString(), "");
    EXPECT_EQ(vars.get("n")->asString(), "2.5");
}

TEST(URLFixer, WithoutAQueryNothingIsTouched) {
    rt::Value vars = rt::Value::object();
    vars["b"] = rt::Value(true);
    EXPECT_EQ(URLFixer::fixURL("plain/path.txt", vars), "plain/path.txt");
    // Without a query the conversion to text is not run, so the boolean is neither refused nor
    // changed; buildURL itself writes it as true.
    EXPECT_TRUE(vars.get("b")->isBool());
    EXPECT_EQ(URLFixer::buildURL("p.txt", vars), "p.txt?b=true");
}

TEST(URLFixer, AVariableThatIsNeitherTextNorANumberIsRefusedWithAQuery) {
    rt::Value vars = rt::Value::object();
    vars["b"] = rt::Value(false);
    try {
        URLFixer::fixURL("p.txt?x=1", vars);
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "URLFixer is unable to use parameter b of type boolean");
    }
    rt::Value nullVar = rt::Value::object();
    nullVar["z"] = rt::Value();
    EXPECT_THROW(URLFixer::fixURL("p.txt?x=1", nullVar), std::runtime_error);
    rt::Value any = rt::Value::object();
    // %zz is not a valid escape. The exception type differs from that of a refused variable, so
    // callers can tell the two apart.
    EXPECT_THROW(URLFixer::fixURL("p.txt?x=%zz", any), std::invalid_argument);
}

TEST(URLFixer, BuildURLEncodesValuesInTheirOrder) {
    rt::Value vars = rt::Value::object();
    vars["ver"] = rt::Value(3);
    vars["q"] = rt::Value("a b&c/é");
    // The caller's variables come first and the URL's own query follows, so x=1 moves to the end.
    // The é is encoded as its two UTF-8 bytes, C3 and A9.
    EXPECT_EQ(URLFixer::buildURL("http://h/f.txt?x=1", vars), "http://h/f.txt?ver=3&q=a%20b%26c%2F%C3%A9&x=1");
    EXPECT_EQ(URLFixer::buildURL("f.txt", std::nullopt), "f.txt");
    EXPECT_EQ(URLFixer::numberText(3), "3");
    EXPECT_EQ(URLFixer::numberText(0.1), "0.1");
}
