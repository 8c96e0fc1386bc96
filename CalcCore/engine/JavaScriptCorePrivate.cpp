/*
 * Resolves optional JavaScriptCore entry points by symbol name at run time, so the program still
 * links and starts when the library lacks one.
 */
#include "CalcCore/engine/JavaScriptCorePrivate.h"

#include <dlfcn.h>

namespace JavaScriptCorePrivate {

namespace {

template <typename Function> Function lookUp(const char* name)
{
    // The cast is unchecked: the pointer type declared in Functions must match the exported
    // function's real signature.
    return reinterpret_cast<Function>(dlsym(RTLD_DEFAULT, name));
}

} // namespace

const Functions& functions()
{
    // Entries are positional and must follow the member order of Functions; initialization is
    // thread-safe.
    static const Functions found {
        lookUp<decltype(Functions::synchronousCollect)>("JSSynchronousGarbageCollectForDebugging"),
        lookUp<decltype(Functions::setExecutionTimeLimit)>("JSContextGroupSetExecutionTimeLimit"),
        lookUp<decltype(Functions::clearExecutionTimeLimit)>("JSContextGroupClearExecutionTimeLimit"),
        // WTF::releaseFastMallocFreeMemory()
        lookUp<decltype(Functions::releaseFreeMemory)>("_ZN3WTF27releaseFastMallocFreeMemoryEv"),
    };
    return found;
}

} // namespace JavaScriptCorePrivate
