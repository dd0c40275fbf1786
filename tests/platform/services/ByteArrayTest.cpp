/*
 * Pins down the byte layout and the cursor rules of the array. Reads and writes start at the
 * current position and move it on; writes overwrite what is there and grow the array only past its
 * end, while reads past the end throw. Most cases therefore write first, set the position back and
 * read the same bytes again.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/services/ByteArray.h"

using rt::ByteArray;

TEST(ByteArrayTest, BigEndianWritesAndReadsOfEachWidth) {
    ByteArray b;
    b.writeByte(-2);
    b.writeByte(0x1ff);  // only the low 8 bits
    b.writeShort(-2);
    b.writeShort(0x1234);
    b.writeInt(-2);
    b.writeUnsignedInt(0xDEADBEEF);
    b.writeDouble(1.5);
    // Twenty-two bytes, high byte first: -2 is FE, FF FE or FF FF FF FE depending on its width,
    // and 1.5 is 3F F8 followed by six zeros.
    const std::vector<std::uint8_t> expected = {0xFE, 0xFF, 0xFF, 0xFE, 0x12, 0x34, 0xFF, 0xFF, 0xFF, 0xFE,
                                                0xDE, 0xAD, 0xBE, 0xEF, 0x3F, 0xF8, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(b.bytes(), expected);
    EXPECT_EQ(b.position(), b.length());

    b.setPosition(0);
    EXPECT_EQ(b.readByte(), -2);
    // The same FF byte would come back as -1 from readByte; signedness is chosen by the reader and
    // isn't stored.
    EXPECT_EQ(b.readUnsignedByte(), 0xFF);
    EXPECT_EQ(b.readShort(), -2);
    EXPECT_EQ(b.readUnsignedShort(), 0x1234);
    EXPECT_EQ(b.readInt(), -2);
    EXPECT_EQ(b.readUnsignedInt(), 0xDEADBEEFu);
    EXPECT_EQ(b.readDouble(), 1.5);
    EXPECT_EQ(b.bytesAvailable(), 0u);
    EXPECT_THROW(b.readByte(), rt::EndOfData);

    ByteArray little;
    little.setEndian(ByteArray::Endian::Little);
    little.writeUnsignedInt(0x01020304);
    EXPECT_EQ(little.bytes(), (std::vector<std::uint8_t>{4, 3, 2, 1}));
}

TEST(ByteArrayTest, PatchingALengthFieldInPlace) {
    ByteArray frame;
    frame.writeUTFBytes("VkzR");
    frame.writeUnsignedInt(0);
    frame.writeUTFBytes("PcmDPsrV");
    frame.writeUTFBytes("farm");
    frame.writeByte(0);
    const std::size_t end = frame.length();
    frame.setPosition(4);
    // Overwrites the zero placeholder behind the 4-byte tag. The value counts what follows the
    // field: 21 bytes in all, less 4 for the tag and 4 for the field, gives 13.
    frame.writeUnsignedInt(static_cast<std::uint32_t>(frame.length() - 8));
    EXPECT_EQ(frame.length(), end) << "patching must not grow the buffer";
    EXPECT_EQ(frame.length(), 21u);
    frame.setPosition(4);
    EXPECT_EQ(frame.readUnsignedInt(), 13u);
    frame.setPosition(0);
    EXPECT_EQ(frame.readUTFBytes(4), "VkzR");

    // A write past the end fills the gap with zeros.
    ByteArray gap;
    gap.setPosition(3);
    gap.writeByte(7);
    EXPECT_EQ(gap.bytes(), (std::vector<std::uint8_t>{0, 0, 0, 7}));
}

TEST(ByteArrayTest, Utf8TextsWithAndWithoutLength) {
    const std::string text = "Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC";
    ByteArray b;
    b.writeUTF(text);
    b.writeUTFBytes(text);
    EXPECT_EQ(b[0], 0);
    // The two-byte prefix counts bytes, not characters: the 8 characters take 11 bytes.
    EXPECT_EQ(b[1], text.size());
    b.setPosition(0);
    EXPECT_EQ(b.readUTF(), text);
    EXPECT_EQ(b.readUTFBytes(text.size()), text);

    ByteArray z;
    z.writeRaw("ab\0cd", 5);
    z.setPosition(0);
    // The text ends at the NUL, yet all five bytes are consumed, so a following read stays
    // aligned.
    EXPECT_EQ(z.readUTFBytes(5), "ab");
    EXPECT_EQ(z.position(), 5u);

    // A 16-bit prefix can express 65535 bytes at most.
    EXPECT_THROW(ByteArray().writeUTF(std::string(70000, 'x')), std::length_error);
    ByteArray shortOne;
    shortOne.writeShort(10);
    shortOne.writeUTFBytes("abc");
    shortOne.setPosition(0);
    EXPECT_THROW(shortOne.readUTF(), rt::EndOfData);
}

TEST(ByteArrayTest, CopiesBetweenArrays) {
    ByteArray src;
    src.writeUTFBytes("0123456789");
    ByteArray dst;
    dst.writeBytes(src, 2, 3);
    EXPECT_EQ(dst.toString(), "234");
    src.setPosition(5);
    // Copies "56789" over offset 1 onwards, keeping the leading "2". The target's own position
    // stays at 3.
    src.readBytes(dst, 1);  // the rest, at offset 1
    EXPECT_EQ(dst.toString(), "256789");
    EXPECT_EQ(dst.position(), 3u);
    src.setPosition(8);
    // Only two bytes remain from position 8, so asking for five throws.
    EXPECT_THROW(src.readBytes(dst, 0, 5), rt::EndOfData);
    // Cutting the array below its position pulls the position back to the new end.
    dst.setLength(2);
    EXPECT_EQ(dst.toString(), "25");
    EXPECT_EQ(dst.position(), 2u);
}
