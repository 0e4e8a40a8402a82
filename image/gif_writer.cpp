/*
 * Writes an endlessly looping GIF through giflib into a C stream, one frame behind: add_frame
 * codes the changed rectangle into `pending`, and a later frame or finish fixes its delay and
 * writes it. The first frame's colours become the global palette; a later rectangle uses that when
 * its colours are all in it and brings a palette of its own otherwise. A frame that comes less
 * than the least delay after the pending one is merged into it. A failure is remembered, and later
 * calls return false.
 */
#include "image/gif_writer.h"

#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace image {

namespace {

constexpr int MAX_DELAY = 65535;  // hundredths: what the 16-bit delay holds
constexpr std::size_t MAX_COLOURS = 256;

// giflib's output callback: giflib compares the count returned with the count asked and takes a
// shorter one as a write error.
int write_out(GifFileType* gif, const GifByteType* bytes, int n) {
  auto* file = static_cast<std::FILE*>(gif->UserData);
  return static_cast<int>(std::fwrite(bytes, 1, static_cast<std::size_t>(n), file));
}

int channel(std::uint32_t c, int shift) { return static_cast<int>(c >> shift & 0xFF); }

// The sum of the squared channel differences: 0x000000 and 0x010203 are 1 + 4 + 9 = 14 apart. It
// is at most 3 x 255 x 255 = 195075, which an int holds.
int distance(std::uint32_t a, std::uint32_t b) {
  int d = 0;
  for (const int shift : {0, 8, 16}) {
    const int v = channel(a, shift) - channel(b, shift);
    d += v * v;
  }
  return d;
}

// The colours of a rectangle as palette indices.
struct Coded {
  std::vector<std::uint32_t> palette;  // the colours the indices name
  std::vector<GifByteType> indices;    // a row after another
};

// The colours of `area`, in the order they first appear: at most 256, the most frequent kept
// and every other pixel the nearest of those.
std::vector<std::uint32_t> colours_of(std::span<const std::uint32_t> pixels, int width, GifArea area) {
  // The order is kept beside the map because an unordered_map has none to rely on, so the same
  // pixels give the same palette.
  std::vector<std::uint32_t> order;
  std::unordered_map<std::uint32_t, std::size_t> count;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = area.x; x < area.x + area.w; ++x) {
      const std::uint32_t c = row[x] & 0xFFFFFF;
      auto [it, fresh] = count.try_emplace(c, 0);
      if (fresh) order.push_back(c);
      ++it->second;
    }
  }
  if (order.size() <= MAX_COLOURS) return order;
  std::vector<std::uint32_t> kept = order;
  // A stable sort leaves colours of equal count in the order they appeared, so which ones are cut
  // is fixed by the pixels.
  std::stable_sort(kept.begin(), kept.end(),
                   [&](std::uint32_t a, std::uint32_t b) { return count[a] > count[b]; });
  kept.resize(MAX_COLOURS);
  return kept;
}

// `area` coded in `palette` (which holds every colour of it, or the nearest where it was cut).
void code(std::span<const std::uint32_t> pixels, int width, GifArea area,
          const std::vector<std::uint32_t>& palette, std::vector<GifByteType>& out) {
  std::unordered_map<std::uint32_t, GifByteType> index;
  for (std::size_t i = 0; i < palette.size(); ++i) index.emplace(palette[i], static_cast<GifByteType>(i));
  out.resize(static_cast<std::size_t>(area.w) * area.h);
  GifByteType* p = out.data();
  std::uint32_t last = 0xFFFFFFFF;
  GifByteType last_index = 0;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::uint32_t* row = pixels.data() + static_cast<std::size_t>(y) * width;
    for (int x = area.x; x < area.x + area.w; ++x) {
      const std::uint32_t c = row[x] & 0xFFFFFF;
      if (c != last) {
        auto it = index.find(c);
        // A colour cut from the palette takes the nearest kept one, the lower index on a tie, and
        // is added to the map so that the search is made once per colour.
        if (it == index.end()) {
          std::size_t best = 0;
          for (std::size_t i = 1; i < palette.size(); ++i)
            if (distance(palette[i], c) < distance(palette[best], c)) best = i;
          it = index.emplace(c, static_cast<GifByteType>(best)).first;
        }
        last = c;
        last_index = it->second;
      }
      *p++ = last_index;
    }
  }
}

