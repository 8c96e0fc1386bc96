#include "store/EvaluationDefaults.h"

#include "CalcCore/engine/MathJSEngine.h"

#include <string>

#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace EvaluationDefaults {

std::unique_ptr<Engine> makeEngineLoadingMathWhenNeeded()
{
    return std::make_unique<MathJSEngine>(MathJSEngine::MathScript::loadedWhenNeeded);
}

ResultFormatter localFormatter(ResultFormatter::Grouping grouping, std::optional<int> decimals)
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString identifier;
    zone->getID(identifier);
    std::string timeZone;
    identifier.toUTF8String(timeZone);
    return ResultFormatter(icu::Locale::getDefault().getName(), timeZone, grouping, decimals);
}

} // namespace EvaluationDefaults
