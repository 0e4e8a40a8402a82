/*
 * Writes an animated PNG while holding the newest frame back: add_frame compresses the changed
 * rectangle into `pending`, and the next frame or finish gives its length and puts it in the file.
 * Pixels start as palette indices; when the palette overflows, convert_to_rgb rewrites the file
 * and what follows is RGB. finish goes back to fill in the frame count and the palette, whose
 * chunks were written at their final size. A failure is remembered, and later calls return false.
 */
#include "image/apng_writer.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <vector>

#include "image/png_chunks.h"

namespace image {

using png::put_u16;
using png::put_u32;

// The product is taken in 128 bits so that long recordings do not overflow it, and half the
// denominator is added to round. With 404100 / 28322000, frames 1, 2 and 3 start at 14, 29 and 43
// ms, so the delays are 14, 15 and 14.
std::int64_t frames_to_ms(std::uint64_t frames, FramePeriod period) {
  const __int128 scaled = static_cast<__int128>(frames) * period.numerator * 1000;
  return static_cast<std::int64_t>((scaled + period.denominator / 2) / period.denominator);
}

namespace {

constexpr std::uint16_t DELAY_DEN = 1000;
constexpr std::int64_t MAX_DELAY = 0xFFFF;
constexpr int MAX_COLOURS = 256;

// Palette indices by colour: open addressing over a table four times the palette's size.
class ColourIndex {
 public:
  // The colour's index, added when new; -1 when the palette is full.
  int find_or_add(std::uint32_t rgb, std::vector<std::uint32_t>& colours) {
    // A multiplicative hash modulo 2^32 whose top 10 bits pick one of the 1024 slots; colour 1
    // lands in slot 632.
    std::size_t slot = (rgb * 2654435761u) >> 22;  // 10 bits
    for (;;) {
      Entry& e = table_[slot];
      if (e.used && e.rgb == rgb) return e.index;
      if (!e.used) {
        // Refusing before the insert keeps at most 256 of the 1024 slots in use, so the probing
        // always meets a free slot and ends.
        if (colours.size() == MAX_COLOURS) return -1;
        e = {rgb, static_cast<std::uint16_t>(colours.size()), true};
        colours.push_back(rgb);
        return e.index;
      }
      slot = (slot + 1) % table_.size();
    }
  }

 private:
  struct Entry {
    std::uint32_t rgb = 0;
    std::uint16_t index = 0;
    bool used = false;
  };
  std::array<Entry, 1024> table_{};
};

}  // namespace

struct ApngWriter::Impl {
  std::FILE* file;
  int width, height;
  FramePeriod period;
  png::Deflater deflater;
  std::string error;
  bool started = false, failed = false, palette = true;
  ImageView aspect;  // the first frame's pixel aspect, which the header says
  std::vector<std::uint32_t> colours;
  ColourIndex index;
  long actl_offset = 0, plte_offset = 0, body_offset = 0;
  // `sequence` numbers the fcTL and fdAT chunks in one series; `frames` counts the hold frames
  // too.
  std::uint32_t sequence = 0, frames = 0;
  std::uint64_t first_frame = 0, last_frame = 0;
  // The sum of the delays written: each new delay is the rounded end time less this sum, so
  // rounding errors do not add up.
  std::int64_t emitted_ms = 0;

  // The last frame added, written once the next one (or the end) gives its length.
  struct Pending {
    Area area;
    std::vector<std::uint8_t> data;
    std::uint32_t corner = 0;  // the colour of the top left pixel, for hold frames
    bool valid = false;
  } pending;
  std::vector<std::uint8_t> raw;

  Impl(std::FILE* f, int w, int h, FramePeriod p, int level)
      : file(f), width(w), height(h), period(p), deflater(level) {}

  // A write failed: the system's reason is what a user can act on.
  bool fail() {
    if (!failed) error = std::strerror(errno != 0 ? errno : EIO);
    failed = true;
    return false;
  }

  bool chunk(const char (&type)[5], std::span<const std::uint8_t> data) {
    return png::write_chunk(file, type, data) || fail();
  }

  std::vector<std::uint8_t> actl() const {
    std::vector<std::uint8_t> d;
    put_u32(d, frames);
    put_u32(d, 0);  // play forever
    return d;
  }

