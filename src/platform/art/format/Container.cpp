/*
 * Turns the bytes of a zip container into a map of entry names to contents, and such a map back
 * into zip bytes, both in memory through libzip. readContainer checks counts, names and declared
 * sizes against the limits before it allocates an entry's buffer, then reads each entry whole.
 * writeContainer puts the manifest first and gives entries a fixed time and mode. Both share the
 * name rules of isSafeEntryName and report failure as false with a message. The unique_ptr
 * wrappers free libzip handles on early returns, and are released where libzip takes over
 * ownership.
 */
#include "platform/art/format/Container.h"

#include <zip.h>
#include <zlib.h>

#include <ctime>
#include <memory>

namespace rt::art {

namespace {

// Discarding closes the archive without writing changes, which suits both a read-only archive and
// a write given up halfway.
struct ZipCloser {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct SourceFree {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
struct FileCloser {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using ZipPtr = std::unique_ptr<zip_t, ZipCloser>;
using SourcePtr = std::unique_ptr<zip_source_t, SourceFree>;
using FilePtr = std::unique_ptr<zip_file_t, FileCloser>;

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

// Copies the text into a string, since libzip's pointer belongs to the error object; callers run
// zip_error_fini only afterwards.
std::string zipMessage(zip_error_t* e) {
    return zip_error_strerror(e);
}

// The fixed time stamp of every entry: 1980-01-01 00:00, the earliest a zip
// can hold, so that output never depends on when it was built. libzip turns
// the time into local DOS fields, so the stamp is made from local fields too:
// the stored bytes are then the same in every time zone.
time_t fixedStamp() {
    std::tm tm{};
    // tm_year counts from 1900, so 80 is 1980. The -1 in tm_isdst lets mktime work out whether
    // daylight saving applies.
    tm.tm_year = 80;
    tm.tm_mon = 0;
    tm.tm_mday = 1;
    tm.tm_hour = 0;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Entries that deflate saves little on (recorded sound, mostly) are stored
// as they are: inflating them costs the loader more than reading the few
// bytes deflate would save. Decided on the bytes alone, so the output stays
// the same for the same input.
bool worthDeflating(const Bytes& data) {
    if (data.size() < 64) return true;
    // compressBound gives the worst case, so the trial cannot fail for lack of room.
    uLongf packed = compressBound(static_cast<uLong>(data.size()));
    Bytes scratch(packed);
    if (compress2(scratch.data(), &packed, data.data(), static_cast<uLong>(data.size()), 9) != Z_OK) return true;
    // Deflate has to save more than about a quarter. For 1000 bytes the bound is 1000 / 4 * 3 =
    // 750: 749 packed bytes are deflated, 750 are stored.
    return packed < data.size() / 4 * 3;
}

}  // namespace

bool isSafeEntryName(const std::string& name) {
    if (name.empty() || name.size() > 255) return false;
    if (name.front() == '/' || name.back() == '/') return false;
    if (name.find('\\') != std::string::npos || name.find('\0') != std::string::npos) return false;
    size_t start = 0;
    // Checks each part between slashes. "a/b" yields "a" and "b"; "a//b" fails on its empty part
    // and "a/../b" on the "..", which could otherwise lead out of a folder.
    while (start <= name.size()) {
        size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        std::string part = name.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") return false;
        start = end + 1;
    }
    // The bytes are taken as unsigned because a signed char would make UTF-8 bytes from 0x80 up
    // negative, and they would count as control characters.
    for (unsigned char c : name)
        if (c < 0x20) return false;
    return true;
}

// Use `out` only when this returns true: a failure partway leaves the entries read so far in it.
bool readContainer(const uint8_t* data, size_t size, const Limits& limits, Entries& out,
                   std::string* error) {
    out.clear();
    if (!data || size == 0) {
        setError(error, "empty file");
        return false;
    }
    // Even an empty zip holds an end record of 22 bytes, so nothing shorter can be one.
    if (size < 22) {
        setError(error, "not an art movie (too short for a zip container)");
        return false;
    }
    zip_error_t zerr;
    zip_error_init(&zerr);
    // The 0 tells libzip not to free `data`. It does not copy it either, so the bytes must stay in
    // place until the archive closes on return.
    SourcePtr src(zip_source_buffer_create(data, size, 0, &zerr));
    if (!src) {
        setError(error, "cannot read container: " + zipMessage(&zerr));
        zip_error_fini(&zerr);
        return false;
    }
    ZipPtr za(zip_open_from_source(src.get(), ZIP_RDONLY | ZIP_CHECKCONS, &zerr));
    if (!za) {
        setError(error, "not a valid zip container: " + zipMessage(&zerr));
        zip_error_fini(&zerr);
        return false;
    }
    src.release();  // the archive owns the source now
    zip_error_fini(&zerr);

    zip_int64_t n = zip_get_num_entries(za.get(), 0);
    if (n < 0) {
        setError(error, "cannot count the container's entries");
        return false;
    }
    if (static_cast<uint64_t>(n) > limits.maxEntries) {
        setError(error, "too many entries in the container (" + std::to_string(n) + ")");
        return false;
    }
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < n; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        // The name as stored: libzip would otherwise turn control characters
        // of a name without the UTF-8 flag into printable look-alikes.
        if (zip_stat_index(za.get(), i, ZIP_FL_ENC_RAW, &st) != 0 || !(st.valid & ZIP_STAT_NAME) ||
            !(st.valid & ZIP_STAT_SIZE)) {
            setError(error, "unreadable entry " + std::to_string(i));
            return false;
        }
        std::string name = st.name;
        // Only a folder without content is skipped; a name ending in '/' that declares bytes goes
        // on and fails the name check.
        if (!name.empty() && name.back() == '/' && st.size == 0) continue;  // a folder
        if (!isSafeEntryName(name)) {
            setError(error, "entry with an unsafe name \"" + name + "\"");
            return false;
        }
        if (st.size > limits.maxEntryBytes) {
            setError(error, "entry \"" + name + "\" too large (" + std::to_string(st.size) + " bytes)");
            return false;
        }
        // Cannot wrap: the entry's size is already capped and the loop ends once the limit is
        // passed, so with the default limits total stays within 256 + 64 = 320 MiB.
        total += st.size;
        if (total > limits.maxTotalBytes) {
            setError(error, "container too large when uncompressed");
            return false;
        }
        if (out.count(name)) {
            setError(error, "duplicate entry \"" + name + "\"");
            return false;
        }
        FilePtr f(zip_fopen_index(za.get(), i, 0));
        if (!f) {
            setError(error, "cannot open entry \"" + name + "\": " + zip_strerror(za.get()));
            return false;
        }
        Bytes buf(static_cast<size_t>(st.size));
        // An empty entry skips the read, as its buffer's data() may be null.
        zip_int64_t got = st.size ? zip_fread(f.get(), buf.data(), st.size) : 0;
        if (got < 0 || static_cast<zip_uint64_t>(got) != st.size) {
            setError(error, "entry \"" + name + "\" is damaged: " + zip_file_strerror(f.get()));
            return false;
        }
        // Reading past the declared end both proves the size and makes libzip
        // check the CRC.
        uint8_t extra;
        zip_int64_t more = zip_fread(f.get(), &extra, 1);
        if (more != 0) {
            setError(error, "entry \"" + name + "\" is damaged (size or checksum)");
            return false;
        }
        out.emplace(std::move(name), std::move(buf));
    }
    return true;
}

bool writeContainer(const Entries& entries, Bytes& out, std::string* error) {
    out.clear();
    zip_error_t zerr;
    zip_error_init(&zerr);
    // A null buffer of size 0 makes an empty in-memory source, which zip_close later fills with
    // the archive.
    SourcePtr src(zip_source_buffer_create(nullptr, 0, 0, &zerr));
    if (!src) {
        setError(error, "cannot create container: " + zipMessage(&zerr));
        zip_error_fini(&zerr);
        return false;
    }
    zip_source_keep(src.get());  // keep it past zip_close to read the result
    ZipPtr za(zip_open_from_source(src.get(), ZIP_TRUNCATE, &zerr));
    if (!za) {
        setError(error, "cannot create container: " + zipMessage(&zerr));
        zip_error_fini(&zerr);
        return false;
    }
    zip_error_fini(&zerr);

    // Pointers into `entries`, so no contents are copied. With "a.svg", "b.png" and "movie.xml"
    // the archive starts with "movie.xml", then the other two in the map's order.
    std::vector<const Entries::value_type*> order;
    if (auto m = entries.find(kManifestName); m != entries.end()) order.push_back(&*m);
    for (const auto& e : entries)
        if (e.first != kManifestName) order.push_back(&e);

    for (const auto* e : order) {
        if (!isSafeEntryName(e->first)) {
            setError(error, "unsafe entry name \"" + e->first + "\"");
            return false;
        }
        // libzip keeps a pointer to these bytes and reads them in zip_close, so `entries` must
        // stay unchanged until then.
        zip_source_t* data = zip_source_buffer(za.get(), e->second.data(), e->second.size(), 0);
        if (!data) {
            setError(error, std::string("cannot add entry: ") + zip_strerror(za.get()));
            return false;
        }
        zip_int64_t idx = zip_file_add(za.get(), e->first.c_str(), data, ZIP_FL_ENC_UTF_8);
        if (idx < 0) {
            // The archive takes over the source only when the add succeeds, so it is freed by hand
            // here and must not be freed later on.
            zip_source_free(data);
            setError(error, "cannot add entry \"" + e->first + "\": " + zip_strerror(za.get()));
            return false;
        }
        if (worthDeflating(e->second)) zip_set_file_compression(za.get(), idx, ZIP_CM_DEFLATE, 9);
        else zip_set_file_compression(za.get(), idx, ZIP_CM_STORE, 0);
        zip_file_set_mtime(za.get(), idx, fixedStamp(), 0);
        // Zip keeps the Unix mode in the upper 16 bits of the attributes; 0100644 is a regular
        // file, writable by its owner and readable by others.
        zip_file_set_external_attributes(za.get(), idx, 0, ZIP_OPSYS_UNIX, 0100644u << 16);
    }
    // Released first because a successful zip_close frees the archive, and the wrapper would then
    // free it again. After a failure it still exists, so its message is read before it is
    // discarded.
    zip_t* raw = za.release();
    if (zip_close(raw) != 0) {
        setError(error, std::string("cannot write container: ") + zip_strerror(raw));
        zip_discard(raw);
        return false;
    }
    if (zip_source_open(src.get()) != 0) {
        setError(error, "cannot read back the written container");
        return false;
    }
    // The length is found by seeking to the end; the second seek goes back so that the read starts
    // at the first byte.
    zip_source_seek(src.get(), 0, SEEK_END);
    zip_int64_t len = zip_source_tell(src.get());
    zip_source_seek(src.get(), 0, SEEK_SET);
    if (len < 0) {
        zip_source_close(src.get());
        setError(error, "cannot read back the written container");
        return false;
    }
    out.resize(static_cast<size_t>(len));
    zip_int64_t got = len ? zip_source_read(src.get(), out.data(), len) : 0;
    zip_source_close(src.get());
    if (got != len) {
        // Cleared so that a short read does not leave part of an archive with the caller.
        out.clear();
        setError(error, "cannot read back the written container");
        return false;
    }
    return true;
}

}  // namespace rt::art
