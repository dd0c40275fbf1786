/*
 * Composes the scenes of a movie for the sizes its edition covers and saves each as a PNG with a
 * title above and its notes below. Texts are filled in while the composer creates the symbols, so
 * by the time a scene is checked for overflows its fields hold the new language. Missing symbols
 * and overflows become lines under the picture and, when the caller passes a SceneRun, messages in
 * it as well.
 */
#include "gallery/Scenes.h"

#include <filesystem>

#include "gallery/Fill.h"
#include "gallery/Sheet.h"
#include "platform/core/Runtime.h"
#include "platform/core/Stage.h"
#include "platform/host/HeadlessHost.h"
#include "platform/pixels/PixelBuffer.h"
#include "platform/text/TextField.h"

namespace gallery {

namespace {

constexpr uint32_t kMissingInk = 0xC0392B;
constexpr int kHeaderHeight = 34;
constexpr int kLine = 16;


}  // namespace

std::vector<mainart::SceneSize> sceneSizesOf(const rt::ArtMovie& movie) {
    if (movie.edition() == "dual") return {mainart::SceneSize::Dual};
    if (movie.edition() == "large") return {mainart::SceneSize::Large, mainart::SceneSize::Phone};
    // An edition that is neither "dual" nor "large" is treated as the standard one.
    return {mainart::SceneSize::Standard, mainart::SceneSize::Phone};
}

bool writeScenes(rt::Runtime& runtime, const rt::ArtMovie& movie, const std::string& outDir, const std::string& stem,
                 const std::string& language, const StringFill* fill, SceneRun* run, std::string* error) {
    std::error_code ec;
    std::filesystem::create_directories(outDir, ec);
    const std::string lang = language.empty() ? "en" : language;
    for (mainart::SceneSize size : sceneSizesOf(movie)) {
        mainart::SceneOptions options;
        options.size = size;
        options.language = lang;
        // The callback holds the bare fill pointer, so the StringFill has to outlive the composer
        // that calls it.
        options.onCreated = [fill](const std::string& symbol, rt::DisplayObject& made) {
            made.setName(symbol);  // so messages name the symbol a field lies in
            if (fill) fill->fill(made);
        };
        mainart::SceneComposer composer(movie, options);
        for (mainart::Scene& scene : composer.all()) {
            const std::string where =
                movie.label() + " " + mainart::sceneSizeName(size) + " " + scene.name + (lang == "en" ? "" : " " + lang);
            std::vector<std::string> notes;
            for (const std::string& m : scene.missing) notes.push_back(m);
            auto overlay = std::make_shared<rt::Sprite>();
            if (fill) {
                std::vector<std::string> overflows;
                // The picture serves as both root and space because the overlay becomes its child
                // just below. Adding it after the scan keeps the outlines in the coordinates they
                // were measured in.
                markOverflows(*scene.picture, *scene.picture, *overlay, "overflow: ", &overflows);
                notes.insert(notes.end(), overflows.begin(), overflows.end());
            }
            scene.picture->addChild(overlay);
            for (const std::string& n : notes)
                if (run) run->messages.push_back(where + ": " + n);

            const int width = static_cast<int>(scene.width);
            // The sheet grows by one line per note: a scene 320 high with two notes needs 34 + 320
            // + 8 + 32 = 394. The notes then start at 358 and 374, which leaves 4 units below the
            // last one.
            const int height = kHeaderHeight + static_cast<int>(scene.height) + 8 + kLine * static_cast<int>(notes.size());
            auto sheet = blankSheet(width, height, kHeaderHeight - 4);
            auto title = sheetText(where + "  \u2022  " + std::to_string(width) + " \u00d7 " +
                                  std::to_string(static_cast<int>(scene.height)) +
                                  (fill ? "  \u2022  filled" : ""),
                                   15, 0xFFFFFF, width - 12, true, false);
            title->setPosition(6, 6);
            sheet->addChild(title);
            // The screen ends at the edition's stage, as on a device.
            auto screen = std::make_shared<rt::Sprite>();
            // The clip sits on a parent of the picture, so art and overflow outlines beyond the
            // stage are cut off alike. The notes are added to the sheet itself and stay visible.
            screen->setScrollRect(rt::Rect{0, 0, scene.width, scene.height});
            screen->setY(kHeaderHeight);
            screen->addChild(scene.picture);
            sheet->addChild(screen);
            for (size_t i = 0; i < notes.size(); ++i) {
                auto t = sheetText(notes[i], 11, kMissingInk, width - 12, true, false);
                t->setPosition(6, kHeaderHeight + scene.height + 4 + kLine * static_cast<double>(i));
                sheet->addChild(t);
            }
            // English names carry no language part, while others put theirs after the stem, as in
            // "_de", so runs in several languages can share a folder without overwriting each
            // other.
            const std::string file = stem + (lang == "en" ? "" : "_" + lang) + "_" + mainart::sceneSizeName(size) +
                                     "_" + scene.name + ".png";
            const std::string path = (std::filesystem::path(outDir) / file).string();
            // The first failed save ends the whole run, including the sizes still to come. Files
            // and messages recorded so far stay in run, among them this scene's own messages.
            if (!saveSheet(runtime, sheet, width, height, path)) {
                if (error) *error = path + ": could not write the sheet";
                return false;
            }
            if (run) run->files.push_back(path);
        }
    }
    return true;
}

}  // namespace gallery
