#include "store/AppPaths.h"
#include "store/CalculateIntent.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

// The windowed application lives in a binary of its own, so that this one links no GUI libraries and
// `numbrook calculate` starts without loading them.
std::filesystem::path windowedApplication()
{
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return self.parent_path().parent_path() / "libexec" / "numbrook-app";
}

} // namespace

int main(int argc, char* argv[])
{
    // The command answers before any application object exists: no window, no display connection, no plugins.
    if (argc > 1 && std::string_view(argv[1]) == "calculate") {
        return CalculateIntent().runCommand(
            std::vector<std::string>(argv + 2, argv + argc), AppPaths::dataDirectory(), std::cin, std::cout, std::cerr);
    }

    std::string application = windowedApplication().string();
    execv(application.c_str(), argv);
    std::cerr << "Couldn't start " << application << ": " << std::strerror(errno) << "\n";
    return 1;
}
