// The pixel encoders read back: sixel images through libsixel's decoder, kitty commands taken
// apart here (chunks, keys, base64, zlib) and compared with the pixels that went in.
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/terminal/kitty_graphics.h"
#include "host/terminal/sixel_encoder.h"
#include "tests/support/files.h"
#include "tests/support/path_lookup.h"
#include "tests/support/png_file.h"
#include "tests/support/run.h"

namespace {

using host::terminal::PixelRect;
using namespace testing_support;

// A test card: vertical bars of the VGA's sixteen colours, a diagonal in white, and a band of
// grey mixes, so bands, runs and palette entries all vary. Odd sizes, not a multiple of six.
std::vector<std::uint32_t> test_card(int width, int height) {
  static constexpr std::uint32_t vga[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                            0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                            0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  std::vector<std::uint32_t> p(static_cast<std::size_t>(width * height));
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint32_t c = vga[(x / 3) % 16];
      if (x == y) c = 0xFFFFFF;
      if (y >= height - 4) {
        const std::uint32_t g = static_cast<std::uint32_t>(x * 255 / std::max(1, width - 1));
        c = g << 16 | g << 8 | g;
      }
      p[static_cast<std::size_t>(y * width + x)] = c;
    }
  return p;
}

std::vector<std::uint32_t> decode_with_libsixel(const std::string& sixel, int width, int height) {
  const std::string dir = temp_dir("sixel");
  write_file(std::filesystem::path(dir) / "in.six", sixel);
  const RunResult r = run({"sixel2png", "-i", dir + "/in.six", "-o", dir + "/out.png"});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<std::uint32_t> out;
  try {
    const PngFile png = read_png(dir + "/out.png");
    EXPECT_EQ(png.width, width);
    EXPECT_EQ(png.height, height);
    for (const std::uint32_t p : png.pixels) out.push_back(p & 0xFFFFFF);
  } catch (const std::exception& e) {
    ADD_FAILURE() << e.what();
  }
  std::filesystem::remove_all(dir);
  return out;
}

// Sixel colours are percentages: a level comes back within one step of 255, the rounding of
// the nearest percent and back.
bool close(std::uint32_t a, std::uint32_t b) {
  for (int shift : {16, 8, 0}) {
    const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
    if (d > 1 || d < -1) return false;
  }
  return true;
}

TEST(SixelEncoder, LibsixelReadsBackEveryPixel) {
  ASSERT_TRUE(have_tool("sixel2png")) << "libsixel's sixel2png (libsixel-bin) is needed";
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{53, 17}, Case{48, 12}, Case{1, 1}, Case{7, 6}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    const auto pixels = test_card(c.width, c.height);
    const auto back = decode_with_libsixel(host::terminal::encode_sixel({pixels, c.width, c.height, c.width}),
                                           c.width, c.height);
    ASSERT_EQ(back.size(), pixels.size());
    int wrong = 0;
    for (std::size_t i = 0; i < pixels.size(); ++i) wrong += close(back[i], pixels[i]) ? 0 : 1;
    EXPECT_EQ(wrong, 0);
  }
}

TEST(SixelEncoder, TakesARectangleOfALargerCanvasAndCountsRuns) {
  // A 20x6 white rectangle inside a black 30x10 canvas: one band, one colour, one run of 20.
  std::vector<std::uint32_t> canvas(300, 0);
  for (int y = 2; y < 8; ++y)
    for (int x = 5; x < 25; ++x) canvas[static_cast<std::size_t>(y * 30 + x)] = 0xFFFFFF;
  const std::string s = host::terminal::encode_sixel({std::span(canvas).subspan(2 * 30 + 5), 20, 6, 30});
  EXPECT_EQ(s, "\x1bP0;1;0q\"1;1;20;6#0;2;100;100;100#0!20~\x1b\\");
}

