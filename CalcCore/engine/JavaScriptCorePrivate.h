#pragma once

#include <JavaScriptCore/JavaScript.h>

// Functions that the shipped JavaScriptCore library exports although it does not install their header. They are
// looked up once, on first use, all in this one place; each is null where the library at hand lacks it, and every
// caller has a way on without it.
namespace JavaScriptCorePrivate {

// Asked when a script has run for the time limit: true stops it, false grants it another period.
using ShouldTerminate = bool (*)(JSContextRef context, void* data);

struct Functions {
    // A full collection, now.
    void (*synchronousCollect)(JSContextRef context) = nullptr;
    // Every script call into the group, from its entry until it returns to the caller, runs under `limit` seconds.
    // Set before the group runs any script: code compiled earlier carries no checks.
    void (*setExecutionTimeLimit)(JSContextGroupRef group, double limit, ShouldTerminate callback, void* data)
        = nullptr;
    void (*clearExecutionTimeLimit)(JSContextGroupRef group) = nullptr;
    // Hands the library's own allocator's free memory back to the system, as the allocator itself does only a
    // while later.
    void (*releaseFreeMemory)() = nullptr;

    bool canLimitTime() const { return setExecutionTimeLimit && clearExecutionTimeLimit; }
};

const Functions& functions();

} // namespace JavaScriptCorePrivate
