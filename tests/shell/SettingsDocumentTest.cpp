// The settings document: the stored form of the settings object and what
// reading it back gives.
#include <gtest/gtest.h>

#include <string>

#include "platform/services/Value.h"
#include "platform/services/Xml.h"
#include "shell/settings/SettingsDocument.h"
#include "shell/ValuePrinting.h"
#include "support/LogCapture.h"

using hpsettings::decodeArray;
using hpsettings::encodeXMLObject;
using hpsettings::settingsAsXML;
using hpsettings::settingsFromXML;
using rt::Value;

namespace {

// Score and weight go in as numbers, so a record made here does not equal its own read-back form,
// which holds texts.
Value leader(std::string name, int score, int weight) {
    return Value::object({{"name", std::move(name)}, {"score", score}, {"weight", weight}});
}

// A failed read is reported with its reason and gives a default Value, so the caller's comparison
// goes on without touching settings that are not there.
Value readBack(const Value& settings) {
    auto decoded = settingsFromXML(settingsAsXML(settings));
    EXPECT_TRUE(decoded) << decoded.error;
    return decoded ? *decoded.settings : Value();
}

}  // namespace

TEST(SettingsDocument, TheStoredFormNamesOneElementPerKeyAndNumbersTheItems) {
    Value s = Value::object();
    s["language"] = "de";
    s["volume"] = 0.35;
    s["soundEnabled"] = false;
    // A null and the text "null" are treated alike: neither gets an element. An empty text does
    // get one, written as <empty/>.
    s["gone"] = nullptr;
    s["alsoGone"] = "null";
    s["didName"] = true;
    s["empty"] = "";
    // Left-out entries still use up their number: positions 1 and 2 are dropped here, so the last
    // name is written as item3 and not as item1.
    s["playerList"] = Value::array({"Al", nullptr, "null", "Big%20Al"});
    s["leaderBoard"] = Value::array({leader("A&B", 120, 7), Value::object({{"name", "<x>"}, {"score", nullptr}})});
    // The elements follow the order in which the keys were set, so this comparison also fixes the
    // order of the document.
    EXPECT_EQ(settingsAsXML(s),
              "<settings><language>de</language><volume>0.35</volume><soundEnabled>false</soundEnabled>"
              "<didName>true</didName><empty/>"
              "<playerList><array><item0>Al</item0><item3>Big%20Al</item3></array></playerList>"
              "<leaderBoard><array><item0><name>A&amp;B</name><score>120</score><weight>7</weight></item0>"
              "<item1><name>&lt;x&gt;</name></item1></array></leaderBoard></settings>");
}

TEST(SettingsDocument, EveryWrittenValueReadsBackAsText) {
    Value s = Value::object();
    s["language"] = "fr";
    s["volume"] = 0.7;
    s["fullscreen"] = "0";
    s["soundEnabled"] = true;
    // These keys hold characters that an XML element name may not contain, or begin with a digit.
    // They must come back unchanged, since the key is how a setting is found again.
    s["Big%20AlpigsString"] = "T0000001000000057";
    s["big%20albestScore"] = 1200;
    s["al@farm.tv*+/losses"] = 3;
    s["2ndgamesAtLocation"] = -4;
    s["%uD83D%uDC16roundInProgressX"] = "R001234057003002005001R";
    s["note"] = "  spaced & <tagged> \"quoted\"  ";
    s["playerList"] = Value::array({"Big%20Al", nullptr, "big%20al", "null", ""});
    s["leaderBoard"] = Value::array({leader("Al & Bo", 120, 7), nullptr, leader("<b>Zed</b>", 90, 12)});
    s["noLeaders"] = Value::array();

    Value expected = Value::object();
    expected["language"] = "fr";
    // The document keeps no types: 0.7 returns as "0.7", true as "true" and 1200 as "1200". Code
    // that reads settings back has to convert them itself.
    expected["volume"] = "0.7";
    expected["fullscreen"] = "0";
    expected["soundEnabled"] = "true";
    expected["Big%20AlpigsString"] = "T0000001000000057";
    expected["big%20albestScore"] = "1200";
    expected["al@farm.tv*+/losses"] = "3";
    expected["2ndgamesAtLocation"] = "-4";
    expected["%uD83D%uDC16roundInProgressX"] = "R001234057003002005001R";
    expected["note"] = "spaced & <tagged> \"quoted\"";  // read without the white space around it
    // Of five entries three are left: the null and the "null" are gone, while the empty text keeps
    // its place in the list. As the value of a key, an empty text would read as absent instead.
    expected["playerList"] = Value::array({"Big%20Al", "big%20al", ""});
    // The null between the two leaders leaves no gap, so the second leader moves from index 2 to
    // index 1.
    expected["leaderBoard"] = Value::array(
        {Value::object({{"name", "Al & Bo"}, {"score", "120"}, {"weight", "7"}}),
         Value::object({{"name", "<b>Zed</b>"}, {"score", "90"}, {"weight", "12"}})});
    // An empty list stays a list, unlike an empty text, so a reader can still tell it from a
    // missing key.
    expected["noLeaders"] = Value::array();
    EXPECT_EQ(readBack(s), expected) << readBack(s).debugString();
}

