#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace korvane {

// The label file name rule: every "/", "\", "*", "?", "<" and ">" of a GBK text becomes "-".
// Bytes inside double-byte characters are left alone.
QByteArray SafeFileName(QByteArrayView text);

// A GBK text from the server made into one file-name component that stays inside its folder
// on every platform: path separators, characters no file system takes (: " | and control
// characters) become "-", "." and ".." and the empty text become "-", and names that Windows
// reserves for devices (CON, NUL, COM1, ...) get a leading "_".
QString SafePathName(QByteArrayView text);

} // namespace korvane
