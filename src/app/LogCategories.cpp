/*
 * Defines the program's logging categories; wire traffic shows only warnings by default, while the
 * others also show info.
 */
#include "accounts/AccountsLog.h"
#include "app/AppLog.h"
#include "net/NetLog.h"

Q_LOGGING_CATEGORY(lcApp, "korvane.app", QtInfoMsg)
Q_LOGGING_CATEGORY(lcNet, "korvane.net", QtInfoMsg)
Q_LOGGING_CATEGORY(lcWire, "korvane.net.wire", QtWarningMsg)
Q_LOGGING_CATEGORY(lcAccounts, "korvane.accounts", QtInfoMsg)
