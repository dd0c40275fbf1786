// The disk cache of the remote file loader: the index in the local store,
// the cache check, the download check, delivery from the cache, decoding of
// cached pictures and movies, retries without the cache, and purging.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <unordered_set>
#include <sstream>

#include <pugixml.hpp>

#include "mKit/mApp.h"
#include "platform/base/TextBytes.h"
#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/media/Sound.h"
#include "platform/services/AppFolders.h"
#include "platform/services/Json.h"
#include "platform/services/Xml.h"
#include "assetLoader/loader/LoadData.h"
#include "assetLoader/loader/LoadSound.h"
#include "platform/core/Bitmap.h"
#include "tools/RemoteFileLoader/RemoteFileLoaderImpl.h"
#include "tools/miscutil/URLFixer.h"

namespace {

// Wall-clock milliseconds since the Unix epoch; tryWithoutCache() builds its cache-breaking value
// from them.
double unixMs() {
    using namespace std::chrono;
    return static_cast<double>(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

// A cache file name as the loader makes it: 24 hex digits and an optional
// extension of letters and digits. Anything else in the index is refused.
bool wellFormedFileName(const std::string& name) {
    auto hexDigit = [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); };
    auto extChar = [](char c) { return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); };
    // The 24 digits are the 16 of the 64-bit hash and the 8 of the CRC that cacheFileName() joins.
    // Capitals are refused because that function prints lower case.
    if (name.size() < 24 || !std::all_of(name.begin(), name.begin() + 24, hexDigit)) return false;
    if (name.size() == 24) return true;
    // A dot and 1 to 10 characters, the same limit to which cacheFileName() cuts an extension. A
    // name ending in the bare dot has 25 characters and fails.
    return name[24] == '.' && name.size() >= 26 && name.size() <= 35 &&
           std::all_of(name.begin() + 25, name.end(), extChar);
}

// The regular files of the cache folder by name, listed once for a whole
// index; nothing when the folder leads out of the cache root. Links are
// not counted, so an entry never follows one.
std::unordered_set<std::string> filesInCacheFolder() {
    std::unordered_set<std::string> names;
    auto folder = rt::resolveInside(rt::AppFolders::cache(), RemoteFileLoader::kCacheDir);
    if (!folder || !rt::files::isDirectory(*folder)) return names;
    std::error_code ec;
    // Both the constructor and increment() take the error code, so a folder that can't be read
    // ends the listing instead of throwing; the names found so far are returned.
    for (std::filesystem::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->symlink_status(ec).type() == std::filesystem::file_type::regular) names.insert(it->path().filename());
    return names;
}

// Mixes in one byte at a time, xor before multiply, modulo 2^64. Cache file names are built from
// the result, so changing a constant or the order gives the same id another file name.
std::uint64_t fnv1a64(const std::string& s) {
    std::uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

// The header's hexadecimal text: leading white space and a 0x prefix
// allowed, reading stops at the first other character, modulo 2^32.
std::uint32_t parseHexCRC(const std::string& text) {
    // Text without a leading hex digit gives 0, as does an empty header.
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) i += 2;
    std::uint64_t v = 0;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else break;
        // The mask drops the digits that overflow on the left: "123456789" ends as 0x23456789.
        v = ((v << 4) | static_cast<unsigned>(digit)) & 0xFFFFFFFFull;
    }
    return static_cast<std::uint32_t>(v);
}

// A value inside a single-quoted attribute of the index: every character
// that could end the value, start markup or be changed by the reader's
// white-space rules is written as a reference, so no id, version or file
// name can add or break an entry.
std::string attributeText(const std::string& value) {
    std::string out;
    out.reserve(value.size());
    for (unsigned char c : value) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '\'': out += "&apos;"; break;
            case '"': out += "&quot;"; break;
            default:
                // A raw tab or line feed in an attribute would be read back as a space, so it goes
                // out as a numeric reference. Bytes from 0x80 up pass unchanged, which keeps UTF-8
                // text intact.
                if (c < 0x20 || c == 0x7F) out += "&#" + std::to_string(c) + ";";
                else out += static_cast<char>(c);
        }
    }
    return out;
}

