// Prints what the Windows API answers for the differential tables, one line per case, so that
// a Linux test can hold our own code to the same answers (tests/data/windows/):
//   korvane_windows_answers profile < profile-cases.txt    GetPrivateProfileStringA, WritePrivateProfileStringA
//   korvane_windows_answers gbk                            code page 936, every double-byte sequence
//   korvane_windows_answers md5                            CryptoAPI MD5 of the digest inputs
#include "DifferentialCases.h"

#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <iostream>
#include <iterator>
#include <string>
#include <windows.h>

namespace {

using namespace korvane::differential;

std::string Hex(unsigned value, int width)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out(std::size_t(width), '0');
    for (int i = width - 1; i >= 0; --i, value >>= 4)
        out[std::size_t(i)] = digits[value & 15];
    return out;
}

int Profile()
{
    const std::string text(std::istreambuf_iterator<char>(std::cin), {});
    char temp[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, temp);
    const std::string folder = std::string(temp) + "korvane profile " + std::to_string(GetCurrentProcessId()) + "\\";
    CreateDirectoryA(folder.c_str(), nullptr);
    for (const ProfileStep& step : ParseProfileSteps(text)) {
        const std::string path = folder + step.file;
        if (step.kind == ProfileStep::File) {
            DeleteFileA(path.c_str());
            FILE* file = std::fopen(path.c_str(), "wb");
            if (!file)
                return 1;
            std::fwrite(step.content.data(), 1, step.content.size(), file);
            std::fclose(file);
        } else if (step.kind == ProfileStep::Read) {
            std::string value(10240, '\0');
            const DWORD length = GetPrivateProfileStringA(step.section.c_str(), step.key.c_str(), step.value.c_str(),
                                                          value.data(), DWORD(value.size()), path.c_str());
            value.resize(length);
            std::cout << AnswerLine(step, value) << "\n";
        } else {
            const BOOL written =
                WritePrivateProfileStringA(step.section.c_str(), step.key.c_str(), step.value.c_str(), path.c_str());
            std::cout << AnswerLine(step, written ? "written" : "refused") << "\n";
        }
    }
    // Leave nothing behind.
    for (const ProfileStep& step : ParseProfileSteps(text))
        DeleteFileA((folder + step.file).c_str());
    RemoveDirectoryA(folder.c_str());
    return 0;
}

// What code page 936 makes of `bytes`: the UTF-16 code units in hex, or "-" when the sequence is
// not valid there.
std::string Decoded(const std::string& bytes)
{
    wchar_t wide[8] = {};
    const int length = MultiByteToWideChar(936, MB_ERR_INVALID_CHARS, bytes.data(), int(bytes.size()), wide, 8);
    if (length <= 0)
        return "-";
    std::string out;
    for (int i = 0; i < length; ++i)
        out += (i ? "+" : "") + Hex(wide[i], 4);
    return out;
}

int Gbk()
{
    // Single bytes first, then one line per lead byte with its 190 trail bytes 40..7E, 80..FE.
    std::string singles = "single";
    for (int byte = 0x80; byte <= 0xFF; ++byte)
        singles += " " + Decoded(std::string(1, char(byte)));
    std::cout << singles << "\n";
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        std::string line = Hex(unsigned(lead), 2);
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            line += " " + Decoded(std::string{char(lead), char(trail)});
        }
        std::cout << line << "\n";
    }
    return 0;
}

int Md5()
{
    HCRYPTPROV provider = 0;
    if (!CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT))
        return 1;
    for (std::uint32_t i = 0; i < kDigestInputs; ++i) {
        const std::string input = DigestInput(i);
        HCRYPTHASH hash = 0;
        BYTE digest[16] = {};
        DWORD size = sizeof(digest);
        if (!CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)
            || !CryptHashData(hash, reinterpret_cast<const BYTE*>(input.data()), DWORD(input.size()), 0)
            || !CryptGetHashParam(hash, HP_HASHVAL, digest, &size, 0))
            return 1;
        CryptDestroyHash(hash);
        std::string hex;
        for (BYTE byte : digest)
            hex += Hex(byte, 2);
        for (char& c : hex)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        std::cout << i << " " << hex << "\n";
    }
    CryptReleaseContext(provider, 0);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Bytes in and out as they are: no CR LF translation.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
    const std::string what = argc > 1 ? argv[1] : "";
    if (what == "profile")
        return Profile();
    if (what == "gbk")
        return Gbk();
    if (what == "md5")
        return Md5();
    std::cerr << "usage: korvane_windows_answers profile|gbk|md5\n";
    return 2;
}
