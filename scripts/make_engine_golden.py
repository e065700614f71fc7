#!/usr/bin/python3
"""Writes the golden vectors of the processing engine's tests into tests/data/dsp/.

Run from anywhere: /usr/bin/python3 scripts/make_engine_golden.py
Needs Debian's python3-numpy and python3-scipy. Inputs come from the same 64-bit generator as
make_dsp_golden.py, which the tests reproduce exactly; every file is raw little-endian float64.
"""
import importlib.util
import os

import numpy as np
from scipy import signal

HERE = os.path.dirname(os.path.abspath(__file__))
_found = importlib.util.spec_from_file_location("make_dsp_golden", os.path.join(HERE, "make_dsp_golden.py"))
dsp = importlib.util.module_from_spec(_found)
_found.loader.exec_module(dsp)

N = 16384
FS = 48000.0


def chain_input(seed, count, decay):
    """A slot's chain input: decaying noise faded over its last 64 samples, unit energy."""
    x = np.zeros(N)
    x[:count] = dsp.noise(seed, count) * np.exp(-np.arange(count) / decay)
    fade = 0.5 + 0.5 * np.cos(np.arange(64) * np.pi / 64.0)
    x[count - 64:count] *= fade
    return x / np.sqrt(np.sum(x * x))


def min_phase(x):
    """Minimum-phase version by the folded real cepstrum at full precision."""
    cep = np.fft.ifft(np.log(np.abs(np.fft.fft(x)))).real
    fold = np.zeros(N)
    fold[0] = 1.0
    fold[1:N // 2] = 2.0
    fold[N // 2] = 1.0
    return np.fft.ifft(np.exp(np.fft.fft(cep * fold))).real


def chain_vectors():
    # Slot chain: minimum phase, phase invert, low cut 80 Hz, high cut 9000 Hz, delay 0.5 ms.
    x = chain_input(801, 8192, 500.0)
    y = -min_phase(x)
    b, a = signal.butter(1, 80.0 / (FS / 2), btype="high")
    y = signal.lfilter(b, a, y)
    b, a = signal.butter(1, 9000.0 / (FS / 2), btype="low")
    y = signal.lfilter(b, a, y)
    d = int(FS * 0.0005 + 0.5)
    y = np.concatenate([np.zeros(d), y[:N - d]])
    dsp.write("engine_chain_minphase_invert_80_9000_half_ms.f64", y)


if __name__ == "__main__":
    os.makedirs(dsp.OUT, exist_ok=True)
    chain_vectors()