// Placed at (left, top) of a larger image: the rectangle comes back there, every pixel above it
// and left of it unset, whatever the band alignment. libsixel shows unset pixels black or white;
// the card is kept off both so that a pixel set outside would show.
TEST(SixelEncoder, ARectangleInsideALargerImageLeavesTheRestUnset) {
  ASSERT_TRUE(have_tool("sixel2png")) << "libsixel's sixel2png (libsixel-bin) is needed";
  struct Case {
    int left, top, width, height;
  };
  for (const Case c : {Case{7, 9, 23, 14}, Case{0, 6, 12, 6}, Case{40, 0, 5, 13}, Case{1, 5, 9, 1}}) {
    SCOPED_TRACE(std::to_string(c.left) + "," + std::to_string(c.top));
    auto pixels = test_card(c.width, c.height);
    for (auto& p : pixels) p = (p & 0x7F7F7F) | 0x202020;
    const std::string dir = temp_dir("sixel");
    write_file(std::filesystem::path(dir) / "in.six",
               host::terminal::encode_sixel({pixels, c.width, c.height, c.width}, c.left, c.top));
    const RunResult r = run({"sixel2png", "-i", dir + "/in.six", "-o", dir + "/out.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    const PngFile png = read_png(dir + "/out.png");
    std::filesystem::remove_all(dir);
    ASSERT_EQ(png.width, c.left + c.width);
    ASSERT_EQ(png.height, c.top + c.height);
    int wrong = 0, set_outside = 0;
    for (int y = 0; y < png.height; ++y)
      for (int x = 0; x < png.width; ++x) {
        const std::uint32_t p = png.pixels[static_cast<std::size_t>(y * png.width + x)];
        if (x < c.left || y < c.top) {
          set_outside += (p & 0xFFFFFF) != 0 && (p & 0xFFFFFF) != 0xFFFFFF ? 1 : 0;
        } else {
          const std::uint32_t want = pixels[static_cast<std::size_t>((y - c.top) * c.width + (x - c.left))];
          wrong += close(p & 0xFFFFFF, want) ? 0 : 1;
        }
      }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(set_outside, 0);
  }
}

TEST(SixelEncoder, PastTwoHundredFiftySixColoursTheNearestIsUsed) {
  ASSERT_TRUE(have_tool("sixel2png")) << "libsixel's sixel2png (libsixel-bin) is needed";
  // 300 greys in a row: the first 256 exact, the rest their nearest among them.
  std::vector<std::uint32_t> p;
  for (std::uint32_t i = 0; i < 300; ++i) {
    const std::uint32_t g = i < 256 ? i : 255 - (i - 256);
    p.push_back(g << 16 | g << 8 | g);
  }
  const auto back = decode_with_libsixel(host::terminal::encode_sixel({p, 300, 1, 300}), 300, 1);
  ASSERT_EQ(back.size(), p.size());
  for (std::size_t i = 0; i < p.size(); ++i) EXPECT_TRUE(close(back[i], p[i])) << i;
}

// --- kitty ---

struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<KittyCommand> split_commands(const std::string& s) {
  std::vector<KittyCommand> out;
  std::size_t at = 0;
  while (at < s.size()) {
    EXPECT_EQ(s.compare(at, 3, "\x1b_G"), 0) << "at " << at;
    const std::size_t end = s.find("\x1b\\", at);
    if (end == std::string::npos) {
      ADD_FAILURE() << "unterminated command";
      break;
    }
    const std::string body = s.substr(at + 3, end - at - 3);
    const std::size_t semi = body.find(';');
    KittyCommand c;
    std::string keys = body.substr(0, semi);
    if (semi != std::string::npos) c.payload = body.substr(semi + 1);
    std::size_t k = 0;
    while (k < keys.size()) {
      std::size_t comma = keys.find(',', k);
      if (comma == std::string::npos) comma = keys.size();
      const std::string kv = keys.substr(k, comma - k);
      const std::size_t eq = kv.find('=');
      c.keys[kv.substr(0, eq)] = eq == std::string::npos ? "" : kv.substr(eq + 1);
      k = comma + 1;
    }
    out.push_back(c);
    at = end + 2;
  }
  return out;
}

std::string unbase64(const std::string& in) {
  auto value = [](char ch) -> int {
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= 'a' && ch <= 'z') return ch - 'a' + 26;
    if (ch >= '0' && ch <= '9') return ch - '0' + 52;
    if (ch == '+') return 62;
    if (ch == '/') return 63;
    return -1;
  };
  std::string out;
  unsigned bits = 0;
  int count = 0;
  for (char ch : in) {
    if (ch == '=') break;
    const int v = value(ch);
    EXPECT_GE(v, 0) << "not base64: " << ch;
    bits = bits << 6 | static_cast<unsigned>(v);
    count += 6;
    if (count >= 8) {
      count -= 8;
      out += static_cast<char>((bits >> count) & 0xFF);
    }
  }
  return out;
}

// The pixels a transmission (all its chunks) carries, as 0xRRGGBB.
std::vector<std::uint32_t> carried_pixels(const std::vector<KittyCommand>& chunks, int width, int height) {
  std::string joined;
  for (const auto& c : chunks) joined += c.payload;
  const std::string packed = unbase64(joined);
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width * height * 3));
  uLongf size = static_cast<uLongf>(rgb.size());
  EXPECT_EQ(uncompress(rgb.data(), &size, reinterpret_cast<const Bytef*>(packed.data()),
                       static_cast<uLong>(packed.size())),
            Z_OK);
  EXPECT_EQ(size, rgb.size());
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3)
    out.push_back(static_cast<std::uint32_t>(rgb[i]) << 16 | static_cast<std::uint32_t>(rgb[i + 1]) << 8 |
                  rgb[i + 2]);
  return out;
}

