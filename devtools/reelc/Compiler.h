#pragma once
// The art compiler: reads a movie's text sources (XML and SVG under art/),
// expands templates and repeats, applies the shared style and an edition's
// scale, checks every reference and writes a resolved ".reel" container.
#include <memory>
#include <string>
#include <vector>

#include "platform/art/format/ArtModel.h"
#include "platform/art/format/Container.h"

namespace reelc {

struct Edition {
    std::string name;     // "standard", "large", "dual"
    std::string suffix;   // added to the movie's file name: "", "_LRG", "_Bipane"
    double width = 760, height = 540;
    double scale = 1;     // against the sources, which are drawn for 760 wide
};

// One diagnostic, naming where in the sources it arose.
struct Diagnostic {
    std::string file;
    int line = 0;
    std::string message;
    std::string text() const;  // "file:line: message"
};

class Compiler {
public:
    Compiler();
    ~Compiler();
    Compiler(const Compiler&) = delete;
    Compiler& operator=(const Compiler&) = delete;

    // Reads the movie source and everything it includes. False on errors.
    bool load(const std::string& path);

    // A variable that every source sees as ${name} (the build passes where
    // generated assets such as the rendered sound cues are). The sources'
    // own variables and `edition`/`editionScale` take precedence.
    void define(const std::string& name, const std::string& value);

    // The movie's file name without suffix and extension ("hogpile").
    const std::string& movieName() const;
    // The editions declared by the sources (style or movie), in order.
    const std::vector<Edition>& editions() const;

    // Builds one edition into a model plus its asset entries; false on errors.
    bool build(const std::string& edition, rt::art::Movie& movie, rt::art::Entries& assets);
    // Builds one edition into container bytes.
    bool buildContainer(const std::string& edition, rt::art::Bytes& out);

    // Every file read so far (sources, includes, SVG, pictures, sounds).
    std::vector<std::string> inputs() const;

    const std::vector<Diagnostic>& diagnostics() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Prints a built movie's symbols with labels and named children. Returns 0,
// or 1 (after one line on `err` saying what is wrong) for a broken file.
int listMovie(const uint8_t* data, size_t size, std::ostream& out, std::ostream& err);

}  // namespace reelc
