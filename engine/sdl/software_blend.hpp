#pragma once
// Loops of our own for what the software renderer spends its time on:
// pictures copied, blended and tinted onto the target, plain colour filled
// and blended over it. Pixels are 32 bits, ARGB8888 as SDL lays it out (a
// 32-bit word per pixel, alpha in its top byte); an XRGB8888 target works
// the same, its spare byte holding whatever the alpha would have been.
//
// Each gives, bit for bit, what SDL's software renderer makes of the same
// copy or fill (its blitters round in two different ways, kept here: a plain
// blend divides by 256, a tinted one by 255), so a frame is the same picture
// whichever of the two draws a part of it. They are several times faster
// than SDL's general per-pixel blitters: they work on four pixels at a time
// (GCC and Clang vectors, so any target the compiler knows; eight where the
// machine has AVX2) and pass over runs of transparent or opaque pixels
// whole.
//
// Pitches are in bytes; the rectangles must lie inside both pictures.

#include <cstdint>

namespace engine::sdl::soft {

struct Tint {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    bool white() const { return r == 255 && g == 255 && b == 255; }
    bool none() const { return white() && a == 255; }
};

// The source's pixels as they are (no blending).
void Copy(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h);
// The source's colours multiplied by `tint` (its alpha left as it is), no
// blending: an opaque picture tinted while it is drawn.
void CopyTinted(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h, Tint tint);
// The source blended over the target by its alpha.
void Blend(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h);
// The source, multiplied by `tint` (colour and alpha), blended over the
// target; `tint` is not Tint{} (that is Blend, which rounds otherwise).
void BlendTinted(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h, Tint tint);
// Every pixel set to `color`.
void Fill(uint8_t* dst, int dstPitch, int w, int h, Tint color);
// `color` blended over every pixel by its alpha.
void BlendFill(uint8_t* dst, int dstPitch, int w, int h, Tint color);

// For tests: the eight-pixel kernels where the machine has them (true, as
// at start) or the four-pixel ones everywhere.
void UseWideKernels(bool use);

}  // namespace engine::sdl::soft
