// Which texture file the program reads: --texture, the current folder, the installed copy.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "app/texture_lookup.h"
#include "app/texture_warning.h"
#include "test_files.h"

namespace {

namespace fs = std::filesystem;

// Runs the lookup inside a scratch folder made the current one, and goes back afterwards.
class InFolder {
  public:
    // back_ is read in the initialiser list, before the body changes folder, so it holds the
    // folder to return to. Clearing dir_ first keeps files left under the same name from counting
    // as present.
    explicit InFolder(const std::string& name) : dir_(tempPath(name)), back_(fs::current_path()) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        fs::current_path(dir_);
    }
    // Leaves the folder before deleting it, so the process never stands in a removed folder. This
    // also runs when a failed ASSERT returns early from a test.
    ~InFolder() {
        fs::current_path(back_);
        fs::remove_all(dir_);
    }
    // A copy would delete the same folder a second time and change the current folder once more.
    InFolder(const InFolder&) = delete;
    InFolder& operator=(const InFolder&) = delete;
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

  private:
    fs::path dir_;
    fs::path back_;
};

// Only the presence of a file counts, not what it holds.
void touch(const std::string& path) {
    // The temporary stream creates the file and closes it at the end of the statement. It does not
    // create missing parent folders.
    std::ofstream{path};
}

// One row of the table: which files exist, what the lookup is told, and what it must answer. The
// places are labels because the real paths depend on the scratch folder, which is made anew for
// each row.
struct Case {
    const char* name;
    bool given;          // --texture given.pcx
    bool givenPresent;   // given.pcx exists
    bool herePresent;    // s_brivel.pcx in the current folder
    // When false, the lookup gets an empty string as its installed path.
    bool installedKnown; // the program found its own folder
    bool installedPresent;
    const char* expectedFile; // "given", "here" or "installed"
    // In the order of trying, since the vectors are compared element by element.
    std::vector<const char*> expectedTried;
};

TEST(TextureLookup, OrderOfPlaces) {
    const std::vector<Case> cases = {
        {"given wins over both", true, true, true, true, true, "given", {"given"}},
        {"given wins even when missing", true, false, true, true, true, "given", {"given"}},
        {"current folder before installed", false, false, true, true, true, "here", {"here"}},
        {"current folder alone", false, false, true, true, false, "here", {"here"}},
        {"installed when the folder has none",
         false,
         false,
         false,
         true,
         true,
         "installed",
         {"here", "installed"}},
        {"none: the demo's own name, both tried",
         false,
         false,
         false,
         true,
         false,
         "here",
         {"here", "installed"}},
        {"program not found: current folder only",
         false,
         false,
         false,
         false,
         false,
         "here",
         {"here"}},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own folder, lookup-0 to lookup-6, which is removed at the end of the
        // loop body, so no file from one row is seen by the next.
        const InFolder folder("lookup-" + std::to_string(index++));
        const std::string given = folder.path("given.pcx");
        // Made for each row, even when the installed copy is absent, because touch needs the
        // folder to exist.
        fs::create_directories(folder.path("share"));
        const std::string installed = folder.path("share/s_brivel.pcx");
        if (c.givenPresent) touch(given);
        if (c.herePresent) touch(folder.path(kTextureName));
        if (c.installedPresent) touch(installed);

        // Turns a label into the path the lookup should report. "here" is the bare file name,
        // relative to the current folder, while the other two are built from the scratch folder's
        // path.
        const auto place = [&](const std::string& which) {
            return which == "given"  ? given
                   : which == "here" ? std::string(kTextureName)
                                     : installed;
        };
        // The two flags act apart from the files: "given wins even when missing" passes a path to
        // nothing and still expects that path back, with no other place tried.
        const TextureLookup lookup = findTexture(c.given ? std::optional(given) : std::nullopt,
                                                 c.installedKnown ? installed : "");
        EXPECT_EQ(lookup.file, place(c.expectedFile));
        std::vector<std::string> tried;
        for (const char* which : c.expectedTried) tried.push_back(place(which));
        // For the row where nothing exists, file is the bare s_brivel.pcx and tried holds that
        // name followed by the share/ path.
        EXPECT_EQ(lookup.tried, tried);
    }
}

// One line naming every place, the current folder by its full path.
TEST(TextureLookup, WarningNamesEveryPlace) {
    const InFolder folder("lookup-warning");
    // Asked of the system after the change of folder, because the current path can be spelled
    // differently from the one built by tempPath, for instance where a symbolic link is resolved.
    const std::string here = fs::current_path().string();
    // Neither file may exist for this text to match: the scratch folder is empty, and the /opt
    // path must be absent on the machine running the test.
    EXPECT_EQ(textureWarning(kTextureName, {kTextureName, "/opt/t/share/texspin/s_brivel.pcx"},
                             "running without it"),
              "texspin: warning: cannot load the texture; tried 's_brivel.pcx' in " + here +
                  " (there is no such file), '/opt/t/share/texspin/s_brivel.pcx' (there is no "
                  "such file); running without it, so the picture is black\n");
    // With a single place the wording is shorter: no "tried" and no folder after the name.
    EXPECT_EQ(textureWarning("x.pcx", {"x.pcx"}, "drawing without it"),
              "texspin: warning: cannot load the texture 'x.pcx': there is no such file; "
              "drawing without it, so the picture is black\n");
    // The installed copy is there but is a folder: each place with its own reason.
    fs::create_directories("share/s_brivel.pcx");
    // The relative share/ path lands in the scratch folder, so it goes away with it. The first
    // place is still missing, which gives two different reasons in one line.
    EXPECT_EQ(textureWarning("share/s_brivel.pcx", {kTextureName, "share/s_brivel.pcx"},
                             "running without it"),
              "texspin: warning: cannot load the texture; tried 's_brivel.pcx' in " + here +
                  " (there is no such file), 'share/s_brivel.pcx' (it is a folder); running "
                  "without it, so the picture is black\n");
}

} // namespace