// Padded to eight lower-case digits, 255 giving "000000ff"; the fixed length is what lets
// wellFormedFileName() count on 24 digits.
std::string hex32(std::uint32_t v) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%08x", v);
    return buf;
}

}  // namespace

std::string RemoteFileLoader::cacheFileName(const std::string& id, const std::string& ext) {
    // The name the id would give (the id, plus "." and the extension unless
    // it ends with it), hashed: two ids of the same name share one file, and
    // no id can name a file outside the cache folder.
    const bool endsWithExt = id.size() >= ext.size() && id.compare(id.size() - ext.size(), ext.size(), ext) == 0;
    // The comparison covers the extension without its dot: for "png", both "pig" and "pig.png"
    // become "pig.png", while "pigpng" stays as it is. An empty extension counts as matched, so no
    // dot is added.
    const std::string logical = endsWithExt ? id : id + "." + ext;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(fnv1a64(logical)));
    std::string name = std::string(buf) + hex32(crc32().getCRC(reinterpret_cast<const std::uint8_t*>(logical.data()),
                                                                logical.size()))
                                              .substr(0, 8);
    // The extension is reduced to what wellFormedFileName() accepts, or the loader would refuse
    // its own file. "jp-eg" becomes "jpeg", and "PNG" leaves nothing, so that name has no
    // extension; the hashes above still cover the extension as given.
    std::string safeExt;
    for (char c : ext)
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9')) safeExt += c;
    if (safeExt.size() > 10) safeExt.resize(10);
    if (!safeExt.empty()) name += "." + safeExt;
    return name;
}

std::filesystem::path RemoteFileLoader::cacheFolder() { return rt::AppFolders::cache() / kCacheDir; }

// Gives nothing for a malformed name or one that resolves outside the cache root; the callers here
// treat that like a file that isn't there.
std::optional<std::filesystem::path> RemoteFileLoader::Impl::cachePath(const RemoteFileItem& item) const {
    if (!wellFormedFileName(item.getFileName())) return std::nullopt;
    // Resolved from the cache root, so that a cache folder which is a link
    // leading out of it is refused as well as a file that is one.
    return rt::resolveInside(rt::AppFolders::cache(), kCacheDir + item.getFileName());
}

// ---------------------------------------------------------------- the index

