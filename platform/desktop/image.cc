/*
 * Looks a picture up by name in the resource folder and learns its size from the first 24 bytes,
 * without decoding pixels. A file with a good header but damaged image data therefore still yields
 * an Image. Each successful lookup makes a new object, so setSize on one doesn't affect another.
 */
#include "platform/desktop/image.h"

#include <cstdint>
#include <cstring>
#include <fstream>

#include "platform/desktop/bundle.h"

namespace platform::desktop {
namespace {

uint32_t BigEndian32(const unsigned char* bytes) {
  // Widened before shifting, since a byte of 0x80 or more shifted by 24 would overflow int; 00 00
  // 01 00 gives 256.
  return uint32_t(bytes[0]) << 24 | uint32_t(bytes[1]) << 16 | uint32_t(bytes[2]) << 8 | uint32_t(bytes[3]);
}

// The width and height of a PNG file's header chunk.
bool ReadPngSize(const std::string& path, Size& size) {
  static const unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  unsigned char header[24];
  std::ifstream file(path, std::ios::binary);
  if (!file.read(reinterpret_cast<char*>(header), sizeof(header)))
    return false;
  // After the 8-byte signature come the chunk's length at 8 and type at 12, then the width at 16
  // and the height at 20.
  if (std::memcmp(header, kSignature, sizeof(kSignature)) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
    return false;
  size = Size{double(BigEndian32(header + 16)), double(BigEndian32(header + 20))};
  return true;
}

}  // namespace

CefRefPtr<Image> Image::imageNamed(const std::string& name) {
  if (name.empty() || name.find('/') != std::string::npos)
    return nullptr;
  Size size;
  const std::string path = ResourcePath() + "/" + name + ".png";
  if (!ReadPngSize(path, size))
    return nullptr;
  return new Image(name, path, size);
}

}  // namespace platform::desktop
