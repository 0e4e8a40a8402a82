// DOS interrupt 21h: the vector services.
#include "pc/emulated_pc.h"

namespace pc {

void EmulatedPc::dos(Regs& r) {
  switch (r.ah()) {
    case 0x25:
      vectors_[r.al()] = {r.dx, r.ds};
      break;
    case 0x35:
      r.bx = vectors_[r.al()].offset;
      r.es = vectors_[r.al()].segment;
      break;
    default:
      break;
  }
}

}  // namespace pc
