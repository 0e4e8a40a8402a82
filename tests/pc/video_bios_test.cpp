// The video BIOS services and the console runtime on top of them.
#include <gtest/gtest.h>

#include "machine/bios.h"
#include "pc/console_runtime.h"
#include "tests/support/traced_machine.h"

// Calls the program's BIOS and console functions on a traced machine, then checks both the VGA
// state they leave and the exact interrupt calls they make. The tests first disturb the screen or
// the registers, so that a value found afterwards must come from the call. Cursor shapes are given
// in lines of an 8-line cell and arrive scaled to a 16-line one: 6 to 7 becomes 13 to 14, while a
// start below the end, 7 and 0, passes unchanged.
TEST(VideoBios, CursorShapesReachTheCrtController) {
  struct Case {
    std::uint8_t start, end, crtc_start, crtc_end;
  };
  for (const Case c : {Case{6, 7, 13, 14}, Case{7, 0, 7, 0}, Case{0, 7, 0, 14}}) {
    TracedMachine m;
    set_cursor_shape(c.start, c.end);
    EXPECT_EQ(m->vga().cursor_start(), c.crtc_start);
    EXPECT_EQ(m->vga().cursor_end(), c.crtc_end);
  }
}

TEST(VideoBios, ModeSetRestoresPaletteScrollAndCursor) {
  TracedMachine m;
  m->outb(0x3C8, 5);
  for (int i = 0; i < 3; ++i) m->outb(0x3C9, 63);
  // Makes the next write to 0x3C0 an index. 0x33 is then register 0x13, the panning, with bit 5
  // set to keep the palette connected to the display; its data 0x20 differs from the 8 expected
  // later.
  m->inb(0x3DA);
  m->outb(0x3C0, 0x33);
  m->outb(0x3C0, 0x20);
  // The low byte is the CRTC index and the high byte its value: register 8, preset row scan, gets
  // 8.
  m->outw(0x3D4, 0x0808);
  m->text_memory()[5] = 0x1F41;
  set_video_mode(3);
  EXPECT_EQ(m->vga().dac[5], (std::array<std::uint8_t, 3>{42, 0, 42}));
  EXPECT_EQ(m->vga().panning(), 8);
  EXPECT_EQ(m->vga().preset_row_scan(), 0);
  EXPECT_EQ(m->vga().text[5], 0x0720);
  EXPECT_EQ(m->vga().cursor_location(), 0);
  EXPECT_EQ(m->vga().cursor_start(), 13);
}

TEST(ConsoleRuntime, TextModeSetsMode3OnlyWhenAnotherModeIsActive) {
  for (const std::uint8_t mode : {3, 7, 0x13}) {
    pc::PcConfig config;
    config.start_mode = mode;
    TracedMachine m(config);
    m->text_memory()[0] = 0x0741;
    pc::runtime::startup();
    // Discards the calls of the start-up, leaving only those of text_mode.
    m.take();
    text_mode(3);
    const auto lines = m.take();
    if (mode == 3) {
      EXPECT_EQ(lines, (std::vector<std::string>{"int 10 ax=0f00 bx=0000 cx=0000 dx=0000"}));
      EXPECT_EQ(m->vga().text[0], 0x0741) << "the screen stays";
    } else {
      // Ask for the mode, set cursor shape 6 to 7, then set mode 3. In mode 3 the question alone
      // is asked, which is why the screen survives.
      EXPECT_EQ(lines, (std::vector<std::string>{"int 10 ax=0f00 bx=0000 cx=0000 dx=0000",
                                                 "int 10 ax=0100 bx=0000 cx=0607 dx=0000",
                                                 "int 10 ax=0003 bx=0000 cx=0000 dx=0000"}));
      EXPECT_EQ(m->vga().text[0], 0x0720);
      EXPECT_EQ(m->video_mode(), 3);
    }
  }
}

TEST(ConsoleRuntime, ClearScreenUsesTheStartUpAttributeWithoutBlink) {
  for (const std::uint8_t attr : {0x07, 0x1F, 0x9F}) {
    pc::PcConfig config;
    config.start_attr = attr;
    TracedMachine m(config);
    pc::runtime::startup();
    text_mode(3);
    m->text_memory()[100] = 0x4E41;
    m.take();
    clear_screen();
    // Bit 7 of an attribute is blink: 0x9F becomes 0x1F, and each cleared cell 0x1F20.
    const auto expect_attr = static_cast<std::uint16_t>(attr & 0x7F);
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(m->vga().text[i], expect_attr << 8 | 0x20) << i;
    EXPECT_EQ(m->vga().text[2000], 0x0720) << "only the window is cleared";
    EXPECT_EQ(m->vga().cursor_location(), 0);
    const auto lines = m.take();
    ASSERT_EQ(lines.size(), 2u);
    char scroll[64];
    // AL 0 clears the whole window, BH holds the attribute, and DX 184f is its last corner, row
    // 24, column 79.
    std::snprintf(scroll, sizeof scroll, "int 10 ax=0600 bx=%02x00 cx=0000 dx=184f", expect_attr);
    EXPECT_EQ(lines[0], scroll);
    EXPECT_EQ(lines[1], "int 10 ax=0200 bx=0000 cx=0000 dx=0000");
  }
}
