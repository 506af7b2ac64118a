#pragma once

#include <QByteArrayView>

#include <cstddef>
#include <cstdint>

// The entry point that libFuzzer (or the replay program) calls with one input.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace korvane::fuzz {

inline QByteArrayView Bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size));
}

} // namespace korvane::fuzz