// A GIF colour table: a power of two entries, at least 2.
struct ColourMap {
  ColorMapObject* map = nullptr;
  explicit ColourMap(const std::vector<std::uint32_t>& colours) {
    // 5 colours give a table of 8, and 1 gives 2; the entries past the colours stay black and no
    // index points at them.
    int size = 2;
    while (static_cast<std::size_t>(size) < colours.size()) size *= 2;
    std::vector<GifColorType> entries(static_cast<std::size_t>(size), GifColorType{0, 0, 0});
    for (std::size_t i = 0; i < colours.size(); ++i)
      entries[i] = {static_cast<GifByteType>(colours[i] >> 16), static_cast<GifByteType>(colours[i] >> 8),
                    static_cast<GifByteType>(colours[i])};
    map = GifMakeMapObject(size, entries.data());
  }
  // giflib copies the map into its own state, so this one can be freed once the descriptor is
  // written.
  ~ColourMap() { GifFreeMapObject(map); }
  ColourMap(const ColourMap&) = delete;
  ColourMap& operator=(const ColourMap&) = delete;
};

}  // namespace

// Rounded from the first frame on and not frame by frame: at 1/60 s, frames 1, 2 and 3 start at 2,
// 3 and 5, so the delays are 2, 1 and 2.
std::int64_t frames_to_centiseconds(std::uint64_t frames, GifPeriod period) {
  const auto num =
      static_cast<unsigned __int128>(frames) * static_cast<unsigned __int128>(period.numerator) * 100u;
  const auto den = static_cast<unsigned __int128>(period.denominator);
  return static_cast<std::int64_t>((num + den / 2) / den);
}

struct GifWriter::Impl {
  std::FILE* file;
  int width, height;
  GifPeriod period;
  int min_delay;
  GifFileType* gif = nullptr;
  std::string error;
  bool started = false, failed = false, done = false;
  std::uint64_t first_frame = 0, last_frame = 0;
  std::vector<std::uint32_t> global;  // the global palette's colours
  std::unordered_map<std::uint32_t, int> in_global;
  // The frame last added, written when its delay is known: at the next frame or the end.
  struct Pending {
    std::uint64_t frame = 0;
    GifArea area;
    Coded coded;
    bool local = false;
    std::uint32_t corner = 0;  // pixel (0, 0) of the image after it
  } pending;

  Impl(std::FILE* f, int w, int h, GifPeriod p, int min)
      : file(f), width(w), height(h), period(p), min_delay(min) {}

  std::int64_t start_of(std::uint64_t frame) const {
    return frames_to_centiseconds(frame - first_frame, period);
  }

  ~Impl() {
    // Still open here when finish did not get as far as closing it, as after an error or when the
    // writer is dropped early.
    if (gif != nullptr) {
      int err = 0;
      EGifCloseFile(gif, &err);
    }
  }

  bool fail(int gif_error) {
    failed = true;
    // The first reason is kept. The errno of a failed write says more than giflib's text, and it
    // is set to 0 before the giflib calls so that no older value is taken.
    if (error.empty())
      error = gif_error == E_GIF_ERR_WRITE_FAILED && errno != 0 ? std::strerror(errno)
                                                                : GifErrorString(gif_error);
    return false;
  }
  bool check(int result) {
    return result == GIF_OK || fail(gif != nullptr ? gif->Error : E_GIF_ERR_WRITE_FAILED);
  }

