// The PNG reader against libpng itself: the game's own art, hand-made files of every row filter, the kinds it
// hands to libpng, and damaged files.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/png_codec.hpp"

namespace {

using Bytes = std::vector<std::uint8_t>;
using plat::ChannelOrder;

// Stream buffer iterators copy the bytes as they are, without skipping whitespace. The extra
// parentheses keep the expression from being read as a function declaration. A file that cannot be
// opened gives no bytes.
Bytes read_file(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What libpng's own reader makes of the bytes: RGBA, or nothing.
std::optional<Bytes> libpng_rgba(const Bytes& png) {
  png_image image;
  // libpng's simplified reader wants a zeroed struct with the version filled in before the first
  // call.
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  // Set between the two calls: the first fills in the image's size from the header, and this asks
  // the second to convert whatever the file holds to 8-bit RGBA. The buffer size depends on it
  // too.
  image.format = PNG_FORMAT_RGBA;
  Bytes pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return std::nullopt;
  }
  return pixels;
}

// Exchanges the first and third byte of each pixel and leaves green and alpha alone. It works on
// its own copy of the pixels.
Bytes bgra_to_rgba(Bytes pixels) {
  for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) std::swap(pixels[i], pixels[i + 2]);
  return pixels;
}

// Highest byte first, as PNG stores its numbers: 5 becomes 0, 0, 0, 5.
void put32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(v >> shift));
}

// The length counts the body alone, while the checksum covers the type and the body, so its start
// is noted after the length is written. The type must have four characters. A chunk is 12 bytes
// longer than its body.
void chunk(Bytes& out, const char* type, const Bytes& body) {
  put32(out, std::uint32_t(body.size()));
  const std::size_t at = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put32(out, std::uint32_t(crc32(0, out.data() + at, uInt(out.size() - at))));
}

Bytes deflated(const Bytes& raw) {
  uLongf size = compressBound(uLong(raw.size()));
  Bytes packed(size);
  compress2(packed.data(), &size, raw.data(), uLong(raw.size()), 9);
  packed.resize(size);
  return packed;
}

// A PNG written by hand: every row filtered with `filter`, optionally with extra chunks before the data.
struct HandMade {
  int width = 5, height = 4, channels = 4;
  int filter = 0;
  int depth = 8;
  int colour = -1;  // the header's colour type; -1: RGB or RGBA by `channels`
  std::vector<std::pair<std::string, Bytes>> before_data;
  // As it runs before compression, the compressed stream and the chunk checksums still match, and
  // only the row data is wrong.
  std::function<void(Bytes&)> spoil_raw;  // changes the filtered rows before they are compressed

  // A fixed pattern that differs between neighbours and channels, wrapped to a byte: x 4, y 3,
  // channel 2 gives 551, stored as 39.
  std::uint8_t sample(int x, int y, int c) const { return std::uint8_t(37 * x + 91 * y + 53 * c + x * y * c); }

  Bytes write() const {
    const std::size_t n = std::size_t(width) * std::size_t(channels);
    Bytes raw;
    Bytes prev(n, 0), row(n);
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x)
        for (int c = 0; c < channels; ++c) row[std::size_t(x * channels + c)] = sample(x, y, c);
      raw.push_back(std::uint8_t(filter));
      for (std::size_t i = 0; i < n; ++i) {
        const int a = i >= std::size_t(channels) ? row[i - std::size_t(channels)] : 0, b = prev[i],
                  c = i >= std::size_t(channels) ? prev[i - std::size_t(channels)] : 0;
        int predicted = 0;
        if (filter == 1) predicted = a;
        if (filter == 2) predicted = b;
        if (filter == 3) predicted = (a + b) / 2;
        if (filter == 4) {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          predicted = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        raw.push_back(std::uint8_t(row[i] - predicted));
      }
      prev = row;
    }
    if (spoil_raw) spoil_raw(raw);
    const Bytes packed = deflated(raw);

    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, std::uint32_t(width));
    put32(header, std::uint32_t(height));
    header.insert(header.end(),
                  {std::uint8_t(depth), std::uint8_t(colour >= 0 ? colour : channels == 4 ? 6 : 2), 0, 0, 0});
    chunk(out, "IHDR", header);
    for (const auto& [type, body] : before_data) chunk(out, type.c_str(), body);
    // The data split in two chunks, as encoders do for large images.
    const std::size_t half = packed.size() / 2;
    chunk(out, "IDAT", Bytes(packed.begin(), packed.begin() + std::ptrdiff_t(half)));
    chunk(out, "IDAT", Bytes(packed.begin() + std::ptrdiff_t(half), packed.end()));
    chunk(out, "IEND", {});
    return out;
  }
};

