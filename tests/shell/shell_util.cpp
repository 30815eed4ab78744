#include "shell_util.h"

std::vector<uint8_t> nop_image(size_t size, int saveType) {
  std::vector<uint8_t> image(size, 0x90);
  if (saveType >= 0) image[size - 5] = static_cast<uint8_t>(saveType);
  return image;
}

std::string info_value(const std::string& out, const std::string& name) {
  const std::string key = "[INFO] " + name;
  size_t at = out.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return out.substr(at, out.find('\n', at) - at);
}
