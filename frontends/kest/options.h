// The emulator's command line: the image path, the options of the launcher
// ("--speed", "--fskip", "--color") and the host options.
#pragma once
#include <cstdint>

extern int FrameSkip;  // the "--fskip" value, printed in the start line and report

struct KestOptions {
  const char* image = nullptr;
  int speed = 200;                 // MHz asked for; printed, never applied
  int frameSkip = 4;
  int scheme = -1;                 // monochrome colour scheme; -1: unchanged
  const char* tracePath = nullptr;
  int traceFirst = 0;
  int traceLast = 0;
  const char* dumpRamPath = nullptr;
  const char* playInputPath = nullptr;
  const char* recordInputPath = nullptr;
  const char* loadStatePath = nullptr;   // --load-state: loaded after the reset
  const char* saveStatePath = nullptr;   // --save-state: written when the run ends
  const char* ownerName = nullptr;       // --owner-name: checked by the parser
  const char* ownerBirthday = nullptr;   // --owner-birthday YYYY-MM-DD: checked by the parser
  bool portable = false;                 // --portable: every file beside the binary
  const char* configPath = nullptr;      // --config FILE: instead of the default kest.ini
  const char* bootRomPath = nullptr;     // --boot-rom FILE (or boot_rom in the config file)
  bool clockGiven = false;               // --clock: the host time the cartridge clock starts from
  int64_t clockStart = 0;                //   (seconds since 2000-01-01 00:00:00)
};

// The settings of the config file as the options' starting values: the
// command line read after them overrides them.
void apply_settings(KestOptions* options);

// Where "--config" and "--portable" point, read before anything else: the
// config file decides the other options' starting values.
void find_config_options(int argc, char** argv, KestOptions* options);

// Reads argv[1] (the image) and the options after it; host options also go
// into platform_options. Names are compared without regard to case; unknown
// arguments, and an option with no value after it, are skipped. Returns false
// after one line on stderr when a host option's value is not valid.
bool parse_options(int argc, char** argv, KestOptions* options);

// True when the command line is only "-h" or "--help".
bool wants_help(int argc, char** argv);
// True when the command line is "--write-config [FILE]".
bool wants_config_written(int argc, char** argv);
void print_usage(const char* program);

// "--speed" and "--fskip" values: like strtol in base 10 (leading blanks and a
// sign allowed, stops at the first non-digit, no digits gives 0), clamped to int.
int parse_decimal(const char* text);
