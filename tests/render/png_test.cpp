// PNG output: the file holds the rendered pixels, and failures are reported with the path.
#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "tests/render/screen.h"

using namespace render_test;

namespace {

std::string temp_path(const std::string& name) {
  return testing::TempDir() + "velq_render_" + std::to_string(::getpid()) + "_" + name;
}

}  // namespace

TEST(Png, FileReadsBackAsTheSamePixels) {
  Screen s;
  for (int i = 0; i < 2000; ++i) s.vga.text[i] = static_cast<std::uint16_t>(i * 2654435761u >> 12);
  s.vga.dac[5] = {63, 17, 2};
  const auto image = s.fresh();
  const std::string path = temp_path("round_trip.png");
  std::string error;
  ASSERT_TRUE(render::write_png(path, *image, error)) << error;

  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&png, path.c_str())) << png.message;
  ASSERT_EQ(png.width, static_cast<unsigned>(render::WIDTH));
  ASSERT_EQ(png.height, static_cast<unsigned>(render::HEIGHT));
  png.format = PNG_FORMAT_RGB;
  std::vector<png_byte> rgb(PNG_IMAGE_SIZE(png));
  ASSERT_TRUE(png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) << png.message;
  std::filesystem::remove(path);
  for (std::size_t i = 0; i < image->size(); ++i) {
    const std::uint32_t read = 0xFF000000u | rgb[3 * i] << 16 | rgb[3 * i + 1] << 8 | rgb[3 * i + 2];
    ASSERT_EQ(read, (*image)[i]) << "pixel " << i;
  }
}

TEST(Png, FailuresNameThePathAndTheCause) {
  const auto image = Screen().fresh();
  const std::string dir = temp_path("dir");
  std::filesystem::create_directory(dir);
  struct Case {
    std::string path, cause;
  };
  const Case cases[] = {
      {dir + "/missing/frame.png", "No such file or directory"},
      {dir, "Is a directory"},
  };
  for (const Case& c : cases) {
    std::string error;
    EXPECT_FALSE(render::write_png(c.path, *image, error)) << c.path;
    EXPECT_NE(error.find("'" + c.path + "'"), std::string::npos) << error;
    EXPECT_NE(error.find(c.cause), std::string::npos) << error;
  }
  std::filesystem::remove_all(dir);
}

TEST(Png, FullDeviceIsAnErrorAndIsLeftInPlace) {
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  std::string error;
  EXPECT_FALSE(render::write_png("/dev/full", *Screen().fresh(), error));
  EXPECT_NE(error.find("'/dev/full'"), std::string::npos) << error;
  EXPECT_TRUE(std::filesystem::exists("/dev/full"));
}
