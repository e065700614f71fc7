# Shared by the project's scripts: installs what is missing and configures builds.
# shellcheck shell=bash

TONMIRA_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

TONMIRA_PACKAGES=(
    cmake ninja-build g++ pkg-config ccache
    juce-modules-source
    libfreetype-dev libfontconfig1-dev libasound2-dev
    libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
    zlib1g-dev libpng-dev libjpeg-dev
    fonts-dejavu-core
    libgtest-dev libgmock-dev
)
TONMIRA_TEST_PACKAGES=(clang libclang-rt-14-dev xvfb xauth xdotool openbox python3)
TONMIRA_BENCH_PACKAGES=(libbenchmark-dev libfftw3-dev libsamplerate0-dev libsoxr-dev xvfb xauth libxtst-dev)

# Installs the Debian packages given that are not installed yet; silent when none are missing.
tonmira_install() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Need root or sudo to install: ${missing[*]}" >&2; return 1; }
        sudo="sudo"
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq >/dev/null || return 1
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null || return 1
}

# TONMIRA_JOBS caps the builds' and test runs' parallelism (the machine's cores when not set).
tonmira_jobs() { echo "${TONMIRA_JOBS:-$(nproc 2>/dev/null || echo 2)}"; }

# Configures a build folder if it is not configured yet: tonmira_configure DIR [cmake args...]
tonmira_configure() {
    local dir="$1"; shift
    local launcher=()
    if command -v ccache >/dev/null; then
        launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
        export CCACHE_BASEDIR="$TONMIRA_ROOT" CCACHE_NOHASHDIR=1
    fi
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$TONMIRA_ROOT" -B "$dir" -G Ninja "${launcher[@]}" "$@" >/dev/null || return 1
    fi
}

# The AddressSanitizer + UndefinedBehaviorSanitizer build, with the fuzz targets and the coverage
# instrumentation they need (scripts/test runs its suite; scripts/fuzz its fuzz targets).
tonmira_configure_asan() {
    tonmira_configure "$1" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DTONMIRA_SANITIZE=address,undefined -DTONMIRA_BUILD_FUZZ=ON
}

# The sanitizers' settings of every test and fuzzing run; settings already in the environment win.
tonmira_sanitizer_options() {
    export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0}"
    export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$TONMIRA_ROOT/tests/sanitizers/lsan.supp:print_suppressions=0}"
    export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
    export TSAN_OPTIONS="${TSAN_OPTIONS:-suppressions=$TONMIRA_ROOT/tests/sanitizers/tsan.supp:halt_on_error=1:second_deadlock_stack=1}"
}

tonmira_build() {
    local dir="$1"; shift
    local log="$dir/build.log"
    if ! cmake --build "$dir" --parallel "$(tonmira_jobs)" "$@" >"$log" 2>&1; then
        grep -v -E '^\[[0-9]+/[0-9]+\] ' "$log" | tail -n 150
        echo "FAILED: build in $dir" >&2
        return 1
    fi
    # The project's own code builds without warnings: show any that crept in.
    grep -A4 -E 'warning:' "$log" | head -n 60 || true
}
