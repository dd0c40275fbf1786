#include "platform/media/SoundDecoder.h"

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace rt {

namespace {

struct MemFile {
    const std::vector<uint8_t>* bytes;
    sf_count_t pos = 0;

    // Copies up to `want` bytes from the read position on; how many it copied.
    sf_count_t read(void* out, sf_count_t want) {
        const auto size = static_cast<sf_count_t>(bytes->size());
        const sf_count_t n = std::max<sf_count_t>(0, std::min(want, size - pos));
        if (n > 0) std::memcpy(out, bytes->data() + pos, static_cast<size_t>(n));
        pos += n;
        return n;
    }
};

sf_count_t vLength(void* u) { return static_cast<sf_count_t>(static_cast<MemFile*>(u)->bytes->size()); }

sf_count_t vSeek(sf_count_t offset, int whence, void* u) {
    auto* f = static_cast<MemFile*>(u);
    const auto size = static_cast<sf_count_t>(f->bytes->size());
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = f->pos + offset;
    else if (whence == SEEK_END) to = size + offset;
    if (to < 0) return -1;
    f->pos = std::min(to, size);
    return f->pos;
}

sf_count_t vRead(void* out, sf_count_t count, void* u) { return static_cast<MemFile*>(u)->read(out, count); }

sf_count_t vWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t vTell(void* u) { return static_cast<MemFile*>(u)->pos; }

struct SndfileCloser {
    void operator()(SNDFILE* f) const { if (f) sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

}  // namespace

namespace {

// Appends frames of interleaved float (any channel count) as 16-bit
// samples, keeping the first two channels. False once the length cap is hit.
bool appendFrames(PcmData& pcm, const float* const* planes, const float* interleaved, size_t frames,
                  int inChannels, DecodeStatus& st) {
    const size_t maxFrames = static_cast<size_t>(kMaxSoundSeconds * pcm.rate);
    if (pcm.frames() + frames > maxFrames) {
        frames = maxFrames - std::min(maxFrames, pcm.frames());
        st.truncated = true;
    }
    const int outChannels = pcm.channels;
    pcm.samples.reserve(pcm.samples.size() + frames * outChannels);
    for (size_t k = 0; k < frames; ++k) {
        for (int c = 0; c < outChannels; ++c) {
            float v = planes ? planes[c][k] : interleaved[k * inChannels + c];
            if (!std::isfinite(v)) v = 0;
            v = std::clamp(v, -1.0f, 1.0f);
            pcm.samples.push_back(static_cast<int16_t>(std::lrint(v * 32767.0f)));
        }
    }
    return !st.truncated;
}

// Sets the format on the first call; later calls must agree with it.
bool takeFormat(PcmData& pcm, int channels, long rate, DecodeStatus& st) {
    if (channels < 1 || rate < 1000 || rate > 384000) {
        st.error = "unsupported format (" + std::to_string(channels) + " channels at " +
                   std::to_string(rate) + " Hz)";
        return false;
    }
    const int outChannels = std::min(channels, 2);
    if (pcm.samples.empty()) {
        pcm.channels = outChannels;
        pcm.rate = static_cast<int>(rate);
    } else if (pcm.channels != outChannels || pcm.rate != rate) {
        st.error = "format changed while loading";
        return false;
    }
    return true;
}

// ---- Ogg Vorbis through libvorbisfile, which cleans up after a failed
// open (a prefix that stops inside the headers is the normal case while
// streaming).

size_t ovRead(void* out, size_t size, size_t count, void* u) {
    const sf_count_t n = static_cast<MemFile*>(u)->read(out, static_cast<sf_count_t>(size * count));
    return size ? static_cast<size_t>(n) / size : 0;
}

int ovSeek(void* u, ogg_int64_t offset, int whence) {
    auto* f = static_cast<MemFile*>(u);
    const auto total = static_cast<sf_count_t>(f->bytes->size());
    sf_count_t to = offset;
    if (whence == SEEK_CUR) to = f->pos + offset;
    else if (whence == SEEK_END) to = total + offset;
    if (to < 0 || to > total) return -1;
    f->pos = to;
    return 0;
}

long ovTell(void* u) { return static_cast<long>(static_cast<MemFile*>(u)->pos); }

struct VorbisFile {
    OggVorbis_File vf;
    bool open = false;
    ~VorbisFile() { if (open) ov_clear(&vf); }
};

std::string ovError(int code) {
    switch (code) {
        case OV_ENOTVORBIS: return "not Vorbis data";
        case OV_EBADHEADER: return "broken Vorbis header";
        case OV_EVERSION: return "unsupported Vorbis version";
        case OV_EREAD: return "read error";
        default: return "Ogg Vorbis data incomplete or damaged (" + std::to_string(code) + ")";
    }
}

DecodeStatus decodeVorbis(const std::vector<uint8_t>& bytes, PcmData& pcm) {
    DecodeStatus st;
    const ov_callbacks cb{ovRead, ovSeek, nullptr, ovTell};
    MemFile mem{&bytes};
    VorbisFile f;
    if (int rc = ov_open_callbacks(&mem, &f.vf, nullptr, 0, cb); rc != 0) {
        st.error = ovError(rc);
        return st;
    }
    f.open = true;
    const vorbis_info* info = ov_info(&f.vf, -1);
    if (!info || !takeFormat(pcm, info->channels, info->rate, st)) return st;
    st.opened = true;
    const auto have = static_cast<ogg_int64_t>(pcm.frames());
    if (have > 0 && ov_pcm_seek(&f.vf, have) != 0) return st;  // nothing new yet
    const int firstChannels = info->channels;
    for (;;) {
        float** planes = nullptr;
        int link = 0;
        const long n = ov_read_float(&f.vf, &planes, 4096, &link);
        if (n == OV_HOLE) continue;  // a gap in the data: go on after it
        if (n <= 0) break;
        const vorbis_info* li = ov_info(&f.vf, link);
        // A chained stream in another format ends the sound here.
        if (!li || li->channels != firstChannels || li->rate != pcm.rate) break;
        if (!appendFrames(pcm, planes, nullptr, static_cast<size_t>(n), li->channels, st)) break;
    }
    return st;
}

bool isOgg(const std::vector<uint8_t>& b) { return b.size() >= 4 && std::memcmp(b.data(), "OggS", 4) == 0; }

// The first packet of an Ogg stream that carries Vorbis says "\x01vorbis".
// -1: not yet known (too few bytes), 0: another codec, 1: Vorbis.
int oggIsVorbis(const std::vector<uint8_t>& b) {
    if (b.size() < 27) return -1;
    const size_t packet = 27 + b[26];
    if (b.size() < packet + 7) return -1;
    return std::memcmp(b.data() + packet, "\x01vorbis", 7) == 0 ? 1 : 0;
}

DecodeStatus decodeWithSndfile(const std::vector<uint8_t>& bytes, PcmData& pcm) {
    DecodeStatus st;
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    MemFile mem{&bytes};
    SF_INFO info{};
    SndfilePtr f(sf_open_virtual(&io, SFM_READ, &info, &mem));
    if (!f) {
        st.error = sf_strerror(nullptr);
        return st;
    }
    if (!takeFormat(pcm, info.channels, info.samplerate, st)) return st;
    st.opened = true;
    const auto have = static_cast<sf_count_t>(pcm.frames());
    if (have > 0) {
        // Continue after the frames we already have; where the format
        // cannot seek, a fresh handle reads past them instead.
        if (sf_seek(f.get(), have, SEEK_SET) != have) {
            mem = MemFile{&bytes};
            f.reset(sf_open_virtual(&io, SFM_READ, &info, &mem));
            if (!f) return st;
            std::vector<float> scratch(static_cast<size_t>(info.channels) * 4096);
            sf_count_t left = have;
            while (left > 0) {
                const sf_count_t n = sf_readf_float(f.get(), scratch.data(), std::min<sf_count_t>(left, 4096));
                if (n <= 0) return st;  // nothing beyond what we have
                left -= n;
            }
        }
    }
    constexpr sf_count_t kChunk = 4096;
    std::vector<float> buf(static_cast<size_t>(info.channels) * kChunk);
    for (;;) {
        const sf_count_t n = sf_readf_float(f.get(), buf.data(), kChunk);
        if (n <= 0) break;
        if (!appendFrames(pcm, nullptr, buf.data(), static_cast<size_t>(n), info.channels, st)) break;
    }
    return st;
}

}  // namespace

namespace {

bool takeHeader(int64_t frames, int channels, long rate, SoundHeader& out, std::string* error) {
    PcmData format;
    DecodeStatus st;
    if (!takeFormat(format, channels, rate, st)) {
        if (error) *error = st.error;
        return false;
    }
    if (frames < 0) {
        if (error) *error = "the length of the sound is unknown";
        return false;
    }
    const auto maxFrames = static_cast<uint64_t>(kMaxSoundSeconds * format.rate);
    out.frames = std::min(static_cast<uint64_t>(frames), maxFrames);
    out.channels = format.channels;
    out.rate = format.rate;
    return true;
}

bool probeVorbis(const std::vector<uint8_t>& bytes, SoundHeader& out, std::string* error) {
    const ov_callbacks cb{ovRead, ovSeek, nullptr, ovTell};
    MemFile mem{&bytes};
    VorbisFile f;
    if (int rc = ov_open_callbacks(&mem, &f.vf, nullptr, 0, cb); rc != 0) {
        if (error) *error = ovError(rc);
        return false;
    }
    f.open = true;
    const vorbis_info* info = ov_info(&f.vf, -1);
    if (!info) {
        if (error) *error = "broken Vorbis header";
        return false;
    }
    // The last page's position gives the length; a chain counts every link,
    // which is at least what decoding keeps.
    return takeHeader(ov_pcm_total(&f.vf, -1), info->channels, info->rate, out, error);
}

bool probeWithSndfile(const std::vector<uint8_t>& bytes, SoundHeader& out, std::string* error) {
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    MemFile mem{&bytes};
    SF_INFO info{};
    SndfilePtr f(sf_open_virtual(&io, SFM_READ, &info, &mem));
    if (!f) {
        if (error) *error = sf_strerror(nullptr);
        return false;
    }
    // libsndfile says SF_COUNT_MAX where a format does not tell its length.
    const int64_t frames = info.frames == SF_COUNT_MAX ? -1 : static_cast<int64_t>(info.frames);
    return takeHeader(frames, info.channels, info.samplerate, out, error);
}

}  // namespace

bool probeSoundBytes(const std::vector<uint8_t>& bytes, SoundHeader& out, std::string* error) {
    out = SoundHeader{};
    if (bytes.empty()) {
        if (error) *error = "no data";
        return false;
    }
    if (isOgg(bytes)) {
        if (oggIsVorbis(bytes) == 1) return probeVorbis(bytes, out, error);
        // The decoder's own refusal names the reason.
        PcmData none;
        if (error) *error = decodeSoundBytes(bytes, none).error;
        return false;
    }
    return probeWithSndfile(bytes, out, error);
}

DecodeStatus decodeSoundBytes(const std::vector<uint8_t>& bytes, PcmData& pcm) {
    if (bytes.empty()) {
        DecodeStatus st;
        st.error = "no data";
        return st;
    }
    if (isOgg(bytes)) {
        switch (oggIsVorbis(bytes)) {
            case 1: return decodeVorbis(bytes, pcm);
            case -1: {
                DecodeStatus st;
                st.error = "Ogg data too short";
                return st;
            }
            default: {
                // libsndfile's own Ogg readers (Opus, FLAC, Speex in Ogg)
                // leak on malformed streams; only Vorbis is ever shipped.
                DecodeStatus st;
                st.error = "an Ogg stream that is not Vorbis (only Ogg Vorbis is supported)";
                return st;
            }
        }
    }
    return decodeWithSndfile(bytes, pcm);
}

}  // namespace rt
