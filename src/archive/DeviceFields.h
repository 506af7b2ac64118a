#pragma once

#include <QByteArray>

#include <optional>

namespace korvane {

struct Records;

// The three fields the archive editor edits in boxes: how many components and change records
// are shown, and the view password.
struct ShownFields
{
    QByteArray componentsShown;
    QByteArray changesShown;
    std::optional<QByteArray> viewPassword; // nothing: left as it is (the box shows the mask)
};

// Commits the boxes into the device opened last and into its entry of the device index.
void CommitShownFields(Records& records, const ShownFields& fields);

} // namespace korvane
