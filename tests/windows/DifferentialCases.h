#pragma once

// The differential tables shared by the Windows answer program (built with mingw-w64, run under
// Wine) and the Linux tests that hold our code to its answers. Plain C++ only.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korvane::differential {

// Bytes written in a case file: printable ASCII as itself; "\\", "\t", "\r", "\n", "\xNN"
// (one byte), "\{N,NN}" (N copies of byte 0xNN).
inline std::string Unescape(std::string_view text)
{
    std::string out;
    const auto hex = [](std::string_view digits) { return char(std::stoi(std::string(digits), nullptr, 16)); };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        if (c == 't')
            out += '\t';
        else if (c == 'r')
            out += '\r';
        else if (c == 'n')
            out += '\n';
        else if (c == 'x') {
            out += hex(text.substr(i + 1, 2));
            i += 2;
        } else if (c == '{') {
            const std::size_t comma = text.find(',', i);
            const std::size_t close = text.find('}', comma);
            out.append(std::size_t(std::stoi(std::string(text.substr(i + 1, comma - i - 1)))),
                       hex(text.substr(comma + 1, close - comma - 1)));
            i = close;
        } else
            out += c;
    }
    return out;
}

// The inverse for answers: bytes outside printable ASCII as "\xNN", runs of more than 16 equal
// bytes as "\{N,NN}", so every answer stays one readable line.
inline std::string Escape(std::string_view bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == bytes[i])
            ++run;
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (run > 16) {
            out += "\\{" + std::to_string(run) + "," + digits[byte >> 4] + digits[byte & 15] + "}";
            i += run;
            continue;
        }
        if (byte == '\\')
            out += "\\\\";
        else if (byte >= 0x20 && byte < 0x7F)
            out += char(byte);
        else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
        ++i;
    }
    return out;
}

// One step of a private-profile case file:
//   file NAME / lines / end     writes NAME anew: each line unescaped, every line ended by CR LF
//   read NAME<TAB>SECTION<TAB>KEY<TAB>DEFAULT
//   write NAME<TAB>SECTION<TAB>KEY<TAB>VALUE
// Lines starting with "#" and blank lines between steps are comments.
struct ProfileStep
{
    enum Kind {
        File,
        Read,
        Write
    } kind = File;
    std::string line; // the step's line as written, to head its answer
    std::string file;
    std::string section, key, value; // value: the default of a read, the value of a write
    std::string content;             // of a file step
};

inline std::vector<std::string> SplitAt(std::string_view text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(separator, start)) != std::string_view::npos; start = at + 1)
        parts.emplace_back(text.substr(start, at - start));
    parts.emplace_back(text.substr(start));
    return parts;
}

inline std::vector<ProfileStep> ParseProfileSteps(std::string_view text)
{
    std::vector<ProfileStep> steps;
    std::vector<std::string> lines = SplitAt(text, '\n');
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        ProfileStep step;
        step.line = line;
        if (line.rfind("file ", 0) == 0) {
            step.kind = ProfileStep::File;
            step.file = line.substr(5);
            for (++i; i < lines.size(); ++i) {
                std::string body = lines[i];
                if (!body.empty() && body.back() == '\r')
                    body.pop_back();
                if (body == "end")
                    break;
                step.content += Unescape(body) + "\r\n";
            }
        } else {
            const bool read = line.rfind("read ", 0) == 0;
            step.kind = read ? ProfileStep::Read : ProfileStep::Write;
            const std::vector<std::string> fields = SplitAt(line.substr(read ? 5 : 6), '\t');
            if (fields.size() != 4)
                continue;
            step.file = fields[0];
            step.section = Unescape(fields[1]);
            step.key = Unescape(fields[2]);
            step.value = Unescape(fields[3]);
        }
        steps.push_back(step);
    }
    return steps;
}

// The answer line of a read or write step: the step's own line, " => ", the answer.
inline std::string AnswerLine(const ProfileStep& step, std::string_view answer)
{
    return step.line + " => [" + Escape(answer) + "]";
}

// Deterministic bytes for the digest table: input `index` is `index * 37 % 1031` bytes long.
inline std::string DigestInput(std::uint32_t index)
{
    std::uint32_t state = 0x9E3779B9u ^ (index * 2654435761u);
    std::string bytes(std::size_t(index * 37u % 1031u), '\0');
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = char(state & 0xFF);
    }
    return bytes;
}

constexpr std::uint32_t kDigestInputs = 200;

} // namespace korvane::differential
