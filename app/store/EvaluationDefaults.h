#pragma once

#include "CalcCore/engine/Engine.h"
#include "CalcCore/format/ResultFormatter.h"

#include <memory>
#include <optional>

// What every evaluation of the application starts from, in the windows and in `numbrook calculate` alike: the
// engine that runs the evaluator scripts, and a formatter for the environment's locale and time zone.
namespace EvaluationDefaults {

// Every engine of the application: notebooks are mostly plain sums, dates and the units the unit table answers, so
// math.js waits until a line needs it, and an engine that never needs it costs a few megabytes instead of some
// thirty.
std::unique_ptr<Engine> makeEngineLoadingMathWhenNeeded();

// The environment's locale and time zone, with `grouping` and at most `decimals` fraction digits (automatic when
// none).
ResultFormatter localFormatter(
    ResultFormatter::Grouping grouping = ResultFormatter::Grouping::System, std::optional<int> decimals = std::nullopt);

} // namespace EvaluationDefaults
