/*
 * Defines the accounts logging category, with info as its default level.
 */
#include "accounts/AccountsLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcAccounts, "korvane.accounts", QtInfoMsg)
} // namespace korvane
