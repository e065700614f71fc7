#!/usr/bin/python3
"""Writes the golden vectors of the DSP tests into tests/data/dsp/.

Run from anywhere: /usr/bin/python3 scripts/make_dsp_golden.py [part ...]
(every part when none is named: fft, cut_filter, kaiser_lowpass, min_phase, reference_correction,
cipher). Needs Debian's python3-numpy and python3-scipy. The tests read the committed output and never
need Python. Every file is raw little-endian float64; inputs come from the 64-bit generator
below, which the tests reproduce exactly.
"""
import os
import sys
import numpy as np
from scipy import signal

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "data", "dsp")
MASK = (1 << 64) - 1


def noise(seed, count):
    """xorshift64* numbers in [-1, 1): (x >> 11) * 2^-53 * 2 - 1, exactly as the tests make them."""
    x = seed & MASK
    out = np.empty(count)
    for i in range(count):
        x ^= x >> 12
        x ^= (x << 25) & MASK
        x ^= x >> 27
        v = (x * 0x2545F4914F6CDD1D) & MASK
        out[i] = (v >> 11) * (2.0 ** -53) * 2.0 - 1.0
    return out


def write(name, *arrays):
    data = np.concatenate([np.asarray(a, dtype="<f8") for a in arrays])
    data.tofile(os.path.join(OUT, name))


def fft_vectors():
    # The system's forward transform has the positive exponent and no scaling; its inverse has
    # the negative exponent and scales by 1/N.
    for n in (2, 4, 8, 16, 32, 512, 2048, 16384):
        re = noise(1000 + n, n)
        im = noise(2000 + n, n)
        x = re + 1j * im
        fwd = n * np.fft.ifft(x)
        inv = np.fft.fft(x) / n
        write("fft_%d_forward.f64" % n, fwd.real, fwd.imag)
        write("fft_%d_inverse.f64" % n, inv.real, inv.imag)
        real_fwd = n * np.fft.ifft(re)
        write("fft_%d_forward_real.f64" % n, real_fwd.real, real_fwd.imag)


def cut_filter_vectors():
    # First-order Butterworth sections at 48 kHz and their output for a noise input.
    x = noise(77, 16384)
    rows = []
    for kind, freqs in (("low", (1000.0, 2000.0, 5000.0, 12000.0, 19999.0)),
                        ("high", (20.5, 50.0, 80.0, 120.0, 200.0))):
        for f in freqs:
            b, a = signal.butter(1, f / 24000.0, btype=kind)
            rows.append([1.0 if kind == "low" else 2.0, f, b[0], b[1], a[1]])
    write("butter1_coeffs.f64", np.array(rows).ravel())
    b, a = signal.butter(1, 5000.0 / 24000.0, btype="low")
    write("butter1_low_5000_noise77.f64", signal.lfilter(b, a, x))
    b, a = signal.butter(1, 80.0 / 24000.0, btype="high")
    write("butter1_high_80_noise77.f64", signal.lfilter(b, a, x))


def kaiser_lowpass_vectors():
    # 1025 taps, cut-off 2800 Hz at 48 kHz (7/60 of the Nyquist frequency), Kaiser beta 13.
    write("kaiser_lowpass_1025.f64", signal.firwin(1025, 2800.0 / 24000.0, window=("kaiser", 13.0)))


