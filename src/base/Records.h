#pragma once

#include "base/ClientState.h"
#include "base/CurrentUser.h"
#include "base/DeviceIndex.h"
#include "base/ShareUpload.h"
#include "base/TransferState.h"
#include "wire/Message.h"

namespace korvane {

// The client's records, created once at program entry and handed to the code that needs them.
// A test creates a fresh one; nothing here is a hidden static.
struct Records
{
    ClientState state;
    CurrentUser user;
    Message lastMessage;
    DeviceIndex deviceIndex;
    QList<int> labelQueue; // item values of the devices waiting for QR labels, in list order
    QByteArray planTarget; // the caption of the list item the plan editor was opened for
    TransferState transfer;
    ShareUpload shareUpload;
};

} // namespace korvane
