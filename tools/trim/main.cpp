// trim-sprite IN.png OUT.png OUT.sprite.json: the build's trimming step (see trim.hpp).
#include <iostream>

#include "trim.hpp"

// Exits with 2 on a wrong argument count, 1 when decoding or writing fails and 0 on success.
// Decoding comes first, so an unreadable input leaves existing outputs untouched.
int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: trim-sprite IN.png OUT.png OUT.sprite.json\n";
    return 2;
  }
  std::string error;
  const auto image = plat::decode_png_file(argv[1], error);
  if (!image) {
    std::cerr << "trim-sprite: " << argv[1] << ": " << error << "\n";
    return 1;
  }
  if (!trim::write_trimmed(trim::trim_image(*image), argv[2], argv[3], error)) {
    std::cerr << "trim-sprite: " << error << "\n";
    return 1;
  }
  return 0;
}
