// The art file format on its own: container, manifest, validation.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "platform/art/format/ArtModel.h"
#include "platform/art/format/Container.h"
#include "platform/art/format/Manifest.h"

using namespace rt::art;

namespace {

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

// Builds a clip with one layer and one key per pair. The keys are stored in the order given, even
// a wrong one, because the validation tests need that. For {{3, \"d\"}, {2, \"d\"}} the keys get
// instances 1 and 2 and the clip has at least 3 frames.
Symbol clipSymbol(const std::string& name, std::vector<std::pair<int, std::string>> keys, bool exported = true) {
    Symbol s;
    s.name = name;
    s.exported = exported;
    s.kind = SymbolKind::Clip;
    Layer l;
    l.name = "l";
    int inst = 0;
    for (auto& [frame, sym] : keys) {
        Key k;
        k.frame = frame;
        k.symbol = sym;
        // Each placed symbol gets a fresh instance number from 1 up, so two keys are separate
        // instances unless a test overwrites the number. A key without a symbol gets 0.
        k.inst = sym.empty() ? 0 : ++inst;
        l.keys.push_back(k);
        s.clip.frames = std::max(s.clip.frames, frame);
    }
    s.clip.layers.push_back(l);
    return s;
}

// The source path follows from the name, \"d\" giving \"svg/d.svg\". The asset list in the
// validation test has to contain the same paths.
Symbol drawingSymbol(const std::string& name) {
    Symbol s;
    s.name = name;
    s.kind = SymbolKind::Drawing;
    s.asset.src = "svg/" + name + ".svg";
    return s;
}

// A movie using every field of the model with values other than the defaults.
Movie fullMovie() {
    Movie m;
    m.width = 1024;
    m.height = 728;
    m.fps = 30;
    m.root = "Root";
    m.edition = "large";
    m.scale = 1.347368421;
    m.symbols.push_back(drawingSymbol("d"));
    // The helper leaves exported at its default, so it is set here to have a drawing that carries
    // the flag.
    m.symbols.back().exported = true;
    m.symbols.back().asset.scale = 2.5;
    m.symbols.back().asset.originX = 3;
    m.symbols.back().asset.originY = -4.25;
    Symbol bmp;
    bmp.name = "prtSpark";
    bmp.exported = true;
    bmp.kind = SymbolKind::Bitmap;
    bmp.asset.src = "img/s.png";
    bmp.asset.smoothing = false;
    bmp.asset.scale = 1.5;
    m.symbols.push_back(bmp);
    Symbol snd;
    snd.name = "snd";
    snd.exported = true;
    snd.kind = SymbolKind::Sound;
    snd.asset.src = "snd/a.ogg";
    m.symbols.push_back(snd);
    Symbol t;
    t.name = "t";
    t.kind = SymbolKind::Text;
    // The values are positional and follow the field order of TextDef, so a field added in the
    // middle of that struct shifts the ones after it. The text holds markup, an entity and quotes
    // to put the manifest's escaping to the test.
    t.text = TextDef{1, 2, 300, 40, "DejaVu Sans", 18.5, 0x3B2A1A, true, true, "center", 2,
                     true, true, true, true, true, 12, "Hello <b>&amp;</b> \"fair\"", "IDS_HELLO"};
    m.symbols.push_back(t);
    Symbol c;
    c.name = "Root";
    c.exported = true;
    c.kind = SymbolKind::Clip;
    c.clip.frames = 12;
    c.clip.role = ClipRole::Button;
    c.clip.autoplay = false;
    c.clip.stops = {6, 12};
    c.clip.labels = {{"labA", 1}, {"labE", 12}};
    Layer mask;
    mask.name = "m";
    mask.isMask = true;
    Key mk;
    mk.symbol = "d";
    // Instance numbers must not be shared between layers of a clip. The body layer uses 1, so the
    // mask takes another number.
    mk.inst = 3;
    mask.keys.push_back(mk);
    Layer l;
    l.name = "body layer";
    l.mask = "m";
    Key k1;
    k1.symbol = "t";
    k1.name = "a_txt";
    k1.inst = 1;
    k1.xf = {10.5, -20, 2, 0.5, 45};
    k1.alpha = 0.25;
    k1.color = {0.5, 0.6, 0.7, 0.8, 10, 20, 30, 40};
    k1.blend = "multiply";
    k1.visible = false;
    k1.tween = true;
    k1.ease = -50;
    Filter f1;
    f1.type = "glow";
    f1.color = 0xFFD23F;
    f1.blurX = 7;
    f1.inner = true;
    Filter f2;
    f2.type = "dropShadow";
    f2.distance = 5;
    f2.angle = 90;
    f2.alpha = 0.3;
    f2.quality = 3;
    f2.knockout = true;
    k1.filters = {f1, f2};
    // Copying keeps symbol and instance 1, so this is the same placed object continuing at frame
    // 6. Changing the symbol here without a new instance number would make the movie invalid.
    Key k2 = k1;
    k2.frame = 6;
    k2.tween = false;
    k2.ease = 0;
    // A key with a frame and no symbol is an empty key: from frame 9 on the layer places nothing.
    Key k3;
    k3.frame = 9;
    l.keys = {k1, k2, k3};
    c.clip.layers = {mask, l};
    m.symbols.push_back(c);
    // Must come after the last symbol is added, since the tests look symbols up by name through
    // find.
    m.reindex();
    return m;
}

}  // namespace

