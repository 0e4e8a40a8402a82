// The source reader: header keywords, then the glyph layer and the attribute layer.
#include <charconv>
#include <cstdio>

#include "content/compiler/pic_source.h"
#include "content/compiler/picture_table.h"
#include "text/cp437.h"
#include "text/utf8.h"

namespace pic {

std::string format(const Diagnostic& d) {
  return d.file + ":" + std::to_string(d.line) + ":" + std::to_string(d.column) + ": " + d.message;
}

namespace {

// Recording stops at this count, and full() lets the cell loops in layers() end early once it is
// reached.
constexpr std::size_t MAX_DIAGNOSTICS = 20;

// Gives the code point, plus the character in quotes unless it is a control character, which would
// disturb the message line: A becomes U+0041 'A', a tab just U+0009.
std::string describe(char32_t c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
  std::string s = buf;
  if (c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0)) {
    s += " '";
    utf8::append(s, c);
    s += "'";
  }
  return s;
}

struct Line {
  std::string_view text;
  int number;
};

struct Token {
  std::string_view text;
  int column;  // 1-based; the header is ASCII, so bytes and characters agree
};

// Splits on spaces only, and runs of them give no empty tokens. A tab stays inside its token and
// is caught by the printable check in header().
std::vector<Token> split(std::string_view line) {
  std::vector<Token> tokens;
  std::size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && line[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < line.size() && line[i] != ' ') ++i;
    if (i > start) tokens.push_back({line.substr(start, i - start), static_cast<int>(start) + 1});
  }
  return tokens;
}

std::optional<int> hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return std::nullopt;
}

// Works through one source once: the constructor cuts it into lines, header() moves next_ past the
// 'glyphs' line, and layers() reads on from there. Lines are views, so the source text must
// outlive the object. run() moves the results out, so it can't be called twice.
class Parser {
 public:
  Parser(std::string_view text, std::string_view file, std::string_view expected_name)
      : file_(file), expected_name_(expected_name) {
    // A newline at the very end adds no empty last line: two lines give end_line_ 3 with or
    // without it. An empty source leaves no lines and end_line_ 1.
    std::size_t start = 0;
    int number = 1;
    while (start < text.size()) {
      std::size_t end = text.find('\n', start);
      if (end == std::string_view::npos) end = text.size();
      lines_.push_back({text.substr(start, end - start), number++});
      start = end + 1;
    }
    end_line_ = number;
  }

  ParseResult run() {
    ParseResult result;
    // layers() relies on the row count, legend and default key checked by header(), so it runs
    // only when header() reported nothing.
    if (header() && layers()) result.picture = std::move(picture_);
    if (!diagnostics_.empty()) result.picture.reset();
    result.diagnostics = std::move(diagnostics_);
    return result;
  }

 private:
  // The result is false even when the limit drops the message, so a caller can report and fail in
  // one return statement.
  bool error(int line, int column, std::string message) {
    if (diagnostics_.size() < MAX_DIAGNOSTICS)
      diagnostics_.push_back({std::string(file_), line, column, std::move(message)});
    return false;
  }
  bool full() const { return diagnostics_.size() >= MAX_DIAGNOSTICS; }

