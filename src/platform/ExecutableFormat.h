#pragma once

#include <filesystem>
#include <string_view>

namespace korvane::platform {

// What the first bytes of a file say it is.
enum class ExecutableFormat {
    WindowsPe, // an MZ header pointing at a "PE\0\0" signature
    Elf,       // an ELF header
    Other,     // anything else: a text, a truncated file, another format
};

struct ExecutableKind
{
    ExecutableFormat format = ExecutableFormat::Other;
    int elfClass = 0;   // ELF: 1 for 32-bit, 2 for 64-bit
    int elfMachine = 0; // ELF: e_machine, read in the file's byte order
};

// Reads the format from `head`, the first bytes of a file (the first 4 KiB are enough).
ExecutableKind ClassifyExecutable(std::string_view head);

// The ELF class and machine of the processor this program was built for (0 where unknown).
int NativeElfClass();
int NativeElfMachine();

// Whether `head` starts a program that this platform runs: a PE on Windows, an ELF of this
// machine's class and architecture elsewhere. An update built for another platform must never
// replace the running executable.
bool IsNativeExecutable(std::string_view head);

// The same test on the first 4 KiB of the file at `path`; false when it cannot be read.
bool IsNativeExecutableFile(const std::filesystem::path& path);

} // namespace korvane::platform
