/*
 * Checks the IR cipher routines: the two-word block cipher against test vectors, how the start key
 * is built from key bytes, and the buffer routines for a device IR and for a raw block. Device
 * buffers keep their name words plain, set the format byte, and encipher each two-word block with
 * the start key plus the block's index, so equal blocks differ; the raw block routine starts from
 * the same key on every call, so results repeat.
 */
#include <IRCipher.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// Published XTEA test vectors (bytes read big-endian into words, as the vectors are given).
TEST(IRCipherTest, EnciphersThePublishedTestVectors)
{
    struct Case
    {
        uint32_t key[4];
        uint32_t plain[2];
        uint32_t cipher[2];
    };
    const Case cases[] = {
        { { 0x00010203u, 0x04050607u, 0x08090A0Bu, 0x0C0D0E0Fu }, { 0x41424344u, 0x45464748u }, { 0x497DF3D0u, 0x72612CB5u } },
        { { 0u, 0u, 0u, 0u }, { 0u, 0u }, { 0xDEE9D4D8u, 0xF7131ED9u } },
        { { 0u, 0u, 0u, 0u }, { 0x41424344u, 0x45464748u }, { 0xA0390589u, 0xF8B8EFA5u } },
    };
    for (const auto& c : cases)
    {
        // Both calls work in place on the two words, so a decipher must restore the plaintext
        // exactly.
        uint32_t block[2] = { c.plain[0], c.plain[1] };
        IR_Encipher(block, c.key);
        EXPECT_EQ(block[0], c.cipher[0]);
        EXPECT_EQ(block[1], c.cipher[1]);
        IR_Decipher(block, c.key);
        EXPECT_EQ(block[0], c.plain[0]);
        EXPECT_EQ(block[1], c.plain[1]);
    }
}

TEST(IRCipherTest, StartKeyIsTheKeyBytesReadLittleEndian)
{
    const uint8_t keyBytes[16] = { 0x5a, 0x17, 0xe0, 0xc9, 0x3f, 0xd2, 0x46, 0x8b,
                                   0x7e, 0x01, 0xa9, 0xc3, 0x5d, 0x64, 0xf2, 0xb8 };
    const auto* key = IR_CipherStartKey();
    for (int i = 0; i < 4; ++i)
    {
        const auto byte = [&](int k) { return static_cast<uint32_t>(keyBytes[4 * i + k]); };
        // Byte 0 of each group is the lowest byte of its word and byte 3 the highest.
        const uint32_t expected = byte(0) | (byte(1) << 8) | (byte(2) << 16) | (byte(3) << 24);
        EXPECT_EQ(key[i], expected) << "key word " << i;
    }
}

TEST(IRCipherTest, DeviceIrKeepsItsNameSetsQuelvarFormatAndEnciphersEveryBlockDifferently)
{
    // Word 7 is a header word; words 8 onward are enciphered sample words.
    std::vector<uint32_t> words(IR_DEVICE_IR_WORDS, 0x3F000000u); // every sample 0.5
    for (int i = 0; i < 8; ++i)
        words[static_cast<size_t>(i)] = 0x41424344u + static_cast<uint32_t>(i);
    // Top byte 0x80 going in; the lower three bytes are the last name characters.
    words[7] = 0x80636261u;
    const auto plain = words;

    IR_Encrypt_Uint_Buffer(words.data());

    for (size_t i = 0; i < 7; ++i)
        EXPECT_EQ(words[i], plain[i]) << "name word " << i;
    // Only the top byte changes, to 0xA0; the low three bytes stay as given.
    EXPECT_EQ(words[7], 0xA0636261u);

    // Equal plaintext blocks at different positions give different ciphertext: the key moves.
    for (size_t a = 8; a < 40; a += 2)
        for (size_t b = a + 2; b < 40; b += 2)
            EXPECT_FALSE(words[a] == words[b] && words[a + 1] == words[b + 1]) << a << " and " << b;

    // Block j of a buffer uses the start key words plus j.
    const auto* start = IR_CipherStartKey();
    // Block 1019 ends at word 2047, the last block of the buffer.
    for (uint32_t j : { 0u, 1u, 1019u })
    {
        // Each key word gets j added, wrapping modulo 2^32.
        const uint32_t key[4] = { start[0] + j, start[1] + j, start[2] + j, start[3] + j };
        uint32_t block[2] = { words[8 + 2 * j], words[9 + 2 * j] };
        IR_Decipher(block, key);
        EXPECT_EQ(block[0], 0x3F000000u) << "block " << j;
        EXPECT_EQ(block[1], 0x3F000000u) << "block " << j;
    }

    // Deciphering gives the samples back and leaves the name and the format byte alone.
    IR_Decrypt_Uint_Buffer(words.data());
    EXPECT_EQ(words[7], 0xA0636261u);
    EXPECT_TRUE(std::equal(words.begin() + 8, words.end(), plain.begin() + 8));
    // A null buffer must be accepted without a fault.
    IR_Decrypt_Uint_Buffer(nullptr);
}

TEST(IRCipherTest, RawBlockDeciphersBackAndStartsFromTheSameKeyEveryTime)
{
    std::vector<uint32_t> words(IR_RAW_BLOCK_WORDS);
    // The unsigned product wraps, giving words that differ from one index to the next.
    for (size_t i = 0; i < words.size(); ++i)
        words[i] = static_cast<uint32_t>(i * 2654435761u);
    const auto plain = words;

    auto once = words;
    IR_Encrypt_Data(once.data());
    auto again = words;
    IR_Encrypt_Data(again.data());
    // Two runs on equal input give equal output: no key state carries between calls.
    EXPECT_EQ(once, again);
    EXPECT_NE(once, plain);

    IR_Decrypt_Data(once.data());
    EXPECT_EQ(once, plain);

    // Null buffers are passed to both encrypt routines and must be tolerated.
    IR_Encrypt_Data(nullptr);
    IR_Encrypt_Uint_Buffer(nullptr);
}
