// The save-file operations on real files: missing, short and long files,
// the per-game name, and writes that fail.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "host/common/save_files.h"
#include "support/files.h"

namespace {

// Points the global path buffers the save functions work from at a temporary folder. Console files
// and cartridge saves share that folder here, so a test can look at both through dir.
class SaveFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Paths are built from these prefixes; a directory prefix keeps the
    // files in this test's folder.
    std::snprintf(boot_path, sizeof boot_path, "%s/", dir.path().c_str());
    std::snprintf(save_dir, sizeof save_dir, "%s/", dir.path().c_str());
    set_roms_name("roms/game.ws");
  }
  // The buffers outlive the test, so they are emptied to keep later tests from using a folder that
  // dir's destructor is about to remove.
  void TearDown() override {
    boot_path[0] = save_dir[0] = roms_name[0] = '\0';
  }
  // Bytes step by 13 and wrap at 256: seed 1 gives 1, 14, 27. Different seeds give different
  // contents at the same offset, which tells old data from new.
  static std::vector<uint8_t> pattern(size_t n, int seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>(i * 13 + seed);
    return v;
  }
  TempDir dir;
};

// Success (1) needs a file at least as long as the buffer. A short file returns 0, yet its bytes
// are still loaded; the 300-byte case changes the first 300 bytes and leaves the other 724 alone.
TEST_F(SaveFiles, LoadKeepsWhatTheFileDoesNotCover) {
  const struct {
    const char* name;
    int fileSize;  // -1: no file
    int result;
  } cases[] = {{"missing", -1, 0}, {"empty", 0, 0}, {"short", 300, 0}, {"exact", 1024, 1}, {"long", 5000, 1}};
  for (const auto& c : cases) {
    const auto file = pattern(c.fileSize < 0 ? 0 : static_cast<size_t>(c.fileSize), 1);
    // Files of the previous case must go, or the "missing" case would depend on the order of the
    // table.
    std::filesystem::remove(dir.file("swan.eep"));
    std::filesystem::remove(dir.file("game.srm"));
    if (c.fileSize >= 0) {
      write_file(dir.file("swan.eep"), file);
      write_file(dir.file("game.srm"), file);
    }
    for (int kind = 0; kind < 2; ++kind) {
      // The filler marks bytes the read has not touched.
      std::vector<uint8_t> buffer(1024, 0xA5);
      const int got = kind == 0 ? read_console_file("swan.eep", buffer.data(), buffer.size())
                                : read_cartridge_save(buffer.data(), buffer.size());
      EXPECT_EQ(got, c.result) << c.name << " " << kind;
      // A 5000-byte file loads 1024 bytes, an empty or missing one none.
      const size_t loaded = std::min<size_t>(file.size(), buffer.size());
      EXPECT_TRUE(std::equal(buffer.begin(), buffer.begin() + static_cast<long>(loaded), file.begin()))
          << c.name << " " << kind;
      EXPECT_TRUE(std::all_of(buffer.begin() + static_cast<long>(loaded), buffer.end(),
                              [](uint8_t b) { return b == 0xA5; }))
          << c.name << " " << kind;
    }
  }
  // The 5000-byte file of the last case is still there, so the 0 comes from the null buffer and
  // not from a missing file.
  EXPECT_EQ(read_console_file("swan.eep", nullptr, 10), 0);
}

TEST_F(SaveFiles, SaveReplacesTheWholeFileWithTheCreationMask) {
  // The old file is four times as long as the new data, so a write that did not shorten it would
  // show in the comparison.
  write_file(dir.file("game.srm"), pattern(32 * 1024, 2));
  const auto data = pattern(8 * 1024, 3);
  // The mask is fixed for the expected mode, 0666 without 022 being 0644, and put back afterwards
  // because it belongs to the whole process.
  const mode_t old = umask(022);
  EXPECT_EQ(write_cartridge_save(data.data(), data.size()), 1);
  umask(old);
  EXPECT_EQ(read_file(dir.file("game.srm")), data);
  EXPECT_EQ(std::string(sram_path), dir.file("game.srm"));
  struct stat st;
  ASSERT_EQ(stat(dir.file("game.srm").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0644u);
  // No temporary file is left beside it.
  int entries = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) entries += e.is_regular_file();
  EXPECT_EQ(entries, 1);
}

