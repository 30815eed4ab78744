/*
 * Writes test archives through minizip and supplies the CRC and raw deflate data that members with
 * claimed sizes need. Such a member goes through minizip's raw mode, where the caller states size
 * and CRC on closing; for the others minizip works out both itself.
 */
#include "support/zip_builder.h"

#include <zip.h>
#include <zlib.h>

uint32_t zip_crc(const std::vector<uint8_t>& data) {
  return static_cast<uint32_t>(crc32(0L, data.data(), static_cast<uInt>(data.size())));
}

namespace {

bool add_member(zipFile zip, const ZipMember& m) {
  zip_fileinfo info = {};
  const bool lying = m.claimedSize >= 0 || m.claimedCrc >= 0;
  const int method = m.deflate ? Z_DEFLATED : 0;
  // A member written raw carries whatever size and CRC we claim.
  const int raw = lying ? 1 : 0;
  if (zipOpenNewFileInZip2(zip, m.name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, method,
                           Z_DEFAULT_COMPRESSION, raw) != ZIP_OK)
    return false;
  if (!m.data.empty() &&
      zipWriteInFileInZip(zip, m.data.data(), static_cast<unsigned>(m.data.size())) != ZIP_OK)
    return false;
  if (!lying) return zipCloseFileInZip(zip) == ZIP_OK;
  const auto size = static_cast<uLong>(m.claimedSize >= 0 ? m.claimedSize : static_cast<int64_t>(m.data.size()));
  const auto crc = static_cast<uLong>(m.claimedCrc >= 0 ? m.claimedCrc : zip_crc(m.data));
  return zipCloseFileInZipRaw(zip, size, crc) == ZIP_OK;
}

}  // namespace

bool write_zip(const std::string& path, const std::vector<ZipMember>& members) {
  zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
  if (!zip) return false;
  bool ok = true;
  // After a failure the remaining members are skipped, but the archive is still closed below to
  // release it.
  for (const auto& m : members) ok = ok && add_member(zip, m);
  return zipClose(zip, nullptr) == ZIP_OK && ok;
}

std::vector<uint8_t> zip_deflate_raw(const std::vector<uint8_t>& data) {
  z_stream z = {};
  // Negative window bits make zlib leave out its header and trailing checksum.
  deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
  // Asked after the init, so the bound fits these settings and a single Z_FINISH call has room for
  // the whole stream.
  std::vector<uint8_t> out(deflateBound(&z, static_cast<uLong>(data.size())));
  z.next_in = const_cast<Bytef*>(data.data());
  z.avail_in = static_cast<uInt>(data.size());
  z.next_out = out.data();
  z.avail_out = static_cast<uInt>(out.size());
  deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  return out;
}
