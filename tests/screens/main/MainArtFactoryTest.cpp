// Creating main-art symbols by name: the registration of the string tables
// by the root and of keyed fields by every symbol, which never changes a
// text, and a missing child traced once.
#include <gtest/gtest.h>

#include "art/BuiltEdition.h"
#include "platform/core/Runtime.h"
#include "platform/text/TextField.h"
#include "screens/main/MainArtFactory.h"
#include "support/LogCapture.h"

namespace {

class MainArtFactoryTest : public ::testing::Test {
protected:
    rt::Runtime runtime{std::make_unique<rt::ManualClock>()};
    rt::StringTableComponent component;
};

TEST_F(MainArtFactoryTest, TheRootRegistersTheFiveTablesWithDutchAsNl) {
    auto movie = loadBuiltEdition("hogpile.reel");
    ASSERT_TRUE(movie);
    EXPECT_EQ(movie->rootClass(), "MainArtRoot");
    mainart::MainArtFactory factory(movie, component);
    ASSERT_TRUE(factory.create("MainArtRoot"));
    EXPECT_EQ(component.defaultLanguage(), "en");
    EXPECT_FALSE(component.automaticReplacement());
    const std::map<std::string, std::string> paths = {
        {"de", "de/hogpile_LRG_de.xml"}, {"en", "en/hogpile_LRG_en.xml"}, {"es", "es/hogpile_LRG_es.xml"},
        {"fr", "fr/hogpile_LRG_fr.xml"}, {"nl", "nl/hogpile_LRG_nl.xml"}};
    EXPECT_EQ(component.tablePaths(), paths);
}

TEST_F(MainArtFactoryTest, ACaptionClipRegistersItsFieldAndKeepsItsText) {
    auto movie = loadBuiltEdition("hogpile_LRG.reel");
    ASSERT_TRUE(movie);
    mainart::MainArtFactory factory(movie, component);
    auto clip = factory.create("text_myFarm3");
    ASSERT_TRUE(clip);
    auto field = std::dynamic_pointer_cast<rt::TextField>(mainart::childAtPath(clip, "button_txt"));
    ASSERT_TRUE(field);
    EXPECT_EQ(field->text(), "My Farm");
    auto regs = component.registrations();
    ASSERT_EQ(regs.size(), 1u);
    EXPECT_EQ(regs[0].key, "IDS_WDFARM_MBTN");
    EXPECT_EQ(regs[0].field.lock().get(), static_cast<void*>(field.get()));
    // Each construction registers again and keeps no state of its own.
    auto again = factory.create("text_myFarm3");
    EXPECT_EQ(component.registrations().size(), 2u);
}

TEST_F(MainArtFactoryTest, AMissingFieldIsRegisteredByNameAndTracedOnce) {
    auto movie = loadBuiltEdition("brokenmain.reel");
    ASSERT_TRUE(movie);
    testsupport::LogCapture log;
    mainart::MainArtFactory factory(movie, component);
    auto clip = factory.create("text_quit");
    auto second = factory.create("text_quit");
    ASSERT_TRUE(clip && second);
    EXPECT_EQ(log.count("Main art: text_quit has no button_txt"), 1);
    // The field that is not there is registered by its parent and name.
    auto regs = component.registrations();
    ASSERT_EQ(regs.size(), 2u);
    EXPECT_EQ(regs[0].key, "IDS_F2QUIT_MBTN");
    EXPECT_EQ(regs[0].instanceName, "button_txt");
    EXPECT_EQ(regs[0].parent.lock().get(), static_cast<void*>(clip.get()));
    // A symbol the movie lacks is null, traced once.
    EXPECT_FALSE(factory.create("text_playAgain"));
    EXPECT_FALSE(factory.create("text_playAgain"));
    EXPECT_EQ(log.count("no symbol \"text_playAgain\""), 1);
}

}  // namespace