void RemoteFileLoader::Impl::openCache() {
    // Rebuilds the index in memory from the stored XML. An entry is kept when it has an id, a
    // well-formed file name and a regular file of that name in the folder; of two entries with one
    // id, the later wins.
    cacheObject = rt::SharedObject::getLocal(rt::AppFolders::appId() + ".applocalcache");
    const rt::Value* stored = cacheObject->data().get("dataString");
    const std::string text = stored && stored->isString() ? stored->asString() : std::string();
    // Stays 0 when the stored text is absent or does not parse, so with any other kVersion both
    // cases end in the purge below, like an index of another version.
    unsigned version = 0;
    bool dropped = false;
    auto parsed = rt::xml::parse(text);
    const auto present = parsed ? filesInCacheFolder() : std::unordered_set<std::string>();
    if (parsed) {
        pugi::xml_node root = parsed.doc->document_element();
        version = root.attribute("ver").as_uint(0);
        for (pugi::xml_node e : root.children("cachedItem")) {
            const std::string id = e.attribute("id").value();
            const std::string file = e.attribute("file").value();
            auto item = std::make_shared<RemoteFileItem>(id, e.attribute("fileType").as_uint(0));
            const std::string ver = e.attribute("ver").value();
            // An entry without a version gets no vars, and itemCachedValid() then accepts it for
            // whatever version is asked.
            if (!ver.empty()) {
                rt::Value vars = rt::Value::object();
                vars["ver"] = rt::Value(ver);
                item->setVars(vars);
            }
            item->setFileName(file);
            const auto dot = file.rfind('.');
            item->setExt(dot == std::string::npos ? std::string() : file.substr(dot + 1));
            item->setCacheDate(e.attribute("date").as_double(0));
            item->setQuiet(true);
            // Marks the item as already stored, so that cacheComplete() skips the download checks
            // and does not write the file again.
            item->setLoadingFromCache(true);
            // One listing of the folder serves every entry: no path is
            // resolved and no file looked up per entry.
            const bool named = wellFormedFileName(file);
            if (!id.empty() && named && present.count(file)) {
                cachedItemData[id] = item;
            } else {
                // A file name the loader never makes is refused outright.
                if (!id.empty() && !named) rt::debugLine("RemoteFileLoader cache index: entry " + id + " names no cache file");
                dropped = true;
            }
        }
    }
    if (!text.empty() && !parsed) rt::debugLine("RemoteFileLoader cache index does not parse; the cache is cleared");
    else if (!text.empty() && version != kVersion)
        rt::debugLine("RemoteFileLoader cache index of version " + std::to_string(version) + "; the cache is cleared");
    // purgeAll() also saves an empty index under the current version, so the next start finds a
    // matching one. When just some entries were dropped, saving once keeps them from being met
    // again.
    if (version != kVersion) owner.purgeAll();
    else if (dropped) saveData();
}

void RemoteFileLoader::Impl::saveData() {
    // Does nothing until openCache() has fetched the store. After that each call writes the whole
    // index anew from cachedItemData and flushes it, which is why the batch purges save once at
    // their end.
    if (!cacheObject) return;
    std::string doc = "<appLocalCache ver='" + std::to_string(kVersion) + "'>";
    for (auto& [id, item] : cachedItemData) {
        doc += "<cachedItem id='" + attributeText(id) + "'";
        doc += " ver='" + attributeText(RemoteFileItem::versionOf(item->getVars(), item->getURL())) + "'";
        doc += " file='" + attributeText(item->getFileName()) + "'";
        doc += " fileType='" + std::to_string(item->getFileType()) + "'";
        doc += " date='" + URLFixer::numberText(std::floor(item->getCacheDate())) + "'/>";
    }
    doc += "</appLocalCache>";
    cacheObject->data()["dataString"] = rt::Value(doc);
    cacheObject->flush();
}

// ---------------------------------------------------------------- checks

bool RemoteFileLoader::Impl::itemCachedValid(const ItemPtr& item, const std::optional<std::string>& version) {
    // Besides answering, this sets the item's file, from which makeCacheLoader() builds its
    // address. A missing file leaves the entry in the index; a wrong version removes the entry as
    // well.
    auto path = cachePath(*item);
    if (!path || !rt::files::exists(*path)) {
        rt::debugLine("------ File not found in cache " + item->getUniqueId());
        item->setFile(std::nullopt);
        return false;
    }
    item->setFile(*path);
    if (version) {
        const rt::Value* ver = item->getVars() ? item->getVars()->get("ver") : nullptr;
        // Compared as text, and only when both sides have a version: stored 3 against a wanted "4"
        // fails, while an entry with no version passes.
        if (ver && !ver->isNull() && URLFixer::valueText(*ver) != *version) {
            rt::debugLine("------ Cached file version doesn't match " + item->getUniqueId() +
                          " had: " + URLFixer::valueText(*ver) + " needed: " + *version);
            item->deleteFile();
            cachedItemData.erase(item->getUniqueId());
            return false;
        }
    }
    return true;
}

bool RemoteFileLoader::itemIsCached(const std::string& id, std::optional<std::string> version) {
    auto it = d->cachedItemData.find(id);
    if (it == d->cachedItemData.end()) return false;
    // A copy of the pointer, because itemCachedValid() may erase the map entry and with it the
    // iterator.
    auto item = it->second;
    // Set before the check: merely asking for an id spares its entry from purgeFinishUnused(),
    // even if the check then fails.
    item->setUsed(true);
    return d->itemCachedValid(item, version);
}

