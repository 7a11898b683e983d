// The glyphs of the options dialog's Add and Remove buttons, drawn here rather than loaded:
// 16 by 16 in sixteen colours on silver, a dark-green plus and a maroon minus, each outlined
// in black.
#pragma once

#include "forms/types.h"

namespace options {

forms::TGlyph AddGlyph();
forms::TGlyph SubGlyph();

}  // namespace options
