#include "platform/media/SoundDecoder.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace rt {

namespace {

struct MemFile {
    const std::vector<uint8_t>* bytes;
    sf_count_t pos = 0;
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

sf_count_t vRead(void* out, sf_count_t count, void* u) {
    auto* f = static_cast<MemFile*>(u);
    const auto size = static_cast<sf_count_t>(f->bytes->size());
    const sf_count_t n = std::max<sf_count_t>(0, std::min(count, size - f->pos));
    if (n > 0) std::memcpy(out, f->bytes->data() + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return n;
}

sf_count_t vWrite(const void*, sf_count_t, void*) { return 0; }
sf_count_t vTell(void* u) { return static_cast<MemFile*>(u)->pos; }

struct SndfileCloser {
    void operator()(SNDFILE* f) const { if (f) sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, SndfileCloser>;

}  // namespace

DecodeStatus decodeSoundBytes(const std::vector<uint8_t>& bytes, PcmData& pcm) {
    DecodeStatus st;
    if (bytes.empty()) {
        st.error = "no data";
        return st;
    }
    SF_VIRTUAL_IO io{vLength, vSeek, vRead, vWrite, vTell};
    MemFile mem{&bytes};
    SF_INFO info{};
    SndfilePtr f(sf_open_virtual(&io, SFM_READ, &info, &mem));
    if (!f) {
        st.error = sf_strerror(nullptr);
        return st;
    }
    if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 384000) {
        st.error = "unsupported format (" + std::to_string(info.channels) + " channels at " +
                   std::to_string(info.samplerate) + " Hz)";
        return st;
    }
    const int outChannels = std::min(info.channels, 2);
    const bool first = pcm.samples.empty();
    if (first) {
        pcm.channels = outChannels;
        pcm.rate = info.samplerate;
    } else if (pcm.channels != outChannels || pcm.rate != info.samplerate) {
        st.error = "format changed while loading";
        return st;
    }
    st.opened = true;
    const auto have = static_cast<sf_count_t>(pcm.frames());
    if (have > 0) {
        // Continue after the frames we already have; where the format
        // cannot seek, a fresh handle reads past them instead.
        if (sf_seek(f.get(), have, SEEK_SET) != have) {
            f.reset(sf_open_virtual(&io, SFM_READ, &info, &(mem = MemFile{&bytes})));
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
    const auto maxFrames = static_cast<size_t>(kMaxSoundSeconds * info.samplerate);
    constexpr sf_count_t kChunk = 4096;
    std::vector<float> buf(static_cast<size_t>(info.channels) * kChunk);
    for (;;) {
        const sf_count_t n = sf_readf_float(f.get(), buf.data(), kChunk);
        if (n <= 0) break;
        size_t frames = static_cast<size_t>(n);
        if (pcm.frames() + frames > maxFrames) {
            frames = maxFrames - pcm.frames();
            st.truncated = true;
        }
        pcm.samples.reserve(pcm.samples.size() + frames * outChannels);
        for (size_t k = 0; k < frames; ++k) {
            for (int c = 0; c < outChannels; ++c) {
                float v = buf[k * info.channels + c];
                if (!std::isfinite(v)) v = 0;
                v = std::clamp(v, -1.0f, 1.0f);
                pcm.samples.push_back(static_cast<int16_t>(std::lrint(v * 32767.0f)));
            }
        }
        if (st.truncated) break;
    }
    return st;
}

}  // namespace rt
