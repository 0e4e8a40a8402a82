// The UTF-8 decoder against byte sequences written out by hand: every length at its edges, and
// every way a sequence can be malformed, including the forms a lax decoder lets through
// (overlong encodings, UTF-16 surrogates, values past U+10FFFF).
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Good {
  const char* bytes;
  char32_t c;
};

// The first and last character of every length, and the characters on either side of the
// surrogates.
const Good GOOD[] = {
    {"\x00", U'\0'},
    {"\x7F", 0x7F},
    {"\xC2\x80", 0x80},
    {"\xDF\xBF", 0x7FF},
    {"\xE0\xA0\x80", 0x800},
    {"\xED\x9F\xBF", 0xD7FF},
    {"\xEE\x80\x80", 0xE000},
    {"\xEF\xBF\xBF", 0xFFFF},
    {"\xF0\x90\x80\x80", 0x10000},
    {"\xF4\x8F\xBF\xBF", 0x10FFFF},
    {"\xC3\x9F", 0xDF},        // ß
    {"\xE2\x96\x91", 0x2591},  // ░
};

TEST(Utf8, DecodesEveryLengthAtItsEdgesAndEncodesItBack) {
  for (const Good& g : GOOD) {
    const std::string bytes = g.c == 0 ? std::string(1, '\0') : std::string(g.bytes);
    const utf8::Decoded d = utf8::decode(bytes);
    EXPECT_EQ(d.bad_at, 0u) << std::hex << "U+" << static_cast<unsigned>(g.c);
    EXPECT_EQ(d.chars, std::vector<char32_t>{g.c}) << std::hex << "U+" << static_cast<unsigned>(g.c);
    std::string back;
    utf8::append(back, g.c);
    EXPECT_EQ(back, bytes) << std::hex << "U+" << static_cast<unsigned>(g.c);
  }
}

struct Bad {
  const char* what;
  std::string bytes;
};

const Bad BAD[] = {
    {"overlong '/' in two bytes", "\xC0\xAF"},
    {"overlong U+007F in two bytes", "\xC1\xBF"},
    {"overlong '/' in three bytes", "\xE0\x80\xAF"},
    {"overlong U+07FF in three bytes", "\xE0\x9F\xBF"},
    {"overlong U+FFFF in four bytes", "\xF0\x8F\xBF\xBF"},
    {"first high surrogate U+D800", "\xED\xA0\x80"},
    {"last low surrogate U+DFFF", "\xED\xBF\xBF"},
    {"U+110000, past the last character", "\xF4\x90\x80\x80"},
    {"lead byte F5", "\xF5\x80\x80\x80"},
    {"lead byte FF", "\xFF"},
    {"a lone continuation byte", "\x80"},
    {"a continuation byte that is not one", "\xE2\x28\xA1"},
    {"cut off after the lead byte", "\xE2"},
    {"cut off before the last byte", "\xE2\x96"},
};

// A malformed sequence after two good characters: those two are kept, and the third position
// is where the text goes wrong.
TEST(Utf8, RefusesEveryMalformedSequenceAndSaysWhereItBegins) {
  for (const Bad& b : BAD) {
    const utf8::Decoded d = utf8::decode("a\xC3\x9F" + b.bytes + "z");
    EXPECT_EQ(d.bad_at, 3u) << b.what;
    EXPECT_EQ(d.chars, (std::vector<char32_t>{U'a', 0xDF})) << b.what;
  }
}

}  // namespace
