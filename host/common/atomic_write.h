// Writing a file so that it appears whole or not at all: the bytes go to a
// temporary file beside the target, which is synced and renamed over it.
//
// The temporary is named "<target name>.tmp-<pid>-XXXXXX", the target name
// shortened when that would pass the folder's name limit, so every target
// whose own name fits can be written. A run killed between creating and
// renaming it leaves it behind; the next write or load of that target
// removes those whose process is gone.
//
// A target that is a symbolic link is followed: the file it names is
// replaced (from beside it), and the link stays. A target that exists
// without any write permission is not replaced.
#pragma once
#include <cstddef>
#include <string>

enum class WriteOutcome {
  Written,
  ReadOnly,  // the target exists and may not be written; it was left as it is
  Failed,    // nothing replaced the target; the reason says why
};

// Writes size bytes to path as above. On failure *reason (may be null) gets
// the cause, e.g. "No space left on device".
WriteOutcome write_atomically(const char* path, const void* data, size_t size, std::string* reason);

// Writes a file the run was asked for (a state, a RAM dump, a screenshot):
// 1 on success; 0 with one line on stderr, the old file left intact, and the
// run's final status marked (run_outputs_failed). A read-only target counts
// as a failure here.
int write_file_atomically(const char* path, const void* buffer, size_t size);

// Removes the temporaries that writes of path left when their run was
// killed (their process no longer exists).
void remove_stale_temporaries(const char* path);

// A file the run was asked to write could not be written completely: the
// run ends with a failure status.
void note_output_failure();
bool run_outputs_failed();

// Fuzz builds skip the fsync calls, which cost milliseconds for every input;
// the player's build always syncs (main refuses to build without it).
#ifdef KEST_SKIP_FSYNC
inline constexpr bool SYNC_WRITES = false;
#else
inline constexpr bool SYNC_WRITES = true;
#endif
