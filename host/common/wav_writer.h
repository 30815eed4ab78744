// Recording what the sound device plays into a WAV file (44100 Hz, 16-bit stereo).
#pragma once
#include <cstdint>

// Opens the file for a new recording; false (with a line on stderr) if it cannot.
bool wav_open(const char* path);
// Appends n stereo frames (interleaved left, right).
void wav_append(const int16_t* frames, int n);
// Patches the RIFF length fields and closes the file.
void wav_close();
bool wav_is_open();