  bool write_header() {
    if (std::fwrite(png::SIGNATURE, 1, sizeof png::SIGNATURE, file) != sizeof png::SIGNATURE) return fail();
    std::vector<std::uint8_t> ihdr;
    put_u32(ihdr, static_cast<std::uint32_t>(width));
    put_u32(ihdr, static_cast<std::uint32_t>(height));
    ihdr.insert(ihdr.end(), {8, static_cast<std::uint8_t>(palette ? 3 : 2), 0, 0, 0});
    if (!chunk("IHDR", ihdr)) return false;
    actl_offset = std::ftell(file);
    if (!chunk("acTL", actl())) return false;
    if (palette) {
      // The palette is written at full size, as its final length is not known yet and the chunks
      // after it must not move.
      plte_offset = std::ftell(file);
      const std::vector<std::uint8_t> plte(3 * MAX_COLOURS, 0);  // filled in at finish
      if (!chunk("PLTE", plte)) return false;
    }
    std::vector<std::uint8_t> phys;
    put_u32(phys, phys_x(aspect));
    put_u32(phys, phys_y(aspect));
    phys.push_back(0);  // unit unknown: an aspect only
    if (!chunk("pHYs", phys)) return false;
    body_offset = std::ftell(file);
    return true;
  }

  // Rows of `area` with their filter byte: palette indices or RGB. False when the palette
  // would pass 256 colours.
  bool rows_of(ImageView image, Area area, std::vector<std::uint8_t>& out) {
    const std::size_t bytes = palette ? 1 : 3;
    // Each row has one filter byte: an area of 10 by 4 takes 44 bytes as indices and 124 as RGB.
    out.resize(static_cast<std::size_t>(area.h) * (1 + bytes * area.w));
    std::uint8_t* p = out.data();
    // No masked pixel has this value, so the first pixel is looked up; after that a run of one
    // colour costs one lookup.
    std::uint32_t last = 0xFFFFFFFF;
    int last_index = 0;
    for (int y = area.y; y < area.y + area.h; ++y) {
      *p++ = 0;  // no filter
      const std::uint32_t* px = image.pixels.data() + static_cast<std::size_t>(y) * image.width + area.x;
      for (int x = 0; x < area.w; ++x) {
        const std::uint32_t rgb = px[x] & 0xFFFFFF;
        if (!palette) {
          *p++ = static_cast<std::uint8_t>(rgb >> 16);
          *p++ = static_cast<std::uint8_t>(rgb >> 8);
          *p++ = static_cast<std::uint8_t>(rgb);
          continue;
        }
        if (rgb != last) {
          last_index = index.find_or_add(rgb, colours);
          if (last_index < 0) return false;
          last = rgb;
        }
        *p++ = static_cast<std::uint8_t>(last_index);
      }
    }
    return true;
  }

  bool encode(ImageView image, Area area, std::vector<std::uint8_t>& data) {
    if (!rows_of(image, area, raw)) {
      if (!convert_to_rgb()) return false;
      // Coded again from the first row: the conversion uses `raw` for its own rows, and without a
      // palette this call cannot fail.
      rows_of(image, area, raw);
    }
    deflater.compress(raw, data);
    return true;
  }

  bool frame_chunks(Area area, std::int64_t delay, std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> fctl;
    put_u32(fctl, sequence++);
    put_u32(fctl, static_cast<std::uint32_t>(area.w));
    put_u32(fctl, static_cast<std::uint32_t>(area.h));
    put_u32(fctl, static_cast<std::uint32_t>(area.x));
    put_u32(fctl, static_cast<std::uint32_t>(area.y));
    put_u16(fctl, static_cast<std::uint16_t>(delay));
    put_u16(fctl, DELAY_DEN);
    fctl.push_back(0);  // dispose: leave the frame in place
    fctl.push_back(0);  // blend: replace the area
    if (!chunk("fcTL", fctl)) return false;
    ++frames;
    // The first frame is the IDAT that plain PNG readers show; later ones are fdAT, with a
    // sequence number in front. The series runs fcTL 0, IDAT, fcTL 1, fdAT 2, fcTL 3, fdAT 4.
    if (frames == 1) return chunk("IDAT", data);
    std::vector<std::uint8_t> fdat;
    fdat.reserve(4 + data.size());
    put_u32(fdat, sequence++);
    fdat.insert(fdat.end(), data.begin(), data.end());
    return chunk("fdAT", fdat);
  }

