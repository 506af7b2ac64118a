#pragma once

#include "store/DeviceStore.h"

#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace korvane::server {

// An uploaded archive split into what is stored and the three index fields it carries.
struct StrippedArchive
{
    QByteArray content;               // the archive without the three columns
    std::optional<ShownFields> shown; // their values, when the upload had them
};

// The client appends three scan fields to the archive record: "部件数量", "变更数量" and
// "查看密码". They belong to the device's index, not to its archive, and the client appends
// them again at every save, so they are taken out here (TakeScanFields of the archive text);
// every other byte stays as uploaded.
//
// The values are cleaned for the index: tabs, line breaks and other control characters are
// dropped, and each is cut to kMaxShownFieldBytes (at a character boundary).
StrippedArchive StripShownColumns(QByteArrayView archive);

inline constexpr qsizetype kMaxShownFieldBytes = 64;

} // namespace korvane::server
