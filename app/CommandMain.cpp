#include "store/CommandLine.h"
#include "store/ProgramPaths.h"

#include <iostream>
#include <string>
#include <vector>

// The command line's answers, in a program of their own so that it links no GUI libraries and `numbrook calculate`
// starts without loading them. Any other command line goes on to the window.
int main(int argc, char* argv[])
{
    // Help, the version, wrong arguments and `calculate` are answered before any application object exists: no
    // window, no display connection, no plugins.
    if (auto status
        = CommandLine::answer(std::vector<std::string>(argv + 1, argv + argc), std::cin, std::cout, std::cerr))
        return *status;
    return ProgramPaths::runInstead(ProgramPaths::windowedApplication, argv);
}
