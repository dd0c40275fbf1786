#pragma once
// The checks of the reader and decoder fuzzing, shared by the seeded
// harness in ctest (NetFuzzTest.cpp) and the libFuzzer harness
// (tests/fuzz/NetReaderFuzz.cpp). A failed check aborts with its reason.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "NetDoubles.h"
#include "net/SimpleConnection.h"
#include "net/netMsg.h"

namespace netfuzz {

inline void require(bool ok, const char* what) {
    if (ok) return;
    std::fprintf(stderr, "net fuzz check failed: %s\n", what);
    std::abort();
}

// A connection on a recording transport whose deliveries are kept as their
// encoded texts (a typed message as its marker).
struct Reader {
    std::shared_ptr<nettest::RecordingTransport::Log> wire = std::make_shared<nettest::RecordingTransport::Log>();
    std::vector<std::string> got;
    int errors = 0;
    std::unique_ptr<SimpleConnection> conn;
    std::size_t mostBuffered = 0;

    Reader() {
        SimpleConnection::Options o;
        o.transport = std::make_unique<nettest::RecordingTransport>(wire);
        conn = std::make_unique<SimpleConnection>("h", 1, [this](const std::shared_ptr<netMsg>& m) {
            if (m->retrieveStringProperty("XXnmXXeventXX") == "ioerror") ++errors;
            else got.push_back(describe(*m));
        }, std::move(o));
        conn->connect("s");
    }
    static std::string describe(const netMsg& m) {
        for (const std::string& l : m.dumpLines()) (void)l;  // every decoded shape dumps
        try {
            return m.encode();
        } catch (const NetEncodeError&) {
            return "(holds null)";
        }
    }
    void arrive(const std::string& bytes, std::size_t arrivalLimit) {
        conn->receiveBytes(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
        mostBuffered = std::max(mostBuffered, conn->reader().unread());
        // Never more than the largest frame beside what may be waiting
        // behind a stall of this and the last arrival.
        require(conn->reader().unread() <= net::kMaxFrameLength + net::kFrameHeaderSize + 2 * arrivalLimit,
                "unread bytes beyond the cap");
    }
};

// Any bytes, split in two at every offset (and arriving whole): no crash,
// no hang, memory within the cap.
inline void checkAnyStream(const std::string& bytes) {
    for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
        Reader r;
        r.arrive(bytes.substr(0, cut), bytes.size());
        r.arrive(bytes.substr(cut), bytes.size());
        r.arrive("", bytes.size());
    }
}

// A stream of whole frames: the same messages, in order, under every split.
inline void checkValidFrames(const std::string& stream) {
    Reader whole;
    whole.arrive(stream, stream.size());
    for (std::size_t cut = 0; cut <= stream.size(); ++cut) {
        Reader r;
        r.arrive(stream.substr(0, cut), stream.size());
        r.arrive(stream.substr(cut), stream.size());
        require(r.got == whole.got, "a split changed the delivered messages");
        require(r.errors == 0, "whole frames gave an error");
    }
}

// ---- generated messages ----

inline std::string randomText(std::mt19937_64& rng, bool forNames) {
    static const std::string pool = std::string("abcXYZ019 <>/:ms\\\t\xc3\xa9") + '\0';
    const std::size_t n = rng() % 9;
    std::string s;
    for (std::size_t i = 0; i < n; ++i) {
        char c = pool[rng() % pool.size()];
        if (forNames && (c == '\\' || c == '\t')) c = '_';
        s += c;
    }
    // Broken UTF-8 cut from the two-byte letter stays out of names and texts alike.
    std::string clean;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (static_cast<unsigned char>(s[i]) == 0xc3) {
            if (i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xa9) clean += "\xc3\xa9";
            ++i;
        } else if (static_cast<unsigned char>(s[i]) != 0xa9) {
            clean += s[i];
        }
    }
    if (forNames && (clean == "</m>" || clean == "</a>")) clean += "_";
    return clean;
}

inline NetValue randomValue(std::mt19937_64& rng, int depth);

inline std::shared_ptr<netMsg> randomMessage(std::mt19937_64& rng, int depth) {
    auto m = std::make_shared<netMsg>();
    const std::size_t n = rng() % 5;
    for (std::size_t i = 0; i < n; ++i) m->set(randomText(rng, true), randomValue(rng, depth + 1));
    return m;
}

inline NetValue randomValue(std::mt19937_64& rng, int depth) {
    const int kind = depth > 4 ? 0 : static_cast<int>(rng() % 5);
    if (kind == 1) {
        NetValue::List items;
        const std::size_t n = rng() % 4;
        for (std::size_t i = 0; i < n; ++i) items.push_back(randomValue(rng, depth + 1));
        return NetValue(std::move(items));
    }
    if (kind == 2) return NetValue(randomMessage(rng, depth));
    if (kind == 3) return NetValue(static_cast<double>(static_cast<std::int32_t>(rng())));
    return NetValue(randomText(rng, false));
}

// What a message reads back as: numbers and flags become their texts.
inline NetValue asReceived(const NetValue& v);
inline std::shared_ptr<netMsg> asReceived(const netMsg& m) {
    auto out = std::make_shared<netMsg>();
    for (const auto& [n, v] : m.properties()) out->set(n, asReceived(v));
    return out;
}
inline NetValue asReceived(const NetValue& v) {
    if (const double* d = v.number()) return NetValue(std::to_string(static_cast<long long>(*d)));
    if (const NetValue::List* items = v.list()) {
        NetValue::List out;
        for (const NetValue& i : *items) out.push_back(asReceived(i));
        return NetValue(std::move(out));
    }
    if (v.isMessage()) return NetValue(asReceived(*v.message()));
    return v;
}

// A generated message comes back as itself, directly and through frames.
inline void checkRoundTrip(std::uint64_t seed) {
    std::mt19937_64 rng(seed);
    const auto m = randomMessage(rng, 0);
    const auto want = asReceived(*m);
    const std::string text = m->encode();
    require(*netMsg::decode(text) == *want, "a generated message did not read back as itself");
    Reader r;
    r.arrive(nettest::frame(text), text.size() + 8);
    require(r.got.size() == 1, "a generated frame was not delivered once");
    auto back = netMsg::decode(r.got[0]);
    back->remove("XXnmXXeventXX");
    require(*back == *want, "a generated frame did not read back as its message");
}

// Frames made of generated messages, with a few raw ones.
inline std::string randomValidStream(std::mt19937_64& rng) {
    std::string s;
    const std::size_t n = 1 + rng() % 4;
    for (std::size_t i = 0; i < n; ++i) {
        if (rng() % 4 == 0) s += nettest::frame(randomText(rng, false) + "x");
        else s += nettest::frame(randomMessage(rng, 2)->encode());
    }
    return s;
}

// A valid stream with a few bytes changed, cut or inserted.
inline std::string mutated(std::string s, std::mt19937_64& rng) {
    const std::size_t edits = 1 + rng() % 4;
    for (std::size_t e = 0; e < edits && !s.empty(); ++e) {
        const std::size_t at = rng() % s.size();
        switch (rng() % 4) {
        case 0: s[at] = static_cast<char>(rng()); break;
        case 1: s.erase(at, 1 + rng() % 4); break;
        case 2: s.insert(at, std::string(1 + rng() % 4, static_cast<char>(rng()))); break;
        default: s[at] = static_cast<char>(0xff); break;  // a length byte pushed high
        }
    }
    return s;
}

}  // namespace netfuzz
