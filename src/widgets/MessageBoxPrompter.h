#pragma once

#include "base/Prompter.h"

namespace korvane {

// Shows each prompt as a modal QMessageBox captioned "Korvane", mapping the Windows flags onto
// Qt's buttons and icons. Arrivals keep being dispatched while it waits.
class MessageBoxPrompter : public Prompter
{
protected:
    int ask(const QString& text, int flags) override;
};

} // namespace korvane
