#include "CalcCore/base/ResourceBundle.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdio>

// Loads math.js into a fresh JavaScriptCore context once and exits: the floor under any process that answers a
// sum, timed as a whole process by bench/calculate.sh next to `numbrook calculate`.
int main()
{
    auto text = ResourceBundle::engine().read("math", "js");
    if (!text) {
        std::fputs("math.js is missing\n", stderr);
        return 1;
    }
    JSStringRef script = JSStringCreateWithUTF8CString(text->c_str());
    JSGlobalContextRef context = JSGlobalContextCreate(nullptr);
    JSValueRef exception = nullptr;
    JSEvaluateScript(context, script, nullptr, nullptr, 1, &exception);
    JSGlobalContextRelease(context);
    JSStringRelease(script);
    if (exception) {
        std::fputs("math.js threw\n", stderr);
        return 1;
    }
    return 0;
}
