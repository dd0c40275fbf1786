#pragma once
// A growable byte buffer with a read/write position, big-endian by default,
// as sockets and binary files use it. Writes at a position inside the buffer
// overwrite in place (how a length field is patched after its payload);
// writes past the end grow it. Reading past the end throws EndOfData.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace rt {

class EndOfData : public std::runtime_error {
public:
    EndOfData() : std::runtime_error("Error #2030: End of file was encountered.") {}
};

class ByteArray {
public:
    enum class Endian { Big, Little };

    ByteArray() = default;
    explicit ByteArray(std::vector<std::uint8_t> bytes) : data_(std::move(bytes)) {}
    ByteArray(const std::uint8_t* p, std::size_t n) : data_(p, p + n) {}

    std::size_t length() const { return data_.size(); }
    // Truncates or grows with zeros; the position is clamped to the new length.
    void setLength(std::size_t n);
    std::size_t position() const { return pos_; }
    // May lie beyond the end: a write there fills the gap with zeros.
    void setPosition(std::size_t p) { pos_ = p; }
    std::size_t bytesAvailable() const { return pos_ < data_.size() ? data_.size() - pos_ : 0; }
    Endian endian() const { return endian_; }
    void setEndian(Endian e) { endian_ = e; }
    void clear() { data_.clear(); pos_ = 0; }

    const std::uint8_t* data() const { return data_.data(); }
    std::uint8_t* data() { return data_.data(); }
    const std::vector<std::uint8_t>& bytes() const { return data_; }
    std::uint8_t operator[](std::size_t i) const { return data_.at(i); }
    std::uint8_t& operator[](std::size_t i) { return data_.at(i); }

    // --- writes (at the position, which then moves past them) ---
    void writeByte(int v);
    void writeBoolean(bool v) { writeByte(v ? 1 : 0); }
    void writeShort(int v);
    void writeInt(std::int32_t v);
    void writeUnsignedInt(std::uint32_t v);
    void writeDouble(double v);
    void writeRaw(const void* p, std::size_t n);
    // Bytes [offset, offset+length) of src; length 0 means "to the end".
    void writeBytes(const ByteArray& src, std::size_t offset = 0, std::size_t length = 0);
    // The text's UTF-8 bytes, no length.
    void writeUTFBytes(std::string_view text) { writeRaw(text.data(), text.size()); }
    // A 16-bit big-endian length, then the UTF-8 bytes; throws
    // std::length_error for a text of more than 65535 bytes.
    void writeUTF(std::string_view text);

    // --- reads (at the position, which then moves past them) ---
    std::int8_t readByte();
    std::uint8_t readUnsignedByte();
    bool readBoolean() { return readUnsignedByte() != 0; }
    std::int16_t readShort();
    std::uint16_t readUnsignedShort();
    std::int32_t readInt();
    std::uint32_t readUnsignedInt();
    double readDouble();
    // Copies length bytes (0: all available) into dst at dst offset, growing
    // dst as needed; dst's position stays.
    void readBytes(ByteArray& dst, std::size_t offset = 0, std::size_t length = 0);
    // n bytes as text; a zero byte ends the text early (the bytes are still consumed).
    std::string readUTFBytes(std::size_t n);
    std::string readUTF();

    // All bytes as text (rt::textFromBytes: UTF-8, or UTF-16 after its mark).
    std::string toString() const;
    bool operator==(const ByteArray& o) const { return data_ == o.data_; }

private:
    void need(std::size_t n) const;
    void putBig(std::uint64_t v, int bytes);
    std::uint64_t getBig(int bytes);

    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
    Endian endian_ = Endian::Big;
};

}  // namespace rt