// Decodes in both channel orders and brings the result back to RGBA, so one reference serves for
// both. A failed ASSERT leaves this helper only, and the calling test goes on to its next file or
// case.
void expect_same_as_libpng(const Bytes& png, const std::string& what) {
  const auto reference = libpng_rgba(png);
  ASSERT_TRUE(reference) << what << ": libpng cannot read it";
  for (const ChannelOrder order : {ChannelOrder::rgba, ChannelOrder::bgra}) {
    std::string error;
    const auto image = plat::decode_png(png.data(), png.size(), order, error);
    ASSERT_TRUE(image) << what << ": " << error;
    const Bytes rgba = order == ChannelOrder::bgra ? bgra_to_rgba(image->pixels) : image->pixels;
    // Compared inside EXPECT_TRUE so that a mismatch prints the name and order, not two whole
    // pixel buffers.
    EXPECT_TRUE(rgba == *reference) << what << (order == ChannelOrder::bgra ? " (bgra)" : " (rgba)");
  }
}

TEST(PngDecode, TheGamesArtReadsAsLibpngReadsIt) {
  int files = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(GAME_ASSET_DIR)) {
    if (entry.path().extension() != ".png") continue;
    expect_same_as_libpng(read_file(entry.path()), entry.path().string());
    ++files;
  }
  // Without a minimum, an empty asset directory would pass with nothing compared.
  EXPECT_GT(files, 100);
}

TEST(PngDecode, EveryRowFilterOfRgbAndRgba) {
  for (const int channels : {3, 4}) {
    for (int filter = 0; filter <= 4; ++filter) {
      HandMade png;
      png.channels = channels;
      png.filter = filter;
      const std::string what = std::to_string(channels) + " channels, filter " + std::to_string(filter);
      expect_same_as_libpng(png.write(), what);
      std::string error;
      const Bytes bytes = png.write();
      // RGB has no alpha, so it must be reported opaque. The RGBA pattern has varying alpha,
      // starting at 159 in the first pixel, so it must not be.
      EXPECT_EQ(plat::decode_png(bytes.data(), bytes.size(), ChannelOrder::rgba, error)->opaque, channels == 3)
          << what;
    }
  }
}

// What this reader leaves to libpng comes out as libpng makes it.
TEST(PngDecode, OtherKindsAsLibpngMakesThem) {
  HandMade transparent_colour;
  transparent_colour.channels = 3;
  // Two bytes for each of red, green and blue even at 8 bits a channel, so this names the colour
  // 37, 53, 106.
  transparent_colour.before_data = {{"tRNS", {0, 37, 0, 53, 0, 106}}};
  expect_same_as_libpng(transparent_colour.write(), "RGB with a transparent colour");
  std::string error;
  const Bytes bytes = transparent_colour.write();
  // Three channels alone don't make an image opaque: with a transparent colour declared, the
  // answer is the reverse of the plain RGB case above.
  EXPECT_FALSE(plat::decode_png(bytes.data(), bytes.size(), ChannelOrder::rgba, error)->opaque);

  HandMade other_gamma;
  other_gamma.before_data = {{"gAMA", {0, 0, 0xaf, 0xc8}}};  // 1/2.2 written as 45000: libpng converts it
  expect_same_as_libpng(other_gamma.write(), "RGBA of another gamma");

  // Grey files come from libpng's own writer, as the hand-made ones are only RGB or RGBA.
  for (const png_uint_32 format : {png_uint_32(PNG_FORMAT_GRAY), png_uint_32(PNG_FORMAT_GA)}) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = 6;
    image.height = 3;
    image.format = format;
    Bytes pixels(PNG_IMAGE_SIZE(image));
    for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = std::uint8_t(i * 29);
    png_alloc_size_t size = 0;
    // The first call only measures, so the buffer can be made; the second writes the file and sets
    // size to the bytes used.
    ASSERT_TRUE(png_image_write_get_memory_size(image, size, 0, pixels.data(), 0, nullptr));
    Bytes png(size);
    ASSERT_TRUE(png_image_write_to_memory(&image, png.data(), &size, 0, pixels.data(), 0, nullptr));
    png.resize(size);
    expect_same_as_libpng(png, format == PNG_FORMAT_GRAY ? "grey" : "grey and alpha");
  }
}

