// The user's data stays the user's: a per-user data folder that the program
// makes is closed to other accounts, and so is everything written there in a
// first session (a check with a browser recheck and its job file, a report,
// the exclusion list, the error log, the last status and the settings at the
// close). In the portable mode the data lives in the program folder for every
// account, and modes follow the umask.

#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/check/check_lock.h"
#include "engine/check/check_test_world.h"
#include "engine/sources/bookmark_list.h"
#include "engine/sources/bookmark_rows.h"
#include "engine/sources/exclusion_list.h"
#include "engine/sources/source_names.h"
#include "foundation/shell_open.h"
#include "main_window_fixture.h"

namespace {

namespace fs = std::filesystem;

struct TEntry {
    bool folder = false;
    mode_t mode = 0;
};

// Every entry below the folder (the folder included), by path.
std::map<std::string, TEntry> EntriesBelow(const std::string& folder) {
    std::map<std::string, TEntry> entries;
    struct stat st {};
    if (::lstat(folder.c_str(), &st) == 0) entries[folder] = {S_ISDIR(st.st_mode), st.st_mode & 07777};
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (::lstat(it->path().c_str(), &st) == 0) entries[it->path()] = {S_ISDIR(st.st_mode), st.st_mode & 07777};
    return entries;
}

// The lines "<octal mode> <d|f> <path>" that the stand-in helper wrote.
std::map<std::string, TEntry> EntriesListed(const std::string& listing) {
    std::map<std::string, TEntry> entries;
    std::istringstream in(listing);
    std::string mode, kind, path;
    while (in >> mode >> kind && std::getline(in >> std::ws, path))
        entries[path] = {kind == "d", static_cast<mode_t>(std::stoul(mode, nullptr, 8))};
    return entries;
}

struct TModesCase {
    const char* what;
    const char* commonIni;  // bvcommon.ini beside the program; nullptr: none
    mode_t folderMode;
    mode_t fileMode;
};

class PrivateDataFolder : public bvtest::MainWindowTest, public ::testing::WithParamInterface<TModesCase> {
protected:
    void SetUp() override {
        previousMask_ = ::umask(022);
        MainWindowTest::SetUp();
        // The close of an earlier case switched the reporter to its
        // terminate mode, which shows no dialog.
        MyExcept->ShowDialog = true;
        // A first start: no config folder yet, a program folder open to all.
        QDir(QString::fromStdString(env.Config())).removeRecursively();
        ::chmod(env.ProgramFolder().c_str(), 0755);
        previousOpener_ = SetDocumentOpener([this](const QUrl& url) {
            opened.push_back(url.toLocalFile().toStdString());
            return true;
        });
    }
    void TearDown() override {
        SetDocumentOpener(std::move(previousOpener_));
        MainWindowTest::TearDown();
        ::umask(previousMask_);
    }

    // A helper that lists the data folder, with modes, while its job is
    // there, then ends without a result.
    std::string UseListingHelper() {
        const std::string helper = env.ProgramFolder() + "/bvedge";
        const std::string listing = env.Dir().File("listing");
        // The job arrives as /cmd="<job file>"; the data folder holds its
        // temp folder. The listing is written outside it.
        const std::string body = R"sh(job=${1#/cmd=}; job=${job#\"}; job=${job%\"}
find "$(dirname "$(dirname "$job")")" -printf '%m %y %p\n' > "$LISTING.part"
mv "$LISTING.part" "$LISTING"
)sh";
        bvtest::WriteFileBytes(helper, "#!/bin/sh\nLISTING='" + listing + "'\n" + body);
        ::chmod(helper.c_str(), 0755);
        return listing;
    }

    bvtest::QuickClients clients;
    bvtest::THttpTestServer server;
    std::vector<std::string> opened;

private:
    mode_t previousMask_ = 0;
    TDocumentOpener previousOpener_;
};

