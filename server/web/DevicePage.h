#pragma once

#include "store/ArchiveHistory.h"
#include "store/DeviceStore.h"

#include <QByteArray>
#include <QByteArrayView>

namespace korvane::server {

// What a device page says above its form.
enum class PageNotice {
    None,
    WrongPassword,
    TooManyTries,
};

// The page of a device that its label points to: a small UTF-8 HTML page, readable on a phone
// and without scripts, with the device's name and number, its archive record fields, at most
// componentsShown rows of main components and at most changesShown change records (the first
// ones, in archive order), and, when the device has a view password, the form that asks for it.
// `full` shows every row instead (the password was given), and then also when and by whom the
// archive was last saved, when `lastSave` is known. The view password and the other two scan
// fields are never shown, even when an archive holds them as record fields. Every text is
// escaped.
QByteArray DevicePageHtml(const DeviceRecord& device, QByteArrayView archive, bool full,
                          PageNotice notice = PageNotice::None, const std::optional<LastSave>& lastSave = {});

// A short page for an answer that is not a device page (400, 403, 404, 429).
QByteArray MessagePageHtml(const QString& title, const QString& text);

} // namespace korvane::server
