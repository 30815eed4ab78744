// Cartridge image loading. An image is read whole into one heap block, either
// from a plain file or from the first member of a zip archive. Nothing about
// the contents is checked; only the size must be between one 64 KiB bank and
// the 16 MiB that the bank registers can address, and the whole image must
// actually be read.
#include "host/common/files.h"

#include <sys/stat.h>
#include <unzip.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/common/printable.h"
#include "host/common/regular_file.h"

namespace {

constexpr unsigned char ZIP_SIGNATURE[4] = {0x50, 0x4B, 0x03, 0x04};
// An archive with no member at all starts with its end record instead.
constexpr unsigned char EMPTY_ZIP_SIGNATURE[4] = {0x50, 0x4B, 0x05, 0x06};
constexpr int ZIP_NAME_SIZE = 256;
// The end-of-central-directory record: signature, fixed fields, then a
// comment of up to 65535 bytes whose length is the record's last field.
constexpr unsigned char END_RECORD_SIGNATURE[4] = {0x50, 0x4B, 0x05, 0x06};
constexpr uint64_t END_RECORD_SIZE = 22;
constexpr uint64_t END_COMMENT_LENGTH_OFFSET = 20;
constexpr uint64_t MAX_ZIP_COMMENT = 0xFFFF;

// A member name escaped for printing takes up to four bytes per byte.
constexpr int ESCAPED_NAME_SIZE = 4 * ZIP_NAME_SIZE;
char failureReason[ESCAPED_NAME_SIZE + 128];

// Keeps the reason for load_rom_failure_reason; returns load_rom's 0.
__attribute__((format(printf, 1, 2))) int fail(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vsnprintf(failureReason, sizeof failureReason, format, args);
  va_end(args);
  return 0;
}

int fail_to_open(int err) {
  if (err == ENOENT) return fail("no such file");
  return fail("cannot be read (%s)", std::strerror(err));
}

// The size part of a refusal: too small or too large for a cartridge.
int fail_on_size(const char* what, uint64_t size) {
  if (size < kest::IMAGE_MIN_SIZE)
    return fail("%s is smaller than 64 KiB (%llu bytes)", what, static_cast<unsigned long long>(size));
  return fail("%s is larger than 16 MiB (%llu bytes)", what, static_cast<unsigned long long>(size));
}

enum class ZipKind { None, Archive, Empty };

ZipKind zip_signature_of(std::FILE* f) {
  unsigned char head[4] = {};
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::rewind(f);
  if (got != sizeof head) return ZipKind::None;
  if (std::memcmp(head, ZIP_SIGNATURE, sizeof head) == 0) return ZipKind::Archive;
  if (std::memcmp(head, EMPTY_ZIP_SIGNATURE, sizeof head) == 0) return ZipKind::Empty;
  return ZipKind::None;
}

bool size_acceptable(uint64_t size) { return size >= kest::IMAGE_MIN_SIZE && size <= kest::IMAGE_MAX_SIZE; }

// The archive as minizip sees it: the open file, ending after the end
// record's fixed fields. minizip looks for that record only in the last
// 64 KiB, which a legal archive with a comment of 65535 bytes passes; cut
// where the record is, the comment is simply not part of what it reads.
struct ZipView {
  std::FILE* file;
  uint64_t end;
};

uint64_t end_of_end_record(std::FILE* f, uint64_t fileSize) {
  const uint64_t window = std::min<uint64_t>(fileSize, END_RECORD_SIZE + MAX_ZIP_COMMENT);
  std::vector<unsigned char> tail(window);
  if (fseeko(f, static_cast<off_t>(fileSize - window), SEEK_SET) != 0 ||
      std::fread(tail.data(), 1, tail.size(), f) != tail.size())
    return fileSize;
  // The last record whose comment ends exactly at the end of the file.
  for (uint64_t at = window >= END_RECORD_SIZE ? window - END_RECORD_SIZE + 1 : 0; at-- > 0;) {
    if (std::memcmp(&tail[at], END_RECORD_SIGNATURE, sizeof END_RECORD_SIGNATURE) != 0) continue;
    const uint64_t comment = tail[at + END_COMMENT_LENGTH_OFFSET] | tail[at + END_COMMENT_LENGTH_OFFSET + 1] << 8;
    if (at + END_RECORD_SIZE + comment == window) return fileSize - window + at + END_RECORD_SIZE;
  }
  return fileSize;
}

voidpf ZCALLBACK view_open(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK view_read(voidpf, voidpf stream, void* buf, uLong size) {
  auto* v = static_cast<ZipView*>(stream);
  const off_t at = ftello(v->file);
  if (at < 0 || static_cast<uint64_t>(at) >= v->end) return 0;
  const uint64_t left = v->end - static_cast<uint64_t>(at);
  return static_cast<uLong>(std::fread(buf, 1, std::min<uint64_t>(size, left), v->file));
}

uLong ZCALLBACK view_write(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK view_tell(voidpf, voidpf stream) {
  const off_t at = ftello(static_cast<ZipView*>(stream)->file);
  return at < 0 ? static_cast<ZPOS64_T>(-1) : static_cast<ZPOS64_T>(at);
}

long ZCALLBACK view_seek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* v = static_cast<ZipView*>(stream);
  off_t to;
  switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
      to = static_cast<off_t>(offset);
      break;
    case ZLIB_FILEFUNC_SEEK_CUR:
      to = ftello(v->file) + static_cast<off_t>(offset);
      break;
    case ZLIB_FILEFUNC_SEEK_END:
      to = static_cast<off_t>(v->end) + static_cast<off_t>(offset);
      break;
    default:
      return -1;
  }
  return fseeko(v->file, to, SEEK_SET) == 0 ? 0 : -1;
}

// The file stays open: load_rom closes it.
int ZCALLBACK view_close(voidpf, voidpf) { return 0; }

int ZCALLBACK view_error(voidpf, voidpf stream) { return std::ferror(static_cast<ZipView*>(stream)->file); }

// Reads the open member into a block of exactly `size` bytes. The size comes
// from the archive's headers, which may lie either way: the member must end
// exactly there, and its checksum must match.
uint8_t* read_member(unzFile zip, uint32_t size) {
  auto* data = static_cast<uint8_t*>(std::malloc(size));
  if (!data) {
    fail("not enough memory for %u bytes", size);
    return nullptr;
  }
  uint32_t got = 0;
  int n = 0;
  while (got < size) {
    n = unzReadCurrentFile(zip, data + got, size - got);
    if (n <= 0) break;
    got += static_cast<uint32_t>(n);
  }
  uint8_t extra;
  const int beyond = got == size ? unzReadCurrentFile(zip, &extra, 1) : 0;
  const bool checksumOk = unzCloseCurrentFile(zip) == UNZ_OK;
  if (got < size || beyond != 0 || !checksumOk) {
    // The stream ran out early (a cut archive, or a header that claims
    // more), went on past the size (a header that claims less), could not
    // be inflated, or inflated to other bytes than were packed.
    if (got < size && n == 0)
      fail("damaged zip archive: the member is truncated (%u of %u bytes)", got, size);
    else if (got < size)
      fail("damaged zip archive: the member's data is cut short or corrupt");
    else if (beyond != 0)
      fail("damaged zip archive: the member holds more than the %u bytes its header says", size);
    else
      fail("damaged zip archive: the member's checksum is wrong");
    std::free(data);
    return nullptr;
  }
  return data;
}

int load_zip(std::FILE* f, uint64_t fileSize, const char* path, uint8_t** buffer, uint32_t* size) {
  ZipView view{f, end_of_end_record(f, fileSize)};
  zlib_filefunc64_def io{view_open, view_read, view_write, view_tell, view_seek, view_close, view_error, &view};
  unzFile zip = unzOpen2_64(path, &io);
  if (!zip) return fail("damaged zip archive (no readable directory of members)");
  unz_file_info info;
  // minizip leaves a name that fills the buffer unterminated; one byte is
  // kept back for the terminator.
  char name[ZIP_NAME_SIZE] = {};
  if (unzGoToFirstFile(zip) != UNZ_OK ||
      unzGetCurrentFileInfo(zip, &info, name, sizeof name - 1, nullptr, 0, nullptr, 0) != UNZ_OK) {
    unzClose(zip);
    return fail("damaged zip archive (its first member cannot be read)");
  }
  if (!size_acceptable(info.uncompressed_size)) {
    unzClose(zip);
    // Only the first member is played: say which one it was.
    const size_t nameLength = std::strlen(name);
    if (nameLength > 0 && name[nameLength - 1] == '/')
      return fail("zip archive without a usable member: its first member, %s, is a folder", printable(name).c_str());
    char what[ESCAPED_NAME_SIZE + 64];
    std::snprintf(what, sizeof what, "zip archive without a usable member: its first member, %s,",
                  printable(name).c_str());
    return fail_on_size(what, info.uncompressed_size);
  }
  const auto memberSize = static_cast<uint32_t>(info.uncompressed_size);
  // The member's name is the archive maker's text: shown with its control
  // characters escaped.
  std::printf("size=%d %s\n", static_cast<int>(memberSize), printable(name).c_str());
  uint8_t* data = nullptr;
  if (unzOpenCurrentFile(zip) == UNZ_OK)
    data = read_member(zip, memberSize);
  else
    fail("damaged zip archive (its first member cannot be opened)");
  unzClose(zip);
  if (!data) return 0;
  *buffer = data;
  *size = memberSize;
  return 1;
}

int load_plain(std::FILE* f, uint64_t fileSize, uint8_t** buffer, uint32_t* size) {
  if (!size_acceptable(fileSize)) return fail_on_size("the file", fileSize);
  const auto imageSize = static_cast<uint32_t>(fileSize);
  auto* data = static_cast<uint8_t*>(std::malloc(imageSize));
  if (!data) return fail("not enough memory for %u bytes", imageSize);
  const size_t got = std::fread(data, 1, imageSize, f);
  if (got != imageSize) {
    std::free(data);
    return fail("truncated: only %zu of its %u bytes could be read", got, imageSize);
  }
  *buffer = data;
  *size = imageSize;
  return 1;
}

}  // namespace