def min_phase_vectors():
    # Reference minimum-phase version by the folded real cepstrum at full precision, for a
    # decaying noise IR that starts 40 samples late.
    n = 16384
    x = np.zeros(n)
    t = np.arange(3000)
    x[40:3040] = noise(5, 3000) * np.exp(-t / 400.0)
    spectrum = np.fft.fft(x)
    cep = np.fft.ifft(np.log(np.abs(spectrum))).real
    fold = np.zeros(n)
    fold[0] = 1.0
    fold[1:n // 2] = 2.0
    fold[n // 2] = 1.0
    mp = np.fft.ifft(np.exp(np.fft.fft(cep * fold))).real
    write("min_phase_decay40.f64", mp)

    # The same with the dephase smoothing of the magnitude, amounts 3 and 10: a forward and
    # a backward one-pole pass over bins 0..8192 whose pole grows towards the top bin, then
    # the minimum-phase spectrum of the smoothed magnitude from a cepstrum folded over its
    # first 4097 values. Sign conventions do not matter: the result is real.
    mag = np.abs(np.exp(np.fft.fft(cep * fold)))
    h = n // 2
    k = np.arange(h + 1)
    for amount in (3.0, 10.0):
        s = np.sqrt(amount / 10.0 * 0.9)
        c = 1.0 / 10.0 ** (3.0 * s)
        alpha = 2.7182818 ** (-c * (n / 2.0 + 1.0) / (k + 1.0))
        f = np.empty(h + 1)
        y = mag[0]
        for i in range(h + 1):
            y = alpha[i] * y + (1.0 - alpha[i]) * mag[i]
            f[i] = y
        z = 0.0
        for i in range(h, -1, -1):
            z = alpha[i] * z + (1.0 - alpha[i]) * mag[i]
            f[i] = 0.5 * f[i] + 0.5 * z
        log_mag = np.zeros(n)
        log_mag[:h + 1] = np.log(np.where(f == 0.0, 1e-12, f))
        log_mag[n - h + 1:] = log_mag[h - 1:0:-1]
        cep2 = np.fft.ifft(log_mag).real
        u = np.zeros(n)
        u[0] = 1.0
        u[1:n // 4] = 2.0
        u[n // 4] = 1.0
        smoothed = np.fft.ifft(np.exp(np.fft.fft(cep2 * u))).real
        write("min_phase_dephase%d_decay40.f64" % int(amount), smoothed)


def reference_correction_vectors():
    # The correction of an IR by a reference IR, with the reference spectrum taken by the system's
    # forward transform (positive exponent, no scaling; the tests take it with that transform):
    # Y = X conj(R) / (|R|^2 + 1e-6 max |R|^2), brought back by the inverse (negative exponent,
    # 1/N), then scaled to unit energy. The reference is a decaying noise IR through 1 + z^-1,
    # so that its spectrum is zero at the Nyquist frequency and the floor holds the division
    # there.
    n = 16384
    t = np.arange(n)
    x = noise(31, n) * np.exp(-t / 900.0)
    r = np.zeros(n)
    r[:300] = noise(32, 300) * np.exp(-np.arange(300) / 40.0)
    r = r + np.roll(r, 1)
    big_x = n * np.fft.ifft(x)
    big_r = n * np.fft.ifft(r)
    power = np.abs(big_r) ** 2
    y = np.fft.fft(big_x * np.conj(big_r) / (power + 1e-6 * power.max())).real / n
    write("reference_correction_noise31_ref32.f64", y / np.sqrt(np.sum(y * y)))


def cipher_vectors():
    # The sample words of a Quelvar device IR: 2040 samples k / 4096 (exact in float32) as
    # float32 bit patterns, enciphered by XTEA (32 cycles, delta 0x9E3779B9) in blocks of two
    # words, block j with each word of the default start key plus j. The words are written as
    # float64 values.
    start = (0xC9E0175A, 0x8B46D23F, 0xC3A9017E, 0xB8F2645D)
    mask = 0xFFFFFFFF
    samples = np.array([((i * 37) % 2001 - 1000) / 4096.0 for i in range(2040)], dtype=np.float32)
    words = [int(w) for w in samples.view(np.uint32)]
    out = []
    for j in range(len(words) // 2):
        key = [(k + j) & mask for k in start]
        v0, v1, total = words[2 * j], words[2 * j + 1], 0
        for _ in range(32):
            v0 = (v0 + ((((v1 << 4) ^ (v1 >> 5)) + v1) ^ (total + key[total & 3]))) & mask
            total = (total + 0x9E3779B9) & mask
            v1 = (v1 + ((((v0 << 4) ^ (v0 >> 5)) + v0) ^ (total + key[(total >> 11) & 3]))) & mask
        out += [v0, v1]
    write("quelvar_cipher_words.f64", np.array(out, dtype=np.float64))


PARTS = {
    "fft": fft_vectors,
    "cut_filter": cut_filter_vectors,
    "kaiser_lowpass": kaiser_lowpass_vectors,
    "min_phase": min_phase_vectors,
    "reference_correction": reference_correction_vectors,
    "cipher": cipher_vectors,
}

if __name__ == "__main__":
    os.makedirs(OUT, exist_ok=True)
    for part in sys.argv[1:] or PARTS:
        PARTS[part]()
