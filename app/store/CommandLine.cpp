#include "store/CommandLine.h"

#include "store/AppPaths.h"
#include "store/CalculateIntent.h"

#include <algorithm>
#include <array>
#include <ostream>

namespace {

// The windowed application's own switches: the first reads a test store's name after it.
constexpr std::array<std::string_view, 4> windowSwitches {
    "--quick-calc", "-uitesting-store", "-uitesting-reset", "-uitesting-tour"};
constexpr std::string_view uiTesting = "-uitesting";
constexpr std::string_view storeSwitch = "-uitesting-store";

// The options that Qt reads from any application's command line, written with one dash or two.
constexpr std::array<std::string_view, 5> qtSwitches {"-reverse", "-widgetcount", "-nograb", "-dograb", "-sync"};
// Those that take a value, after a space or an "=".
constexpr std::array<std::string_view, 13> qtValueOptions {"-platform", "-platformpluginpath", "-platformtheme",
    "-plugin", "-qwindowgeometry", "-qwindowicon", "-qwindowtitle", "-session", "-display", "-geometry", "-style",
    "-stylesheet", "-qmljsdebugger"};

bool contains(const auto& list, std::string_view word)
{
    return std::find(list.begin(), list.end(), word) != list.end();
}

std::string quoted(std::string_view argument)
{
    return "'" + std::string(argument) + "'";
}

} // namespace

std::string CommandLine::usage()
{
    return std::string("Usage: numbrook\n"
                       "       numbrook --quick-calc\n"
                       "       ")
        + CalculateIntent::usageForms
        + "       numbrook --help | --version\n"
          "\n"
          "numbrook alone opens the notebook window (of the copy already running, if any).\n"
          "--quick-calc opens or closes the quick calculator, starting the app if needed.\n"
          "calculate prints the answer of TEXT, one or more notebook lines, in the terminal.\n";
}

CommandLine::Reading CommandLine::read(const std::vector<std::string>& arguments)
{
    if (!arguments.empty() && arguments[0] == "calculate")
        return {Action::Calculate};
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument == "--help" || argument == "-h")
            return {Action::Help};
        if (argument == "--version")
            return {Action::Version};
        if (argument == uiTesting || contains(windowSwitches, argument)) {
            if (argument == storeSwitch)
                ++i;
            continue;
        }
        if (!argument.starts_with('-'))
            return {Action::Wrong, "numbrook: unknown command " + quoted(argument)};
        // Qt takes "--platform" for "-platform".
        std::string_view option = argument.starts_with("--") ? argument.substr(1) : argument;
        if (contains(qtSwitches, option) || contains(qtValueOptions, option.substr(0, option.find('=')))) {
            if (option.find('=') == std::string_view::npos && contains(qtValueOptions, option))
                ++i;
            continue;
        }
        return {Action::Wrong, "numbrook: unknown option " + quoted(argument)};
    }
    return {Action::OpenWindow};
}

std::optional<int> CommandLine::answer(
    const std::vector<std::string>& arguments, std::istream& input, std::ostream& output, std::ostream& errors)
{
    const Reading reading = read(arguments);
    switch (reading.action) {
    case Action::OpenWindow:
        return std::nullopt;
    case Action::Calculate: {
        CalculateIntent intent;
        intent.leaveEngineToProcessExit();
        return intent.runCommand(std::vector<std::string>(arguments.begin() + 1, arguments.end()),
            AppPaths::dataDirectory(), input, output, errors);
    }
    case Action::Help:
        output << usage();
        break;
    case Action::Version:
        output << "Numbrook " << NUMBROOK_VERSION << '\n';
        break;
    case Action::Wrong:
        errors << reading.problem << '\n' << usage();
        return 2;
    }
    output.flush();
    return output ? 0 : 1;
}
