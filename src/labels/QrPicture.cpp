/*
 * Turns bytes into a QR image with one pixel per module, using libqrencode. The text is cut at its
 * first zero byte and at kMaxQrTextBytes, then encoded in eight-bit mode at the requested level.
 * The module grid is copied into a white image framed by the quiet zone.
 */
#include "labels/QrPicture.h"

#include "labels/LabelsLog.h"

#include <algorithm>
#include <memory>
#include <qrencode.h>

namespace korvane {
namespace {

QRecLevel encoderLevel(QrLevel level)
{
    switch (level) {
    case QrLevel::L:
        return QR_ECLEVEL_L;
    case QrLevel::M:
        return QR_ECLEVEL_M;
    case QrLevel::Q:
        return QR_ECLEVEL_Q;
    case QrLevel::H:
        return QR_ECLEVEL_H;
    }
    // Reached only for a value outside the enum's named cases.
    return QR_ECLEVEL_M;
}

} // namespace

QImage QrPicture(QByteArrayView text, QrSettings settings)
{
    // QRcode_encodeString8bit reads a zero-terminated string, so nothing after a zero byte could
    // be encoded.
    const qsizetype zero = text.indexOf('\0');
    if (zero >= 0)
        text = text.first(zero);
    // The copy gives constData() below a terminating zero.
    QByteArray message = text.first(std::min(text.size(), kMaxQrTextBytes)).toByteArray();
    if (message.isEmpty())
        return {};
    // Version 0 lets the encoder pick the smallest size; for example, -3 becomes 0 and 50 becomes
    // 40.
    const int version = std::clamp(settings.version, 0, 40);
    // Eight-bit mode, case kept: the text is encoded byte for byte.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(message.constData(), version, encoderLevel(settings.level)), &QRcode_free);
    if (!code) {
        qCWarning(lcLabels) << "the QR code of" << message.size() << "bytes could not be made";
        return {};
    }
    const int modules = code->width;
    // A version 1 symbol of 21 modules, for example, gives a 29 × 29 image.
    const int side = modules + 2 * kQrQuietZone;
    QImage picture(side, side, QImage::Format_RGB32);
    picture.fill(Qt::white);
    for (int y = 0; y < modules; ++y) {
        for (int x = 0; x < modules; ++x) {
            // Bit 0 of each module is its colour: 1 dark, 0 light.
            if (code->data[y * modules + x] & 1)
                picture.setPixel(kQrQuietZone + x, kQrQuietZone + y, qRgb(0, 0, 0));
        }
    }
    return picture;
}

} // namespace korvane
