#include "CalcCore/engine/MathJSEngine.h"

#include "tests/core/EngineResults.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

// The library arms its collector's timers on the thread's event loop; this waits out several of their periods with
// that loop running, the one test that has to sit through the real clock.

namespace {

// JavaScriptCore reads its options from the environment once, when the process's first engine starts. This one
// makes the collector's timer fall due within a second of a burst of allocation instead of after minutes.
const bool collectorTimerSoon = ::setenv("JSC_percentCPUPerMBForFullTimer", "1000", 1) == 0;

} // namespace

TEST(MathJSEngine, LivesOnAThreadWhoseEventLoopRuns)
{
    ASSERT_TRUE(collectorTimerSoon);
    EngineResult answer = EngineResult::empty();
    std::thread([&] {
        // What Qt's and GTK's event loops do on a thread of their own.
        GMainContext* loop = g_main_context_new();
        g_main_context_push_thread_default(loop);
        {
            MathJSEngine engine;
            for (int i = 0; i < 300; ++i)
                engine.assign("v" + std::to_string(i), "(" + std::to_string(i) + " + 0.5) km * 12 / 7");
            // Several times the timer's period.
            auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
            while (std::chrono::steady_clock::now() < until) {
                if (!g_main_context_iteration(loop, false))
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            answer = engine.assign("x", "2 + 3");
        }
        g_main_context_pop_thread_default(loop);
        g_main_context_unref(loop);
    }).join();
    EXPECT_EQ(answer, EngineResults::number("5"));
}
