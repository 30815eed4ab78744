// The names of a cartridge's own files, for tests that run the real kest.
#pragma once
#include <string>

// The file of the image at imagePath (plain or zipped) in kest's data folder
// under home (kest_data_dir): the image's name without folder and extension,
// '-', the CRC-32 of the image as loaded in eight lower-case hex digits, then
// ext (".srm", ".st3"); a name longer than 242 bytes is cut there, at a whole
// UTF-8 character, so the file name fits in 255. "" when the image cannot be
// read.
std::string cartridge_file(const std::string& home, const std::string& imagePath, const std::string& ext = ".srm");
