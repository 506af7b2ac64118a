#pragma once

#include <QByteArrayView>
#include <QImage>

namespace korvane {

// Texts longer than this are cut to their first kMaxQrTextBytes bytes before encoding.
inline constexpr qsizetype kMaxQrTextBytes = 120;
// The light margin around the symbol, in modules, that readers need to find it.
inline constexpr int kQrQuietZone = 4;

enum class QrLevel {
    L,
    M, // the labels' level: a label on a machine gets dirty, and L is the first to fail
    Q,
    H,
};

struct QrSettings
{
    int version = 0; // 0: the smallest symbol that holds the text; at most 40
    QrLevel level = QrLevel::M;
};

// The QR code of `text` (up to its first zero byte, cut to kMaxQrTextBytes) as a picture with
// one pixel per module: black modules on white, with a quiet zone of kQrQuietZone modules on
// every side. Scale it without smoothing to keep the modules sharp. A null image when the text
// is empty or cannot be encoded.
QImage QrPicture(QByteArrayView text, QrSettings settings = {});

} // namespace korvane
