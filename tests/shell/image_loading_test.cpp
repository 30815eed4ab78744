// Cartridge image loading through the real binary: plain files, real zip
// archives built here, and the damaged and lying ones.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>


#include <functional>

#include "host/common/files.h"
#include "shell_util.h"
#include "support/files.h"
#include "support/process.h"
#include "support/zip_builder.h"

namespace {

// Runs the real program on cartridge images it must refuse and on ones it must start, then calls
// the loader directly to compare bytes. A table row carries a function that builds its file at a
// path picked by the test, so it has to be called before the program is started on that path.
// Refused rows share one set of checks: a failing status, the error line on standard output, one
// exact reason on standard error and no data folder. Accepted rows check the frame count and
// whether, and where, a zip's member line is printed.
struct BadImage {
  const char* name;
  // Must return void, because the ASSERT macros inside the lambdas leave by a plain return. That
  // ends only the builder; the calling loop carries on.
  std::function<void(const std::string& path)> make;
  const char* reason;  // the line after the "not valid" one says this, after "kest: PATH: "
};

// ftruncate sets the length without writing any data, so an image over 16 MiB costs little time or
// disk space where sparse files are supported.
void make_sparse(const std::string& path, off_t size) {
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(ftruncate(fd, size), 0);
  close(fd);
}

const std::vector<BadImage>& bad_images() {
  // Size rows sit one byte outside a limit: 65536 - 1 = 65535 and 16777216 + 1 = 16777217. A
  // comparison that is off by one would let them through.
  static const std::vector<BadImage> cases = {
      {"missing", [](const std::string&) {}, "no such file"},
      {"one byte under a bank", [](const std::string& p) { write_file(p, nop_image(kest::IMAGE_MIN_SIZE - 1)); }, "the file is smaller than 64 KiB (65535 bytes)"},
      {"empty", [](const std::string& p) { write_file(p, {}); }, "the file is smaller than 64 KiB (0 bytes)"},
      {"over 16 MiB (sparse)", [](const std::string& p) { make_sparse(p, kest::IMAGE_MAX_SIZE + 1); }, "the file is larger than 16 MiB (16777217 bytes)"},
      {"plain file starting with the zip signature",
       [](const std::string& p) {
         // 128 KiB is within both size limits, so the size checks cannot be what refuses this
         // file; the four signature bytes have to send it down the zip path.
         auto image = nop_image(128 * KIB);
         image[0] = 0x50, image[1] = 0x4B, image[2] = 0x03, image[3] = 0x04;
         write_file(p, image);
       }, "damaged zip archive (no readable directory of members)"},
      {"directory", [](const std::string& p) { mkdir(p.c_str(), 0755); }, "is a directory"},
      {"zip: first member too small, valid image after it",
       [](const std::string& p) {
         // The second member would be accepted alone. The reason names readme.txt, so the loader
         // judges the first member and does not search on for a better one.
         ASSERT_TRUE(write_zip(p, {{"readme.txt", std::vector<uint8_t>(100, 'a')},
                                   {"game.ws", nop_image(128 * KIB)}}));
       }, "zip archive without a usable member: its first member, readme.txt, is smaller than 64 KiB (100 bytes)"},
      {"zip: first member a directory, valid image after it",
       [](const std::string& p) {
         // A name ending in a slash marks a folder entry in a zip.
         ASSERT_TRUE(write_zip(p, {{"roms/", {}}, {"roms/game.ws", nop_image(128 * KIB)}}));
       }, "zip archive without a usable member: its first member, roms/, is a folder"},
      {"zip: member of one byte under a bank",
       [](const std::string& p) { ASSERT_TRUE(write_zip(p, {{"game.ws", nop_image(kest::IMAGE_MIN_SIZE - 1)}})); }, "zip archive without a usable member: its first member, game.ws, is smaller than 64 KiB (65535 bytes)"},
      {"zip: member over 16 MiB",
       [](const std::string& p) {
         // The reported 16777217 is the size of the member, not of the archive file.
         ASSERT_TRUE(write_zip(p, {{"game.ws", std::vector<uint8_t>(kest::IMAGE_MAX_SIZE + 1, 0)}}));
       }, "zip archive without a usable member: its first member, game.ws, is larger than 16 MiB (16777217 bytes)"},
      {"zip: truncated member (deflate stream cut short)",
       [](const std::string& p) {
         const auto image = nop_image(256 * KIB);
         auto packed = zip_deflate_raw(image);
         // Half a deflate stream lacks its final block, so unpacking runs out of input. The
         // claimed 256 KiB is a permitted size, which lets the loader get as far as unpacking.
         packed.resize(packed.size() / 2);
         // Written as raw deflate data with the true size and CRC of the whole image.
         ZipMember m{"game.ws", packed, true, static_cast<int64_t>(image.size()), zip_crc(image)};
         ASSERT_TRUE(write_zip(p, {m}));
       }, "damaged zip archive: the member's data is cut short or corrupt"},
      {"zip: header claims more than the member holds",
       [](const std::string& p) {
         // The claimed 1 MiB is under the 16 MiB limit, so the mismatch can only show once the
         // data is read: 65536 bytes arrive where 1048576 were promised.
         ASSERT_TRUE(write_zip(p, {{"game.ws", nop_image(64 * KIB), false, 1024 * 1024, -1}}));
       }, "damaged zip archive: the member is truncated (65536 of 1048576 bytes)"},
      {"zip: header claims less than the member holds",
       [](const std::string& p) {
         // The claimed 64 KiB is a permitted size too, and that many bytes can be read. The
         // checksum covers all 128 KiB, so it is what gives the lie away.
         ASSERT_TRUE(write_zip(p, {{"game.ws", nop_image(128 * KIB), false, 64 * 1024, -1}}));
       }, "damaged zip archive: the member's checksum is wrong"},
      {"zip: header claims 4 GiB",
       [](const std::string& p) {
         // The member really holds 64 KiB, so the refusal rests on the header's claim. As a signed
         // 32-bit number this value would be -16 and slip under the upper limit.
         ASSERT_TRUE(write_zip(p, {{"game.ws", nop_image(64 * KIB), false, 0xFFFFFFF0ll, -1}}));
       }, "zip archive without a usable member: its first member, game.ws, is larger than 16 MiB (4294967280 bytes)"},
      {"zip: checksum wrong",
       [](const std::string& p) { ASSERT_TRUE(write_zip(p, {{"game.ws", nop_image(64 * KIB), false, -1, 0x1234}})); }, "damaged zip archive: the member's checksum is wrong"},
      {"zip signature, then garbage",
       [](const std::string& p) {
         // 70000 bytes is above the 65536 minimum, so the reason is about the archive and not
         // about the size.
         std::vector<uint8_t> bytes(70000, 0xEE);
         bytes[0] = 0x50, bytes[1] = 0x4B, bytes[2] = 0x03, bytes[3] = 0x04;
         write_file(p, bytes);
       }, "damaged zip archive (no readable directory of members)"},
      {"text file",
       [](const std::string& p) {
         const std::string text = "This is not a cartridge.\n";
         write_file(p, std::vector<uint8_t>(text.begin(), text.end()));
       },
       "the file is smaller than 64 KiB (25 bytes)"},
      {"zip: no member at all", [](const std::string& p) { ASSERT_TRUE(write_zip(p, {})); },
       "zip archive without a usable member (it is empty)"},
      {"zip: archive cut short (its directory lost)",
       [](const std::string& p) {
         ASSERT_TRUE(write_zip(p, {{"game.ws", nop_image(128 * KIB)}}));
         auto bytes = read_file(p);
         // A zip keeps its directory at the end. For one member named game.ws, a plain entry takes
         // 46 + 7 bytes and the end record 22, 75 in all, so cutting 100 removes both while the
         // signature at the start stays.
         bytes.resize(bytes.size() - 100);
         write_file(p, bytes);
       },
       "damaged zip archive (no readable directory of members)"},
  };
  return cases;
}

TEST(ImageLoading, InvalidImagesPrintTheErrorLineAndFail) {
  for (const BadImage& c : bad_images()) {
    TempDir dir;
    // Zips get the .ws name here too, so they have to be recognised by content.
    const std::string path = dir.file("game.ws");
    c.make(path);
    // The frame limit ends the run even if a bad image is wrongly accepted.
    RunResult r = run_kest({path, "--headless", "--frames", "1"}, dir.path());
    EXPECT_NE(r.status, 0) << c.name;
    EXPECT_FALSE(r.timedOut) << c.name;
    EXPECT_NE(r.out.find("ERROR: File " + path + " is not valid.\n"), std::string::npos) << c.name << "\n"
                                                                                          << r.out << r.err;
    EXPECT_EQ(r.out.find("[INFO]"), std::string::npos) << c.name;
    // Compared whole rather than searched, so an extra line on standard error fails as well.
    EXPECT_EQ(r.err, "kest: " + path + ": " + c.reason + "\n") << c.name;
    EXPECT_FALSE(file_exists(kest_data_dir(dir.path()))) << c.name << ": no machine, so no save, not even its folder";
  }
}

// An empty sizeLine marks a plain file: it selects the .ws name and the check that no size is
// printed.
struct GoodImage {
  const char* name;
  std::function<void(const std::string& path)> make;
  std::string sizeLine;  // expected for zips
};

TEST(ImageLoading, SmallestAndZippedImagesRun) {
  // The plain rows are the exact ends of the accepted range, 65536 and 16777216 bytes. The long
  // member name has 300 + 3 characters and is printed as its first 255.
  const GoodImage cases[] = {
      {"plain, one bank", [](const std::string& p) { write_file(p, nop_image(kest::IMAGE_MIN_SIZE)); }, ""},
      {"plain, 16 MiB", [](const std::string& p) { write_file(p, nop_image(kest::IMAGE_MAX_SIZE)); }, ""},
      {"zip, deflated",
       [](const std::string& p) { ASSERT_TRUE(write_zip(p, {{"Game Name.wsc", nop_image(256 * KIB)}})); },
       "size=262144 Game Name.wsc\n"},
      {"zip, member name longer than the name buffer",
       [](const std::string& p) { ASSERT_TRUE(write_zip(p, {{std::string(300, 'n') + ".ws", nop_image(64 * KIB)}})); },
       "size=65536 " + std::string(255, 'n') + "\n"},
      {"zip, stored, one bank, other members after it",
       [](const std::string& p) {
         ASSERT_TRUE(write_zip(p, {{"game.ws", nop_image(kest::IMAGE_MIN_SIZE), false}, {"notes.txt", {'x'}}}));
       },
       "size=65536 game.ws\n"},
  };
  for (const GoodImage& c : cases) {
    TempDir dir;
    const std::string path = dir.file(c.sizeLine.empty() ? "game.ws" : "game.zip");
    c.make(path);
    RunResult r = run_kest({path, "--headless", "--frames", "5"}, dir.path());
    EXPECT_EQ(r.status, 0) << c.name << "\n" << r.out << r.err;
    EXPECT_EQ(info_value(r.out, "Frames rendered = "), "5") << c.name;
    if (!c.sizeLine.empty()) {
      // The member line comes between the start messages and the report.
      const size_t mmu = r.out.find("Patching MMU");
      const size_t size = r.out.find(c.sizeLine);
      EXPECT_NE(size, std::string::npos) << c.name << "\n" << r.out;
      // If the start message were absent, mmu would be npos, the largest size_t, and this check
      // would fail too.
      EXPECT_LT(mmu, size) << c.name;
      EXPECT_LT(size, r.out.find("[INFO]")) << c.name;
    } else {
      EXPECT_EQ(r.out.find("size="), std::string::npos) << c.name;
    }
  }
}

TEST(ImageLoading, LoadRomHandsBackExactlyTheMemberBytes) {
  TempDir dir;
  std::vector<uint8_t> image(96 * KIB);
  // The first term repeats every 256 bytes and the second grows by one every 512, so a repeated or
  // misplaced block shows: byte 0 is 0 and byte 512 is 1.
  for (size_t i = 0; i < image.size(); ++i) image[i] = static_cast<uint8_t>(i * 7 + (i >> 9));
  ASSERT_TRUE(write_zip(dir.file("g.zip"), {{"g.ws", image}}));
  write_file(dir.file("g.ws"), image);
  for (const char* name : {"g.zip", "g.ws"}) {
    uint8_t* buffer = nullptr;
    uint32_t size = 0;
    // Keeps what the loader prints out of the test's own output.
    testing::internal::CaptureStdout();
    ASSERT_EQ(load_rom(dir.file(name).c_str(), &buffer, &size), 1) << name;
    testing::internal::GetCapturedStdout();
    // Must stop the test on a mismatch, since the comparison below reads image.size() bytes from
    // the buffer.
    ASSERT_EQ(size, image.size()) << name;
    EXPECT_TRUE(std::equal(image.begin(), image.end(), buffer)) << name;
    // The caller owns the loaded buffer and releases it with free.
    std::free(buffer);
  }
}

}  // namespace