TEST(ArtContainer, RoundTripKeepsEveryEntryAndPutsTheManifestFirst) {
    // The manifest is not listed first, so its place at the front of the archive is the writer's
    // doing. The entry without data covers a size of zero.
    Entries in = {{"svg/b.svg", bytesOf("<svg/>")}, {kManifestName, bytesOf("<reel/>")},
                  {"img/a.png", Bytes(5000, 7)}, {"empty.bin", {}}};
    Bytes zip;
    std::string err;
    ASSERT_TRUE(writeContainer(in, zip, &err)) << err;
    Entries out;
    ASSERT_TRUE(readContainer(zip.data(), zip.size(), Limits{}, out, &err)) << err;
    EXPECT_EQ(out, in);
    // The local header of the first entry names the manifest.
    ASSERT_GT(zip.size(), 30u + 9);
    // A zip local header has 30 fixed bytes and the name follows directly, so the 9 characters at
    // offset 30 are the first entry's name. The check above keeps this read in bounds.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(zip.data()) + 30, 9), kManifestName);
}

// Zip headers have a field for the modification time, so a writer that filled it from the clock
// could give different bytes for equal input.
TEST(ArtContainer, WritingIsDeterministic) {
    Entries in = {{kManifestName, bytesOf("<reel/>")}, {"a", Bytes(100, 1)}};
    Bytes a, b;
    ASSERT_TRUE(writeContainer(in, a, nullptr));
    ASSERT_TRUE(writeContainer(in, b, nullptr));
    EXPECT_EQ(a, b);
}

// The method of the local header at `offset`: 0 stored, 8 deflated.
int methodAt(const Bytes& zip, size_t offset) { return zip[offset + 8] | zip[offset + 9] << 8; }

