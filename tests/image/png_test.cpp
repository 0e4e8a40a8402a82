// PNG output: the file holds the rendered pixels, and failures are reported with the path.
#include "image/png.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "tests/render/screen.h"
#include "tests/support/png_file.h"

using namespace render_test;
using testing_support::read_png;

namespace {

// The process id keeps test processes running side by side from writing the same file.
std::string temp_path(const std::string& name) {
  return testing::TempDir() + "velq_render_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

TEST(Png, FileReadsBackAsTheSamePixels) {
  // A rendered frame (up to 16 colours), an image of 200 colours and one of a colour a pixel.
  Screen s;
  // Scrambles characters and attributes: the product wraps at 32 bits and the cast keeps 16 of
  // them.
  for (int i = 0; i < 2000; ++i) s.vga.text[i] = static_cast<std::uint16_t>(i * 2654435761u >> 12);
  // Changes a palette entry, so the comparison also covers a colour set at run time.
  s.vga.dac[5] = {63, 17, 2};
  auto few = s.fresh();
  auto some = std::make_unique<render::Image>();
  auto many = std::make_unique<render::Image>();
  // some repeats 200 colours in runs of 7 pixels; in many the odd factor gives neighbours
  // unrelated colours and repeats none within 2^24 pixels.
  for (std::size_t i = 0; i < some->size(); ++i) {
    (*some)[i] = 0xFF000000u | static_cast<std::uint32_t>((i / 7) % 200) * 0x010203u;
    (*many)[i] = 0xFF000000u | (static_cast<std::uint32_t>(i * 40503u) & 0xFFFFFF);
  }
  for (const render::Image* image : {few.get(), some.get(), many.get()}) {
    const std::string path = temp_path("round_trip.png");
    std::string error;
    ASSERT_TRUE(image::write_png(path, *image, error)) << error;
    const auto read = read_png(path);
    std::filesystem::remove(path);
    EXPECT_EQ(read.phys, "27:20 0") << "the 4:3 display's pixel aspect, unit unknown";
    EXPECT_EQ(read.width, render::WIDTH);
    EXPECT_EQ(read.height, render::HEIGHT);
    ASSERT_EQ(read.pixels.size(), image->size());
    // ASSERT stops at the first wrong pixel instead of reporting each of them.
    for (std::size_t i = 0; i < image->size(); ++i) ASSERT_EQ(read.pixels[i], (*image)[i]) << "pixel " << i;
  }
}

TEST(Png, ImagesOfAnySizeReadBackWithTheDisplayAspect) {
  // A whole tall picture, and a narrow one of an odd width in 4-bit indices.
  struct Case {
    int width, height, colours;
  };
  // Nine 4-bit indices fill four and a half bytes, so the 9-wide case has half a byte of padding
  // at the end of each row; 1x1 is the smallest picture there is.
  for (const Case c : {Case{720, 2080, 16}, Case{9, 5, 3}, Case{1, 1, 1}}) {
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(c.width) * c.height);
    // Without i / 13 the rows of the 720-wide case would all be alike, as 720 is a multiple of 16,
    // and a mixed-up row would go unseen.
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = 0xFF000000u | static_cast<std::uint32_t>((i * 7 + i / 13) % c.colours) * 0x0F1F2Fu;
    const std::string path = temp_path("any_size.png");
    std::string error;
    ASSERT_TRUE(image::write_png(path, render::ImageView{pixels, c.width, c.height}, error)) << error;
    const auto read = read_png(path);
    EXPECT_EQ(read.phys, "27:20 0");
    EXPECT_EQ(read.width, c.width);
    EXPECT_EQ(read.height, c.height);
    EXPECT_EQ(read.pixels, pixels) << c.width << "x" << c.height;
    std::filesystem::remove(path);
  }
}

// The icons: square pixels with alpha through libpng, read back exactly, with no display aspect;
// and pictures of more than 16 and of more than 256 colours.
TEST(Png, RgbaAndManyColoursReadBackExactly) {
  struct Case {
    const char* what;
    image::PngKind kind;
    int colours;  // 0: every pixel its own colour and alpha
    std::string phys;
  } cases[] = {{"an icon with alpha", image::PngKind::rgba, 0, ""},
               {"a picture of 200 colours", image::PngKind::picture, 200, "27:20 0"},
               {"a picture of every colour", image::PngKind::picture, 0, "27:20 0"}};
  for (const Case& c : cases) {
    // 33 x 17 gives 561 pixels, more than a palette of 256 can hold when each has its own colour.
    std::vector<std::uint32_t> pixels(33 * 17);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      const auto v = static_cast<std::uint32_t>(c.colours ? i % c.colours * 0x010305u : i * 2654435761u);
      // rgba keeps the top byte of v as alpha, and the colour of a partly transparent pixel must
      // come back unchanged too; a picture is made opaque.
      pixels[i] = c.kind == image::PngKind::rgba ? v : 0xFF000000u | (v & 0xFFFFFF);
    }
    const std::string path = temp_path("kinds.png");
    std::string error;
    ASSERT_TRUE(image::write_png(path, render::ImageView{pixels, 33, 17}, error, c.kind)) << error;
    const auto read = read_png(path);
    EXPECT_EQ(read.phys, c.phys) << c.what;
    EXPECT_EQ(read.pixels, pixels) << c.what;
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
  // The first path lies in a directory that does not exist, which write_png must not create; the
  // second is itself a directory.
  const Case cases[] = {
      {dir + "/missing/frame.png", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(image::write_png(c.path, *image, error)) << c.path;
    EXPECT_NE(error.find("'" + c.path + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

// Writes to /dev/full fail for lack of space. A writer that deletes its partial output after an
// error must not delete a device, so the path is checked again at the end.
TEST(Png, FullDeviceIsAnErrorAndIsLeftInPlace) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  EXPECT_FALSE(image::write_png("/dev/full", *Screen().fresh(), error));
  EXPECT_NE(error.find("'/dev/full'"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}
