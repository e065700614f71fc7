// Runs a fuzz target's LLVMFuzzerTestOneInput once on each input it is given, without
// libFuzzer: the suite replays the findings kept under tests/fuzz/regressions/<target>/ (and the
// committed seeds) this way, in every build. Arguments are files or folders; a folder's files are
// run in name order, and a folder that does not exist holds nothing. A finding that comes back
// crashes, traps or trips a sanitizer here as it did under the fuzzer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int* argc, char*** argv);

namespace
{
namespace fs = std::filesystem;

bool readWhole(const fs::path& path, std::vector<uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (! in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return ! in.bad();
}
} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize != nullptr)
        LLVMFuzzerInitialize(&argc, &argv);

    std::vector<fs::path> inputs;
    for (int i = 1; i < argc; ++i)
    {
        const fs::path given(argv[i]);
        std::error_code error;
        if (fs::is_directory(given, error))
        {
            std::vector<fs::path> files;
            for (const auto& entry : fs::directory_iterator(given, error))
                if (entry.is_regular_file(error))
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
            inputs.insert(inputs.end(), files.begin(), files.end());
        }
        else if (fs::exists(given, error))
        {
            inputs.push_back(given);
        }
    }

    for (const auto& path : inputs)
    {
        std::vector<uint8_t> bytes;
        if (! readWhole(path, bytes))
        {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        std::printf("%s\n", path.c_str());
        std::fflush(stdout);
        // A buffer of exactly the input's size, as libFuzzer hands over: a read past its end is
        // seen by the sanitizers here too.
        LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    }
    std::printf("%zu inputs replayed\n", inputs.size());
    return 0;
}
