// Files written whole or not at all: through a temporary file beside a regular or
// missing path, in place on a device, a FIFO or standard output, through links; and
// nothing the program did not create is ever removed.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/output_file.h"
#include "tests/io_fixture.h"

namespace {

namespace fs = std::filesystem;
using io_fixture::put;
using io_fixture::slurp;
using io_fixture::TempDir;

// At 5000 bytes the text cannot fit under the 1000-byte limit of the disk-full cases, and a lost
// or doubled byte shows as a difference in length.
const std::string kText(5000, 'p');

// The writer handed to write_output: true only when fwrite took every byte. Bytes may still sit in
// the stdio buffer at that moment, so true here does not yet mean that they reached the file.
bool fill_text(std::FILE* f) {
    return std::fwrite(kText.data(), 1, kText.size(), f) == kText.size();
}

// The names in a folder, sorted.
std::string names(const fs::path& dir) {
    std::vector<std::string> v;
    for (const auto& e : fs::directory_iterator(dir)) v.push_back(e.path().filename().string());
    // A directory_iterator gives no fixed order, so the expected strings depend on this sort.
    std::sort(v.begin(), v.end());
    std::string s;
    // The space follows the last name too: one file gives "pipe ", an empty folder gives "".
    for (const auto& n : v) s += n + " ";
    return s;
}

TEST(OutputFile, WrittenWholeWhereverThePathLeads) {
    TempDir dir;
    put(dir / "old.txt", "old");
    ::chmod((dir / "old.txt").c_str(), 0640);
    fs::create_directory(dir / "sub");
    // A relative target is resolved from the folder that holds the link, so the text must arrive
    // in sub; the link to kept.txt below covers an absolute target.
    fs::create_symlink("sub/target.txt", dir / "link.txt");  // to a file not yet there
    put(dir / "sub" / "kept.txt", "old");
    fs::create_symlink(dir / "sub" / "kept.txt", dir / "kept_link.txt");
    const struct {
        const char* what;
        fs::path path, file;  // given; where the text must be
        // The same four rows of names serve each case because the first one creates new.txt and it
        // stays; the rows therefore depend on their order.
        const char* others;   // the folder's names afterwards
    } cases[] = {
        {"a new file", dir / "new.txt", dir / "new.txt",
         "kept_link.txt link.txt new.txt old.txt sub "},
        {"a file replaced", dir / "old.txt", dir / "old.txt",
         "kept_link.txt link.txt new.txt old.txt sub "},
        {"a link to a missing file", dir / "link.txt", dir / "sub" / "target.txt",
         "kept_link.txt link.txt new.txt old.txt sub "},
        {"a link to a file", dir / "kept_link.txt", dir / "sub" / "kept.txt",
         "kept_link.txt link.txt new.txt old.txt sub "},
    };
    for (const auto& c : cases) {
        const plat::Result<> r = plat::write_output("the text screen", c.path.string(), fill_text);
        ASSERT_TRUE(r) << c.what << ": " << r.refusal().line;
        EXPECT_EQ(slurp(c.file), kText) << c.what;
        EXPECT_EQ(names(dir.path), c.others) << c.what;
    }
    // is_symlink looks at the link itself. A temporary file renamed over the link, not over its
    // target, would leave a regular file here.
    EXPECT_TRUE(fs::is_symlink(dir / "link.txt"));
    EXPECT_TRUE(fs::is_symlink(dir / "kept_link.txt"));
    // A temporary file for a linked path could be left beside the target, where the listings of
    // the outer folder would miss it.
    EXPECT_EQ(names(dir / "sub"), "kept.txt target.txt ");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "old.txt").c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with the set-id and sticky bits.
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the replaced file keeps its permissions";
}

