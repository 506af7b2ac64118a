#pragma once

#include <QByteArrayView>

namespace korvane {

enum class CaseSensitivity {
    Exact,
    FoldAscii
};

// The 1-based byte position at which GBK `needle` occurs in GBK `haystack`, searching from the
// 1-based position `from`, or -1. Matches start on character boundaries and never cross one.
// With FoldAscii only single-byte ASCII letters compare without regard to case; the bytes of
// double-byte characters always compare exactly. An empty needle is found at `from` in every
// non-empty haystack.
qsizetype FindText(QByteArrayView haystack, QByteArrayView needle, CaseSensitivity sensitivity = CaseSensitivity::Exact,
                   qsizetype from = 1);

} // namespace korvane
