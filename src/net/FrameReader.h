#pragma once
// The reading side of the socket frames: "VkzR", a 32-bit big-endian
// payload length, the payload. Received bytes are appended; each pass
// yields at most one frame, as the connection's reader defines it:
// - a header that is not the tag passes 4 bytes over, and the pass ends
//   (the reader resyncs in 4-byte steps, one step per arrival);
// - an incomplete frame waits, the cursor back on its tag;
// - a length of 0 consumes the 8 bytes and the pass ends;
// - a length above kMaxFrameLength is refused as the header is read.
// Before a frame is handed out, its bytes are already consumed and the
// pending length cleared, so whatever the receiver does (throw, read
// again, reset) the next pass starts at the next header. Consumed bytes
// are dropped in bulk, so many frames in one arrival cost linear time.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace net {

inline constexpr char kFrameTag[] = "VkzR";
inline constexpr std::size_t kFrameHeaderSize = 8;
// The longest payload a received frame may have.
inline constexpr std::uint32_t kMaxFrameLength = 1u << 20;

class FrameReader {
public:
    enum class Kind { None, Frame, TooLarge };
    struct Step {
        Kind kind = Kind::None;
        // A frame's payload: valid until the next append, pass or reset.
        std::string_view payload;
        // The refused length of a TooLarge step.
        std::uint32_t length = 0;
    };

    void append(const std::uint8_t* data, std::size_t size);
    Step pass();
    void reset();

    std::size_t unread() const { return buffer_.size() - start_; }
    std::uint32_t pendingLength() const { return pending_; }
    // The buffer's memory, for tests of its bound.
    std::size_t capacity() const { return buffer_.capacity(); }
    // Drops the consumed bytes now.
    void compact();

private:
    std::vector<std::uint8_t> buffer_;
    std::size_t start_ = 0;  // the read cursor; bytes before it are consumed
    std::uint32_t pending_ = 0;
};

}  // namespace net