  // Takes the keyword lines in any order until 'glyphs', which ends the header and triggers the
  // checks between lines. Accepted lines are gathered in h.text.
  bool header() {
    Header& h = picture_.header;
    bool seen_keyword = false, have_picture = false, have_rows = false, have_legend = false;
    // Lines checked against others once the whole header is read, wherever they stand.
    std::optional<Token> default_token, rows_token;
    int default_line = 0, rows_line = 0;
    for (; next_ < lines_.size(); ++next_) {
      const Line& line = lines_[next_];
      const auto tokens = split(line.text);
      // Tested before the ASCII check, so comments may hold other characters. A '#' after leading
      // spaces is not a comment and is treated as a keyword.
      if (!line.text.empty() && line.text[0] == '#') {
        if (seen_keyword) error(line.number, 1, "a comment may stand only before the first keyword line");
        h.text += std::string(line.text) + "\n";
        continue;
      }
      if (tokens.empty()) {
        h.text += std::string(line.text) + "\n";
        continue;
      }
      for (std::size_t i = 0; i < line.text.size(); ++i) {
        const auto c = static_cast<unsigned char>(line.text[i]);
        if (c < 0x20 || c > 0x7E) {
          error(line.number, static_cast<int>(i) + 1, "header lines hold printable ASCII only");
          break;
        }
      }
      seen_keyword = true;
      const Token& key = tokens[0];
      const std::size_t args = tokens.size() - 1;
      // Sets the flag before the arguments are checked, so a malformed line still counts as given
      // and isn't reported as missing at 'glyphs' too.
      auto once = [&](bool& have) {
        if (have) error(line.number, key.column, "'" + std::string(key.text) + "' given twice");
        have = true;
      };
      if (key.text == "glyphs") {
        if (args != 0) error(line.number, tokens[1].column, "'glyphs' takes nothing after it");
        // The return below skips the loop's own increment, so next_ has to step past the 'glyphs'
        // line here.
        ++next_;
        if (!have_picture) error(line.number, 1, "no 'picture' line before 'glyphs'");
        if (!have_rows) error(line.number, 1, "no 'rows' line before 'glyphs'");
        if (!have_legend) error(line.number, 1, "no 'legend' line before 'glyphs'");
        // rows_token is set only by a valid 'rows' line, and an unknown name has no slot, so a
        // problem already reported brings no second message here.
        if (rows_token && have_picture) {
          if (const auto slot = slot_of(h.name); slot && picture_table[*slot].stored_rows != h.rows)
            error(rows_line, rows_token->column,
                  "wrong row count: picture '" + h.name + "' is stored with " +
                      std::to_string(picture_table[*slot].stored_rows) + " rows");
        }
        if (default_token) {
          const char k = default_token->text[0];
          // The range test must come before the lookup, as attr_of_key has only 128 entries.
          if (default_token->text.size() != 1 || static_cast<unsigned char>(k) >= 128 || !h.attr_of_key[k])
            error(default_line, default_token->column,
                  "default key '" + std::string(default_token->text) + "' is not in the legend");
          else
            h.default_key = k;
        }
        return diagnostics_.empty();
      } else if (key.text == "picture") {
        once(have_picture);
        if (args != 1) {
          error(line.number, key.column, "'picture' takes one name");
          continue;
        }
        h.name = tokens[1].text;
        if (!expected_name_.empty() && h.name != expected_name_)
          error(
              line.number, tokens[1].column,
              "picture '" + h.name + "' does not match the file name '" + std::string(expected_name_) + "'");
        else if (!slot_of(h.name))
          error(line.number, tokens[1].column, "unknown picture '" + h.name + "'");
      } else if (key.text == "rows") {
        once(have_rows);
        int rows = 0;
        const auto text = args == 1 ? tokens[1].text : std::string_view{};
        // With a wrong argument count the text is empty and from_chars fails. Comparing end with
        // the end of the text rejects trailing characters: 25x parses as 25 but stops one short.
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), rows);
        if (args != 1 || ec != std::errc{} || end != text.data() + text.size() || rows < 1 || rows > 255) {
          error(line.number, args >= 1 ? tokens[1].column : key.column,
                "'rows' takes a number from 1 to 255");
          continue;
        }
        h.rows = rows;
        rows_token = tokens[1];
        rows_line = line.number;
      } else if (key.text == "legend") {
        once(have_legend);
        if (args == 0 || args % 2 != 0) {
          error(line.number, key.column, "'legend' takes pairs of a key and a two-digit hex attribute");
          continue;
        }
        // 'legend a 07 b 1F' gives five tokens, so i takes the values 1 and 3.
        for (std::size_t i = 1; i + 1 < tokens.size(); i += 2)
          legend_pair(line.number, tokens[i], tokens[i + 1]);
      } else if (key.text == "default") {
        if (default_token) error(line.number, key.column, "'default' given twice");
        if (args != 1) {
          error(line.number, key.column, "'default' takes one key");
          continue;
        }
        default_token = tokens[1];
        default_line = line.number;
      } else {
        error(line.number, key.column, "unknown keyword '" + std::string(key.text) + "'");
      }
      h.text += std::string(line.text) + "\n";
    }
    return error(end_line_, 1, "the source ends before its 'glyphs' line");
  }

  // Enters one pair in both maps. A repeated key or attribute is refused and the first pair
  // stands, which keeps the maps exact inverses of each other.
  void legend_pair(int line, const Token& key, const Token& attr) {
    Header& h = picture_.header;
    const char k = key.text[0];
    // What passes lies between '!' and '~', so k is a valid index into attr_of_key whether char is
    // signed or not.
    if (key.text.size() != 1 || k <= ' ' || k > '~' || k == '#') {
      error(line, key.column,
            "legend key '" + std::string(key.text) +
                "' is not one printable ASCII character other than space and '#'");
      return;
    }
    const auto hi = attr.text.size() == 2 ? hex_digit(attr.text[0]) : std::nullopt;
    const auto lo = attr.text.size() == 2 ? hex_digit(attr.text[1]) : std::nullopt;
    if (!hi || !lo) {
      error(line, attr.column, "legend attribute '" + std::string(attr.text) + "' is not two hex digits");
      return;
    }
    const auto value = static_cast<std::uint8_t>(*hi << 4 | *lo);
    if (h.attr_of_key[k]) {
      error(line, key.column, std::string("legend key '") + k + "' given twice");
      return;
    }
    if (h.key_of_attr[value]) {
      error(line, attr.column,
            "attribute " + std::string(attr.text) + " already has the key '" + *h.key_of_attr[value] + "'");
      return;
    }
    h.attr_of_key[k] = value;
    h.key_of_attr[value] = k;
  }

  // The `rows` lines of one layer as decoded characters; nullopt when the layer is cut short.
  std::optional<std::vector<std::vector<char32_t>>> layer(std::string_view what, int& first_line) {
    const int rows = picture_.header.rows;
    std::vector<std::vector<char32_t>> out;
    // Row r of the layer stands on line first_line + r, which layers() uses to place its messages.
    first_line = next_ < lines_.size() ? lines_[next_].number : end_line_;
    for (int r = 0; r < rows; ++r, ++next_) {
      // Meeting 'attributes' early means the glyph layer is short; stopping there gives its real
      // row count instead of reading attribute rows as glyphs.
      if (next_ >= lines_.size() || (what == "glyph" && lines_[next_].text == "attributes")) {
        const int at = next_ < lines_.size() ? lines_[next_].number : end_line_;
        error(at, 1,
              "wrong row count: the " + std::string(what) + " layer has " + std::to_string(r) +
                  " rows, the picture " + std::to_string(rows));
        return std::nullopt;
      }
      const Line& line = lines_[next_];
      auto decoded = utf8::decode(line.text);
      if (decoded.bad_at != 0) error(line.number, static_cast<int>(decoded.bad_at), "malformed UTF-8");
      for (std::size_t i = 0; i < decoded.chars.size(); ++i) {
        const char32_t c = decoded.chars[i];
        const int column = static_cast<int>(i) + 1;
        // These three checks end the scan after one message, so a row full of tabs or far too long
        // is reported once.
        if (c == '\t') {
          error(line.number, column, "a tab; cells are given one character each, spaces for blanks");
          break;
        }
        if (c == '\r') {
          error(line.number, column, "a carriage return; lines end with a newline alone");
          break;
        }
        if (column > COLUMNS) {
          error(line.number, column,
                "the row is longer than 80 cells (" + std::to_string(decoded.chars.size()) + ")");
          break;
        }
      }
      // Faulty rows are kept too, so row indexes stay in step with line numbers and layers() can
      // look for further problems.
      out.push_back(std::move(decoded.chars));
    }
    return out;
  }

  // Reads both layers, then merges them cell by cell. A wrong row count fails at once, because
  // glyph and attribute rows could no longer be paired.
  bool layers() {
    Header& h = picture_.header;
    int glyph_line = 0, attr_line = 0;
    const auto glyphs = layer("glyph", glyph_line);
    if (!glyphs) return false;
    if (next_ >= lines_.size() || lines_[next_].text != "attributes") {
      const int at = next_ < lines_.size() ? lines_[next_].number : end_line_;
      return error(at, 1,
                   "wrong row count: expected 'attributes' after the " + std::to_string(h.rows) +
                       " rows of the glyph layer");
    }
    ++next_;
    const auto attrs = layer("attribute", attr_line);
    if (!attrs) return false;
    if (next_ < lines_.size())
      return error(
          lines_[next_].number, 1,
          "wrong row count: text after the " + std::to_string(h.rows) + " rows of the attribute layer");

    // Every cell starts at zero, so the paths below that skip a cell leave a zero cell behind.
    picture_.cells.assign(static_cast<std::size_t>(h.rows) * COLUMNS, 0);
    for (int r = 0; r < h.rows && !full(); ++r) {
      const auto& g = (*glyphs)[r];
      const auto& a = (*attrs)[r];
      // Short glyph rows are filled with spaces, but short attribute rows need the default key:
      // after 78 keys it supplies columns 79 and 80.
      if (a.size() < COLUMNS && !h.default_key) {
        error(attr_line + r, static_cast<int>(a.size()) + 1,
              "the row has " + std::to_string(a.size()) + " cells and there is no default key");
        continue;
      }
      for (int c = 0; c < COLUMNS && !full(); ++c) {
        const char32_t glyph = c < static_cast<int>(g.size()) ? g[c] : U' ';
        std::optional<std::uint8_t> attr;
        if (c < static_cast<int>(a.size())) {
          const char32_t key = a[c];
          // A key outside ASCII would index past the array; it leaves attr empty and is reported
          // as unknown.
          if (key < 128) attr = h.attr_of_key[key];
          if (!attr) {
            if (key == '\t' || key == '\r') continue;  // already reported
            error(attr_line + r, c + 1, "unknown attribute key " + describe(key));
            continue;
          }
        } else {
          attr = h.attr_of_key[*h.default_key];
        }
        const auto code = cp437::from_unicode(glyph);
        if (!code) {
          if (glyph != '\t' && glyph != '\r')
            error(glyph_line + r, c + 1, describe(glyph) + " is not a code page 437 glyph");
          continue;
        }
        // The space required here is not stored as 0x20: under attribute 00 the whole cell stays
        // zero.
        if (*attr == 0) {
          if (glyph != U' ')
            error(glyph_line + r, c + 1,
                  describe(glyph) + " on a zero cell (attribute 00); only a space may stand there");
          continue;  // a zero cell: character 0, attribute 0
        }
        // The attribute goes in the high byte and the character in the low one: A (0x41) with
        // attribute 1F gives 0x1F41.
        picture_.cells[static_cast<std::size_t>(r) * COLUMNS + c] = static_cast<TextCell>(*attr << 8 | *code);
      }
    }
    return diagnostics_.empty();
  }

  std::string_view file_;
  std::string_view expected_name_;
  std::vector<Line> lines_;
  int end_line_ = 1;  // the line after the last one, where "the source ends" is reported
  std::size_t next_ = 0;
  Picture picture_;
  std::vector<Diagnostic> diagnostics_;
};

}  // namespace

// The result owns its strings, so text and file need to live only for the length of this call.
ParseResult parse(std::string_view text, std::string_view file, std::string_view expected_name) {
  return Parser(text, file, expected_name).run();
}

}  // namespace pic