// Hands back the previous age, so a caller can change it for a while and restore it.
double RemoteFileLoader::setCacheAge(double age) {
    const double old = d->cacheAge;
    d->cacheAge = age;
    return old;
}

// A plain lookup: unlike itemIsCached() it neither marks the entry as used nor compares versions.
std::optional<std::string> RemoteFileLoader::getLocalPath(const std::string& id) const {
    auto it = d->cachedItemData.find(id);
    if (it == d->cachedItemData.end()) return std::nullopt;
    auto path = d->cachePath(*it->second);
    if (!path || !rt::files::exists(*path)) return std::nullopt;
    return path->string();
}

bool RemoteFileLoader::fileExists(const std::string& path) {
    if (path.size() >= 5 && path.compare(0, 5, "file:") == 0) {
        std::string p = path.substr(5);
        if (p.rfind("//", 0) == 0) p = p.substr(2);
        auto decoded = rt::urlDecodeComponent(p);
        return rt::files::exists(decoded ? *decoded : p);
    }
    // A path without the "file:" prefix is taken relative to the install folder, and one that
    // resolves outside it counts as absent.
    auto resolved = rt::resolveInside(rt::AppFolders::install(), path);
    return resolved && rt::files::exists(*resolved);
}

// ---------------------------------------------------------------- purging

void RemoteFileLoader::purgeAll() {
    // The entries go first, so that the saveData() at the end writes an index naming none of the
    // removed files.
    d->cachedItemData.clear();
    const auto old = rt::AppFolders::storage() / "appLocalCache";
    if (rt::files::exists(old)) rt::files::removeRecursive(old);
    if (rt::files::exists(cacheFolder())) rt::files::removeRecursive(cacheFolder());
    d->saveData();
}

void RemoteFileLoader::purge(const std::string& id, bool save) {
    auto it = d->cachedItemData.find(id);
    if (it == d->cachedItemData.end()) return;
    // Held past the erase, since the file name needed for the removal below is in the item.
    auto item = it->second;
    d->cachedItemData.erase(it);
    if (auto path = d->cachePath(*item); path && rt::files::exists(*path)) rt::files::remove(*path);
    item->setFile(std::nullopt);
    if (save) d->saveData();
}

void RemoteFileLoader::purgeMultiple(const std::string& prefix) {
    // The ids are gathered first because purge() erases from the map being walked. An empty prefix
    // matches every entry.
    std::vector<std::string> ids;
    for (auto& [id, item] : d->cachedItemData)
        if (id.compare(0, prefix.size(), prefix) == 0) ids.push_back(id);
    for (auto& id : ids) purge(id, false);
    if (!ids.empty()) d->saveData();
}

void RemoteFileLoader::purgeBeginUnused(const std::string& prefix) {
    // Opens a sweep: the matching entries are marked unused, itemIsCached() marks those asked for
    // in the meantime, and purgeFinishUnused() deletes the rest. The stored prefix also records
    // that a sweep is open.
    d->prefix = prefix;
    for (auto& [id, item] : d->cachedItemData)
        if (id.compare(0, prefix.size(), prefix) == 0) item->setUsed(false);
}

void RemoteFileLoader::purgeFinishUnused() {
    if (!d->prefix) {
        rt::debugLine("WARNING: You must call purgeBeginUnused before purgeFinishedUnused!");
        return;
    }
    const std::string prefix = *d->prefix;
    std::vector<std::string> ids;
    for (auto& [id, item] : d->cachedItemData)
        if (id.compare(0, prefix.size(), prefix) == 0 && !item->getUsed()) ids.push_back(id);
    for (auto& id : ids) purge(id, false);
    if (!ids.empty()) d->saveData();
    // Closes the sweep, so another finish needs a new begin.
    d->prefix.reset();
}