TEST(KittyGraphics, ShowCarriesThePictureInChunksAndPlacesItOverTheCells) {
  // 720x400 noise-like card: compresses poorly enough to need many chunks.
  const int w = 720, h = 400;
  std::vector<std::uint32_t> p(static_cast<std::size_t>(w * h));
  std::uint32_t seed = 12345;
  for (auto& px : p) px = (seed = seed * 1103515245 + 12345) >> 8 & 0xFFFFFF;
  const auto commands = split_commands(host::terminal::kitty_show(7, {p, w, h, w}, 80, 25));
  ASSERT_GT(commands.size(), 2U);
  const auto& first = commands.front().keys;
  EXPECT_EQ(first.at("a"), "T");
  EXPECT_EQ(first.at("i"), "7");
  EXPECT_EQ(first.at("f"), "24");
  EXPECT_EQ(first.at("o"), "z");
  EXPECT_EQ(first.at("s"), "720");
  EXPECT_EQ(first.at("v"), "400");
  EXPECT_EQ(first.at("c"), "80");
  EXPECT_EQ(first.at("r"), "25");
  EXPECT_EQ(first.at("q"), "2");  // no answers into the keyboard input
  EXPECT_EQ(first.at("C"), "1");  // the cursor stays
  for (std::size_t i = 0; i < commands.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_LE(commands[i].payload.size(), 4096U);
    EXPECT_EQ(commands[i].keys.at("m"), i + 1 < commands.size() ? "1" : "0");
    if (i > 0) {
      EXPECT_EQ(commands[i].keys.size(), 1U);  // later chunks say only whether more follow
    }
  }
  EXPECT_EQ(carried_pixels(commands, w, h), p);
}

TEST(KittyGraphics, UpdateComposesARectangleOntoFrameOneAndShowsIt) {
  // A rectangle too large for one chunk: every chunk carries the edit's keys.
  std::vector<std::uint32_t> big(200 * 150);
  std::uint32_t seed = 99;
  for (auto& px : big) px = (seed = seed * 1103515245 + 12345) >> 8 & 0xFFFFFF;
  auto chunks = split_commands(host::terminal::kitty_update(7, {big, 200, 150, 200}, 30, 40));
  ASSERT_GT(chunks.size(), 3U);
  chunks.pop_back();  // the command that shows frame 1
  for (std::size_t i = 0; i < chunks.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(chunks[i].keys.at("a"), "f");
    EXPECT_EQ(chunks[i].keys.at("x"), "30");
    EXPECT_EQ(chunks[i].keys.at("y"), "40");
    EXPECT_EQ(chunks[i].keys.at("s"), "200");
    EXPECT_EQ(chunks[i].keys.at("m"), i + 1 < chunks.size() ? "1" : "0");
  }
  EXPECT_EQ(carried_pixels(chunks, 200, 150), big);

  std::vector<std::uint32_t> canvas = test_card(40, 30);
  const PixelRect rect{std::span(canvas).subspan(3 * 40 + 10), 12, 9, 40};
  const auto commands = split_commands(host::terminal::kitty_update(7, rect, 10, 3));
  ASSERT_EQ(commands.size(), 2U);
  const auto& edit = commands[0].keys;
  EXPECT_EQ(edit.at("a"), "f");
  EXPECT_EQ(edit.at("r"), "1");
  EXPECT_EQ(edit.at("x"), "10");
  EXPECT_EQ(edit.at("y"), "3");
  EXPECT_EQ(edit.at("s"), "12");
  EXPECT_EQ(edit.at("v"), "9");
  std::vector<std::uint32_t> expected;
  for (int y = 0; y < 9; ++y)
    for (int x = 0; x < 12; ++x) expected.push_back(canvas[static_cast<std::size_t>((3 + y) * 40 + 10 + x)]);
  EXPECT_EQ(carried_pixels({commands[0]}, 12, 9), expected);
  EXPECT_EQ(commands[1].keys.at("a"), "a");
  EXPECT_EQ(commands[1].keys.at("c"), "1");
  EXPECT_EQ(commands[1].keys.at("i"), "7");
}

TEST(KittyGraphics, QueryAndRemoveNameTheImage) {
  const auto query = split_commands(host::terminal::kitty_query(31));
  ASSERT_EQ(query.size(), 1U);
  EXPECT_EQ(query[0].keys.at("a"), "q");
  EXPECT_EQ(query[0].keys.at("i"), "31");
  EXPECT_EQ(unbase64(query[0].payload).size(), 3U);  // one RGB pixel
  const auto remove = split_commands(host::terminal::kitty_remove(7));
  ASSERT_EQ(remove.size(), 1U);
  EXPECT_EQ(remove[0].keys.at("a"), "d");
  EXPECT_EQ(remove[0].keys.at("d"), "I");  // the image's data too, not only where it is placed
  EXPECT_EQ(remove[0].keys.at("i"), "7");
}

}  // namespace
