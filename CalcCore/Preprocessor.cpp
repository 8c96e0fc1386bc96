#include "CalcCore/Preprocessor.h"

// FIXME: stand-in that leaves every line as written, until the rewrite rules land.
std::string Preprocessor::process(std::string_view text)
{
    return std::string(text);
}
