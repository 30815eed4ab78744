/*
 * Builds small cartridge images and runs a machine on them for each test. SetUp moves into the
 * temporary directory before a test can boot, boot() turns a spec into an image and bootImage()
 * initialises and resets the machine on it, and TearDown undoes both.
 */
#include "machine_fixture.h"

#include <unistd.h>

#include <climits>
#include <cstring>

#include "core/ws/eeprom.h"
#include "core/ws/keys.h"
#include "core/ws/machine.h"
#include "core/ws/state.h"

std::vector<uint8_t> make_image(const ImageSpec& spec) {
  std::vector<uint8_t> bytes(spec.banks * 0x10000u + spec.extraBytes, 0x90);
  const size_t end = bytes.size();
  bytes[end - 16] = 0xEB;  // jmp $
  bytes[end - 15] = 0xFE;
  bytes[end - 10] = spec.patchA;
  bytes[end - 8] = spec.patchB;
  bytes[end - 5] = spec.saveType;
  bytes[end - 4] = spec.flags;
  bytes[end - 3] = spec.mapper;
  return bytes;
}

void MachineTest::SetUp() {
  char cwd[PATH_MAX];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  oldCwd_ = cwd;
  ASSERT_EQ(chdir(dir.path().c_str()), 0);
  machine().key = 0;
  // The internal EEPROM outlives machines; every test starts from a console
  // fresh from the factory.
  std::memcpy(machine().internalEeprom, internalEepromDefaults, sizeof machine().internalEeprom);
}

void MachineTest::TearDown() {
  // The machine is closed before the directory changes back, so files it writes on exit land in
  // the temporary one.
  if (machine().created) SWAN_Exit(machine());
  EXPECT_EQ(chdir(oldCwd_.c_str()), 0);
}

void MachineTest::boot(const ImageSpec& spec) { bootImage(make_image(spec)); }

void MachineTest::bootImage(std::vector<uint8_t> bytes) {
  // The machine gets a pointer into this member, so the bytes must stay in place until SWAN_Exit.
  image = std::move(bytes);
  // A failed ASSERT leaves only this function; the calling test goes on.
  ASSERT_EQ(SWAN_Init(machine(), static_cast<uint32_t>(image.size()), image.data()), 1);
  SWAN_Reset(machine());
}

uint8_t MachineTest::port(uint8_t p) const { return machine().ws.ioPorts[p]; }