  // Writes the pending frame, shown until the start of frame `end`.
  bool flush_pending(std::uint64_t end) {
    if (!pending.valid) return true;
    pending.valid = false;
    // The time from the first frame to `end`, less what is already written: a first frame held for
    // 70000 ms gets 65535 and one hold frame of 4465.
    std::int64_t remaining = frames_to_ms(end - first_frame, period) - emitted_ms;
    std::int64_t delay = std::min(remaining, MAX_DELAY);
    if (!frame_chunks(pending.area, delay, pending.data)) return false;
    emitted_ms += delay;
    remaining -= delay;
    while (remaining > 0) {  // longer than one delay: hold frames of the unchanged corner
      const std::uint32_t corner = pending.corner | 0xFF000000u;
      std::vector<std::uint8_t> data;
      if (!encode(ImageView{std::span(&corner, 1), 1, 1}, {0, 0, 1, 1}, data)) return false;
      delay = std::min(remaining, MAX_DELAY);
      if (!frame_chunks({0, 0, 1, 1}, delay, data)) return false;
      emitted_ms += delay;
      remaining -= delay;
    }
    return true;
  }

  // The 257th colour: the file so far is rewritten with RGB pixels, frame by frame.
  bool convert_to_rgb() {
    errno = 0;
    // The flush lets the stream change from writing to reading, and puts the buffered bytes in the
    // file before ftruncate works on its descriptor.
    if (std::fflush(file) != 0) return fail();
    const long end = std::ftell(file);
    struct TmpCloser {
      void operator()(std::FILE* f) const { std::fclose(f); }
    };
    // The chunks after the header are set aside in a temporary file, because the file itself is
    // emptied and written anew while they are read.
    std::unique_ptr<std::FILE, TmpCloser> body(std::tmpfile());
    if (!body) return fail();
    std::vector<std::uint8_t> buffer(1 << 16);
    if (std::fseek(file, body_offset, SEEK_SET) != 0) return fail();
    for (long left = end - body_offset; left > 0;) {
      const std::size_t n = std::fread(buffer.data(), 1, std::min<std::size_t>(buffer.size(), left), file);
      if (n == 0 || std::fwrite(buffer.data(), 1, n, body.get()) != n) return fail();
      left -= static_cast<long>(n);
    }
    std::rewind(body.get());
    if (std::fseek(file, 0, SEEK_SET) != 0 || ::ftruncate(::fileno(file), 0) != 0) return fail();
    const std::vector<std::uint32_t> old_colours = colours;
    // Cleared before the header is written, which then says RGB, leaves out PLTE and records the
    // new offsets.
    palette = false;
    if (!write_header()) return false;
    png::Chunk c;
    std::uint32_t w = 0, h = 0;
    std::vector<std::uint8_t> indices, data;
    while (png::read_chunk(body.get(), c)) {
      // Sizes, positions, delays and sequence numbers stay as they are; the width and height are
      // kept to unpack the data chunk that follows.
      if (c.type == "fcTL" && c.data.size() == 26) {
        w = png::get_u32(c.data.data() + 4);
        h = png::get_u32(c.data.data() + 8);
        if (!chunk("fcTL", c.data)) return false;
        continue;
      }
      const std::size_t skip = c.type == "fdAT" ? 4 : 0;
      if (!png::inflate_exact(std::span(c.data).subspan(skip), h * (1 + w), indices)) {
        errno = EIO;
        return fail();
      }
      raw.resize(h * (1 + 3 * w));
      std::uint8_t* p = raw.data();
      for (std::size_t i = 0; i < indices.size(); ++i) {
        // The first byte of each row of 1 + w is its filter byte, written as 0, and the others
        // become three bytes each; with w = 3 the filter bytes are 0, 4 and 8.
        if (i % (1 + w) == 0) {
          *p++ = 0;
          continue;
        }
        const std::uint32_t rgb = old_colours[indices[i]];
        *p++ = static_cast<std::uint8_t>(rgb >> 16);
        *p++ = static_cast<std::uint8_t>(rgb >> 8);
        *p++ = static_cast<std::uint8_t>(rgb);
      }
      deflater.compress(raw, data);
      if (skip != 0) data.insert(data.begin(), c.data.begin(), c.data.begin() + 4);
      if (!(c.type == "fdAT" ? chunk("fdAT", data) : chunk("IDAT", data))) return false;
    }
    return true;
  }
};

ApngWriter::ApngWriter(std::FILE* file, int width, int height, FramePeriod period, int level)
    : impl_(std::make_unique<Impl>(file, width, height, period, level)) {}

ApngWriter::~ApngWriter() = default;

bool ApngWriter::add_frame(std::uint64_t frame, ImageView image, Area changed) {
  Impl& m = *impl_;
  if (m.failed) return false;
  if (image.width != m.width || image.height != m.height ||
      image.pixels.size() != static_cast<std::size_t>(m.width) * m.height) {
    m.error = "a frame of another size than the recording";
    m.failed = true;
    return false;
  }
  if (m.started && frame <= m.last_frame) {
    m.error = "frames must come in order";
    m.failed = true;
    return false;
  }
  Area area{0, 0, m.width, m.height};
  if (m.started) {
    // Clipped to the image: {-2, 0, 5, 4} becomes {0, 0, 3, 4}. A frame with nothing left is
    // accepted without being recorded, so the pending one lasts on.
    const int x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
    const int x1 = std::min(changed.x + changed.w, m.width), y1 = std::min(changed.y + changed.h, m.height);
    if (changed.w <= 0 || changed.h <= 0 || x1 <= x0 || y1 <= y0) return true;  // nothing changed
    area = {x0, y0, x1 - x0, y1 - y0};
    // Must come before encode: that may convert the file to RGB, and a pending frame still coded
    // as indices would not be converted with it.
    if (!m.flush_pending(frame)) return false;
  } else {
    m.started = true;
    m.first_frame = frame;
    m.aspect.square_pixels = image.square_pixels;
    if (!m.write_header()) return false;
  }
  m.last_frame = frame;
  if (!m.encode(image, area, m.pending.data)) return false;
  m.pending.area = area;
  m.pending.corner = image.pixels[0] & 0xFFFFFF;
  m.pending.valid = true;
  return true;
}

bool ApngWriter::finish(std::uint64_t end) {
  Impl& m = *impl_;
  if (m.failed) return false;
  if (!m.started) {
    m.error = "a recording without frames";
    m.failed = true;
    return false;
  }
  // The last frame lasts at least until the next frame number, even when `end` is not after it.
  if (!m.flush_pending(std::max(end, m.last_frame + 1)) || !m.chunk("IEND", {})) return false;
  const long end_offset = std::ftell(m.file);
  if (std::fseek(m.file, m.actl_offset, SEEK_SET) != 0 || !m.chunk("acTL", m.actl())) return m.fail();
  if (m.palette) {
    std::vector<std::uint8_t> plte(3 * MAX_COLOURS, 0);
    for (std::size_t i = 0; i < m.colours.size(); ++i) {
      plte[3 * i] = static_cast<std::uint8_t>(m.colours[i] >> 16);
      plte[3 * i + 1] = static_cast<std::uint8_t>(m.colours[i] >> 8);
      plte[3 * i + 2] = static_cast<std::uint8_t>(m.colours[i]);
    }
    if (std::fseek(m.file, m.plte_offset, SEEK_SET) != 0 || !m.chunk("PLTE", plte)) return m.fail();
  }
  // The position goes back behind IEND, and the flush brings out late write errors before success
  // is returned.
  if (std::fseek(m.file, end_offset, SEEK_SET) != 0 || std::fflush(m.file) != 0) return m.fail();
  return true;
}

const std::string& ApngWriter::error() const { return impl_->error; }
bool ApngWriter::started() const { return impl_->started; }
bool ApngWriter::palette_coded() const { return impl_->palette; }

}  // namespace image