TEST_F(SaveFiles, CartridgeNameComesFromTheImageFileName) {
  const struct {
    const char* image;
    const char* name;
  } cases[] = {
      {"game.ws", "game"},           {"/a/b/game.zip", "game"},       {"dir.v2/game", "game"},
      {"My Game (J).wsc", "My Game (J)"}, {"-dash.ws", "-dash"},     {"two.dots.ws", "two.dots"},
      {".hidden", ".hidden"},        {"\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0.ws", "\xe3\x82\xb2\xe3\x83\xbc\xe3\x83\xa0"},
  };
  const auto data = pattern(128, 4);
  // Just the last extension goes, and a dot counts only in the file name and not at its start:
  // "dir.v2/game" gives "game", "two.dots.ws" gives "two.dots", and ".hidden" stays whole.
  // Non-ASCII bytes pass through unchanged.
  for (const auto& c : cases) {
    ASSERT_EQ(set_roms_name(c.image), 1) << c.image;
    EXPECT_STREQ(roms_name, c.name);
    ASSERT_EQ(write_cartridge_save(data.data(), data.size()), 1) << c.image;
    EXPECT_EQ(read_file(dir.file(std::string(c.name) + ".srm")), data) << c.image;
  }
}

TEST_F(SaveFiles, NameTooLongForThePathIsRefusedWithOneLine) {
  const std::string image = std::string(2000, 'n') + ".ws";
  testing::internal::CaptureStderr();
  // After the refusal the read and the write must fail as well, instead of using an old or empty
  // name; the three calls together print one line.
  EXPECT_EQ(set_roms_name(image.c_str()), 0);
  uint8_t data[16] = {};
  EXPECT_EQ(write_cartridge_save(data, sizeof data), 0);
  EXPECT_EQ(read_cartridge_save(data, sizeof data), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_FALSE(file_exists(dir.file(".srm")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 0);
  // A long file name, as long as the path allows, still works.
  const std::string longest = std::string(SAVE_PATH_SIZE - 5 - std::strlen(save_dir), 'x');
  // The 5 taken off leaves room for ".srm" and the terminating zero, so prefix, name and extension
  // fill the path buffer exactly.
  EXPECT_EQ(set_roms_name((longest + ".ws").c_str()), 1);
  EXPECT_EQ(std::strlen(roms_name), longest.size());
}

// Runs fn in a child process without root's power over file permissions
// (when the tests run as root), returning fn's result; stderr of the child
// goes to errPath.
int run_unprivileged(const std::string& errPath, int (*fn)()) {
  // Text still buffered at the fork would exist in both processes and could be written twice.
  std::fflush(stderr);
  pid_t pid = fork();
  if (pid == 0) {
    FILE* err = std::freopen(errPath.c_str(), "w", stderr);
    if (!err) _exit(100);
    // The group is changed first, because a process that has given up the root user may no longer
    // change it. Codes 100 and 101 stand apart from fn's own results.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(101);
    const int result = fn();
    std::fflush(stderr);
    // _exit leaves out the exit handlers and static destructors inherited from the test program.
    _exit(result);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST_F(SaveFiles, FailedWriteKeepsTheOldFileAndPrintsOneLine) {
  TempDir outside;  // for the child's stderr, writable by everyone
  // The child may run as another user, who must be able to create err.txt here and to pass through
  // dir to the locked folder.
  std::filesystem::permissions(outside.path(), std::filesystem::perms::all);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  const std::string locked = dir.file("locked");
  std::filesystem::create_directory(locked);
  const auto old = pattern(1024, 5);
  write_file(locked + "/swan.eep", old);
  write_file(locked + "/game.srm", old);
  // Set after the old saves are in place: without write permission on the folder no file can be
  // created or renamed in it, even by its owner.
  std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec |
                                           std::filesystem::perms::group_read | std::filesystem::perms::group_exec |
                                           std::filesystem::perms::others_read | std::filesystem::perms::others_exec);
  // Must come before the fork, since the child works on its own copy of these buffers.
  std::snprintf(boot_path, sizeof boot_path, "%s/", locked.c_str());
  std::snprintf(save_dir, sizeof save_dir, "%s/", locked.c_str());

  const int result = run_unprivileged(outside.file("err.txt"), [] {
    static uint8_t fresh[1024];
    std::memset(fresh, 0x11, sizeof fresh);
    // Packs both results into one exit status: 0 when both fail, 1 or 2 when just the cartridge or
    // the console write succeeds, 3 for both.
    return write_console_file("swan.eep", fresh, sizeof fresh) * 2 + write_cartridge_save(fresh, sizeof fresh);
  });
  if (result == 101) GTEST_SKIP() << "running as root and cannot give up root's file permissions";
  EXPECT_EQ(result, 0) << "both writes fail";
  std::ifstream errFile(outside.file("err.txt"));
  std::string err((std::istreambuf_iterator<char>(errFile)), std::istreambuf_iterator<char>());
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << "one line per failed save: " << err;
  EXPECT_NE(err.find("swan.eep"), std::string::npos);
  // The child tried to write 0x11 bytes, so unchanged contents show that neither file was opened
  // for writing and cut short.
  EXPECT_EQ(read_file(locked + "/swan.eep"), old);
  EXPECT_EQ(read_file(locked + "/game.srm"), old);
}

}  // namespace
