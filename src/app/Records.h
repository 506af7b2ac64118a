#pragma once

#include "accounts/CurrentUser.h"
#include "app/ClientState.h"
#include "archive/TransferState.h"
#include "browser/DeviceIndex.h"
#include "net/Message.h"

namespace korvane {

// The client's records, created once at program entry and handed to the code that needs them.
// A test creates a fresh one; nothing here is a hidden static.
struct Records
{
    ClientState state;
    CurrentUser user;
    Message lastMessage;
    DeviceIndex deviceIndex;
    QList<int> labelQueue;  // list rows waiting for QR labels, ascending
    QByteArray planTarget;  // the caption of the list item the plan editor was opened for
    TransferState transfer;
};

} // namespace korvane