TEST(ArtContainer, StoresWhatDeflateWouldHardlyShrink) {
    // Noise (as recorded sound nearly is) is stored, text is deflated; both
    // read back exactly.
    Bytes noise(5000);
    uint32_t x = 12345;
    // A linear congruential generator with a fixed seed gives the same noise on each run. Unsigned
    // arithmetic wraps at 32 bits, and the top byte is taken because the low bits of such a
    // generator repeat quickly. The first byte is 211.
    for (auto& b : noise) b = static_cast<uint8_t>((x = x * 1103515245u + 12345u) >> 24);
    // The text goes in under the manifest's name so that it is known to come first. The container
    // code does not mind that it is no XML.
    const Bytes text = bytesOf(std::string(3000, 'a'));
    Entries in = {{kManifestName, text}, {"snd/noise.wav", noise}};
    Bytes zip;
    ASSERT_TRUE(writeContainer(in, zip, nullptr));
    // The manifest is first; the noise follows its header, name and data.
    const size_t second = 30 + std::string(kManifestName).size() +
                          (zip[18] | zip[19] << 8 | zip[20] << 16 | static_cast<size_t>(zip[21]) << 24);
    // The second offset uses bytes 18 to 21 of the first local header, the compressed size with
    // its low byte first. This relies on the writer storing the size there and not in a descriptor
    // behind the data.
    EXPECT_EQ(methodAt(zip, 0), 8);
    EXPECT_EQ(methodAt(zip, second), 0);
    Entries out;
    std::string err;
    ASSERT_TRUE(readContainer(zip.data(), zip.size(), Limits{}, out, &err)) << err;
    EXPECT_EQ(out, in);
}

