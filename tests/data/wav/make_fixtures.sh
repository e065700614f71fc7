#!/usr/bin/env bash
# Makes the small WAV fixtures of the import tests with sox, from raw samples whose values
# the tests compute themselves: frame i of channel c holds the integer
#   ((i * 7919 + c * 104729 + 13) mod 2^bits) - 2^(bits - 1)
# at the file's bit depth (8-bit files hold that value + 128, unsigned), so sox only wraps
# the samples in a header and converts nothing. Run from this folder.
set -euo pipefail
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

raw() {  # raw BITS CHANNELS FRAMES UNSIGNED OUT
    python3 - "$@" <<'PY'
import struct, sys
bits, channels, frames, unsigned, out = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3]), sys.argv[4] == "1", sys.argv[5]
data = bytearray()
for i in range(frames):
    for c in range(channels):
        v = ((i * 7919 + c * 104729 + 13) % (1 << bits)) - (1 << (bits - 1))
        if unsigned:
            v += 1 << (bits - 1)
        data += (v & ((1 << bits) - 1)).to_bytes(bits // 8, "little")
open(out, "wb").write(bytes(data))
PY
}

raw 32 1 300 0 "$tmp/s32.raw"
sox -D -t raw -r 48000 -e signed -b 32 -c 1 "$tmp/s32.raw" -e signed -b 32 s32_mono_48k.wav

raw 8 1 300 1 "$tmp/u8.raw"
sox -D -t raw -r 48000 -e unsigned -b 8 -c 1 "$tmp/u8.raw" -e unsigned -b 8 u8_mono_48k.wav

raw 24 2 300 0 "$tmp/s24.raw"
sox -D -t raw -r 48000 -e signed -b 24 -c 2 "$tmp/s24.raw" -e signed -b 24 s24_stereo_48k_extensible.wav

raw 16 3 300 0 "$tmp/s16x3.raw"
sox -D -t raw -r 48000 -e signed -b 16 -c 3 "$tmp/s16x3.raw" -e signed -b 16 s16_3ch_48k.wav

# 64-bit float samples, a layout the importer cannot decode.
python3 -c "import struct; open('$tmp/f64.raw','wb').write(b''.join(struct.pack('<d', 0.25) for _ in range(300)))"
sox -D -t raw -r 48000 -e floating-point -b 64 -c 1 "$tmp/f64.raw" -e floating-point -b 64 f64_mono_48k.wav
