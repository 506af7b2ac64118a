/*
 * On Windows any PE file counts as native; its machine is not checked.
 */
#include "platform/ExecutableFormat.h"

namespace korvane::platform {

bool IsNativeExecutable(std::string_view head)
{
    return ClassifyExecutable(head).format == ExecutableFormat::WindowsPe;
}

} // namespace korvane::platform
