#pragma once

#include <malloc.h>
#include <unistd.h>

#include <cstdio>

// The process's resident memory in bytes, after the allocator has returned its free pages to the
// system: what stays resident then is what live objects hold. 0 where /proc cannot be read.
inline double ResidentBytes()
{
    malloc_trim(0);
    std::FILE* statm = std::fopen("/proc/self/statm", "r");
    if (!statm)
        return 0;
    long size = 0;
    long resident = 0;
    const int read = std::fscanf(statm, "%ld %ld", &size, &resident);
    std::fclose(statm);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) : 0;
}
