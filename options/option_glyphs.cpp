#include "options/option_glyphs.h"

namespace options {
namespace {

using forms::TGlyph;
using forms::TPaletteColor;

// The bars are four pixels thick and ten long, centred; one pixel of black goes around them.
bool InHorizontalBar(int x, int y) { return x >= 3 && x <= 12 && y >= 6 && y <= 9; }
bool InVerticalBar(int x, int y) { return y >= 3 && y <= 12 && x >= 6 && x <= 9; }

// Fills the shape that `inside` describes with `fill`, outlines it in black, and leaves silver
// around it.
template <typename Inside>
TGlyph Outlined(Inside inside, TPaletteColor fill) {
  TGlyph glyph;
  glyph.Empty = false;
  for (int y = 0; y < TGlyph::kSize; ++y) {
    for (int x = 0; x < TGlyph::kSize; ++x) {
      TPaletteColor color = TPaletteColor::Silver;
      if (inside(x, y)) {
        color = fill;
      } else {
        for (int dy = -1; dy <= 1 && color == TPaletteColor::Silver; ++dy)
          for (int dx = -1; dx <= 1; ++dx)
            if (inside(x + dx, y + dy)) color = TPaletteColor::Black;
      }
      glyph.Pixels[static_cast<std::size_t>(y * TGlyph::kSize + x)] = color;
    }
  }
  return glyph;
}

}  // namespace

TGlyph AddGlyph() {
  return Outlined([](int x, int y) { return InHorizontalBar(x, y) || InVerticalBar(x, y); },
                  TPaletteColor::Green);
}

TGlyph SubGlyph() { return Outlined(InHorizontalBar, TPaletteColor::Maroon); }

}  // namespace options