TEST(ArtContainer, RefusesBrokenAndOversizedArchives) {
    Entries in = {{kManifestName, bytesOf(std::string(2000, 'x'))}, {"b", Bytes(3000, 2)}, {"c", Bytes(10, 3)}};
    Bytes zip;
    ASSERT_TRUE(writeContainer(in, zip, nullptr));
    struct Case {
        const char* what;
        Bytes data;
        Limits limits;
        const char* message;
    };
    // Each limit is lowered alone and the others keep their defaults. The entries hold 2000, 3000
    // and 10 bytes: three entries exceed 2, the 3000 exceed 2500, and the sum of 5010 exceeds
    // 4000.
    Limits fewEntries;
    fewEntries.maxEntries = 2;
    Limits smallEntry;
    smallEntry.maxEntryBytes = 2500;
    Limits smallTotal;
    smallTotal.maxTotalBytes = 4000;
    // Cutting off the second half removes the end record, which a zip reader looks for at the end
    // of the data to find the directory.
    Bytes truncated(zip.begin(), zip.begin() + zip.size() / 2);
    Bytes garbage(500, 0x41);
    // The ten byte case is shorter than the 22 bytes of the smallest possible zip, its end record,
    // while the 500 byte garbage is long enough to be searched for one.
    std::vector<Case> cases = {
        {"empty", {}, {}, "empty"},
        {"tiny", Bytes(10, 0), {}, "too short"},
        {"garbage", garbage, {}, "not a valid zip"},
        {"truncated", truncated, {}, "not a valid zip"},
        {"entry count", zip, fewEntries, "too many entries"},
        {"entry size", zip, smallEntry, "too large"},
        {"total size", zip, smallTotal, "too large when uncompressed"},
    };
    for (const Case& c : cases) {
        Entries out;
        std::string err;
        // For the empty case data() may be a null pointer with size 0, so the reader has to test
        // the size before it reads.
        EXPECT_FALSE(readContainer(c.data.data(), c.data.size(), c.limits, out, &err)) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
}

TEST(ArtContainer, DetectsDamagedCompressedData) {
    Entries in = {{kManifestName, bytesOf(std::string(4000, 'q') + "tail")}};
    Bytes zip;
    ASSERT_TRUE(writeContainer(in, zip, nullptr));
    // Flip a byte in the compressed body of the only entry (after its 30 byte
    // header and 9 byte name); either inflate or the CRC check must catch it.
    Bytes bad = zip;
    // Index 41 is the third byte of the deflated data. XOR with a value other than zero is certain
    // to change the byte, whatever the compressor produced.
    bad[30 + 9 + 2] ^= 0x55;
    Entries out;
    std::string err;
    EXPECT_FALSE(readContainer(bad.data(), bad.size(), Limits{}, out, &err));
    EXPECT_FALSE(err.empty());
}

// Replaces every occurrence of `from` in the archive's bytes (entry names
// stand in the local header and in the central directory).
Bytes patched(Bytes zip, const std::string& from, const std::string& to) {
    // Equal lengths keep the name lengths and all the offsets in the archive valid, so the reader
    // meets a well-formed archive whose name is the one thing changed.
    EXPECT_EQ(from.size(), to.size());
    int hits = 0;
    // Adding on the left instead of subtracting on the right avoids unsigned wraparound if the
    // archive were shorter than the pattern.
    for (size_t i = 0; i + from.size() <= zip.size(); ++i)
        if (std::equal(from.begin(), from.end(), zip.begin() + static_cast<long>(i))) {
            std::copy(to.begin(), to.end(), zip.begin() + static_cast<long>(i));
            ++hits;
        }
    // One hit in each of the two headers. Another count would mean that the pattern also occurs in
    // other bytes, or that a copy of the name was missed.
    EXPECT_EQ(hits, 2) << from;
    return zip;
}

TEST(ArtContainer, ArchivesMadeElsewhereAreCheckedEntryByEntry) {
    // Archives as another tool could write them: names that climb out, the
    // same name twice, a checksum that does not match intact data.
    Entries in = {{kManifestName, bytesOf("<reel/>")}, {"xx/evil", bytesOf("x")}, {"img/a.png", bytesOf("aaaa")},
                  {"img/b.png", bytesOf("bbbb")}, {"ctl", bytesOf("c")}};
    Bytes zip;
    ASSERT_TRUE(writeContainer(in, zip, nullptr));
    Bytes badCrc = zip;
    // The CRC of the manifest, the first entry: offset 14 of its local
    // header and offset 16 of its central directory record.
    size_t central = 0;
    // Searches backwards from before the 22 byte end record for the signature of a directory
    // record. There is no break, so central ends at the lowest match, which is the first record
    // and belongs to the manifest. Starting there also keeps i + 3 inside the array.
    for (size_t i = zip.size() - 22; i-- > 0;)
        if (zip[i] == 'P' && zip[i + 1] == 'K' && zip[i + 2] == 1 && zip[i + 3] == 2) central = i;
    ASSERT_GT(central, 0u);
    // Both copies of the checksum change in the same way. They still agree with each other, so the
    // mismatch is with the intact data.
    badCrc[14] ^= 0xFF;
    badCrc[central + 16] ^= 0xFF;
    struct Case {
        const char* what;
        Bytes data;
        const char* message;
    };
    // The replacement names are as long as the originals, as patched requires. In \"c\\x07l\" the
    // hex escape ends at the l, which is no hex digit, so that name still has three characters.
    const Case cases[] = {
        {"climbing name", patched(zip, "xx/evil", "../evil"), "unsafe name \"../evil\""},
        {"absolute name", patched(zip, "xx/evil", "/x/evil"), "unsafe name"},
        {"control character", patched(zip, "ctl", "c\x07l"), "unsafe name"},
        {"same name twice", patched(zip, "img/b.png", "img/a.png"), "already exists"},
        {"checksum", badCrc, "damaged"},
    };
    for (const Case& c : cases) {
        Entries out;
        std::string err;
        EXPECT_FALSE(readContainer(c.data.data(), c.data.size(), Limits{}, out, &err)) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
}

TEST(ArtContainer, EntryNamesMustStayInside) {
    for (const char* bad : {"", "/abs", "../up", "a/../b", "a//b", "back\\slash", "dir/", "./x", "ctl\x01"})
        EXPECT_FALSE(isSafeEntryName(bad)) << bad;
    for (const char* good : {"movie.xml", "svg/a.svg", "img/x-2.png"}) EXPECT_TRUE(isSafeEntryName(good)) << good;
    // The writer applies the name rule as well, so such an archive cannot be produced here. The
    // call also shows that a null error pointer is accepted when writing fails.
    Entries in = {{"../evil", bytesOf("x")}};
    Bytes zip;
    EXPECT_FALSE(writeContainer(in, zip, nullptr));
}

TEST(ArtManifest, RoundTripKeepsEveryField) {
    Movie m = fullMovie();
    // Checks the sample first, so that a later failure points to the manifest code and not to an
    // invalid movie.
    ASSERT_EQ(validate(m, Limits{}), "");
    std::string text = writeManifest(m);
    Movie back;
    std::string err;
    ASSERT_TRUE(parseManifest(text.data(), text.size(), Limits{}, back, &err)) << err;
    // Equal text shows that writing and parsing agree, but a field the writer leaves out would
    // pass unnoticed. The direct comparisons that follow cover that gap.
    EXPECT_EQ(writeManifest(back), text);
    EXPECT_EQ(back.width, 1024);
    EXPECT_EQ(back.fps, 30);
    EXPECT_EQ(back.root, "Root");
    EXPECT_EQ(back.edition, "large");
    // This scale has no exact binary form, so the comparison allows a few units in the last place.
    // Values such as 2.5 and -4.25 are exact and are compared with plain equality.
    EXPECT_DOUBLE_EQ(back.scale, 1.347368421);
    ASSERT_EQ(back.symbols.size(), m.symbols.size());
    const Symbol& d = *back.find("d");
    EXPECT_TRUE(d.exported);
    EXPECT_EQ(d.asset.scale, 2.5);
    EXPECT_EQ(d.asset.originY, -4.25);
    EXPECT_FALSE(back.find("prtSpark")->asset.smoothing);
    EXPECT_EQ(back.find("prtSpark")->asset.scale, 1.5);
    EXPECT_EQ(back.find("snd")->kind, SymbolKind::Sound);
    const TextDef& t = back.find("t")->text;
    const TextDef& t0 = m.find("t")->text;
    EXPECT_EQ(t.text, t0.text);
    EXPECT_EQ(t.regKey, "IDS_HELLO");
    EXPECT_EQ(t.font, t0.font);
    EXPECT_EQ(t.size, 18.5);
    EXPECT_EQ(t.color, 0x3B2A1Au);
    EXPECT_TRUE(t.bold && t.italic && t.multiline && t.wordWrap && t.input && t.selectable && t.html);
    EXPECT_EQ(t.align, "center");
    EXPECT_EQ(t.maxChars, 12);
    EXPECT_EQ(t.x, 1);
    EXPECT_EQ(t.height, 40);
    const ClipDef& c = back.find("Root")->clip;
    EXPECT_EQ(c.frames, 12);
    EXPECT_EQ(c.role, ClipRole::Button);
    EXPECT_FALSE(c.autoplay);
    EXPECT_EQ(c.stops, (std::vector<int>{6, 12}));
    ASSERT_EQ(c.labels.size(), 2u);
    EXPECT_EQ(c.labels[1].name, "labE");
    ASSERT_EQ(c.layers.size(), 2u);
    EXPECT_TRUE(c.layers[0].isMask);
    EXPECT_EQ(c.layers[1].mask, "m");
    EXPECT_EQ(c.layers[1].name, "body layer");
    const Key& k = c.layers[1].keys[0];
    // The key is compared with the one in the source movie, so transform, colour and filters are
    // checked as whole values, including parts not named here.
    const Key& k0 = m.find("Root")->clip.layers[1].keys[0];
    EXPECT_EQ(k.xf, k0.xf);
    EXPECT_EQ(k.color, k0.color);
    EXPECT_EQ(k.filters, k0.filters);
    EXPECT_EQ(k.alpha, 0.25);
    EXPECT_EQ(k.blend, "multiply");
    EXPECT_FALSE(k.visible);
    EXPECT_TRUE(k.tween);
    EXPECT_EQ(k.ease, -50);
    EXPECT_EQ(k.name, "a_txt");
    EXPECT_TRUE(c.layers[1].keys[2].isEmpty());
}

TEST(ArtManifest, RefusesMalformedText) {
    struct Case {
        const char* text;
        const char* message;
    };
    const Case cases[] = {
        {"", "line 1"},
        {"<other/>", "no <reel>"},
        {"<reel", "line 1"},
        {"<reel version=\"2\"/>", "unsupported format version 2"},
        {"<reel>\n<clip name=\"a\" frames=\"x\"/></reel>", "line 2: bad whole number in frames"},
        {"<reel>\n\n<drawing name=\"a\" src=\"a\" scale=\"1e999\"/></reel>", "line 3: bad number"},
        {"<reel><drawing name=\"a\" scale=\"0x10\" src=\"a\"/></reel>", "bad number"},
        {"<reel><drawing name=\"a\" scale=\"nan\" src=\"a\"/></reel>", "bad number"},
        {"<reel><script>x</script></reel>", "unknown element <script>"},
        {"<reel><clip name=\"a\"><layer><key/><code/></layer></clip></reel>", "unknown element <code>"},
        {"<reel><clip name=\"a\"/><clip name=\"a\"/></reel>", "duplicate symbol name"},
        {"<reel><clip/></reel>", "without a name"},
        {"<reel><clip name=\"a\" role=\"robot\"/></reel>", "unknown clip role"},
        {"<reel><text name=\"a\" color=\"red\"/></reel>", "bad colour"},
        {"<reel><clip name=\"a\" autoplay=\"yes\"/></reel>", "bad flag"},
    };
    for (const Case& c : cases) {
        Movie m;
        std::string err;
        EXPECT_FALSE(parseManifest(c.text, std::strlen(c.text), Limits{}, m, &err)) << c.text;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
    }
    Limits tiny;
    // The text is 13 bytes long, just over this cap of 10, so its size is what gets it refused.
    tiny.maxManifestBytes = 10;
    Movie m;
    std::string err;
    std::string ok = "<reel></reel>";
    EXPECT_FALSE(parseManifest(ok.data(), ok.size(), tiny, m, &err));
    EXPECT_NE(err.find("too large"), std::string::npos);
}

TEST(ArtValidate, FindsBrokenStructure) {
    struct Case {
        const char* what;
        std::function<void(Movie&)> breakIt;
        const char* message;
    };
    // Each case starts from a movie with just the drawing \"d\" and brings in one fault, so that
    // the message can be matched to it.
    const std::vector<Case> cases = {
        {"self cycle", [](Movie& m) { m.symbols.push_back(clipSymbol("loop", {{1, "loop"}})); }, "reference cycle"},
        {"indirect cycle",
         [](Movie& m) {
             // a places b, b places c and c places a. References to later symbols are fine here,
             // because the index is rebuilt after all three are in.
             m.symbols.push_back(clipSymbol("a", {{1, "b"}}));
             m.symbols.push_back(clipSymbol("b", {{1, "c"}}));
             m.symbols.push_back(clipSymbol("c", {{1, "a"}}));
         },
         "reference cycle"},
        {"unknown symbol", [](Movie& m) { m.symbols.push_back(clipSymbol("a", {{1, "nope"}})); }, "unknown symbol \"nope\""},
        {"placed sound",
         [](Movie& m) {
             Symbol s;
             s.name = "s";
             s.kind = SymbolKind::Sound;
             s.asset.src = "s.wav";
             m.symbols.push_back(s);
             m.symbols.push_back(clipSymbol("a", {{1, "s"}}));
         },
         "cannot be placed"},
        {"keys out of order",
         [](Movie& m) {
             // The helper takes the highest frame, 3, as the length, so both keys lie inside the
             // timeline and their order is what is wrong.
             m.symbols.push_back(clipSymbol("a", {{3, "d"}, {2, "d"}}));
         },
         "ascending"},
        {"key past the end",
         [](Movie& m) {
             m.symbols.push_back(clipSymbol("a", {{3, "d"}}));
             // The helper had set the length to at least 3. Cutting it to 2 leaves the key on
             // frame 3 past the end.
             m.symbols.back().clip.frames = 2;
         },
         "outside the timeline"},
        {"label past the end",
         [](Movie& m) {
             m.symbols.push_back(clipSymbol("a", {{1, "d"}}));
             m.symbols.back().clip.labels.push_back({"x", 5});
         },
         "outside the timeline"},
        {"mask layer unknown",
         [](Movie& m) {
             m.symbols.push_back(clipSymbol("a", {{1, "d"}}));
             m.symbols.back().clip.layers[0].mask = "ghost";
         },
         "unknown layer"},
        {"instance changes symbol",
         [](Movie& m) {
             m.symbols.push_back(drawingSymbol("e"));
             m.symbols.push_back(clipSymbol("a", {{1, "d"}, {2, "e"}}));
             // The helper numbered the keys 1 and 2. Giving the second key number 1 makes a single
             // instance that is \"d\" at frame 1 and \"e\" at frame 2.
             m.symbols.back().clip.layers[0].keys[1].inst = 1;
         },
         "changes its symbol"},
        {"instance on two layers",
         [](Movie& m) {
             m.symbols.push_back(clipSymbol("a", {{1, "d"}}));
             Layer twin = m.symbols.back().clip.layers[0];
             // The copied key keeps instance 1, which is the fault under test. The new name keeps
             // the two layers from also sharing a name.
             twin.name = "twin";
             m.symbols.back().clip.layers.push_back(twin);
         },
         "placed by two layers"},
        {"position not finite",
         [](Movie& m) {
             m.symbols.push_back(clipSymbol("a", {{1, "d"}}));
             // Comparisons with NaN are false, so a range check that only asks whether a value is
             // too small or too large would let it through.
             m.symbols.back().clip.layers[0].keys[0].xf.x = std::nan("");
         },
         "position out of range"},
        {"unknown blend",
         [](Movie& m) {
             m.symbols.push_back(clipSymbol("a", {{1, "d"}}));
             m.symbols.back().clip.layers[0].keys[0].blend = "sparkle";
         },
         "unknown blend"},
        {"frames over the cap",
         [](Movie& m) {
             m.symbols.push_back(clipSymbol("a", {{1, "d"}}));
             m.symbols.back().clip.frames = 1000000;
         },
         "frame count"},
        {"root not a clip", [](Movie& m) { m.root = "d"; }, "not a clip"},
        {"root missing", [](Movie& m) { m.root = "ghost"; }, "does not exist"},
        {"missing asset", [](Movie& m) { m.symbols[0].asset.src = "svg/ghost.svg"; }, "missing asset"},
        {"bad fps", [](Movie& m) { m.fps = 0; }, "frame rate"},
    };
    for (const Case& c : cases) {
        Movie m;
        // The drawing is at index 0, and the missing asset case relies on that.
        m.symbols.push_back(drawingSymbol("d"));
        c.breakIt(m);
        m.reindex();
        // Validation looks for the paths, and the data can be empty. The list includes the files
        // of the symbols some cases add, so that a missing asset does not hide the fault they are
        // about.
        std::map<std::string, std::vector<uint8_t>> assets = {{"svg/d.svg", {}}, {"svg/e.svg", {}}, {"s.wav", {}}};
        std::string e = validate(m, Limits{}, &assets);
        EXPECT_NE(e.find(c.message), std::string::npos) << c.what << " -> \"" << e << "\"";
    }
}

TEST(ArtValidate, CapsNestingDepthWithoutRecursing) {
    // A chain of clips each placing the next: fine up to the cap, refused
    // beyond it, and a very long chain is walked without deep recursion.
    auto chain = [](int n) {
        // Clip c0 places the drawing and each later clip places the one before it. The depth is
        // therefore n clips plus the drawing.
        Movie m;
        m.symbols.push_back(drawingSymbol("d"));
        for (int i = 0; i < n; ++i)
            m.symbols.push_back(clipSymbol("c" + std::to_string(i), {{1, i == 0 ? "d" : "c" + std::to_string(i - 1)}}));
        m.reindex();
        return m;
    };
    Limits lim;
    lim.maxDepth = 10;
    // Nine clips and the drawing make a depth of exactly 10, which is allowed. The chain of ten
    // below reaches 11 and is refused.
    EXPECT_EQ(validate(chain(9), lim), "");
    EXPECT_EQ(nestingDepth(chain(9), "c8"), 10);
    EXPECT_NE(validate(chain(10), lim).find("nested deeper than 10"), std::string::npos);
    Limits deep;
    // The cap is lifted far above the 50001 levels of the long chain, so validation has to walk it
    // all. One stack frame per level could exhaust the stack.
    deep.maxDepth = 1000000;
    EXPECT_EQ(validate(chain(50000), deep), "");
}

TEST(ArtModel, EaseStaysWithinTheKeysAndBendsTheRightWay) {
    EXPECT_DOUBLE_EQ(easeFraction(0.5, 0), 0.5);
    EXPECT_DOUBLE_EQ(easeFraction(0.5, 100), 0.75);   // ease out: fast start
    EXPECT_DOUBLE_EQ(easeFraction(0.5, -100), 0.25);  // ease in: slow start
    // The list includes 500, well past the range from -100 to 100, where the result must still
    // stay between the two keys.
    for (double e : {-100.0, -30.0, 0.0, 60.0, 100.0, 500.0}) {
        EXPECT_DOUBLE_EQ(easeFraction(0, e), 0);
        EXPECT_DOUBLE_EQ(easeFraction(1, e), 1);
        double prev = 0;
        for (int i = 1; i <= 20; ++i) {
            // Twenty steps through the span check that the eased value never runs backwards, since
            // a tween that did would visibly jerk. Dividing by 20.0 keeps the fraction from being
            // cut to an integer.
            double v = easeFraction(i / 20.0, e);
            EXPECT_GE(v, prev);
            EXPECT_LE(v, 1);
            prev = v;
        }
    }
}

TEST(ArtManifest, NumbersAndColoursParseStrictly) {
    double d;
    int i;
    uint32_t c;
    bool b;
    // The outputs start uninitialised, so each check reads the value behind && and thus only after
    // the parse succeeded.
    EXPECT_TRUE(parseNumber("-12.5", d) && d == -12.5);
    EXPECT_TRUE(parseNumber("1e3", d) && d == 1000);
    EXPECT_TRUE(parseNumber("+4", d) && d == 4);
    EXPECT_TRUE(parseNumber(".5", d) && d == 0.5);
    // The C library's strtod would take several of these, such as a leading space, inf, nan and
    // the hex form, and would stop quietly at the x in \"1x\". The parser must refuse them all.
    for (const char* bad : {"", " 1", "1 ", "1x", "inf", "nan", "0x1p3", "--1", "+-1", "++1", "+", "1,5", "1e999"})
        EXPECT_FALSE(parseNumber(bad, d)) << bad;
    EXPECT_TRUE(parseInt("42", i) && i == 42);
    EXPECT_FALSE(parseInt("4.2", i));
    // 3e10 is a whole number but exceeds a 32-bit int, so it must fail instead of being cut down.
    EXPECT_FALSE(parseInt("3e10", i));
    EXPECT_TRUE(parseColor("#8fd3f4", c) && c == 0x8FD3F4);
    EXPECT_TRUE(parseColor("0xFFD23F", c) && c == 0xFFD23F);
    // Six digits are required, so the three digit short form known from CSS is refused and not
    // expanded.
    EXPECT_FALSE(parseColor("#FFF", c));
    EXPECT_FALSE(parseColor("#GGGGGG", c));
    EXPECT_EQ(formatColor(0x3B2A1A), "#3B2A1A");
    EXPECT_TRUE(parseBool("true", b) && b);
    EXPECT_FALSE(parseBool("yes", b));
    // As doubles, 0.1 + 0.2 gives 0.30000000000000004. Writing fewer digits hides that rounding
    // noise, and dropping the sign of negative zero below gives equal values equal text.
    EXPECT_EQ(formatNumber(0.1 + 0.2), "0.3");
    EXPECT_EQ(formatNumber(-0.0), "0");
}
