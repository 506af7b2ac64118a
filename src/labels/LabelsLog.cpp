/*
 * Defines the labels logging category; info and more severe messages are on by default.
 */
#include "labels/LabelsLog.h"

namespace korvane {
Q_LOGGING_CATEGORY(lcLabels, "korvane.labels", QtInfoMsg)
} // namespace korvane
