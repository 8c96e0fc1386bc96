#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

// The folder holding the engine's scripts and seed tables. The application's bundle is found relative to the
// running executable; tests can hand the engine a folder of their own.
class ResourceBundle {
public:
    explicit ResourceBundle(std::filesystem::path directory);

    // share/numbrook beside the executable's bin folder (build tree and installed layout alike), else the
    // executable's own folder.
    static const ResourceBundle& engine();

    const std::filesystem::path& directory() const { return m_directory; }
    // The path of "name.extension" when that file exists.
    std::optional<std::filesystem::path> path(std::string_view name, std::string_view extension) const;
    // The whole file, or nothing when it is missing or unreadable.
    std::optional<std::string> read(std::string_view name, std::string_view extension) const;

private:
    std::filesystem::path m_directory;
};
