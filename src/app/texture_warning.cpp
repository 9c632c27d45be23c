/*
 * Diagnoses the texture file and words the outcome as one line with its newline, or as an empty
 * string when the file opens without problems. A file that opens gets its problems listed;
 * otherwise the line gives the reason it could not be opened, for each place when several were
 * tried, and ends with the consequence.
 */
#include "app/texture_warning.h"

#include <unistd.h>

#include <climits>

#include "driver/frame_loop.h"
#include "image/pcx_diagnosis.h"

std::string textureWarning(const std::string& file, const std::vector<std::string>& tried,
                           const std::string& consequence) {
    const PcxDiagnosis diagnosis = diagnosePcxFile(file.c_str());
    std::string line = "texspin: warning: ";
    if (diagnosis.opened) {
        if (diagnosis.problems.empty()) return {};
        line += "the texture '" + file + "': ";
        for (std::size_t i = 0; i < diagnosis.problems.size(); ++i)
            line += (i == 0 ? "" : "; ") + diagnosis.problems[i];
        return line + "\n";
    }
    if (tried.size() < 2) {
        line += "cannot load the texture '" + file + "': " + diagnosis.openFailure;
    } else {
        line += "cannot load the texture; tried";
        for (std::size_t i = 0; i < tried.size(); ++i) {
            line += (i == 0 ? " '" : ", '") + tried[i] + "'";
            char here[PATH_MAX];
            // The bare name is relative, so the current folder is added to show where it was
            // looked for; when getcwd fails, the folder is left out.
            if (tried[i] == kTextureName && getcwd(here, sizeof here)) line += " in " + std::string(here);
            // The diagnosis above already holds the reason for file; the other places are asked
            // for theirs here.
            const std::string failure =
                tried[i] == file ? diagnosis.openFailure : pcxOpenFailure(tried[i].c_str());
            if (!failure.empty()) line += " (" + failure + ")";
        }
    }
    return line + "; " + consequence + ", so the picture is black\n";
}
