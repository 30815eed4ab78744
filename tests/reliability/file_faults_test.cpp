// Files as a careless or hostile user hands them over, through the real
// binary: FIFOs where files are read, standard descriptors closed, names at
// the length limit, temporaries of killed runs, outputs that name an input,
// names holding escape sequences, odd input files, failed writes, protected
// and linked saves, and a zip archive with the longest comment.
//
// reliability_saves.wsc (8 KiB SRAM) writes "KEST" at SRAM 0 after 60 frames;
// tone.wsc has no save memory and plays a tone.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "limited_run.h"
#include "support/cartridge_files.h"
#include "support/files.h"
#include "support/process.h"
#include "support/zip_builder.h"

namespace {

namespace fs = std::filesystem;

constexpr size_t SRAM_SIZE = 8 * 1024;
const std::string SAVES_ROM = "reliability_saves.wsc";
const std::string TONE_ROM = "tone.wsc";
const std::vector<uint8_t> MARKER = {'K', 'E', 'S', 'T'};
// A run that would block shows as a time-out long before this.
constexpr int SHORT_TIMEOUT = 20;

std::string copy_rom(const TempDir& dir, const std::string& rom, const std::string& name) {
  write_file(dir.file(name), read_file(rom_path(rom)));
  return dir.file(name);
}

bool starts_with_marker(const std::vector<uint8_t>& bytes) {
  return bytes.size() >= MARKER.size() && std::equal(MARKER.begin(), MARKER.end(), bytes.begin());
}

std::vector<std::string> names_in(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

bool no_temporaries(const std::string& dir) {
  for (const auto& name : names_in(dir))
    if (name.find(".tmp-") != std::string::npos) return false;
  return true;
}

// The save of the run's game.ws, in the data folder of a run in dir (made
// here, for tests that put files there first).
std::string game_save(const TempDir& dir) {
  fs::create_directories(kest_data_dir(dir.path()));
  return cartridge_file(dir.path(), dir.file("game.ws"));
}

// text with "@save" replaced by the save's path.
std::string with_save(std::string text, const std::string& save) {
  const size_t at = text.find("@save");
  if (at != std::string::npos) text.replace(at, 5, save);
  return text;
}

// --- 1. FIFOs where a file is read ---

struct FifoCase {
  const char* name;
  const char* fifo;                 // made as a FIFO in the run's folder ("@save": the game's save)
  std::vector<std::string> extra;   // options after the image
  const char* imageName;            // the image given (the FIFO when it is the image)
  int status;
  const char* line;                 // expected on stdout or stderr
};
void PrintTo(const FifoCase& c, std::ostream* os) { *os << c.name; }

class FifoInput : public testing::TestWithParam<FifoCase> {};

// Opening a FIFO for reading waits for a writer that never comes: each is
// refused at once with its usual message.
TEST_P(FifoInput, IsRefusedWithoutWaiting) {
  const FifoCase& c = GetParam();
  TempDir dir;
  copy_rom(dir, SAVES_ROM, "game.ws");
  const std::string save = game_save(dir);
  const std::string fifo = c.fifo == std::string("@save") ? save : dir.file(c.fifo);
  ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
  std::vector<std::string> args = {c.imageName, "--headless", "--frames", "100"};
  args.insert(args.end(), c.extra.begin(), c.extra.end());
  RunResult r = run_kest(args, dir.path(), SHORT_TIMEOUT);
  ASSERT_FALSE(r.timedOut) << "kest waited on the FIFO";
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  EXPECT_NE((r.out + r.err).find(with_save(c.line, save)), std::string::npos) << r.out << r.err;
}

INSTANTIATE_TEST_SUITE_P(
    Files, FifoInput,
    testing::Values(
        FifoCase{"Image", "fifo.ws", {}, "fifo.ws", 1, "ERROR: File fifo.ws is not valid.\n"},
        FifoCase{"LoadState", "state.fifo", {"--load-state", "state.fifo"}, "game.ws", 2,
                 "kest: cannot load state state.fifo: not a regular file\n"},
        FifoCase{"PlayInput", "input.fifo", {"--play-input", "input.fifo"}, "game.ws", 2,
                 "kest: cannot read input file input.fifo: not a regular file\n"},
        // The save is neither read nor replaced by a regular file; its
        // write fails (nobody reads the FIFO) and the status says so.
        FifoCase{"CartridgeSave", "@save", {}, "game.ws", 1,
                 "kest: cannot write save file @save: it is a FIFO that nobody reads\n"}),
    [](const testing::TestParamInfo<FifoCase>& info) { return std::string(info.param.name); });

// --- 2. Standard descriptors closed ---

// With standard error closed the WAV file would get descriptor 2 and the
// end-of-run sound line with it; with standard output closed the recording
// would get descriptor 1 and the report. Each file holds only its own data.
TEST(ClosedDescriptors, NoticesNeverLandInTheRunsFiles) {
  TempDir dir;
  const std::string image = copy_rom(dir, TONE_ROM, "tone.ws");
  RunResult noErr = run_kest_with_closed({2}, {image, "--headless", "--frames", "75", "--wav", "tone.wav"},
                                         dir.path(), SHORT_TIMEOUT);
  ASSERT_EQ(noErr.status, 0) << noErr.out;
  const auto wav = read_file(dir.file("tone.wav"));
  ASSERT_GE(wav.size(), 44u);
  const uint32_t dataBytes = wav[40] | wav[41] << 8 | wav[42] << 16 | uint32_t(wav[43]) << 24;
  EXPECT_EQ(wav.size(), 44u + dataBytes) << "bytes after the sound data";
  EXPECT_EQ(file_text(dir.file("tone.wav")).find("sound: "), std::string::npos);

  RunResult noOut = run_kest_with_closed(
      {1}, {image, "--headless", "--frames", "75", "--record-input", "rec.txt"}, dir.path(), SHORT_TIMEOUT);
  ASSERT_EQ(noOut.status, 0) << noOut.err;
  EXPECT_EQ(file_text(dir.file("rec.txt")), "# kest input: FRAME BUTTONS\n");

  RunResult noIn = run_kest_with_closed({0, 1, 2}, {image, "--headless", "--frames", "75", "--wav", "t.wav"},
                                        dir.path(), SHORT_TIMEOUT);
  EXPECT_EQ(noIn.status, 0);
  EXPECT_EQ(read_file(dir.file("t.wav")).size(), wav.size());
}

// --- 3. Names at the length limit ---

// Any file whose own name fits (255 bytes) can be written, though its name
// and a temporary suffix would not fit together. (The save's name is the
// image's cut to 242 bytes, with its checksum and extension.)
TEST(LongNames, EveryFileWhoseNameFitsIsWritten) {
  for (const size_t stem : {size_t{241}, size_t{246}, size_t{251}}) {
    SCOPED_TRACE(stem);
    TempDir dir;
    const std::string name(stem, 'n');
    copy_rom(dir, SAVES_ROM, name + ".ws");
    RunResult r = run_kest({name + ".ws", "--headless", "--frames", "100", "--save-state", name + ".sta",
                            "--dump-ram", name + ".ram"},
                           dir.path(), SHORT_TIMEOUT);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("kest:"), std::string::npos) << r.err;
    const auto save = read_file(cartridge_file(dir.path(), dir.file(name + ".ws")));
    EXPECT_EQ(save.size(), SRAM_SIZE);
    EXPECT_TRUE(starts_with_marker(save));
    EXPECT_GT(read_file(dir.file(name + ".sta")).size(), SRAM_SIZE);
    EXPECT_EQ(read_file(dir.file(name + ".ram")).size(), 65536u);
    EXPECT_TRUE(no_temporaries(dir.path()));
    EXPECT_TRUE(no_temporaries(kest_data_dir(dir.path())));
  }
}

// --- 4. Temporaries of killed runs ---

int dead_process_id() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

// A run killed between creating and renaming a temporary leaves it: the next
// run that loads or writes that save removes it, but never one of a process
// still running, nor a file that only looks alike.
TEST(StaleTemporaries, TheNextRunRemovesThoseOfDeadRuns) {
  TempDir dir;
  copy_rom(dir, SAVES_ROM, "game.ws");
  const std::string save = game_save(dir);
  const std::string data = kest_data_dir(dir.path());
  const std::string srm = save.substr(data.size());  // game-CRC.srm
  const std::string dead = std::to_string(dead_process_id());
  const std::string alive = std::to_string(getpid());
  const std::vector<std::string> stale = {srm + ".tmp-Ab12Cd", srm + ".tmp-" + dead + "-x1Y2z3",
                                          "swan.eep.tmp-QwErTy", "swan.eep.tmp-" + dead + "-000000"};
  const std::vector<std::string> kept = {srm + ".tmp-" + alive + "-aaaaaa", srm + ".tmp-notmine",
                                         "other.srm.tmp-Ab12Cd", srm + ".bak"};
  for (const auto& n : stale) write_file(data + n, {1, 2, 3});
  for (const auto& n : kept) write_file(data + n, {1, 2, 3});
  RunResult r = run_kest({"game.ws", "--headless", "--frames", "100"}, dir.path(), SHORT_TIMEOUT);
  ASSERT_EQ(r.status, 0) << r.err;
  for (const auto& n : stale) EXPECT_FALSE(file_exists(data + n)) << n;
  for (const auto& n : kept) EXPECT_TRUE(file_exists(data + n)) << n;
  EXPECT_TRUE(starts_with_marker(read_file(save)));
}

// --- 5. Outputs that name an input ---

struct OverwriteCase {
  const char* name;
  std::vector<std::string> options;  // "IMAGE" stands for the image's path
  const char* line;                  // part of the one line on stderr
};
void PrintTo(const OverwriteCase& c, std::ostream* os) { *os << c.name; }

class OutputNamesAnInput : public testing::TestWithParam<OverwriteCase> {};

TEST_P(OutputNamesAnInput, IsRefusedBeforeAnythingIsWritten) {
  const OverwriteCase& c = GetParam();
  TempDir dir;
  copy_rom(dir, SAVES_ROM, "game.ws");
  const auto image = read_file(dir.file("game.ws"));
  fs::create_symlink("game.ws", dir.file("link.ws"));
  write_file(dir.file("in.txt"), {'0', ' ', 'A', '\n'});
  const auto before = names_in(dir.path());
  std::vector<std::string> args = {"game.ws", "--headless", "--frames", "100"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  RunResult r = run_kest(args, dir.path(), SHORT_TIMEOUT);
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
  EXPECT_EQ(occurrences(r.err, "\n"), 1u) << r.err;
  EXPECT_EQ(read_file(dir.file("game.ws")), image);
  EXPECT_EQ(read_file(dir.file("in.txt")), (std::vector<uint8_t>{'0', ' ', 'A', '\n'}));
  EXPECT_EQ(names_in(dir.path()), before) << "no file made, none removed";
}

INSTANTIATE_TEST_SUITE_P(
    Files, OutputNamesAnInput,
    testing::Values(
        OverwriteCase{"RecordInput", {"--record-input", "game.ws"}, "--record-input game.ws is the image"},
        OverwriteCase{"Wav", {"--wav", "./game.ws"}, "--wav ./game.ws is the image"},
        OverwriteCase{"Trace", {"--trace", "game.ws"}, "--trace game.ws is the image"},
        OverwriteCase{"SaveState", {"--save-state", "game.ws"}, "--save-state game.ws is the image"},
        OverwriteCase{"DumpRam", {"--dump-ram", "game.ws"}, "--dump-ram game.ws is the image"},
        OverwriteCase{"Screenshot", {"--screenshot", "game.ws"}, "--screenshot game.ws is the image"},
        OverwriteCase{"ThroughALink", {"--wav", "link.ws"}, "--wav link.ws is the image"},
        OverwriteCase{"PlayedInput", {"--play-input", "in.txt", "--record-input", "in.txt"},
                      "--record-input in.txt is the --play-input file"},
        OverwriteCase{"TwoOutputs", {"--wav", "out.bin", "--dump-ram", "out.bin"},
                      "--wav and --dump-ram name the same file out.bin"}),
    [](const testing::TestParamInfo<OverwriteCase>& info) { return std::string(info.param.name); });

// --- 6. Escape sequences in names ---

// A zip member's name and the image's own name reach the terminal with their
// control characters escaped: an archive cannot set the window title or
// clear the screen.
TEST(PrintedNames, ControlCharactersAreEscaped) {
  TempDir dir;
  const std::string title = "\x1b]0;owned\x07";
  ASSERT_TRUE(write_zip(dir.file("game.zip"), {{title + "game\x9b" "2J.ws", read_file(rom_path(SAVES_ROM))}}));
  RunResult zip = run_kest({"game.zip", "--headless", "--frames", "10"}, dir.path(), SHORT_TIMEOUT);
  ASSERT_EQ(zip.status, 0) << zip.err;
  EXPECT_NE(zip.out.find("size=65536 \\x1b]0;owned\\x07game\\x9b2J.ws\n"), std::string::npos) << zip.out;

  const std::string clear = "\x1b[2J\x1b[H\xc2\x9b" "31m.ws";
  RunResult missing = run_kest({clear, "--headless", "--frames", "10", "--load-state", clear}, dir.path(),
                               SHORT_TIMEOUT);
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.out.find("ERROR: File \\x1b[2J\\x1b[H\\xc2\\x9b31m.ws is not valid.\n"), std::string::npos)
      << missing.out;
  for (const RunResult* r : {&zip, &missing}) {
    for (const char control : {'\x1b', '\x07', '\x9b'}) {
      EXPECT_EQ(r->out.find(control), std::string::npos) << r->out;
      EXPECT_EQ(r->err.find(control), std::string::npos) << r->err;
    }
  }
  // Names that are only unusual print as they are.
  write_file(dir.file("caf\xc3\xa9 \xe3\x82\xb2.ws"), read_file(rom_path(SAVES_ROM)));
  RunResult plain = run_kest({"caf\xc3\xa9 \xe3\x82\xb2.ws", "--headless", "--frames", "10"}, dir.path());
  EXPECT_NE(plain.out.find("[INFO] ROM: caf\xc3\xa9 \xe3\x82\xb2.ws\n"), std::string::npos) << plain.out;
}

// --- 7. Input files ---

struct InputFileCase {
  const char* name;
  std::string text;
  const char* refusal;  // null: accepted
};
void PrintTo(const InputFileCase& c, std::ostream* os) { *os << c.name; }

class InputFileLines : public testing::TestWithParam<InputFileCase> {};

// Lines of any length are read (a long comment is still a comment); a line
// that is not valid is refused with its number and what is wrong with it.
TEST_P(InputFileLines, AreReadWhateverTheirLengthAndRefusedForTheirCause) {
  const InputFileCase& c = GetParam();
  TempDir dir;
  copy_rom(dir, SAVES_ROM, "game.ws");
  write_file(dir.file("in.txt"), {c.text.begin(), c.text.end()});
  RunResult r = run_kest({"game.ws", "--headless", "--frames", "20", "--play-input", "in.txt", "--record-input",
                          "out.txt"},
                         dir.path(), SHORT_TIMEOUT);
  if (!c.refusal) {
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(file_text(dir.file("out.txt")), "# kest input: FRAME BUTTONS\n3 A\n9 START+B\n");
    return;
  }
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, std::string("kest: input file in.txt, ") + c.refusal + "\n");
}

