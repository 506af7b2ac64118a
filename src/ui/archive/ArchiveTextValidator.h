#pragma once

#include "widgets/SingleLineValidator.h"

namespace korvane {

// Keeps the archive text's separators out of what the user types into a cell or an edit box
// of the archive editor: a tab, a line break or "[&0&]" in a cell would split the saved text
// at the wrong place and corrupt the archive when it is read again. Control characters are
// removed as they arrive (a paste may bring them); an input that would contain "[&0&]" is
// refused.
class ArchiveTextValidator : public SingleLineValidator
{
public:
    using SingleLineValidator::SingleLineValidator;

    State validate(QString& input, int& pos) const override;
};

} // namespace korvane
