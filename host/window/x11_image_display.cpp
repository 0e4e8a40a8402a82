/*
 * Scales the picture into a canvas in this process's memory and copies the changed rectangle to
 * the window with XPutImage. create() accepts only a window whose pixels have the canvas's own
 * layout, so nothing is converted. canvas_ready() keeps the canvas, the XImage over it and the
 * scaler's target at one size, and show() relies on it before each drawing. While whole_ is set,
 * the size is asked again and everything is redrawn.
 */
#include "host/window/x11_image_display.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>

namespace host::window {

namespace {

// XDestroyImage frees the pixel data along with the image, so the pointer is cleared first;
// otherwise canvas_ would free the same memory again.
void destroy_image(void* image) {
  if (image == nullptr) return;
  auto* im = static_cast<XImage*>(image);
  im->data = nullptr;  // the canvas is ours
  XDestroyImage(im);
}

}  // namespace

std::unique_ptr<X11ImageDisplay> X11ImageDisplay::create(const X11Connection& x11) {
  auto* dpy = static_cast<Display*>(x11.display());
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(dpy, x11.window(), &attrs) == 0 || attrs.visual == nullptr) return nullptr;
  const Visual* v = attrs.visual;
  // The masks must match 0xRRGGBB: red 0x12, green 0x34 and blue 0x56 are stored as 0x123456.
  if (attrs.depth < 24 || v->red_mask != 0xFF0000 || v->green_mask != 0x00FF00 || v->blue_mask != 0x0000FF) {
    return nullptr;
  }
  // 32 bits a pixel in the server's images of this depth, in the order this machine keeps them.
  int formats = 0;
  XPixmapFormatValues* f = XListPixmapFormats(dpy, &formats);
  bool bits32 = false;
  for (int i = 0; i < formats; ++i)
    bits32 = bits32 || (f[i].depth == attrs.depth && f[i].bits_per_pixel == 32);
  if (f != nullptr) XFree(f);
  const bool little = ImageByteOrder(dpy) == LSBFirst;
  if (!bits32 || !little) return nullptr;
  std::unique_ptr<X11ImageDisplay> d(new X11ImageDisplay());
  d->display_ = dpy;
  d->window_ = x11.window();
  d->visual_ = attrs.visual;
  d->depth_ = attrs.depth;
  d->gc_ = XCreateGC(dpy, d->window_, 0, nullptr);
  if (d->gc_ == nullptr) return nullptr;
  return d;
}

X11ImageDisplay::~X11ImageDisplay() {
  destroy_image(image_);
  if (gc_ != nullptr) XFreeGC(static_cast<Display*>(display_), static_cast<GC>(gc_));
}

bool X11ImageDisplay::canvas_ready() {
  // The usual frame ends here, without waiting for the server to answer a size request.
  if (image_ != nullptr && !whole_) return true;
  // The window's size as the server has it (SDL's may be what it asked for: a fullscreen request
  // with no window manager to grant it changes nothing). Asked only when the whole window is
  // drawn anew: after a resize, an expose, a fullscreen toggle.
  XWindowAttributes attrs{};
  if (XGetWindowAttributes(static_cast<Display*>(display_), window_, &attrs) == 0) return false;
  const int w = attrs.width, h = attrs.height;
  if (w <= 0 || h <= 0) return false;
  // The canvas still fits, but whole_ stays set, so show() repaints all of it.
  if (image_ != nullptr && w == canvas_w_ && h == canvas_h_) return true;
  // The old image points into the old canvas, so it goes before the canvas is replaced.
  destroy_image(image_);
  image_ = nullptr;
  canvas_w_ = w;
  canvas_h_ = h;
  canvas_ = std::make_unique_for_overwrite<std::uint32_t[]>(static_cast<std::size_t>(w) * h);
  image_ = XCreateImage(static_cast<Display*>(display_), static_cast<Visual*>(visual_),
                        static_cast<unsigned>(depth_), ZPixmap, 0, reinterpret_cast<char*>(canvas_.get()),
                        static_cast<unsigned>(w), static_cast<unsigned>(h), 32, w * 4);
  scaler_.set_target(fit_4_3(w, h));
  // The new canvas holds uninitialised memory, so the next show() must clear the bars and draw the
  // full picture before sending it.
  whole_ = true;
  return image_ != nullptr;
}

void X11ImageDisplay::prepare() {
  // Acts just until the first image exists. Making and filling the canvas early takes that work
  // out of the first show(), which still draws everything because whole_ stays set.
  if (image_ != nullptr || !canvas_ready()) return;
  std::fill(canvas_.get(), canvas_.get() + static_cast<std::size_t>(canvas_w_) * canvas_h_, 0u);
}

// Blackens what lies outside the scaler's target. On a canvas 1000 wide with the target at x 100
// and 800 wide, rows crossing it get columns 0 to 99 and 900 to 999 cleared; rows above or below
// it are cleared completely.
void X11ImageDisplay::clear_bars() {
  const Rect t = scaler_.target();
  for (int y = 0; y < canvas_h_; ++y) {
    std::uint32_t* row = canvas_.get() + static_cast<std::size_t>(y) * canvas_w_;
    if (y < t.y || y >= t.y + t.h) {
      std::fill(row, row + canvas_w_, 0u);
    } else {
      std::fill(row, row + t.x, 0u);
      std::fill(row + t.x + t.w, row + canvas_w_, 0u);
    }
  }
}

void X11ImageDisplay::show(const render::Image& image, Rect changed) {
  if (!canvas_ready()) return;
  // The flag is taken before drawing, so a request that arrives during the drawing stays set for
  // the next show().
  const bool whole = whole_.exchange(false);
  Rect sent;
  if (whole) {
    clear_bars();
    scaler_.draw(image, {0, 0, render::WIDTH, render::HEIGHT}, canvas(), canvas_w_);
    sent = {0, 0, canvas_w_, canvas_h_};
  } else {
    sent = scaler_.draw(image, changed, canvas(), canvas_w_);
  }
  if (sent.w <= 0) return;
  auto* dpy = static_cast<Display*>(display_);
  // Canvas and window share one coordinate system, so source and destination positions are the
  // same.
  XPutImage(dpy, window_, static_cast<GC>(gc_), static_cast<XImage*>(image_), sent.x, sent.y, sent.x, sent.y,
            static_cast<unsigned>(sent.w), static_cast<unsigned>(sent.h));
  // Xlib buffers requests; the flush sends this one now, without waiting for the server to carry
  // it out.
  XFlush(dpy);
}

}  // namespace host::window