TEST_P(PrivateDataFolder, EverythingTheFirstSessionWritesHasTheModesOfItsMode) {
    const TModesCase& c = GetParam();
    if (c.commonIni != nullptr) env.WriteCommonIni(c.commonIni);
    const std::string listing = UseListingHelper();
    server.Answer("/ok", bvtest::THttpScript::Response(200, {"Content-Type: text/html"}, bvtest::NormalPage()));

    Open();
    const std::string data = Engine().DataDir;
    ASSERT_EQ(data, c.commonIni == nullptr ? env.AppDataFolder() : env.ProgramFolder());

    // A browser source, whose results are kept at the close; one of its
    // links fails and is rechecked through the helper and its job file.
    Engine().CurrentSource = std::string(kSourceChrome);
    AddBookmark("", server.Url("/ok"), "fine", "", "", "");
    AddBookmark("", server.Url("/gone"), "gone", "", "", "");
    window->ActionCheckAll->trigger();
    ASSERT_TRUE(bvtest::WaitWithEvents([] { return !Engine().IsCheckRunning; }, 60000));
    ASSERT_TRUE(fs::exists(listing)) << "the recheck did not run";
    window->ActionReport->trigger();
    ASSERT_EQ(opened.size(), 1u);
    AddToExclusionList(server.Url("/gone"));
    // A failing command handler: its report goes to the error log.
    QTimer::singleShot(0, window.get(), [] { throw std::runtime_error("handler failed"); });
    ASSERT_TRUE(bvtest::WaitInLoop([this] { return !crashReports.empty(); }, 5000));
    bvtest::SaveScreenshot(window.get(), std::string("private_data_folder_") + c.what);
    ASSERT_TRUE(CloseWindow());

    // What the program made: in the program folder, the folder itself and
    // what the test put there are not the program's.
    const auto madeByTheProgram = [&](std::map<std::string, TEntry> entries) {
        if (c.commonIni != nullptr)
            for (const char* ours : {"", "/bvcommon.ini", "/bvedge"}) entries.erase(data + ours);
        return entries;
    };
    const std::map<std::string, TEntry> written =
        madeByTheProgram(EntriesBelow(c.commonIni == nullptr ? env.Config() + "/tollav" : data));
    for (const char* name :
         {"/brokvine.ini", "/exclusions.dat", "/brokvine.err", "/temp", "/report", "/edgedata", "/data"})
        EXPECT_TRUE(written.count(data + name)) << name;
    EXPECT_TRUE(written.count(opened[0])) << opened[0];
    const auto lastStatus = std::find_if(written.begin(), written.end(),
                                         [&](const auto& e) { return e.first.rfind(data + "/data/", 0) == 0; });
    EXPECT_NE(lastStatus, written.end()) << "no last-status file";
    // While the helper ran: its job file in the temp folder.
    const std::map<std::string, TEntry> atJob = madeByTheProgram(EntriesListed(bvtest::ReadFileBytes(listing)));
    const auto job = std::find_if(atJob.begin(), atJob.end(), [&](const auto& e) {
        return e.first.rfind(data + "/temp/", 0) == 0 && e.first.ends_with(".ini");
    });
    ASSERT_NE(job, atJob.end()) << bvtest::ReadFileBytes(listing);

    for (const auto& entries : {written, atJob})
        for (const auto& [path, entry] : entries)
            EXPECT_EQ(entry.mode, entry.folder ? c.folderMode : c.fileMode) << path;
}

INSTANTIATE_TEST_SUITE_P(Modes, PrivateDataFolder,
                         ::testing::Values(TModesCase{"per-user", nullptr, 0700, 0600},
                                           TModesCase{"portable", "[general]\r\nPortable=1\r\n", 0755, 0644},
                                           TModesCase{"single-user", "[general]\r\nMultiUser=0\r\n", 0755, 0644}),
                         [](const auto& info) {
                             std::string name = info.param.what;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

}  // namespace

int main(int argc, char** argv) {
    return bvtest::RunMainWindowTests(argc, argv, [] { bvtest::InitHttpTestProcess(); });
}
