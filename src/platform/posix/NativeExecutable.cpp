/*
 * Accepts only an ELF of this build's class and machine; where the native machine is unknown (0),
 * nothing is accepted.
 */
#include "platform/ExecutableFormat.h"

namespace korvane::platform {

bool IsNativeExecutable(std::string_view head)
{
    const ExecutableKind kind = ClassifyExecutable(head);
    return kind.format == ExecutableFormat::Elf && kind.elfClass == NativeElfClass() && NativeElfMachine() != 0
           && kind.elfMachine == NativeElfMachine();
}

} // namespace korvane::platform
