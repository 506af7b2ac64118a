/*
 * Recognises PE and ELF executables from a file's first bytes and gives the ELF class and machine
 * this build targets, so that each platform's IsNativeExecutable can compare the two.
 * ClassifyExecutable tries the ELF magic first, then an MZ header whose offset at 0x3C points at a
 * PE signature; anything else stays Other. IsNativeExecutableFile reads up to 4096 bytes and hands
 * them to that test.
 */
#include "platform/ExecutableFormat.h"

#include <cstdint>
#include <fstream>
#include <string>

namespace korvane::platform {
namespace {

// Reads `width` bytes at `at`, least significant first: bytes 3E 00 give 0x003E, 62. Callers keep
// at + width inside `bytes`.
std::uint32_t ReadLittle(std::string_view bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

// Reads `width` bytes at `at`, most significant first: bytes 00 3E give 62.
std::uint32_t ReadBig(std::string_view bytes, std::size_t at, int width)
{
    std::uint32_t value = 0;
    for (int i = 0; i < width; ++i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

} // namespace

ExecutableKind ClassifyExecutable(std::string_view head)
{
    ExecutableKind kind;
    // ELF: magic, class (byte 4), data encoding (byte 5), e_machine at 18 (2 bytes).
    if (head.size() >= 20
        && head.substr(0, 4)
               == std::string_view("\x7F"
                                   "ELF",
                                   4)) {
        // Byte 5 is 1 for little-endian and 2 for big-endian; any other value leaves the kind
        // Other.
        const int data = static_cast<unsigned char>(head[5]);
        if (data != 1 && data != 2)
            return kind;
        kind.format = ExecutableFormat::Elf;
        kind.elfClass = static_cast<unsigned char>(head[4]);
        kind.elfMachine = int(data == 1 ? ReadLittle(head, 18, 2) : ReadBig(head, 18, 2));
        return kind;
    }
    // PE: "MZ", e_lfanew at 0x3C, the "PE\0\0" signature where it points.
    if (head.size() >= 0x40 && head.substr(0, 2) == "MZ") {
        const std::uint32_t offset = ReadLittle(head, 0x3C, 4);
        // Since head holds at least 0x40 bytes here, size - 4 cannot wrap, and the bound keeps all
        // four signature bytes inside head.
        if (offset <= head.size() - 4 && head.substr(offset, 4) == std::string_view("PE\0\0", 4))
            kind.format = ExecutableFormat::WindowsPe;
    }
    return kind;
}

int NativeElfClass()
{
    // A 64-bit build matches ELF class 2, a 32-bit build class 1.
    return sizeof(void*) == 8 ? 2 : 1;
}

int NativeElfMachine()
{
#if defined(__x86_64__)
    return 62;
#elif defined(__aarch64__)
    return 183;
#elif defined(__i386__)
    return 3;
#elif defined(__arm__)
    return 40;
#elif defined(__riscv)
    return 243;
#elif defined(__powerpc64__)
    return 21;
#else
    // An unknown processor gives 0, which the POSIX native test treats as matching nothing.
    return 0;
#endif
}

bool IsNativeExecutableFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string head(4096, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    // A short or unreadable file leaves fewer bytes, or none, and a head under 20 bytes is
    // classified Other.
    head.resize(std::size_t(in.gcount()));
    return IsNativeExecutable(head);
}

} // namespace korvane::platform
