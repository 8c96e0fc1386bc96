#pragma once

#include "CalcCore/Engine.h"
#include "CalcCore/ResultFormatter.h"

#include <memory>
#include <optional>

// What every evaluation of the application starts from, in the windows and in `numbrook calculate` alike: the
// engine that runs the evaluator scripts, and a formatter for the environment's locale and time zone.
namespace EvaluationDefaults {

std::unique_ptr<Engine> makeEngine();

// The environment's locale and time zone, with `grouping` and at most `decimals` fraction digits (automatic when
// none).
ResultFormatter localFormatter(
    ResultFormatter::Grouping grouping = ResultFormatter::Grouping::System, std::optional<int> decimals = std::nullopt);

} // namespace EvaluationDefaults
