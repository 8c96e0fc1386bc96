#pragma once

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <system_error>

#include <unistd.h>

// The installation's programs, found from the running program's own path. Standard C++ alone, so that the launcher
// every start goes through loads no other library.
namespace ProgramPaths {

// In libexec/: the window, and the command line's answers (calculate, the usage, the version).
inline constexpr std::string_view windowedApplication = "numbrook-app";
inline constexpr std::string_view commandLine = "numbrook-command";

// The program `name` in libexec/ beside the folder of this program, whose own absolute path is read from `selfLink`.
// Empty, with `error` saying why, when that path cannot be read or is not absolute: a path relative to the current
// folder could start any program of that name.
inline std::filesystem::path inLibexec(
    std::string_view name, std::string* error, const std::filesystem::path& selfLink = "/proc/self/exe")
{
    std::error_code failure;
    std::filesystem::path self = std::filesystem::read_symlink(selfLink, failure);
    if (failure) {
        *error = "can't read its own path from " + selfLink.string() + ": " + failure.message();
        return {};
    }
    if (!self.is_absolute()) {
        *error = "its own path " + self.string() + " is not absolute";
        return {};
    }
    return self.parent_path().parent_path() / "libexec" / name;
}

// Replaces this process with the program `name` in libexec/, with the same arguments; returns only when that fails,
// with the exit status to end with, having said why.
inline int runInstead(std::string_view name, char* argv[])
{
    std::string error;
    const std::filesystem::path program = inLibexec(name, &error);
    if (program.empty()) {
        std::cerr << "Couldn't start Numbrook: " << error << "\n";
        return 1;
    }
    execv(program.c_str(), argv);
    std::cerr << "Couldn't start " << program.string() << ": " << std::strerror(errno) << "\n";
    return 1;
}

} // namespace ProgramPaths
