// Placeholder until the rasteriser lands: a black image, and no PNG output.
#include "render/render.h"

namespace render {

struct Renderer::Impl {
  Image image{};
};

Renderer::Renderer() : impl_(std::make_unique<Impl>()) {}
Renderer::~Renderer() = default;
bool Renderer::render(const pc::Frame&) { return false; }
const Image& Renderer::image() const { return impl_->image; }

bool write_png(const std::string& path, const Image&, std::string& error) {
  error = "cannot write '" + path + "': PNG output is not built in";
  return false;
}

}  // namespace render