TEST(SettingsDocument, EmptyElementsReadAsAbsent) {
    Value s = Value::object({{"lastRoundCompletedX", ""}, {"kept", "x"}});
    Value back = readBack(s);
    // The key was written as an empty element and is gone after reading, so storing an empty text
    // has the same effect on the next read as removing the key.
    EXPECT_FALSE(back.has("lastRoundCompletedX"));
    EXPECT_EQ(back.get("kept")->asString(), "x");

    // An element with nothing in it, one with only white space and a self-closing one all count as
    // empty. White space around a real text is cut, so " v " becomes "v".
    auto decoded = settingsFromXML("<settings><a></a><b>   </b><c/><d> v </d></settings>");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded.settings, Value::object({{"d", "v"}}));
}

TEST(SettingsDocument, ItemsReadInDocumentOrderWhateverTheirNumbers) {
    auto decoded = settingsFromXML(
        "<settings>\n"
        "  <playerList>\n"
        "    <array>\n"
        "      <item7>seventh</item7>\n"
        "      <item2> second </item2>\n"
        "      <item9/>\n"
        "      <item4><name>Al</name><score/></item4>\n"
        "    </array>\n"
        "  </playerList>\n"
        "  <Big_x25_20Al_x2B_pigsString>T0000000000000000</Big_x25_20Al_x2B_pigsString>\n"
        "</settings>\n");
    ASSERT_TRUE(decoded) << decoded.error;
    // The items numbered 7, 2, 9 and 4 land at indexes 0 to 3, as they stand in the text. Empty
    // values survive inside a list and inside a record. In the key, _x25_ stands for "%" and _x2B_
    // for "+".
    EXPECT_EQ(*decoded.settings,
              Value::object({{"playerList", Value::array({"seventh", "second", "",
                                                          Value::object({{"name", "Al"}, {"score", ""}})})},
                             {"Big%20Al+pigsString", "T0000000000000000"}}));
}

TEST(SettingsDocument, AnEmptyObjectIsAnEmptyDocument) {
    EXPECT_EQ(settingsAsXML(Value::object()), "<settings/>");
    auto decoded = settingsFromXML("<settings/>");
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded.settings, Value::object());
}

TEST(SettingsDocument, TextsThatAreNoSettingsDocumentGiveNothingAndTheReason) {
    // The cases cover an empty text, words without markup, an unclosed element, a wrong root name
    // and a second root element. Each must give both no settings and a reason.
    for (const std::string text : {"", "not xml at all", "<settings><a>1</settings>", "<prefs><a>1</a></prefs>",
                                   "<settings/><settings/>", "<settings><a>1</a></settings><more/>"}) {
        auto decoded = settingsFromXML(text);
        EXPECT_FALSE(decoded) << text;
        EXPECT_FALSE(decoded.error.empty()) << text;
    }
}

TEST(SettingsDocument, AValueOutsideTheModelIsLeftOutWithALogLine) {
    testsupport::LogCapture log;
    Value s = Value::object();
    s["farm"] = Value::object({{"pigs", 3}});
    // Only the inner list is dropped: "y" moves from index 1 to index 0 and the other keys are
    // written as usual. One bad value must not cost the player the rest of the settings.
    s["nested"] = Value::array({Value::array({"x"}), "y"});
    s["kept"] = "z";
    EXPECT_EQ(readBack(s), Value::object({{"nested", Value::array({"y"})}, {"kept", "z"}}));
    EXPECT_TRUE(log.contains("\"farm\" holds a record outside a list"));
    EXPECT_TRUE(log.contains("entry 0 of \"nested\" is a list inside a list"));

    // Reading keeps the same rule as writing: a child element that is no array makes this one key
    // go missing with a log line, while the document as a whole still decodes.
    auto decoded = settingsFromXML("<settings><odd><inner>1</inner></odd></settings>");
    ASSERT_TRUE(decoded);
    EXPECT_FALSE(decoded.settings->has("odd"));
    EXPECT_TRUE(log.contains("\"odd\" holds neither a text nor a list"));
}

TEST(SettingsDocument, ARecordEntryIsARunOfFieldElements) {
    // The fields come without an element around them, since the caller supplies the item element.
    // Null and "null" fields are left out here as they are for keys.
    EXPECT_EQ(encodeXMLObject(Value::object({{"name", "Al & Bo"}, {"score", 120}, {"weight", nullptr}, {"x", "null"}})),
              "<name>Al &amp; Bo</name><score>120</score>");
    auto doc = rt::xml::parse("<array><item0>a</item0><item1><name>b</name></item1></array>");
    ASSERT_TRUE(doc);
    // The function is handed the array element itself. An item with child elements becomes a
    // record, and one with only text becomes a text.
    EXPECT_EQ(decodeArray(doc.doc->document_element()),
              Value::array({"a", Value::object({{"name", "b"}})}));
}
