// A machine created from a cartridge image built in memory, inside a
// temporary working directory (the save files land there).
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/ws/machine.h"
#include "support/files.h"

struct ImageSpec {
  uint32_t banks = 8;          // image size in 64 KiB banks
  uint8_t saveType = 0x00;     // footer byte -5
  uint8_t flags = 0x00;        // footer byte -4 (bit 0: vertical)
  uint8_t mapper = 0x00;       // footer byte -3 (1: the 2003 mapper with a clock)
  uint8_t patchA = 0x00;       // footer byte -10
  uint8_t patchB = 0x00;       // footer byte -8
  uint32_t extraBytes = 0;     // bytes beyond the whole banks
};

// An image whose processor entry FFFF:0000 spins on itself with interrupts
// off, so that frames run without the program touching anything.
std::vector<uint8_t> make_image(const ImageSpec& spec);

class MachineTest : public ::testing::Test {
 protected:
  // On a machine of the test's own, made for it (zeroed, as a new machine
  // is) and gone with it, or on the one given (the host layer's tests give
  // the run console's, which the host's code around it works on).
  MachineTest() : ownMachine_(std::make_unique<Machine>()), machine_(*ownMachine_) {}
  explicit MachineTest(Machine& m) : machine_(m) {}

  void SetUp() override;
  void TearDown() override;
  // Creates and resets the machine from image (kept alive by the fixture).
  void boot(const ImageSpec& spec = {});
  void bootImage(std::vector<uint8_t> bytes);
  uint8_t port(uint8_t p) const;  // the stored byte, not a read through cpu_readport
  Machine& machine() const { return machine_; }

  TempDir dir;
  std::vector<uint8_t> image;

 private:
  std::unique_ptr<Machine> ownMachine_;
  Machine& machine_;
  std::string oldCwd_;
};