  bool open() {
    errno = 0;
    int err = 0;
    gif = EGifOpen(file, write_out, &err);
    if (gif == nullptr) return fail(err);
    // The extensions for delays and looping need GIF89a, and the version goes out with the screen
    // descriptor, so it is set before that.
    EGifSetGifVersion(gif, true);
    const ColourMap map(global);
    if (!check(EGifPutScreenDesc(gif, width, height, 8, 0, map.map))) return false;
    // Loop forever.
    static const GifByteType netscape[] = "NETSCAPE2.0";
    const GifByteType loop[] = {1, 0, 0};
    return check(EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE)) &&
           check(EGifPutExtensionBlock(gif, 11, netscape)) && check(EGifPutExtensionBlock(gif, 3, loop)) &&
           check(EGifPutExtensionTrailer(gif));
  }

  bool image(GifArea area, std::vector<GifByteType>& indices, const std::vector<std::uint32_t>* local,
             int delay) {
    errno = 0;
    GraphicsControlBlock gcb{};
    // The picture stays when the next frame comes, which is what lets a frame store just a
    // rectangle and a hold frame a single pixel.
    gcb.DisposalMode = DISPOSE_DO_NOT;
    gcb.UserInputFlag = false;
    gcb.DelayTime = delay;
    gcb.TransparentColor = NO_TRANSPARENT_COLOR;
    GifByteType ext[4];
    const auto n = static_cast<int>(EGifGCBToExtension(&gcb, ext));
    if (!check(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, n, ext))) return false;
    std::unique_ptr<ColourMap> map;
    if (local != nullptr) {
      map = std::make_unique<ColourMap>(*local);
    } else if (gif->Image.ColorMap != nullptr) {
      // giflib drops the last frame's local palette without freeing it when the next frame
      // has none: freed here.
      GifFreeMapObject(gif->Image.ColorMap);
      gif->Image.ColorMap = nullptr;
    }
    if (!check(EGifPutImageDesc(gif, area.x, area.y, area.w, area.h, false, map ? map->map : nullptr)))
      return false;
    for (int y = 0; y < area.h; ++y)
      if (!check(EGifPutLine(gif, indices.data() + static_cast<std::size_t>(y) * area.w, area.w)))
        return false;
    return true;
  }

  // Makes `area` of `pixels` the pending frame, starting at `frame`; the first opens the file
  // with its colours as the global palette.
  bool code_pending(std::uint64_t frame, std::span<const std::uint32_t> pixels, GifArea area, bool first);

  // Writes the pending frame, shown until frame `until`.
  bool flush_pending(std::uint64_t until) {
    // The difference of two rounded starts, so the error does not build up. add_frame merges
    // frames that come closer, so the lower bound matters only for the last frame, at finish.
    std::int64_t delay = std::max<std::int64_t>(start_of(until) - start_of(pending.frame), min_delay);
    const int first = static_cast<int>(std::min<std::int64_t>(delay, MAX_DELAY));
    if (!image(pending.area, pending.coded.indices, pending.local ? &pending.coded.palette : nullptr, first))
      return false;
    delay -= first;
    // Held longer than one delay: a pixel repeated, as often as it takes.
    const std::vector<std::uint32_t> corner{pending.corner};
    std::vector<GifByteType> zero{0};
    while (delay > 0) {
      const int d = static_cast<int>(std::min<std::int64_t>(delay, MAX_DELAY));
      if (!image({0, 0, 1, 1}, zero, &corner, d)) return false;
      delay -= d;
    }
    return true;
  }
};

GifWriter::GifWriter(std::FILE* file, int width, int height, GifPeriod period, int min_delay)
    : impl_(std::make_unique<Impl>(file, width, height, period, std::clamp(min_delay, 1, MAX_DELAY))) {}

GifWriter::~GifWriter() = default;

