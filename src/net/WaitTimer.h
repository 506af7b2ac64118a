#pragma once

#include <functional>

namespace korvane {

// A single-shot wait, replaced in tests so that the keeper's timeline runs without sleeping.
class WaitTimer
{
public:
    virtual ~WaitTimer() = default;
    // Calls `done` once after `ms` milliseconds; a new start replaces a pending one.
    virtual void start(int ms, std::function<void()> done) = 0;
    virtual void stop() = 0;
};

} // namespace korvane
