/*
 * Carries out a restart request on POSIX. It checks the executable, the download and the folder,
 * then copies the download beside the executable as a hidden replacement carrying the executable's
 * mode. It then writes a private shell script and starts it detached; the script from
 * PosixRestartScript waits for this process to end and renames the replacement over the
 * executable. Each failure after a successful copy removes the replacement.
 */
#include "platform/Restart.h"

#include "platform/ExecutableFormat.h"
#include "platform/RestartScripts.h"

#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

// The process environment, handed on unchanged to the spawned shell.
extern char** environ;

namespace korvane::platform {
namespace {

namespace fs = std::filesystem;

// Loops because write may take fewer bytes than asked; a zero or negative return ends it with
// false.
bool WriteWhole(int fd, const std::string& text)
{
    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return false;
        done += std::size_t(n);
    }
    return true;
}

// A script only this user may read, write and run, written anew.
bool WriteScript(const fs::path& path, const std::string& text)
{
    ::unlink(path.c_str());
    // After the unlink, O_EXCL makes this call create the file itself; should a file appear there
    // in between, open fails and no script is written.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
    if (fd < 0)
        return false;
    // fchmod sets 0700 outright, because the mode given to open is narrowed by the umask.
    const bool written = ::fchmod(fd, 0700) == 0 && WriteWhole(fd, text);
    // A failed close also counts as a failed write.
    return ::close(fd) == 0 && written;
}

// Starts `/bin/sh script` in its own session with no terminal streams, without waiting.
bool StartDetached(const fs::path& script)
{
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    // Standard input reads from /dev/null and both outputs write to it, so the script keeps none
    // of this process's terminal streams.
    for (int fd : {0, 1, 2})
        posix_spawn_file_actions_addopen(&actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    // The shell starts a new session, so it does not belong to this process's terminal session.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string shell = "/bin/sh";
    std::string scriptPath = script.string();
    char* arguments[] = {shell.data(), scriptPath.data(), nullptr};
    pid_t child = 0;
    const int failed = posix_spawn(&child, shell.c_str(), &actions, &attributes, arguments, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Only the spawn's result is checked; the child is never waited for.
    return failed == 0;
}

} // namespace

RestartOutcome WriteRestartScript(const RestartRequest& request)
{
    std::error_code error;
    // The error_code overload makes a path that cannot be examined count as missing instead of
    // throwing.
    if (!fs::is_regular_file(request.executable, error))
        return RestartOutcome::ExecutableMissing;
    // An unreadable download also counts as not native.
    if (!IsNativeExecutableFile(request.staging))
        return RestartOutcome::NotForThisPlatform;
    const fs::path folder = request.executable.parent_path();
    if (::access(folder.c_str(), W_OK) != 0)
        return RestartOutcome::FolderNotWritable;

    // The update is copied beside the executable first, with the executable's mode, so that
    // the script replaces it with one rename in the same file system.
    const fs::path replacement = folder / ("." + request.executable.filename().string() + ".update");
    // A replacement left by an earlier attempt is removed first, since copy_file with default
    // options fails when the target exists.
    fs::remove(replacement, error);
    if (!fs::copy_file(request.staging, replacement, error))
        return RestartOutcome::FolderNotWritable;
    // An executable with mode 0755 gives the replacement 0755, so the started update can run.
    const fs::perms mode = fs::status(request.executable, error).permissions();
    if (!error)
        fs::permissions(replacement, mode, error);
    if (error) {
        fs::remove(replacement, error);
        return RestartOutcome::Failed;
    }

    const fs::path script = request.runDirectory / "restart.sh";
    // The paths are passed as plain strings; the script builder quotes each one with ShellQuote.
    const std::string text = PosixRestartScript(request.processId, request.runDirectory.string(), replacement.string(),
                                                request.executable.string(), request.staging.string(), script.string());
    // No spawn is tried when the script could not be written.
    if (!WriteScript(script, text) || !StartDetached(script)) {
        fs::remove(replacement, error);
        return RestartOutcome::Failed;
    }
    // Started only means the shell is running; the replacement happens after this process exits.
    return RestartOutcome::Started;
}

} // namespace korvane::platform
