/*
 * Finds out which picture is shown and, for the menu, tests the clicked cell against the
 * highlighted run.
 */
#include "host/screen/click_target.h"

#include "host/screen/screen_text.h"
#include "host/screen/shown_picture.h"

namespace host::screen {

bool click_counts(const pc::VgaState& screen, int row, int column) {
  const auto shown = shown_picture(screen);
  if (!shown || !shown->menu) return true;
  const auto lit = highlight(screen);
  // A menu without a highlight takes no click.
  return lit && row == lit->row && column >= lit->column && column < lit->column + lit->width;
}

}  // namespace host::screen
