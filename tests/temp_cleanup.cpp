// Every scratch file and folder a test process made through tempPath is removed when the
// process's tests end, so that runs leave nothing behind in the temporary folder.
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "test_files.h"

namespace {

struct RemoveScratchFiles final : ::testing::Environment {
    void TearDown() override {
        const std::string prefix = tempPath("");
        const std::filesystem::path folder = std::filesystem::path(prefix).parent_path();
        const std::string name = std::filesystem::path(prefix).filename().string();
        std::error_code ec;
        std::vector<std::filesystem::path> ours;
        for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
            if (entry.path().filename().string().rfind(name, 0) == 0) ours.push_back(entry.path());
        for (const auto& path : ours) std::filesystem::remove_all(path, ec);
    }
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new RemoveScratchFiles);

} // namespace
