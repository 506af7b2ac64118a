#include "platform/GbkCodePage.h"

#include <cerrno>
#include <iconv.h>

namespace korvane::platform {
namespace {

// Converts all of `input` with iconv, or nothing when any byte cannot be converted exactly.
std::optional<std::string> Convert(const char* to, const char* from, std::string_view input)
{
    const iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1))
        return std::nullopt;
    std::string output(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::size_t done = 0;
    bool ok = true;
    while (inLeft > 0) {
        char* out = output.data() + done;
        std::size_t outLeft = output.size() - done;
        const std::size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
        done = output.size() - outLeft;
        if (result == static_cast<std::size_t>(-1)) {
            if (errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            ok = false; // EILSEQ or EINVAL: a byte or a character without an exact counterpart
            break;
        }
        if (result != 0) {
            ok = false; // iconv replaced a character it could not convert reversibly
            break;
        }
    }
    iconv_close(converter);
    if (!ok)
        return std::nullopt;
    output.resize(done);
    return output;
}

} // namespace

std::optional<std::string> Utf8ToGbk(std::string_view utf8)
{
    return Convert("CP936", "UTF-8", utf8);
}

std::optional<std::string> GbkToUtf8(std::string_view gbk)
{
    return Convert("UTF-8", "CP936", gbk);
}

} // namespace korvane::platform
