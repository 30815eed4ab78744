// Single instructions against vectors recorded on a real processor: a subset
// of the SingleStepTests 8086 suite (see README.md here), each vector one
// instruction with its registers and memory before and after. The processor
// runs on the machine's own memory path: internal RAM as bank 0, the SRAM
// window as bank 1 and a test-owned megabyte behind banks 2-15 (read-only to
// the processor, as cartridge ROM is; the table keeps only vectors whose
// writes land in RAM or SRAM). Flags are compared under each instruction's
// mask of the flags the 8086 defines.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/nec/nec.h"
#include "core/nec/registers.h"
#include "core/ws/state.h"

namespace {

// The vectors' own machine (made once: it is large).
Machine& machine() {
  static const std::unique_ptr<Machine> m(new Machine());
  return *m;
}

constexpr int REGISTER_COUNT = 14;
// The order of the table's register columns.
constexpr int REGISTER_IDS[REGISTER_COUNT] = {NEC_AX, NEC_BX, NEC_CX, NEC_DX, NEC_CS,
                                              NEC_SS, NEC_DS, NEC_ES, NEC_SP, NEC_BP,
                                              NEC_SI, NEC_DI, NEC_IP, NEC_FLAGS};
constexpr const char* REGISTER_NAMES[REGISTER_COUNT] = {"AX", "BX", "CX", "DX", "CS",
                                                        "SS", "DS", "ES", "SP", "BP",
                                                        "SI", "DI", "IP", "FLAGS"};
constexpr int CS_COLUMN = 4, SS_COLUMN = 5, SP_COLUMN = 8, FLAGS_COLUMN = 13;
constexpr uint32_t BANK_SIZE = 0x10000;
// A repeated string instruction runs one element per one-cycle slice; the
// table's counts stay below 128.
constexpr int MAX_SLICES = 4096;

using Memory = std::vector<std::pair<uint32_t, uint8_t>>;

struct Vector {
  std::string name;  // opcode file # index in it
  std::array<uint16_t, REGISTER_COUNT> before{}, after{};
  Memory memoryBefore, memoryAfter;
  uint16_t flagsMask = 0xFFFF;
};

std::vector<std::string> split(const std::string& s, char separator) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(s);
  while (std::getline(in, part, separator)) parts.push_back(part);
  return parts;
}

bool parse_registers(const std::string& field, std::array<uint16_t, REGISTER_COUNT>* out) {
  std::istringstream in(field);
  for (auto& r : *out) {
    unsigned v;
    if (!(in >> std::hex >> v)) return false;
    r = static_cast<uint16_t>(v);
  }
  return true;
}

bool parse_memory(const std::string& field, Memory* out) {
  std::istringstream in(field);
  std::string pair;
  while (in >> pair) {
    unsigned address, value;
    if (std::sscanf(pair.c_str(), "%x=%x", &address, &value) != 2) return false;
    out->emplace_back(address, static_cast<uint8_t>(value));
  }
  return true;
}