// ---------------------------------------------------------------- loading through the cache

std::shared_ptr<NimbrelLoader> RemoteFileLoader::Impl::makeCacheLoader(const ItemPtr& item, const std::string& url,
                                                                       const std::shared_ptr<AssetLoader>& b,
                                                                       bool read) {
    const unsigned type = item->getFileType();
    // A download is fetched as plain bytes whatever its type, because cacheComplete() has to check
    // and store exactly what arrived. Pictures and reels also get a decoder here, which turns the
    // bytes into content afterwards.
    if (!read) {
        if (type == kFileTypeImage || type == kFileTypeREEL) item->setDecoder(std::make_shared<ContentLoader>());
        return std::make_shared<LoadBinary>(url, std::nullopt, b);
    }
    const std::string fileUrl = "file://" + (item->getFile() ? item->getFile()->string() : std::string());
    switch (type) {
        case kFileTypeText: return std::make_shared<LoadData>(fileUrl, std::nullopt, b);
        case kFileTypeXML: return std::make_shared<LoadXML>(fileUrl, std::nullopt, b);
        case kFileTypeSound: return std::make_shared<LoadSound>(fileUrl, std::nullopt, b);
        case kFileTypeJSON: return std::make_shared<LoadJson>(fileUrl, std::nullopt, b);
        case kFileTypeImage:
        case kFileTypeREEL:
            item->setDecoder(std::make_shared<ContentLoader>());
            return std::make_shared<LoadBinary>(fileUrl, std::nullopt, b);
        // A video has no loader because its contents are not read here; cacheDelivery() hands out
        // the path of the cached file instead.
        case kFileTypeVideo: return nullptr;
        default: return std::make_shared<LoadBinary>(fileUrl, std::nullopt, b);
    }
}

void RemoteFileLoader::Impl::cacheComplete(const ItemPtr& item) {
    const std::string id = item->getUniqueId();
    // A fresh download is checked and stored before delivery; an item read from the cache goes
    // straight to delivery.
    if (!item->getLoadingFromCache()) {
        auto bytes = item->getAsset().asBytes();
        if (bytes) {
            bool ok = true;
            const auto& header = item->getNimbrelLoader() ? item->getNimbrelLoader()->getCRC() : std::nullopt;
            // A CRC header decides alone. The size is compared only without one, and only when a
            // size other than 0 is known: 480 bytes against an expected 500 fail.
            if (header) {
                const auto start = std::chrono::steady_clock::now();
                const std::uint32_t expected = parseHexCRC(*header);
                const std::uint32_t actual = crc.getCRC(*bytes);
                const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
                rt::debugLine("------ CRC header: " + hex32(expected) + " computed: " + hex32(actual) + " in " +
                              std::to_string(ms) + " ms");
                if (expected != actual) {
                    rt::debugLine("       BAD crc!");
                    item->setFailureReason(kFailBadCRC);
                    ok = false;
                }
            } else if (item->getSize() != 0 && item->getSize() != bytes->length()) {
                item->setFailureReason(kFailBadFileSize);
                ok = false;
            }
            if (ok) {
                currentID = id;
                auto path = cachePath(*item);
                const bool written = path && rt::files::writeFile(*path, bytes->data(), bytes->length());
                currentID.clear();
                if (written) {
                    item->setFile(*path);
                    // The entry is added and the index saved only after the file has been written,
                    // so a failed write adds no entry.
                    cachedItemData[id] = item;
                    saveData();
                    item->setLoadingFromCache(true);
                } else {
                    item->setFailureReason(kFailCache);
                    ok = false;
                    cachedItemData.erase(id);
                    // Whatever part of the file was written must go too: openCache() looks only
                    // for the file's presence and would accept a cut-off one under an old entry.
                    if (path) rt::files::remove(*path);
                    saveData();
                }
            }
            if (!ok) {
                // With both values emptied, the decoding step below is skipped and the callbacks
                // receive an empty asset; the failure reason stays on the item.
                item->setAsset(Asset());
                item->setRaw(Asset());
            }
        } else {
            rt::debugLine("ERROR: childComplete get a null result! " + id);
        }
    }
    const unsigned type = item->getFileType();
    // Decoding reports through events, so the callbacks and the clean-up are left to
    // imageLoaderComplete() or imageLoaderFailed(). A picture without raw data falls through and
    // is delivered as an empty asset.
    if ((type == kFileTypeImage || type == kFileTypeREEL) && !item->getRaw().isNull() && item->getDecoder()) {
        decode(item);
        return;
    }
    const Asset value = cacheDelivery(item);
    // An error from a callback is held until the item has been released; thrown at once, it would
    // skip the release.
    auto error = doCallbacks(item, value);
    release(item);
    rethrow(error);
}