// Damaged files get libpng's answer: read as libpng reads them, or refused with its reason.
TEST(PngDecode, DamagedFilesAsLibpngTakesThem) {
  const Bytes good = HandMade{}.write();
  struct Case {
    const char* what;
    Bytes bytes;
    bool readable;
  };
  std::vector<Case> cases;
  cases.push_back({"empty", {}, false});
  cases.push_back({"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0, 0, 0}, false});
  cases.push_back({"cut inside the data", Bytes(good.begin(), good.begin() + std::ptrdiff_t(good.size() / 2)), false});
  // The end chunk has no body, so it is exactly 12 bytes: length, type and checksum. All the pixel
  // data is still there.
  cases.push_back({"cut before the end chunk", Bytes(good.begin(), good.end() - 12), true});
  Bytes flipped = good;
  flipped[good.size() / 2] ^= 0x40;
  cases.push_back({"a flipped bit", flipped, false});
  HandMade short_rows;
  // Leaves 83 of the 84 bytes the header calls for, in a stream that itself unpacks without error.
  // The case below has 85, and the extra byte does no harm.
  short_rows.spoil_raw = [](Bytes& raw) { raw.pop_back(); };
  cases.push_back({"data one byte short", short_rows.write(), false});
  HandMade long_rows;
  long_rows.spoil_raw = [](Bytes& raw) { raw.push_back(0); };
  cases.push_back({"data one byte long", long_rows.write(), true});
  HandMade bad_filter;
  // The first byte is the first row's filter, and PNG defines only 0 to 4.
  bad_filter.spoil_raw = [](Bytes& raw) { raw[0] = 5; };
  cases.push_back({"an unknown row filter", bad_filter.write(), false});
  HandMade no_width;
  no_width.width = 0;
  cases.push_back({"no pixels wide", no_width.write(), false});
  for (const Case& c : cases) {
    // Checks the table itself first: if libpng's answer is not the one noted, the case proves
    // nothing about our reader.
    ASSERT_EQ(libpng_rgba(c.bytes).has_value(), c.readable) << c.what << ": the case is not what it says";
    if (c.readable) {
      expect_same_as_libpng(c.bytes, c.what);
      continue;
    }
    std::string error;
    EXPECT_FALSE(plat::decode_png(c.bytes.data(), c.bytes.size(), ChannelOrder::bgra, error)) << c.what;
    // A refusal has to come with a reason, not just an empty result.
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

TEST(PngDecode, TooLargeIsRefusedBeforeAnyPixelIsMade) {
  // A header and a token of data: enough for either reader to know the size, nowhere near the pixels.
  const auto header_only = [](std::uint32_t width, std::uint32_t height, std::uint8_t depth) {
    Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    Bytes header;
    put32(header, width);
    put32(header, height);
    header.insert(header.end(), {depth, 2, 0, 0, 0});
    chunk(out, "IHDR", header);
    chunk(out, "IDAT", {0x78, 0x9c, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});
    chunk(out, "IEND", {});
    return out;
  };
  struct Case {
    const char* what;
    std::uint32_t width, height;
    std::uint8_t depth;  // 16 bits a channel goes to libpng
  };
  // The first case has only 1048576 pixels, so the limit on a side must catch it. The second has
  // 268435456 and the third 144000000, so there the pixel count must.
  for (const Case& c : {Case{"too wide", 1 << 20, 1, 8}, Case{"too many pixels, each side allowed", 16384, 16384, 8},
                        Case{"too many pixels, through libpng", 12000, 12000, 16}}) {
    const Bytes bytes = header_only(c.width, c.height, c.depth);
    std::string error;
    EXPECT_FALSE(plat::decode_png(bytes.data(), bytes.size(), ChannelOrder::rgba, error)) << c.what;
    const std::string size = std::to_string(c.width) + "x" + std::to_string(c.height);
    // These files would fail for lack of data anyway. Finding the size in the message, such as
    // 1048576x1, shows that it was the size that got them refused.
    EXPECT_NE(error.find(size), std::string::npos) << c.what << ": " << error;
  }
}

// A header and then a palette-suggestion chunk whose length field says a gigabyte; what follows it (a few entries,
// the pixels and the end) is all the file holds. libpng would allocate the gigabyte before reading a byte of it.
Bytes gigabyte_claim() {
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  Bytes header;
  put32(header, 1);
  put32(header, 1);
  header.insert(header.end(), {8, 2, 0, 0, 0});
  chunk(out, "IHDR", header);
  put32(out, 0x40000001);
  out.insert(out.end(), {'s', 'P', 'L', 'T', 'p', 'a', 'l', 0, 8});
  out.insert(out.end(), 20, 0x11);
  chunk(out, "IDAT", deflated({0, 200, 100, 50}));
  chunk(out, "IEND", {});
  return out;
}

// The most a read may add to the address space of the process, at its peak.
constexpr std::size_t kReadLimit = std::size_t(64) << 20;

// VmPeak or VmSize of this process, in bytes. A child starts with its peak at its size, so a child's peak is what
// it has reached since.
std::size_t address_space(const char* which) {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  std::size_t kb = 0;
  char line[256];
  const std::string format = std::string(which) + ": %zu kB";
  while (status && std::fgets(line, sizeof line, status))
    if (std::sscanf(line, format.c_str(), &kb) == 1) break;
  if (status) std::fclose(status);
  return kb * 1024;
}

// In a forked child (a death test's): reads `png`, says on stderr what came of it and how far the address space
// grew at most, and exits 0 when it was read as `readable` says within kReadLimit.
[[noreturn]] void read_and_measure(const Bytes& png, bool readable) {
  const std::size_t before = address_space("VmSize");
  if (before == 0 || address_space("VmPeak") != before) {
    std::fprintf(stderr, "cannot measure: VmSize %zu, VmPeak %zu\n", before, address_space("VmPeak"));
    std::_Exit(3);
  }
  std::string error;
  const auto image = plat::decode_png(png.data(), png.size(), ChannelOrder::rgba, error);
  const std::size_t grown = address_space("VmPeak") - before;
  std::fprintf(stderr, "%s; grew by %zu kB at most\n", image ? "read" : ("refused: " + error).c_str(), grown >> 10);
  std::_Exit(image.has_value() == readable && grown < kReadLimit ? 0 : 1);
}

// What libpng would allocate on the word of a length field, or inflate chunk after chunk and keep, is refused or
// passed over before it sees the file: each file is read with under 64 MB of memory.
TEST(PngDecode, CraftedChunksAreReadInLittleMemory) {
  const Bytes claim = gigabyte_claim();
  ASSERT_EQ(claim.size(), 102u);
  // Text of 7 MB each, under libpng's limit for one chunk, inflated from 7 kB, ten times over.
  HandMade plain;
  plain.channels = 1;
  plain.colour = 0;
  HandMade text = plain;
  Bytes bomb = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  const Bytes packed = deflated(Bytes(7u << 20, 'a'));
  bomb.insert(bomb.end(), packed.begin(), packed.end());
  for (int i = 0; i < 10; ++i) text.before_data.emplace_back("zTXt", bomb);
  const Bytes texts = text.write();
  ASSERT_LT(texts.size(), std::size_t(100) << 10);

  struct Case {
    const char* what;
    Bytes bytes;
    std::optional<Bytes> pixels_of;  // a file libpng reads to the same pixels; none: refused
    const char* says;                // on stderr
  };
  const Case cases[] = {
      {"a chunk that claims a gigabyte", claim, std::nullopt, "refused: .*sPLT.*past the end"},
      {"text that inflates to 70 MB", texts, plain.write(), "read"},
  };
  for (const Case& c : cases) {
    if (c.pixels_of) {
      std::string error;
      const auto image = plat::decode_png(c.bytes.data(), c.bytes.size(), ChannelOrder::rgba, error);
      ASSERT_TRUE(image) << c.what << ": " << error;
      EXPECT_TRUE(image->pixels == libpng_rgba(*c.pixels_of)) << c.what;
    }
    EXPECT_EXIT(read_and_measure(c.bytes, c.pixels_of.has_value()), ::testing::ExitedWithCode(0), c.says) << c.what;
  }
}

}  // namespace
