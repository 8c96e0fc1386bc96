#pragma once

#include <string>
#include <string_view>

// Rewrites a line written in plain words ("20% of rent", "5 km to mi", "3pm UTC in Tokyo") into one evaluator
// expression. Never fails: text it cannot improve is left as written.
class Preprocessor {
public:
    static std::string process(std::string_view text);

private:
    struct Line;
    static void rewriteFinance(Line& line);
};
