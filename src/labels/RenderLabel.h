#pragma once

#include <QByteArrayView>
#include <QImage>
#include <QRect>

namespace korvane {

inline constexpr int kLabelWidth = 600;
inline constexpr int kLabelHeight = 420;
// Where the QR code is drawn, scaled to 200 × 200.
inline constexpr QRect kLabelCodeRect{370, 150, 200, 200};
inline constexpr QRgb kLabelBackground = 0xff1e4299; // red 30, green 66, blue 153

// Draws a label: the background, a white rounded rectangle from (10, 100) to (590, 410), the
// title "Tessmark" (28 points, bold, white) at (35, 28), line i of `labelText` (GBK, lines
// joined by "\r\n"; 16 points, black) at (35, 110 + 50 × i), and the QR code of `address`
// over kLabelCodeRect. The code is drawn after the text, so that a long line runs under it.
// Points are those of a 96-dpi screen, as the label has always been drawn.
QImage RenderLabel(QByteArrayView labelText, QByteArrayView address);

} // namespace korvane