const std::string LONG_COMMENT = "# " + std::string(100000, 'c') + "\n";
INSTANTIATE_TEST_SUITE_P(
    Files, InputFileLines,
    testing::Values(
        InputFileCase{"LongComments", LONG_COMMENT + "3 A # " + std::string(600, 'x') + "\n9 B+START\n", nullptr},
        InputFileCase{"LongBlanksAndCrlf", std::string(5000, ' ') + "3\t A\r\n9 b+start" + std::string(700, ' '),
                      nullptr},
        InputFileCase{"NotAFrame", LONG_COMMENT + "x3 A\n", "line 2: \"x3\" is not a frame number (0 to 2147483647)"},
        InputFileCase{"FrameTooLarge", "2147483648 A\n", "line 1: \"2147483648\" is not a frame number (0 to 2147483647)"},
        InputFileCase{"NoButtons", "\n\n3\n", "line 3: no BUTTONS after the frame number"},
        InputFileCase{"ExtraWord", "3 A B\n", "line 1: unexpected \"B\" after the buttons"},
        InputFileCase{"UnknownName", "3 A+JUMP\n", "line 1: \"JUMP\" is not a button name"},
        InputFileCase{"NotButtons", "3 0xZZ\n",
                      "line 1: \"0xZZ\" is not BUTTONS (\"-\", names joined by '+', or a word such as 0x1040)"},
        InputFileCase{"NulInAName", std::string("3 A+A\0B\n", 8), "line 1: \"A\\x00B\" is not a button name"},
        InputFileCase{"OutOfOrder", "9 A\n# later\n3 B\n", "line 3: frame 3 comes before frame 9 of line 1"}),
    [](const testing::TestParamInfo<InputFileCase>& info) { return std::string(info.param.name); });

