// The surface an owner-drawn grid hands its draw handler: the backend prepares the pen and
// font (the highlight colours for the selected row) and the handler only writes text.
#pragma once

#include "forms/export.h"

#include <string_view>

#include "forms/types.h"

namespace forms {

// Text layout flags of TCanvas::DrawText.
enum TextFlags : unsigned {
  kTextSingleLine = 1u << 0,  // one line; line breaks are not broken at
  kTextVCenter = 1u << 1,     // centred vertically in the rectangle (single lines only)
};

class QH_FORMS_API TCanvas {
 public:
  virtual ~TCanvas() = default;
  // Draws `text` (bytes in the ANSI code page) at the left of `rect`, clipped to it, as
  // `flags` say. Ampersands are drawn as they are.
  virtual void DrawText(std::string_view text, const TRect& rect, unsigned flags) = 0;
};

}  // namespace forms
