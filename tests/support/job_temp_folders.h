#pragma once
// The browsers' temporary folders of recheck jobs, found by the note inside
// each that names its job file: for tests that must tell their own jobs'
// folders from those of other programs of the same user.

#include <filesystem>
#include <string>
#include <vector>

#include "platform/private_temp.h"
#include "support/test_support.h"

namespace bvtest {

// The folders in this user's private temp folders whose note names a job in
// the temp folder `tempDir`.
inline std::vector<std::string> JobTempFoldersOf(const std::string& tempDir) {
    namespace fs = std::filesystem;
    std::vector<std::string> found;
    for (const std::string& folder : PrivateTempFolders()) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const std::string note = entry.path().string() + "/bvjob";
            if (entry.path().filename().string().starts_with("bv") && fs::exists(note) &&
                ReadFileBytes(note).starts_with(tempDir + "/"))
                found.push_back(entry.path().string());
        }
    }
    return found;
}

}  // namespace bvtest
