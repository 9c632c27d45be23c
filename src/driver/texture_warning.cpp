/*
 * Builds the warning as one line: what could not be loaded, then the caller's consequence.
 */
#include "driver/texture_warning.h"

#include <filesystem>
#include <system_error>

std::string textureWarning(const std::string& file, const std::vector<std::string>& tried,
                           const std::string& consequence) {
    std::string line = "texspin: warning: ";
    // With no entry or just one in tried, the line names file itself.
    if (tried.size() < 2) {
        line += "cannot load the texture '" + file + "'";
    } else {
        line += "cannot load the texture; tried";
        for (std::size_t i = 0; i < tried.size(); ++i) {
            line += (i == 0 ? " '" : ", '") + tried[i] + "'";
            std::error_code ec;
            // The error code keeps a failed lookup from throwing; the folder is then left out.
            const std::filesystem::path here = std::filesystem::current_path(ec);
            if (tried[i] == kTextureName && !ec) line += " in " + here.string();
        }
    }
    return line + "; " + consequence + "\n";
}
