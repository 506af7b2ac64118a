// Runs every file of the folders (or files) named on the command line through
// LLVMFuzzerTestOneInput, as libFuzzer would, without libFuzzer: the corpora replay as tests
// with any compiler. Fails when a folder is missing or empty.
#include "FuzzInput.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

int Replay(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", file.c_str());
        return 1;
    }
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    int failures = 0;
    int replayed = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path path(argv[i]);
        std::error_code error;
        if (std::filesystem::is_regular_file(path, error)) {
            failures += Replay(path);
            ++replayed;
            continue;
        }
        int inFolder = 0;
        for (const auto& entry : std::filesystem::directory_iterator(path, error)) {
            if (entry.is_regular_file()) {
                failures += Replay(entry.path());
                ++inFolder;
            }
        }
        if (error || inFolder == 0) {
            std::fprintf(stderr, "no inputs in %s\n", argv[i]);
            ++failures;
        }
        replayed += inFolder;
    }
    std::printf("replayed %d inputs\n", replayed);
    return failures == 0 && replayed > 0 ? 0 : 1;
}