const char* load_rom_failure_reason() { return failureReason; }

int load_rom(const char* path, uint8_t** buffer, uint32_t* size) {
  failureReason[0] = '\0';
  // Only a regular file has a size worth believing; a directory, FIFO or
  // device is refused without waiting on it.
  std::FILE* f = fopen_regular(path, nullptr);
  if (!f) {
    const int err = errno;
    struct stat st;
    if (stat(path, &st) == 0 && S_ISDIR(st.st_mode)) return fail("is a directory");
    if (stat(path, &st) == 0 && !S_ISREG(st.st_mode)) return fail("is not a regular file");
    return fail_to_open(err);
  }
  struct stat st;
  int loaded = 0;
  if (fstat(fileno(f), &st) != 0) {
    loaded = fail_to_open(errno);
  } else {
    const auto fileSize = static_cast<uint64_t>(st.st_size);
    switch (zip_signature_of(f)) {
      case ZipKind::Archive:
        loaded = load_zip(f, fileSize, path, buffer, size);
        break;
      case ZipKind::Empty:
        loaded = fail("zip archive without a usable member (it is empty)");
        break;
      case ZipKind::None:
        loaded = load_plain(f, fileSize, buffer, size);
        break;
    }
  }
  std::fclose(f);
  return loaded;
}