Asset RemoteFileLoader::Impl::cacheDelivery(const ItemPtr& item) {
    const Asset& raw = item->getRaw();
    const Asset& asset = item->getAsset();
    if (raw.isNull() && asset.isNull()) {
        return Asset();
    }
    // The raw value may be text already or still bytes, as with a download for the cache; both end
    // as a string here.
    auto rawText = [&]() -> std::optional<std::string> {
        if (auto t = raw.asText()) return *t;
        if (auto b = raw.asBytes()) return rt::textFromBytes(b->data(), b->length());
        return std::nullopt;
    };
    switch (item->getFileType()) {
        case kFileTypeText: {
            auto t = rawText();
            return t ? Asset::text(*t) : Asset();
        }
        case kFileTypeSound: {
            if (auto s = asset.asSound()) return Asset::sound(s);
            // A download for the cache: a playable sound from its bytes.
            if (auto b = asset.asBytes()) return Asset::sound(rt::Sound::fromBytes(b->data(), b->length()));
            return Asset();
        }
        case kFileTypeXML: {
            auto t = rawText();
            if (!t) return Asset();
            auto parsed = rt::xml::parse(*t);
            return parsed ? Asset::xml(std::shared_ptr<pugi::xml_document>(std::move(parsed.doc))) : Asset();
        }
        case kFileTypeJSON: {
            auto t = rawText();
            if (!t) return Asset();
            auto v = rt::json::parseValue(*t, item->getUniqueId());
            // JSON that does not parse is delivered as an empty object, whereas XML that does not
            // parse gives an empty asset.
            return Asset::json(v ? std::move(*v) : rt::Value::object());
        }
        case kFileTypeVideo: {
            auto path = cachePath(*item);
            if (path && rt::files::exists(*path)) return Asset::text(path->string());
            return Asset();
        }
        case kFileTypeImage:
        case kFileTypeREEL: return Asset();
        default: return asset.asBytes() ? asset : Asset();
    }
}

void RemoteFileLoader::Impl::decode(const ItemPtr& item) {
    auto decoder = item->getDecoder();
    auto bytes = item->getRaw().asBytes();
    if (!bytes) bytes = item->getAsset().asBytes();
    // Registered before loadBytes(), so that an event raised during that call already finds its
    // item. The listeners carry just the decoder's address as a key: owning the decoder from its
    // own listeners would keep it alive in a cycle.
    imageLoaders[decoder.get()] = item;
    const ContentLoader* key = decoder.get();
    decoder->addEventListener(rt::ev::COMPLETE, [this, key](rt::Event&) { imageLoaderComplete(key); });
    decoder->addEventListener(rt::ev::IO_ERROR, [this, key](rt::Event&) { imageLoaderFailed(key); });
    decoder->addEventListener(rt::ev::SECURITY_ERROR, [this, key](rt::Event&) { imageLoaderFailed(key); });
    LoaderContext ctx;
    ctx.classDomain = item->getAppDomain();
    ctx.allowCodeImport = true;
    decoder->loadBytes(*bytes, ctx);
}

