// Hand-written cleanup rules that make quantised pixels look drawn rather than computed.
#pragma once
#include "content/generators/canvas.h"
#include "content/generators/quantise.h"

namespace blockgen {

// A pixel whose four neighbours all hold one other paint is a speck of noise and takes that
// paint, unless it is marked as kept. Returns how many pixels changed.
int remove_specks(Canvas& canvas);

// A shade cell standing alone between two solid cells of one of its own colours (left and
// right, or above and below) is a ragged edge of a band: it becomes that solid colour. Returns
// how many cells changed.
int remove_lone_shades(LookGrid& looks);

// A shade that would draw a stripe down every nine-dot cell takes the nearest level that tiles
// evenly: ▒ (half and half) becomes three quarters of the upper colour where that colour can be
// the background, a quarter of it otherwise; three quarters of a colour that cannot be a
// background becomes that colour. Returns how many cells changed.
int even_out_shades(LookGrid& looks);

}  // namespace blockgen
