#pragma once

#include "CalcCore/engine/MathJSEngine.h"

#include <memory>

// The real engine, stopping a runaway line after a fraction of the application's limit, so that tests of runaway
// lines don't wait out the real one.
namespace QuickStopEngine {

// Past the few milliseconds an ordinary line takes once the engine has warmed up, and past the tenth of a second
// that 10,000 nested parentheses take, with room for a busy computer.
inline constexpr double callTimeLimitSeconds = 0.3;

// For tests whose lines either run away or take a few milliseconds: each runaway line waits out only this.
inline constexpr double runawayOnlyLimitSeconds = 0.1;

// An engine whose first lines build the parser's functions and the unit system, which takes longer than the short
// limit (a few hundred milliseconds); the warm-up does that under the real limit first, on a line that the unit table
// leaves to the library.
inline std::unique_ptr<MathJSEngine> make(MathJSEngine::MathScript mathScript = MathJSEngine::MathScript::loadedFirst,
    double limitSeconds = callTimeLimitSeconds)
{
    auto engine = std::make_unique<MathJSEngine>(mathScript);
    engine->evaluate("warm = 10 degC to degF");
    engine->setCallTimeLimit(limitSeconds);
    return engine;
}

} // namespace QuickStopEngine
