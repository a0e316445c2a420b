#pragma once

// Sizes at which the program's SVG artwork is rendered to PNG files for builds without Qt SVG
// (the Windows build). The renderer (tools/artwork) and the loader (artwork.h) share them.
namespace kervo::artwork {

// Icons (resources/icons/NAME.svg) become icons/NAME-SIZE.png, square, at each of these pixel
// sizes: the sizes the program draws icons at, and twice them for high-DPI screens.
inline constexpr int kIconSizes[] = {16, 20, 24, 32, 40, 48, 64, 96};

// Pictures (resources/images/NAME.svg) become images/NAME.png at their own size and
// images/NAME@2x.png at twice it (Qt picks the "@2x" file on high-DPI screens).
inline constexpr int kPictureScales[] = {1, 2};

} // namespace kervo::artwork
