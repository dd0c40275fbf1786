// reelc: the art compiler.
//   reelc SOURCE.xml -o DIR [--edition NAME] [-D NAME=VALUE]...
//                                              builds every edition (or one) into DIR
//   reelc --list FILE.reel                     lists a built movie's symbols
//   reelc --deps SOURCE.xml                    prints every input file, one a line
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "Compiler.h"

namespace {

// Exit code 2 marks a wrong command line; work that fails returns 1.
int usage() {
    std::cerr << "usage: reelc SOURCE.xml -o OUTDIR [--edition NAME] [-D NAME=VALUE]...\n"
                 "       reelc --list FILE.reel\n"
                 "       reelc --deps SOURCE.xml\n";
    return 2;
}

// False means the file could not be read. An empty file counts as read and gives an empty vector.
bool readAll(const std::string& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// Returns 1 so that callers can print and leave in one statement.
int printDiagnostics(const reelc::Compiler& c) {
    for (const auto& d : c.diagnostics()) std::cerr << d.text() << "\n";
    return 1;
}

}  // namespace

int run(const std::vector<std::string>& args);

// The last stop for exceptions from any mode: they become a message and exit code 1 instead of
// ending the process through terminate.
int main(int argc, char** argv) {
    try {
        return run(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::exception& e) {
        std::cerr << "reelc: " << e.what() << "\n";
    } catch (...) {
        std::cerr << "reelc: unexpected failure\n";
    }
    return 1;
}

int run(const std::vector<std::string>& args) {
    // The two query modes match only with exactly two arguments. A lone "--list" falls through to
    // the build options below, which reject it and show the usage.
    if (args.size() == 2 && args[0] == "--list") {
        std::vector<uint8_t> bytes;
        if (!readAll(args[1], bytes)) {
            std::cerr << "reelc: cannot read " << args[1] << "\n";
            return 1;
        }
        return reelc::listMovie(bytes.data(), bytes.size(), std::cout, std::cerr);
    }
    if (args.size() == 2 && args[0] == "--deps") {
        reelc::Compiler c;
        if (!c.load(args[1])) return printDiagnostics(c);
        // Each edition is built and its result dropped; only the inputs matter here. The list is
        // printed after the last build, so a failure gives diagnostics and no partial list.
        for (const auto& e : c.editions()) {
            rt::art::Movie m;
            rt::art::Entries a;
            if (!c.build(e.name, m, a)) return printDiagnostics(c);
        }
        for (const std::string& f : c.inputs()) std::cout << f << "\n";
        return 0;
    }
    std::string source, outDir, edition;
    std::vector<std::pair<std::string, std::string>> defines;
    for (size_t i = 0; i < args.size(); ++i) {
        // An option that needs a value matches only if another argument follows, so a trailing
        // "-o" ends in usage(). Repeating "-o" keeps the last value, while a second source file is
        // refused.
        if (args[i] == "-o" && i + 1 < args.size()) outDir = args[++i];
        else if (args[i] == "-D" && i + 1 < args.size()) {
            const std::string& d = args[++i];
            size_t eq = d.find('=');
            // The first "=" splits the definition: "A=b=c" defines A as "b=c" and "A=" gives an
            // empty value, but "=x" and a bare "A" are rejected.
            if (eq == 0 || eq == std::string::npos) return usage();
            defines.emplace_back(d.substr(0, eq), d.substr(eq + 1));
        }
        else if (args[i] == "--edition" && i + 1 < args.size()) edition = args[++i];
        else if (!args[i].empty() && args[i][0] != '-' && source.empty()) source = args[i];
        else return usage();
    }
    if (source.empty() || outDir.empty()) return usage();
    reelc::Compiler c;
    // Definitions go in before load(), so they are already set when the source is read.
    for (const auto& [name, value] : defines) c.define(name, value);
    if (!c.load(source)) return printDiagnostics(c);
    std::error_code ec;
    // An error here is not reported on the spot; a missing directory shows when the temporary file
    // cannot be opened. The rename below sets ec anew.
    std::filesystem::create_directories(outDir, ec);
    bool any = false;
    // Stops at the first edition that fails; files already written for earlier editions stay.
    for (const auto& e : c.editions()) {
        if (!edition.empty() && e.name != edition) continue;
        any = true;
        std::vector<uint8_t> bytes;
        if (!c.buildContainer(e.name, bytes)) return printDiagnostics(c);
        std::filesystem::path out = std::filesystem::path(outDir) / (c.movieName() + e.suffix + ".reel");
        // Writing goes to a neighbouring ".tmp" file, so an earlier output keeps its place until
        // the rename. The inner block closes the stream before that.
        std::filesystem::path tmp = out;
        tmp += ".tmp";
        {
            std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
            f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            if (!f) {
                std::cerr << "reelc: cannot write " << tmp << "\n";
                return 1;
            }
        }
        std::filesystem::rename(tmp, out, ec);
        if (ec) {
            std::cerr << "reelc: cannot write " << out << ": " << ec.message() << "\n";
            return 1;
        }
    }
    // Reached with any still false when the requested name matches no edition, or when the source
    // yields none.
    if (!any) {
        std::cerr << source << ": no edition \"" << edition << "\"\n";
        return 1;
    }
    return 0;
}