// The table, or an empty list with the reason in *problem.
std::vector<Vector> load_table(std::string* problem) {
  const std::string path = std::string(KEST_SOURCE_DIR) + "/tests/vectors/sst8086_subset.txt.gz";
  gzFile f = gzopen(path.c_str(), "rb");
  if (!f) {
    *problem = "cannot open " + path;
    return {};
  }
  std::string text;
  char buffer[1 << 16];
  int n;
  while ((n = gzread(f, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
  gzclose(f);
  std::vector<Vector> table;
  for (const std::string& line : split(text, '\n')) {
    if (line.empty()) continue;
    const auto fields = split(line, ';');
    Vector v;
    unsigned mask = 0;
    if (fields.size() != 7 || !parse_registers(fields[2], &v.before) ||
        !parse_memory(fields[3], &v.memoryBefore) || !parse_registers(fields[4], &v.after) ||
        !parse_memory(fields[5], &v.memoryAfter) || std::sscanf(fields[6].c_str(), "%x", &mask) != 1) {
      *problem = "malformed line: " + line.substr(0, 60);
      return {};
    }
    v.name = fields[0];
    v.flagsMask = static_cast<uint16_t>(mask);
    table.push_back(std::move(v));
  }
  return table;
}

std::string opcode_file(const Vector& v) { return v.name.substr(0, v.name.find('#')); }

// A divide error (and AAM 0) pushes the flags as the divide left them, and
// the 8086 leaves the undefined ones in a state of its own: the pushed word
// is compared under the instruction's mask like the flags themselves.
bool pushes_undefined_flags(const Vector& v) {
  const std::string file = opcode_file(v);
  const bool divides = file == "F6.6" || file == "F6.7" || file == "F7.6" || file == "F7.7" ||
                       file == "D4";
  return divides && static_cast<uint16_t>(v.before[SP_COLUMN] - 6) == v.after[SP_COLUMN];
}

class SiliconVectors : public ::testing::Test {
 protected:
  void SetUp() override {
    std::memset(&machine().ws, 0, sizeof machine().ws);  // the machine's block, cleared
    image.assign(16 * BANK_SIZE, 0);
    machine().romMap[0] = machine().ws.ram;
    machine().romMap[1] = machine().ws.sram;
    for (uint32_t b = 2; b < 16; ++b) machine().romMap[b] = image.data() + b * BANK_SIZE;
  }
  void TearDown() override {
    for (auto& bank : machine().romMap) bank = nullptr;
  }

  // The byte behind a linear address, wherever the map keeps it.
  uint8_t& byte_at(uint32_t a) { return machine().romMap[(a >> 16) & 0xF][a & 0xFFFF]; }

  // Runs one vector; returns the differences, empty when it passes.
  std::string run(const Vector& v) {
    for (const auto& [a, value] : v.memoryBefore) byte_at(a) = value;
    nec_reset(machine());
    for (int i = 0; i < REGISTER_COUNT; ++i) {
      if (REGISTER_IDS[i] != NEC_IP) nec_set_reg(machine(), REGISTER_IDS[i], v.before[i]);
    }
    nec_set_reg(machine(), NEC_IP, v.before[12]);
    int slices = 0;
    do {
      nec_drop_cycle_carry(machine());
      nec_execute(machine(), 1);
    } while (nec_repeat_pending(machine()) && ++slices < MAX_SLICES);

    std::string differences;
    char line[96];
    for (int i = 0; i < REGISTER_COUNT; ++i) {
      const uint16_t mask = i == FLAGS_COLUMN ? v.flagsMask : 0xFFFF;
      const auto seen = static_cast<uint16_t>(nec_get_reg(machine(), REGISTER_IDS[i]));
      if ((seen & mask) != (v.after[i] & mask)) {
        std::snprintf(line, sizeof line, " %s=%04X (expected %04X)", REGISTER_NAMES[i], seen,
                      v.after[i]);
        differences += line;
      }
    }
    uint32_t flagsLow = 0xFFFFFFFF, flagsHigh = 0xFFFFFFFF;
    if (pushes_undefined_flags(v)) {
      const uint32_t base = static_cast<uint32_t>(v.after[SS_COLUMN]) << 4;
      flagsLow = (base + static_cast<uint16_t>(v.after[SP_COLUMN] + 4)) & 0xFFFFF;
      flagsHigh = (base + static_cast<uint16_t>(v.after[SP_COLUMN] + 5)) & 0xFFFFF;
    }
    for (const auto& [a, expected] : v.memoryAfter) {
      uint8_t mask = 0xFF;
      if (a == flagsLow) mask = static_cast<uint8_t>(v.flagsMask);
      if (a == flagsHigh) mask = static_cast<uint8_t>(v.flagsMask >> 8);
      const uint8_t seen = byte_at(a);
      if ((seen & mask) != (expected & mask)) {
        std::snprintf(line, sizeof line, " [%05X]=%02X (expected %02X)", a, seen, expected);
        differences += line;
      }
    }
    // The next vector finds the bytes this one touched at 0 again.
    for (const auto& [a, value] : v.memoryBefore) byte_at(a) = 0;
    for (const auto& [a, value] : v.memoryAfter) byte_at(a) = 0;
    (void)CS_COLUMN;
    return differences;
  }

  std::vector<uint8_t> image;
};

TEST_F(SiliconVectors, EveryKeptVectorMatchesTheRecordedProcessor) {
  std::string problem;
  const std::vector<Vector> table = load_table(&problem);
  ASSERT_TRUE(problem.empty()) << problem;
  ASSERT_GT(table.size(), 1000u);
  std::map<std::string, int> failuresByFile;
  std::string report;
  int failures = 0;
  for (const Vector& v : table) {
    const std::string differences = run(v);
    if (differences.empty()) continue;
    ++failures;
    if (++failuresByFile[opcode_file(v)] <= 2) report += "\n  " + v.name + ":" + differences;
  }
  std::string files;
  for (const auto& [file, count] : failuresByFile) files += " " + file + "(" + std::to_string(count) + ")";
  EXPECT_EQ(failures, 0) << "failing opcode files:" << files << report;
}

}  // namespace