// --- 9. Failed writes end with status 1 ---

struct WriteFailCase {
  const char* name;
  std::string rom;
  std::vector<std::string> options;
  long fileSizeLimit;  // -1: none
  const char* line;
};
void PrintTo(const WriteFailCase& c, std::ostream* os) { *os << c.name; }

class FailedWrite : public testing::TestWithParam<WriteFailCase> {};

// Every file the run was asked to write, and the saves, count: a run that
// could not write one of them prints the usual lines and ends with status 1.
TEST_P(FailedWrite, EndsTheRunWithStatusOne) {
  const WriteFailCase& c = GetParam();
  TempDir dir;
  copy_rom(dir, c.rom, "game.ws");
  // Buttons that change on every frame, for a recording that grows.
  std::string changes;
  for (int frame = 0; frame < 300; ++frame) changes += std::to_string(frame) + (frame % 2 ? " -\n" : " A+B\n");
  write_file(dir.file("changes.txt"), {changes.begin(), changes.end()});
  std::vector<std::string> args = {"game.ws", "--headless", "--frames", "300"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const std::string save = game_save(dir);
  RunResult r = run_kest_limited(args, dir.path(), Limits{c.fileSizeLimit, false}, SHORT_TIMEOUT);
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.out.find("[INFO] Play time"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Exiting...\n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find(with_save(c.line, save)), std::string::npos) << r.err;
  EXPECT_TRUE(no_temporaries(dir.path()));
  EXPECT_TRUE(no_temporaries(kest_data_dir(dir.path())));
}

INSTANTIATE_TEST_SUITE_P(
    Files, FailedWrite,
    testing::Values(
        WriteFailCase{"Screenshot", TONE_ROM, {"--screenshot", "missing/shot.png"}, -1,
                      "kest: cannot write missing/shot.png: No such file or directory"},
        WriteFailCase{"DumpRam", TONE_ROM, {"--dump-ram", "missing/ram.bin"}, -1,
                      "kest: cannot write missing/ram.bin: No such file or directory"},
        WriteFailCase{"Wav", TONE_ROM, {"--wav", "tone.wav"}, 64 * 1024, "kest: WAV recording to tone.wav stopped"},
        WriteFailCase{"Trace", TONE_ROM, {"--trace", "trace.txt"}, 64 * 1024, "kest: the trace file was not fully written"},
        // Room for the 1 KiB internal EEPROM file, not for 300 recorded lines.
        WriteFailCase{"Recording", TONE_ROM, {"--play-input", "changes.txt", "--record-input", "rec.txt"}, 1024,
                      "kest: the input recording was not fully written"},
        WriteFailCase{"CartridgeSave", SAVES_ROM, {}, 4096, "kest: cannot write save file @save: File too large"}),
    [](const testing::TestParamInfo<WriteFailCase>& info) { return std::string(info.param.name); });

// --- 10. Protected and linked saves ---

// A save the player made read-only is kept as it is, said once; the run is
// not a failure. The internal EEPROM file beside it is still written.
TEST(ProtectedSave, ReadOnlySaveIsKeptAndSaidOnce) {
  TempDir dir;
  copy_rom(dir, SAVES_ROM, "game.ws");
  const std::string save = game_save(dir);
  const auto old = byte_pattern(SRAM_SIZE, 0x42);
  write_file(save, old);
  chmod(save.c_str(), 0444);
  RunResult r = run_kest({"game.ws", "--headless", "--frames", "400"}, dir.path(), SHORT_TIMEOUT);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(occurrences(r.err, "kest: save file " + save + " is read-only; it is kept as it is and not written\n"), 1u)
      << r.err;
  EXPECT_EQ(read_file(save), old);
  struct stat st;
  ASSERT_EQ(stat(save.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0444u);
  EXPECT_EQ(read_file(eeprom_file(dir.path())).size(), 1024u);
  EXPECT_TRUE(no_temporaries(kest_data_dir(dir.path())));
}

// A save that is a symbolic link (relative, absolute, or a chain) keeps
// being one: the file it names gets the new data, replaced from beside it.
TEST(LinkedSave, TheLinksTargetIsWritten) {
  TempDir dir;
  copy_rom(dir, SAVES_ROM, "game.ws");
  const std::string save = game_save(dir);
  const std::string data = kest_data_dir(dir.path());
  fs::create_directories(data + "store/deep");
  write_file(data + "store/deep/real.srm", byte_pattern(SRAM_SIZE, 1));
  fs::create_symlink("deep/real.srm", data + "store/hop.srm");
  fs::create_symlink("store/hop.srm", save);
  write_file(dir.file("eeprom.bin"), byte_pattern(1024, 2));
  fs::create_symlink(dir.file("eeprom.bin"), eeprom_file(dir.path()));
  RunResult r = run_kest({"game.ws", "--headless", "--frames", "100"}, dir.path(), SHORT_TIMEOUT);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(save));
  EXPECT_TRUE(fs::is_symlink(data + "store/hop.srm"));
  EXPECT_TRUE(fs::is_symlink(eeprom_file(dir.path())));
  EXPECT_TRUE(starts_with_marker(read_file(data + "store/deep/real.srm")));
  EXPECT_NE(read_file(dir.file("eeprom.bin")), byte_pattern(1024, 2)) << "the game changes a word of it";
  for (const std::string& d : {dir.path(), data, data + "store", data + "store/deep"})
    EXPECT_TRUE(no_temporaries(d));
}

// --- 11. The longest zip comment ---

// A legal archive may end in a comment of 65535 bytes, so its end record
// lies 65557 bytes before the end of the file.
TEST(ZipComment, ArchiveWithTheLongestCommentLoads) {
  TempDir dir;
  const std::string path = dir.file("game.zip");
  ASSERT_TRUE(write_zip(path, {{"game.ws", read_file(rom_path(SAVES_ROM))}}));
  auto zip = read_file(path);
  ASSERT_GE(zip.size(), 22u);
  const size_t record = zip.size() - 22;
  ASSERT_EQ(zip[record], 0x50);
  ASSERT_EQ(zip[record + 3], 0x06);
  zip[record + 20] = 0xFF;
  zip[record + 21] = 0xFF;
  std::vector<uint8_t> comment(65535, 'c');
  comment[100] = 'P';  // a stray signature inside the comment is not the record
  comment[101] = 'K';
  comment[102] = 5;
  comment[103] = 6;
  zip.insert(zip.end(), comment.begin(), comment.end());
  write_file(path, zip);
  RunResult r = run_kest({"game.zip", "--headless", "--frames", "100"}, dir.path(), SHORT_TIMEOUT);
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("size=65536 game.ws\n"), std::string::npos) << r.out;
  // The save is named after the member's bytes, as a plain copy's would be.
  EXPECT_TRUE(starts_with_marker(read_file(cartridge_file(dir.path(), copy_rom(dir, SAVES_ROM, "game.ws")))));
}

}  // namespace
