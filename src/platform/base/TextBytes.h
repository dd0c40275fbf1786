#pragma once
// Loaded bytes as text: how every loader, cache and byte array reads a file
// or a reply as text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace rt {

// The bytes as UTF-8 text. A UTF-16 byte-order mark (FF FE little endian,
// FE FF big endian) converts the rest from UTF-16; a UTF-8 one is dropped;
// without a mark the bytes are UTF-8. Broken input (a bad UTF-8 byte, a
// lone surrogate, an odd last byte) becomes U+FFFD.
std::string textFromBytes(std::string_view bytes);
inline std::string textFromBytes(const std::uint8_t* data, std::size_t size) {
    return textFromBytes(std::string_view(reinterpret_cast<const char*>(data), size));
}

}  // namespace rt
