#pragma once

#include <cstdint>

// The IR sample cipher: XTEA (32 cycles, delta 0x9E3779B9) on blocks of two 32-bit words.
// Within one buffer the key moves on by one per block: block j is enciphered with each of
// the four start key words plus j. Every buffer starts again from the start key.

// Block sizes of the two enciphered buffers.
constexpr int IR_DEVICE_IR_WORDS = 2048;
constexpr int IR_RAW_BLOCK_WORDS = 8192;
constexpr uint8_t IR_FORMAT_STANDARD = 0x80;
constexpr uint8_t IR_FORMAT_QUELVAR = 0xA0;

// The four start key words (a build setting).
const uint32_t* IR_CipherStartKey();

// One block in place with the given key.
void IR_Encipher(uint32_t block[2], const uint32_t key[4]);
void IR_Decipher(uint32_t block[2], const uint32_t key[4]);

// A 2048-word device IR: sets its format byte to 0xA0 (name bytes kept) and enciphers
// words 8 to 2047 in place. Does nothing for a null pointer.
void IR_Encrypt_Uint_Buffer(uint32_t* words);
// Its inverse on words 8 to 2047 (the format byte is left as it is): the sample words of a
// Quelvar device IR, for a tool that changes them and enciphers them again.
void IR_Decrypt_Uint_Buffer(uint32_t* words);

// A raw block of 8192 words: enciphers (or deciphers) all of it in place.
void IR_Encrypt_Data(uint32_t* words);
void IR_Decrypt_Data(uint32_t* words);
