/*
 * Recognises the lone terminal options by an exact comparison of argv[1] with each option; argc
 * must be exactly 2, i.e. one argument after the program name.
 */
#include "app/TerminalOptions.h"

#include "base/LocalVersion.h"

#include <cstring>

namespace korvane {

std::optional<int> AnswerTerminalOption(int argc, const char* const* argv, std::FILE* out)
{
    // For example, "korvane --version x" has argc 3, gets nothing here and falls through to the
    // client.
    if (argc != 2)
        return std::nullopt;
    if (std::strcmp(argv[1], "--version") == 0) {
        std::fprintf(out, "korvane %s\n", kLocalVersion);
        return 0;
    }
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: korvane [FILE]\n"
                   "\n"
                   "Starts the Korvane client. FILE, when given, is a device archive to share: a running\n"
                   "client takes it, otherwise the new one does.\n"
                   "\n"
                   "  --help               show this text\n"
                   "  --version            show the client's version\n"
                   "  --remove-share-menu  remove the file managers' share entries this client wrote\n",
                   out);
        return 0;
    }
    // --remove-share-menu also ends here with nothing; AsksToRemoveShareMenu answers for it.
    return std::nullopt;
}

bool AsksToRemoveShareMenu(int argc, const char* const* argv)
{
    return argc == 2 && std::strcmp(argv[1], "--remove-share-menu") == 0;
}

bool IsTerminalOption(int argc, const char* const* argv)
{
    if (argc != 2)
        return false;
    // This list must match the options handled above and in AsksToRemoveShareMenu; main uses it to
    // attach the parent console.
    for (const char* option : {"--version", "--help", "--remove-share-menu"}) {
        if (std::strcmp(argv[1], option) == 0)
            return true;
    }
    return false;
}

} // namespace korvane
