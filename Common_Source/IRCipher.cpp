/*
 * Enciphers and deciphers IR buffers in place with XTEA on two-word blocks. The key rises by one
 * per block from the build's start key. A device IR keeps its first eight words clear and gets a
 * format byte set in word 7, while a raw block is ciphered whole.
 */
#include "IRCipher.h"

namespace
{
constexpr uint32_t k_delta = 0x9E3779B9u;
constexpr int k_cycles = 32;

const uint32_t g_startKey[4] = { TONMIRA_IR_CIPHER_KEY };

template <bool encipher>
void cipherWords(uint32_t* words, int numWords)
{
    uint32_t key[4] = { g_startKey[0], g_startKey[1], g_startKey[2], g_startKey[3] };
    // A trailing odd word would be left as it is; both buffer sizes give an even count (2040 and
    // 8192), so every word is covered.
    for (int i = 0; i + 1 < numWords; i += 2)
    {
        if (encipher)
            IR_Encipher(words + i, key);
        else
            IR_Decipher(words + i, key);
        // Each key word rises by one after every block, wrapping modulo 2^32, so block j uses
        // start key plus j.
        for (auto& k : key)
            ++k;
    }
}
} // namespace

const uint32_t* IR_CipherStartKey() { return g_startKey; }

void IR_Encipher(uint32_t block[2], const uint32_t key[4])
{
    uint32_t a = block[0], b = block[1], sum = 0;
    for (int i = 0; i < k_cycles; ++i)
    {
        a += (((b << 4) ^ (b >> 5)) + b) ^ (sum + key[sum & 3u]);
        sum += k_delta;
        b += (((a << 4) ^ (a >> 5)) + a) ^ (sum + key[(sum >> 11) & 3u]);
    }
    block[0] = a;
    block[1] = b;
}

void IR_Decipher(uint32_t block[2], const uint32_t key[4])
{
    // Deciphering starts from the sum left after 32 additions of the delta and runs the rounds
    // backwards, undoing b before a.
    uint32_t a = block[0], b = block[1], sum = k_delta * static_cast<uint32_t>(k_cycles);
    for (int i = 0; i < k_cycles; ++i)
    {
        b -= (((a << 4) ^ (a >> 5)) + a) ^ (sum + key[(sum >> 11) & 3u]);
        sum -= k_delta;
        a -= (((b << 4) ^ (b >> 5)) + b) ^ (sum + key[sum & 3u]);
    }
    block[0] = a;
    block[1] = b;
}

void IR_Encrypt_Uint_Buffer(uint32_t* words)
{
    if (words == nullptr)
        return;
    // Keeps the low 24 bits of word 7 and writes the format into its top byte; words 0 to 7 stay
    // unenciphered.
    words[7] = (words[7] & 0x00FFFFFFu) | (static_cast<uint32_t>(IR_FORMAT_QUELVAR) << 24);
    cipherWords<true>(words + 8, IR_DEVICE_IR_WORDS - 8);
}

void IR_Decrypt_Uint_Buffer(uint32_t* words)
{
    if (words != nullptr)
        cipherWords<false>(words + 8, IR_DEVICE_IR_WORDS - 8);
}

void IR_Encrypt_Data(uint32_t* words)
{
    if (words != nullptr)
        cipherWords<true>(words, IR_RAW_BLOCK_WORDS);
}

void IR_Decrypt_Data(uint32_t* words)
{
    if (words != nullptr)
        cipherWords<false>(words, IR_RAW_BLOCK_WORDS);
}
