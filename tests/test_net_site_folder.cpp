// The page's files a table serves: the site installed beside the program, or under the
// prefix it was built for, taken only where the whole page is.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/network/site_folder.h"

namespace fs = std::filesystem;

namespace {

class NetSiteFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        const char* tmp = std::getenv("TEST_TMPDIR");
        root_ = fs::path(tmp != nullptr ? tmp : "/tmp") /
                ("site-folder-" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "bin");
    }
    void TearDown() override { fs::remove_all(root_); }

    // A page in `folder`: the five files a table serves, or all but `missing`.
    static void page(const fs::path& folder, const std::string& missing = "") {
        fs::create_directories(folder);
        for (const char* f : {"index.html", "page.js", "page.css", "billiard.js", "billiard.wasm"})
            if (f != missing) std::ofstream(folder / f) << f;
    }

    fs::path root_;
};

TEST_F(NetSiteFolder, BesideTheProgramFirstThenThePrefixThenNone) {
    const fs::path exe = root_ / "bin" / "qorin3";
    const fs::path beside = root_ / "share" / "billiard" / "site";
    const fs::path prefix = root_ / "usr" / "share" / "billiard" / "site";
    EXPECT_EQ(plat::net::site_beside(exe, prefix).folder, "");
    page(prefix);
    EXPECT_EQ(plat::net::site_beside(exe, prefix).folder, prefix.string());
    page(beside);
    EXPECT_EQ(plat::net::site_beside(exe, prefix).folder, beside.string());
    // No program's path (it could not be read): the prefix's.
    EXPECT_EQ(plat::net::site_beside({}, prefix).folder, prefix.string());
}

TEST_F(NetSiteFolder, AFolderWithoutTheWholePageIsPassedOver) {
    const fs::path exe = root_ / "bin" / "dorva";
    for (const char* missing :
         {"index.html", "page.js", "page.css", "billiard.js", "billiard.wasm"}) {
        SCOPED_TRACE(missing);
        fs::remove_all(root_ / "share");
        page(root_ / "share" / "billiard" / "site", missing);
        EXPECT_EQ(plat::net::site_beside(exe, root_ / "nowhere").folder, "");
    }
    // A folder where a file should be is no page either.
    fs::remove_all(root_ / "share");
    page(root_ / "share" / "billiard" / "site", "billiard.wasm");
    fs::create_directories(root_ / "share" / "billiard" / "site" / "billiard.wasm");
    EXPECT_EQ(plat::net::site_beside(exe, {}).folder, "");
}

}  // namespace