bool GifWriter::add_frame(std::uint64_t frame, std::span<const std::uint32_t> pixels, GifArea changed) {
  Impl& m = *impl_;
  if (m.failed) return false;
  if (m.done || pixels.size() != static_cast<std::size_t>(m.width) * m.height) {
    m.error = m.done ? "a frame after the end" : "a frame of another size than the recording";
    m.failed = true;
    return false;
  }
  if (m.started && frame <= m.last_frame) {
    m.error = "frames must come in order";
    m.failed = true;
    return false;
  }
  GifArea area{0, 0, m.width, m.height};
  if (m.started) {
    const int x0 = std::max(changed.x, 0), y0 = std::max(changed.y, 0);
    const int x1 = std::min(changed.x + changed.w, m.width), y1 = std::min(changed.y + changed.h, m.height);
    if (changed.w <= 0 || changed.h <= 0 || x1 <= x0 || y1 <= y0) return true;  // nothing changed
    area = {x0, y0, x1 - x0, y1 - y0};
    // With a least delay of 3 and frames of 1/60 s, frame 1 starts at 2 and is merged into frame
    // 0; frame 2 starts at 3 and is written apart.
    if (m.start_of(frame) - m.start_of(m.pending.frame) < m.min_delay) {
      // Too soon after the pending frame: this one takes its place, its start and its area too.
      const GifArea a = m.pending.area;
      // The smallest rectangle around both, as the pending one was not written and its changes
      // would be lost: {0, 0, 4, 4} and {10, 2, 2, 2} give {0, 0, 12, 4}.
      const int ux0 = std::min(a.x, area.x), uy0 = std::min(a.y, area.y);
      const int ux1 = std::max(a.x + a.w, area.x + area.w), uy1 = std::max(a.y + a.h, area.y + area.h);
      area = {ux0, uy0, ux1 - ux0, uy1 - uy0};
      m.last_frame = frame;
      return m.code_pending(m.pending.frame, pixels, area, m.pending.frame == m.first_frame);
    }
    if (!m.flush_pending(frame)) return false;
  }
  if (!m.started) {
    m.started = true;
    m.first_frame = frame;
  }
  m.last_frame = frame;
  return m.code_pending(frame, pixels, area, frame == m.first_frame);
}

bool GifWriter::Impl::code_pending(std::uint64_t frame, std::span<const std::uint32_t> pixels, GifArea area,
                                   bool first) {
  Impl& m = *this;
  Impl::Pending& p = m.pending;
  p.frame = frame;
  p.area = area;
  p.coded.palette = colours_of(pixels, m.width, area);
  p.local = false;
  // The file is opened once. When a second frame is merged into the first, the global palette is
  // already written, so the merged one is treated like later frames.
  if (first && gif == nullptr) {
    m.global = p.coded.palette;
    for (std::size_t i = 0; i < m.global.size(); ++i) m.in_global.emplace(m.global[i], static_cast<int>(i));
    if (!m.open()) return false;
  } else if (std::all_of(p.coded.palette.begin(), p.coded.palette.end(),
                         [&](std::uint32_t c) { return m.in_global.count(c) != 0; })) {
    // The indices must follow the order of the table the decoder uses, so the rectangle's own list
    // gives way to the global one.
    p.coded.palette = m.global;
  } else {
    p.local = true;
  }
  code(pixels, m.width, area, p.coded.palette, p.coded.indices);
  // Taken from the whole image and not from the rectangle, so that repeating it at (0, 0) changes
  // nothing.
  p.corner = pixels[0] & 0xFFFFFF;
  return true;
}

bool GifWriter::finish(std::uint64_t end) {
  Impl& m = *impl_;
  if (m.failed) return false;
  if (!m.started || m.done || end <= m.last_frame) {
    m.error = !m.started ? "no frame to write"
              : m.done   ? "finished already"
                         : "the end comes before the last frame";
    m.failed = true;
    return false;
  }
  if (!m.flush_pending(end)) return false;
  m.done = true;
  errno = 0;
  int err = 0;
  GifFileType* gif = m.gif;
  // Cleared before closing so that the destructor does not close the handle a second time.
  m.gif = nullptr;
  if (EGifCloseFile(gif, &err) != GIF_OK) return m.fail(err);
  // Buffered bytes go out here, so that a full disk is reported now.
  if (std::fflush(m.file) != 0) {
    m.failed = true;
    m.error = std::strerror(errno);
    return false;
  }
  return true;
}

const std::string& GifWriter::error() const { return impl_->error; }
bool GifWriter::started() const { return impl_->started; }

}  // namespace image
