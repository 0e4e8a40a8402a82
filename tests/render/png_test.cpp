// PNG output: the file holds the rendered pixels, and failures are reported with the path.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "render/png.h"
#include "tests/render/screen.h"

using namespace render_test;

namespace {

// The process id keeps test processes running at the same time off each other's files. Within one
// process the same name gives the same path, so callers remove the file before they reuse the
// name.
std::string temp_path(const std::string& name) {
  return testing::TempDir() + "velq_render_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

// The pHYs chunk of a PNG file as "X:Y UNIT", or "" without one.
std::string phys_of(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return "";
  png_structp read = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(read);
  std::string out;
  // With no error handler of our own, a libpng error jumps back here with a nonzero value. The
  // reading is then skipped, the cleanup below still runs, and the result is "".
  if (setjmp(png_jmpbuf(read)) == 0) {
    png_init_io(read, f);
    png_read_info(read, info);
    png_uint_32 x = 0, y = 0;
    int unit = 0;
    // Zero means the file has no pHYs chunk, which leaves the result empty. Unit 0 gives a ratio
    // alone, unit 1 pixels per metre.
    if (png_get_pHYs(read, info, &x, &y, &unit) != 0)
      out = std::to_string(x) + ":" + std::to_string(y) + " " + std::to_string(unit);
  }
  png_destroy_read_struct(&read, &info, nullptr);
  std::fclose(f);
  return out;
}

// Reads a PNG file back as 0xFFRRGGBB pixels.
std::unique_ptr<render::Image> read_png(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) {
    ADD_FAILURE() << png.message;
    return nullptr;
  }
  EXPECT_EQ(png.width, static_cast<unsigned>(render::WIDTH));
  EXPECT_EQ(png.height, static_cast<unsigned>(render::HEIGHT));
  // The format has to be set before PNG_IMAGE_SIZE, which depends on it: three bytes a pixel here,
  // 864000 for a 720x400 frame. Alpha is not read, so the loop below fills in 0xFF.
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  // The size expectations above do not stop the function. This size check does, and it keeps the
  // loop below inside the buffer.
  if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) || rgb.size() != 3 * render::WIDTH * render::HEIGHT) {
    ADD_FAILURE() << png.message;
    return nullptr;
  }
  auto image = std::make_unique<render::Image>();
  for (std::size_t i = 0; i < image->size(); ++i)
    (*image)[i] = 0xFF000000u | rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
  return image;
}

TEST(Png, FileReadsBackAsTheSamePixels) {
  // A rendered frame (up to 16 colours), an image of 200 colours and one of a colour a pixel.
  Screen s;
  // The product wraps at 32 bits and bits 12-27 become the cell: i = 1 gives 0xE377, character
  // 0x77 with attribute 0xE3.
  for (int i = 0; i < 2000; ++i) s.vga.text[i] = static_cast<std::uint16_t>(i * 2654435761u >> 12);
  s.vga.dac[5] = {63, 17, 2};
  auto few = s.fresh();
  auto some = std::make_unique<render::Image>();
  auto many = std::make_unique<render::Image>();
  // 200 colours still fit a PNG palette of at most 256 entries. The odd factor 40503 gives all
  // 288000 pixels of the other image different values, which no palette can hold.
  for (std::size_t i = 0; i < some->size(); ++i) {
    (*some)[i] = 0xFF000000u | static_cast<std::uint32_t>((i / 7) % 200) * 0x010203u;
    (*many)[i] = 0xFF000000u | (static_cast<std::uint32_t>(i * 40503u) & 0xFFFFFF);
  }
  for (const render::Image* image : {few.get(), some.get(), many.get()}) {
    const std::string path = temp_path("round_trip.png");
    std::string error;
    ASSERT_TRUE(render::write_png(path, *image, error)) << error;
    // 27 pixels across span the same length as 20 down, so 720x400 shows as 720/27 to 400/20,
    // which is 4:3.
    EXPECT_EQ(phys_of(path), "27:20 0") << "the 4:3 display's pixel aspect, unit unknown";
    const auto read = read_png(path);
    // Removed before the assertion, so a failed read leaves no file behind.
    std::filesystem::remove(path);
    ASSERT_TRUE(read);
    for (std::size_t i = 0; i < image->size(); ++i) ASSERT_EQ((*read)[i], (*image)[i]) << "pixel " << i;
  }
}

TEST(Png, ImagesOfAnySizeReadBackWithTheDisplayAspect) {
  // A whole tall picture, and a narrow one of an odd width in 4-bit indices.
  struct Case {
    int width, height, colours;
  };
  // Sixteen colours use up every 4-bit index. At four bits a pixel, a row of 9 ends in a half-used
  // byte.
  for (const Case c : {Case{720, 2080, 16}, Case{9, 5, 3}, Case{1, 1, 1}}) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * c.height);
    // The largest product, 15 * 0x0F1F2F = 0xE2D3C1, stays within 24 bits, so alpha remains 0xFF.
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 7 + i / 13) % c.colours) * 0x0F1F2Fu;
    const std::string path = temp_path("any_size.png");
    std::string error;
    ASSERT_TRUE(render::write_png(path, render::ImageView{pixels, c.width, c.height}, error)) << error;
    EXPECT_EQ(phys_of(path), "27:20 0");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
    EXPECT_EQ(png.width, static_cast<unsigned>(c.width));
    EXPECT_EQ(png.height, static_cast<unsigned>(c.height));
    png.format = PNG_FORMAT_BGRA;  // 0xAARRGGBB in a little-endian word
    std::vector<std::uint32_t> read(pixels.size());
    ASSERT_TRUE(png_image_finish_read(&png, nullptr, read.data(), 0, nullptr)) << png.message;
    EXPECT_EQ(read, pixels) << c.width << "x" << c.height;
    std::filesystem::remove(path);
  }
}

TEST(Png, FailuresNameThePathAndTheCause) {
  const auto image = Screen().fresh();
  const std::string dir = temp_path("dir");
  std::filesystem::create_directory(dir);
  struct Case {
    std::string path, cause;
  };
  // The directory "missing" is never created, so the first path has no parent. The second names
  // the directory itself.
  const Case cases[] = {
      {dir + "/missing/frame.png", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(render::write_png(c.path, *image, error)) << c.path;
    // Looking for the quotes as well means a message that names just part of the path does not
    // pass.
    EXPECT_NE(error.find("'" + c.path + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

// On Linux /dev/full opens normally but fails writes for lack of space, so the error comes after a
// successful open. Cleaning up a partial file must not delete the device node.
TEST(Png, FullDeviceIsAnErrorAndIsLeftInPlace) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  EXPECT_FALSE(render::write_png("/dev/full", *Screen().fresh(), error));
  EXPECT_NE(error.find("'/dev/full'"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}
