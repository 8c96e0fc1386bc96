#include "store/ProgramPaths.h"

#include <string_view>

// `numbrook`, which every start goes through. Opening the window is the start people wait on, so it goes straight to
// the windowed application, without first loading the engine's libraries that only the command line needs; every
// other command line goes to the command line's program, which answers it or hands it on to the window.
int main(int argc, char* argv[])
{
    const bool opensWindow = argc == 1 || (argc == 2 && std::string_view(argv[1]) == "--quick-calc");
    return ProgramPaths::runInstead(opensWindow ? ProgramPaths::windowedApplication : ProgramPaths::commandLine, argv);
}
