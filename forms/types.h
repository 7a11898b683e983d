// Small value types shared by the control layer and its backends: rectangles, modal results,
// fonts, draw states and the 16-colour glyphs of flat buttons.
#pragma once

#include "forms/export.h"

#include <array>
#include <cstdint>
#include <string>

namespace forms {

// A rectangle in pixels; Right and Bottom are one past the last pixel.
struct TRect {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  int Width() const { return Right - Left; }
  int Height() const { return Bottom - Top; }
  bool operator==(const TRect&) const = default;
};

// Position and size of a control in its parent's client area.
struct TBounds {
  int Left = 0;
  int Top = 0;
  int Width = 0;
  int Height = 0;
};

// How a modal form was left.
enum class TModalResult { None, OK, Cancel };

// A font by family name and pixel height (the resource's negative font height, as a positive
// pixel count). Backends pick the nearest installed face of that height.
struct TFont {
  std::string Name = "MS Sans Serif";
  int PixelHeight = 11;
};

// What a grid tells its draw handler about the cell it draws.
struct TGridDrawState {
  bool Selected = false;
  bool Focused = false;
  bool Fixed = false;
};

// A 0xRRGGBB colour.
using TColor = std::uint32_t;

// The sixteen colours of a 16-colour bitmap, in the classic palette order.
enum class TPaletteColor : std::uint8_t {
  Black, Maroon, Green, Olive, Navy, Purple, Teal, Gray,
  Silver, Red, Lime, Yellow, Blue, Fuchsia, Aqua, White,
};

// The 0xRRGGBB value of a palette colour.
QH_FORMS_API TColor PaletteRgb(TPaletteColor color);

// A 16 by 16 picture in the sixteen palette colours, row by row from the top. The colour of
// the bottom-left pixel is the transparent one, as flat buttons draw their glyphs.
struct TGlyph {
  static constexpr int kSize = 16;
  std::array<TPaletteColor, kSize * kSize> Pixels{};
  bool Empty = true;

  TPaletteColor At(int x, int y) const { return Pixels[static_cast<std::size_t>(y * kSize + x)]; }
  TPaletteColor TransparentColor() const { return At(0, kSize - 1); }
};

}  // namespace forms
