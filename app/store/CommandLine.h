#pragma once

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What `numbrook` is asked to do, read from its arguments before anything else starts, so that help, the version,
// a wrong argument and `calculate` are answered in the terminal without a window or a display.
class CommandLine {
public:
    enum class Action {
        OpenWindow, // the windowed application takes the arguments (the quick calculator, test modes, Qt's own)
        Calculate,
        Help,
        Version,
        Wrong,
    };
    struct Reading {
        Action action;
        // For Wrong: the one-line reason.
        std::string problem = {};
    };

    static std::string usage();

    // `arguments` without the program's own name.
    static Reading read(const std::vector<std::string>& arguments);

    // Answers what the terminal can answer and gives the exit status; none when the window is to start. Help and the
    // version go to `output`; a wrong argument's reason and the usage to `errors`, with status 2. `calculate` reads
    // the rate caches of the user's data folder.
    static std::optional<int> answer(
        const std::vector<std::string>& arguments, std::istream& input, std::ostream& output, std::ostream& errors);
};