// A failure leaves what was at the path as it was, and no temporary file behind; a
// device is written in place and never removed.
TEST(OutputFile, AFailedWriteLosesNothing) {
    TempDir dir;
    const fs::path full = io_fixture::full_device(dir.path);
    ASSERT_FALSE(full.empty());
    put(dir / "old.txt", "old");
    fs::create_symlink(full, dir / "to_full");
    const struct {
        const char* what;
        fs::path path;
        long limit;  // a limit on the file size, 0: none
        const char* reason;
    } cases[] = {
        {"a full device", full, 0, "No space left on device"},
        {"a link to a full device", dir / "to_full", 0, "No space left on device"},
        {"a disk that fills, over a file", dir / "old.txt", 1000, "File too large"},
        {"a disk that fills, a new file", dir / "new.txt", 1000, "File too large"},
        {"a missing folder", dir / "none" / "x.txt", 0, "No such file or directory"},
        {"a folder", dir.path, 0, "Is a directory"},
    };
    // Taken after the set-up, so that each failing case must bring back exactly this set of names.
    const std::string before = names(dir.path);
    for (const auto& c : cases) {
        plat::Result<> r;
        {
            // The limit lives only in this block, so it ends before the checks below run.
            std::optional<io_fixture::FileSizeLimit> limit;
            if (c.limit > 0) limit.emplace(c.limit);
            r = plat::write_output("the screenshot", c.path.string(), fill_text);
        }
        ASSERT_FALSE(r) << c.what;
        // The line quotes the path as it was given: for to_full that is the link, not the device
        // behind it.
        EXPECT_EQ(r.refusal().line,
                  "cannot write the screenshot '" + c.path.string() + "': " + c.reason);
        EXPECT_EQ(r.refusal().status, 1);
        EXPECT_EQ(names(dir.path), before) << c.what;
    }
    EXPECT_EQ(slurp(dir / "old.txt"), "old");
    struct stat st {};
    ASSERT_EQ(::stat(full.c_str(), &st), 0);
    // Still a character device, so no regular file was renamed over it.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
}

TEST(OutputFile, AFifoIsWrittenInPlace) {
    TempDir dir;
    const fs::path fifo = dir / "pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string got;
    // Opening a FIFO for reading blocks until a writer opens it, and the other way round, so the
    // reader needs a thread of its own. It ends when the write end is closed; only after the join
    // may got be read.
    std::thread reader([&] { got = slurp(fifo); });
    const plat::Result<> r = plat::write_output("the text screen", fifo.string(), fill_text);
    reader.join();
    ASSERT_TRUE(r) << r.refusal().line;
    EXPECT_EQ(got, kText);
    EXPECT_EQ(names(dir.path), "pipe ");
}

TEST(OutputFile, DashIsStandardOutput) {
    TempDir dir;
    const auto here = fs::current_path();
    // A file wrongly made for the name "-" would land in this empty folder and show in the last
    // check.
    fs::current_path(dir.path);
    ::testing::internal::CaptureStdout();
    const plat::Result<> r = plat::write_output("the text screen", "-", fill_text);
    const std::string out = ::testing::internal::GetCapturedStdout();
    // Restored before the ASSERT, which returns from the test on failure and would leave later
    // tests in this folder.
    fs::current_path(here);
    ASSERT_TRUE(r) << r.refusal().line;
    EXPECT_EQ(out, kText);
    EXPECT_EQ(names(dir.path), "");
}

// A path of one of the run's own open descriptors (/dev/fd/N, /proc/self/fd/N,
// /dev/stdout) is written where the descriptor stands: into its pipe, or into its file
// at its offset, never through a temporary file beside what the link's text names.
TEST(OutputFile, ADescriptorsPathIsWrittenWhereItStands) {
    TempDir dir;
    int pipe_fds[2];
    ASSERT_EQ(::pipe(pipe_fds), 0);
    const int log = ::open((dir / "log").c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
    ASSERT_GE(log, 0);
    ASSERT_EQ(::write(log, "kept ", 5), 5);
    struct stat before {};
    ASSERT_EQ(::stat((dir / "log").c_str(), &before), 0);
    const std::string w = std::to_string(pipe_fds[1]), l = std::to_string(log);
    for (const std::string& path : {"/dev/fd/" + w, "/proc/self/fd/" + w}) {
        EXPECT_EQ(plat::output_descriptor(path), pipe_fds[1]) << path;
        std::string got;
        std::thread reader([&] {
            char buf[8192];
            while (got.size() < kText.size()) {
                const ssize_t n = ::read(pipe_fds[0], buf, sizeof buf);
                if (n <= 0) break;
                got.append(buf, static_cast<std::size_t>(n));
            }
        });
        const plat::Result<> r = plat::write_output("the screenshot", path, fill_text);
        reader.join();
        ASSERT_TRUE(r) << path << ": " << r.refusal().line;
        EXPECT_EQ(got, kText) << path;
    }
    const plat::Result<> r = plat::write_output("the screenshot", "/dev/fd/" + l, fill_text);
    ASSERT_TRUE(r) << r.refusal().line;
    EXPECT_EQ(slurp(dir / "log"), "kept " + kText);
    struct stat after {};
    ASSERT_EQ(::stat((dir / "log").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(names(dir.path), "log ");
    EXPECT_EQ(plat::output_descriptor("-"), STDOUT_FILENO);
    EXPECT_EQ(plat::output_descriptor((dir / "log").string()), -1);
    EXPECT_EQ(plat::output_descriptor("/dev/fd/999"), -1);  // not open
    ::close(log);
    ::close(pipe_fds[0]);
    ::close(pipe_fds[1]);
}

}  // namespace
