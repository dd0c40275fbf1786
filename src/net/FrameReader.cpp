/*
 * Cuts a byte stream into tagged, length-prefixed frames. New bytes collect behind a read cursor,
 * and each pass moves the cursor over at most one header and payload. Consumed bytes stay in place
 * until an append or compact drops them, which lets a payload be handed out as a view without
 * copying.
 */
#include "net/FrameReader.h"

#include <cstring>

namespace net {

void FrameReader::append(const std::uint8_t* data, std::size_t size) {
    // Dropping the consumed part only once it is at least half the buffer
    // keeps the copying linear in what arrives.
    if (start_ == buffer_.size()) {
        buffer_.clear();
        start_ = 0;
    } else if (start_ > 0 && start_ * 2 >= buffer_.size()) {
        // With 10 bytes held, a cursor at 5 or beyond triggers this.
        compact();
    }
    if (size) buffer_.insert(buffer_.end(), data, data + size);
}

void FrameReader::compact() {
    if (start_ == 0) return;
    buffer_.erase(buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(start_));
    start_ = 0;
    if (buffer_.empty() && buffer_.capacity() > (std::size_t{64} << 10)) buffer_.shrink_to_fit();
}

void FrameReader::reset() {
    buffer_.clear();
    buffer_.shrink_to_fit();
    start_ = 0;
    pending_ = 0;
}

FrameReader::Step FrameReader::pass() {
    if (pending_ == 0 && unread() >= kFrameHeaderSize) {
        const std::uint8_t* head = buffer_.data() + start_;
        if (std::memcmp(head, kFrameTag, 4) != 0) {
            start_ += 4;
            return {};
        }
        const std::uint32_t length = (std::uint32_t{head[4]} << 24) | (std::uint32_t{head[5]} << 16) |
                                     (std::uint32_t{head[6]} << 8) | std::uint32_t{head[7]};
        // The cursor stays on the header, so later passes refuse the same frame until reset.
        if (length > kMaxFrameLength) return {Kind::TooLarge, {}, length};
        // Nothing is consumed yet, so the next pass reads this header again.
        if (unread() - kFrameHeaderSize < length) return {};
        start_ += kFrameHeaderSize;
        pending_ = length;
        if (length == 0) return {};
    }
    if (pending_ != 0 && unread() >= pending_) {
        const std::string_view payload(reinterpret_cast<const char*>(buffer_.data() + start_), pending_);
        start_ += pending_;
        pending_ = 0;
        return {Kind::Frame, payload, 0};
    }
    return {};
}

}  // namespace net
