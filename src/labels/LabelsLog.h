/*
 * Declares the logging category that the label code's info and warning messages go to.
 */
#pragma once

#include <QLoggingCategory>

namespace korvane {
Q_DECLARE_LOGGING_CATEGORY(lcLabels)
} // namespace korvane
