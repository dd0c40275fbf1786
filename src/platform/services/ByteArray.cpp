/*
 * Moves numbers, raw bytes and text in and out of one growable buffer at a shared position. The
 * integer and double methods go through putBig and getBig, which apply the current byte order;
 * writes then end in writeRaw, which grows the buffer, while reads call need before they touch
 * anything. A read that need refuses therefore leaves the position where that read began.
 */
#include "platform/services/ByteArray.h"

#include <algorithm>
#include <cstring>

#include "platform/base/TextBytes.h"

namespace rt {

void ByteArray::setLength(std::size_t n) {
    data_.resize(n, 0);
    if (pos_ > n) pos_ = n;
}

void ByteArray::need(std::size_t n) const {
    if (bytesAvailable() < n) throw EndOfData();
}

// At position 6 of a 4-byte buffer, writing 2 bytes makes the length 8 with zeros at 4 and 5.
// Writing nothing does not fill the gap. p must not point into data_, as the resize may move it.
void ByteArray::writeRaw(const void* p, std::size_t n) {
    if (n == 0) return;
    if (pos_ + n > data_.size()) data_.resize(pos_ + n, 0);
    std::memcpy(data_.data() + pos_, p, n);
    pos_ += n;
}

// Follows endian_ despite the name: 0x1234 in 2 bytes is 12 34 for Big and 34 12 for Little. At
// most 8 bytes fit buf.
void ByteArray::putBig(std::uint64_t v, int bytes) {
    std::uint8_t buf[8];
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (endian_ == Endian::Big ? bytes - 1 - i : i);
        buf[i] = static_cast<std::uint8_t>(v >> shift);
    }
    writeRaw(buf, static_cast<std::size_t>(bytes));
}

std::uint64_t ByteArray::getBig(int bytes) {
    need(static_cast<std::size_t>(bytes));
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) {
        const int shift = 8 * (endian_ == Endian::Big ? bytes - 1 - i : i);
        v |= static_cast<std::uint64_t>(data_[pos_ + static_cast<std::size_t>(i)]) << shift;
    }
    pos_ += static_cast<std::size_t>(bytes);
    return v;
}

// The casts keep the low bits and drop the rest: 300 is written as 0x2C, and -1 as 0xFF.
void ByteArray::writeByte(int v) { putBig(static_cast<std::uint8_t>(v), 1); }
void ByteArray::writeShort(int v) { putBig(static_cast<std::uint16_t>(v), 2); }
void ByteArray::writeInt(std::int32_t v) { putBig(static_cast<std::uint32_t>(v), 4); }
void ByteArray::writeUnsignedInt(std::uint32_t v) { putBig(v, 4); }

void ByteArray::writeDouble(double v) {
    std::uint64_t bits;
    std::memcpy(&bits, &v, sizeof bits);
    putBig(bits, 8);
}

void ByteArray::writeBytes(const ByteArray& src, std::size_t offset, std::size_t length) {
    if (offset >= src.length()) return;
    std::size_t n = src.length() - offset;
    // A length past the end of src is cut to what is there, whereas readBytes throws for one.
    if (length != 0) n = std::min(n, length);
    // src may be *this: copy out first.
    std::vector<std::uint8_t> tmp(src.data_.begin() + static_cast<std::ptrdiff_t>(offset),
                                  src.data_.begin() + static_cast<std::ptrdiff_t>(offset + n));
    writeRaw(tmp.data(), tmp.size());
}

void ByteArray::writeUTF(std::string_view text) {
    // Checked before anything is written; putBig would keep only 16 bits of the size, turning
    // 65536 into 0.
    if (text.size() > 0xFFFF) throw std::length_error("writeUTF: text longer than 65535 bytes");
    const Endian saved = endian_;
    endian_ = Endian::Big;
    putBig(text.size(), 2);
    endian_ = saved;
    writeUTFBytes(text);
}

std::int8_t ByteArray::readByte() { return static_cast<std::int8_t>(getBig(1)); }
std::uint8_t ByteArray::readUnsignedByte() { return static_cast<std::uint8_t>(getBig(1)); }
std::int16_t ByteArray::readShort() { return static_cast<std::int16_t>(getBig(2)); }
std::uint16_t ByteArray::readUnsignedShort() { return static_cast<std::uint16_t>(getBig(2)); }
std::int32_t ByteArray::readInt() { return static_cast<std::int32_t>(getBig(4)); }
std::uint32_t ByteArray::readUnsignedInt() { return static_cast<std::uint32_t>(getBig(4)); }

double ByteArray::readDouble() {
    const std::uint64_t bits = getBig(8);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void ByteArray::readBytes(ByteArray& dst, std::size_t offset, std::size_t length) {
    const std::size_t n = length == 0 ? bytesAvailable() : length;
    need(n);
    // The bytes are copied out first, because the resize may move the buffer and the two ranges
    // may overlap.
    if (&dst == this) {
        std::vector<std::uint8_t> tmp(data_.begin() + static_cast<std::ptrdiff_t>(pos_),
                                      data_.begin() + static_cast<std::ptrdiff_t>(pos_ + n));
        pos_ += n;
        if (offset + n > data_.size()) data_.resize(offset + n, 0);
        std::memcpy(data_.data() + offset, tmp.data(), n);
        return;
    }
    if (offset + n > dst.data_.size()) dst.data_.resize(offset + n, 0);
    if (n) std::memcpy(dst.data_.data() + offset, data_.data() + pos_, n);
    pos_ += n;
}

std::string ByteArray::readUTFBytes(std::size_t n) {
    need(n);
    const char* p = reinterpret_cast<const char*>(data_.data() + pos_);
    std::size_t len = n;
    // For the 5 bytes "ab", 0, "cd" the text is "ab", yet the position moves on by 5. A UTF-8 byte
    // order mark at the front is dropped.
    if (const void* z = std::memchr(p, 0, n)) len = static_cast<std::size_t>(static_cast<const char*>(z) - p);
    std::string s(p, len);
    pos_ += n;
    if (s.size() >= 3 && static_cast<unsigned char>(s[0]) == 0xEF &&
        static_cast<unsigned char>(s[1]) == 0xBB && static_cast<unsigned char>(s[2]) == 0xBF)
        s.erase(0, 3);
    return s;
}

std::string ByteArray::readUTF() {
    const Endian saved = endian_;
    endian_ = Endian::Big;
    std::size_t n;
    try {
        n = getBig(2);
    } catch (...) {
        // The caller's byte order must come back even when the length is cut short. If only the
        // text is short, the position stays just after the length.
        endian_ = saved;
        throw;
    }
    endian_ = saved;
    return readUTFBytes(n);
}

std::string ByteArray::toString() const { return textFromBytes(data_.data(), data_.size()); }

}  // namespace rt
