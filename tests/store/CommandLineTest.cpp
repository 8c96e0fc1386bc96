#include "store/CommandLine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(CommandLine, ReadsWhatTheArgumentsAsk)
{
    using Action = CommandLine::Action;
    struct Case {
        std::vector<std::string> arguments;
        Action action;
        std::string problem = {};
    };
    const std::vector<Case> cases {
        {{}, Action::OpenWindow},
        {{"--quick-calc"}, Action::OpenWindow},
        {{"-uitesting", "-uitesting-store", "ui-1", "-uitesting-reset", "-uitesting-tour"}, Action::OpenWindow},
        // A test store's name is the switch's value, whatever it looks like.
        {{"-uitesting", "-uitesting-store", "--help"}, Action::OpenWindow},
        // Qt's own options, with their values.
        {{"-platform", "offscreen", "--style=Fusion", "-reverse", "--display", ":1"}, Action::OpenWindow},
        {{"calculate", "2 + 2"}, Action::Calculate},
        {{"calculate"}, Action::Calculate}, // the command itself says what it lacks
        {{"--help"}, Action::Help},
        {{"-h"}, Action::Help},
        {{"--quick-calc", "--help"}, Action::Help},
        {{"--version"}, Action::Version},
        {{"--frobnicate"}, Action::Wrong, "numbrook: unknown option '--frobnicate'"},
        {{"-x"}, Action::Wrong, "numbrook: unknown option '-x'"},
        {{"--help=yes"}, Action::Wrong, "numbrook: unknown option '--help=yes'"},
        {{"--quick-calc", "--uitesting"}, Action::Wrong, "numbrook: unknown option '--uitesting'"},
        {{"calcualte", "2 + 2"}, Action::Wrong, "numbrook: unknown command 'calcualte'"},
        {{"--quick-calc", "calculate", "1"}, Action::Wrong, "numbrook: unknown command 'calculate'"},
        {{"-platform", "offscreen", "notes.md"}, Action::Wrong, "numbrook: unknown command 'notes.md'"},
    };
    for (const auto& [arguments, action, problem] : cases) {
        SCOPED_TRACE(testing::PrintToString(arguments));
        CommandLine::Reading reading = CommandLine::read(arguments);
        EXPECT_EQ(reading.action, action);
        EXPECT_EQ(reading.problem, problem);
    }
}

TEST(CommandLine, UsageNamesEveryForm)
{
    const std::string usage = CommandLine::usage();
    EXPECT_TRUE(usage.starts_with("Usage: numbrook\n")) << usage;
    for (const char* form : {"numbrook --quick-calc\n", "numbrook calculate TEXT\n", "numbrook calculate -   ",
             "numbrook --help | --version\n"})
        EXPECT_NE(usage.find("       " + std::string(form)), std::string::npos) << form;
}