void RemoteFileLoader::Impl::removeImageLoader(const ItemPtr& item) {
    loaders.erase(item->getUniqueId());
    // The map is keyed by the decoder's address, so this entry has to go before the item lets go
    // of the decoder on the next line.
    if (auto decoder = item->getDecoder()) imageLoaders.erase(decoder.get());
    item->setDecoder(nullptr);
    item->setRaw(Asset());
    item->setAsset(Asset());
}

void RemoteFileLoader::Impl::imageLoaderComplete(const ContentLoader* key) {
    auto it = imageLoaders.find(key);
    // A decoder no longer in the map has been dealt with already, and its late event is ignored.
    if (it == imageLoaders.end()) return;
    ItemPtr item = it->second;
    // Keeps the decoder until this handler ends, although removeImageLoader() clears the item's
    // own reference.
    auto decoder = item->getDecoder();
    item->setNimbrelLoader(nullptr);
    item->setRaw(Asset::loader(decoder));
    Asset value;
    if (item->getFileType() == kFileTypeImage) {
        // Content that is not a bitmap leaves the value empty for a picture; a reel passes on
        // whatever content the decoder has.
        if (auto bitmap = std::dynamic_pointer_cast<rt::Bitmap>(decoder->content())) value = Asset::display(bitmap);
    } else {
        value = Asset::display(decoder->content());
    }
    auto error = doCallbacks(item, value);
    removeImageLoader(item);
    rethrow(error);
}

void RemoteFileLoader::Impl::imageLoaderFailed(const ContentLoader* key) {
    auto it = imageLoaders.find(key);
    if (it == imageLoaders.end()) return;
    ItemPtr item = it->second;
    const std::string id = item->getUniqueId();
    item->setNimbrelLoader(nullptr);
    removeImageLoader(item);
    // The cached bytes could not be decoded, so file and entry are removed before the requests are
    // made again; otherwise they could be answered from the same bad file.
    owner.purge(id, true);
    // Taken out before clearCallbacks(), as the loop below still needs them. Callbacks and params
    // run in parallel: params[i] belongs to callbacks[i], and each pair becomes a request of its
    // own.
    auto callbacks = std::move(item->callbacks());
    auto params = std::move(item->params());
    item->clearCallbacks();
    for (std::size_t i = 0; i < callbacks.size(); ++i)
        owner.addItem(id, "", item->getURL(), item->getVars(), callbacks[i], false, item->getFileType(),
                      item->getSecure(), params[i], item->getPost());
}

void RemoteFileLoader::Impl::tryWithoutCache(const ItemPtr& item) {
    const std::string id = item->getUniqueId();
    owner.purge(id, true);
    loaders.erase(id);
    item->setNimbrelLoader(nullptr);
    item->setDecoder(nullptr);
    // Works on a copy, so the item's own vars don't gain the cache breaker. Vars that are missing
    // or not an object start as an empty object.
    rt::Value vars = item->getVars() && item->getVars()->isObject() ? *item->getVars() : rt::Value::object();
    const long long now = static_cast<long long>(unixMs());
    // The time and a random number are joined as text, not added: 5000 and 42 give "500042". The
    // random part tells apart retries made within the same millisecond.
    vars["cacheBreak"] = rt::Value(std::to_string(now) + std::to_string(rt::Context::current().random().nextBelow(1000)));
    auto callbacks = std::move(item->callbacks());
    auto params = std::move(item->params());
    item->clearCallbacks();
    item->setLoadingFromCache(false);
    // Every waiting callback is requested again under the same id and with the same vars, so all
    // of them share one cache-breaking value.
    for (std::size_t i = 0; i < callbacks.size(); ++i)
        owner.addItem(id, "", item->getURL(), vars, callbacks[i], true, item->getFileType(), item->getSecure(),
                      params[i], item->getPost());
}
