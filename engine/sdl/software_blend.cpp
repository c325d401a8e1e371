#include "engine/sdl/software_blend.hpp"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstring>

namespace engine::sdl::soft {

namespace {

// A vector of pixels as 32-bit words (W) and the same bytes as 16-bit lanes
// (H). A pixel's word A<<24 | R<<16 | G<<8 | B seen as two 16-bit lanes is
// (G<<8 | B, A<<8 | R): masking each lane's low byte gives (B, R), shifting
// it down gives (G, A). Every channel so gets a 16-bit lane of its own for
// its products, with no shuffling of bytes, in the same way whatever the
// vector's width and the machine's byte order (constants are made as words
// and seen as lanes the same way as the pixels).
template <int Bytes>
struct Vec {
    typedef uint32_t W __attribute__((vector_size(Bytes)));
    typedef uint16_t H __attribute__((vector_size(Bytes)));
    static constexpr int kPixels = Bytes / 4;
};

// Everything a kernel calls is inlined into it, so that the wide kernels'
// vectors never cross a call compiled for another instruction set.
#define OKEY_INLINE inline __attribute__((always_inline))
#define OKEY_LAMBDA __attribute__((always_inline))

// How many rows ahead, and how many cache lines of each, are asked for.
constexpr int kPrefetchRows = 16;
constexpr int kPrefetchLines = 4;

template <class W>
OKEY_INLINE W Load(const uint8_t* p) {
    W v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
template <class W>
OKEY_INLINE void Store(uint8_t* p, W v) {
    std::memcpy(p, &v, sizeof v);
}
// Whether every word of `v` is 0.
template <class W>
OKEY_INLINE bool AllZero(W v) {
    uint64_t words[sizeof(W) / 8];
    std::memcpy(words, &v, sizeof words);
    uint64_t any = 0;
    for (uint64_t w : words) any |= w;
    return any == 0;
}
// x / 255 rounded down, exact for every product of two bytes.
template <class H>
OKEY_INLINE H Div255(H x) {
    return (x + 1 + (x >> 8)) >> 8;
}

uint32_t Word(uint8_t a, uint8_t r, uint8_t g, uint8_t b) {
    return (uint32_t{a} << 24) | (uint32_t{r} << 16) | (uint32_t{g} << 8) | uint32_t{b};
}
// Two channels as a word whose 16-bit lanes hold them like a pixel's bytes
// spread by Even and Odd below: (low, high) = (B, R) or (G, A).
constexpr uint32_t Pair(uint32_t low, uint32_t high) { return low | (high << 16); }

template <class V>
struct Kernels {
    using W = typename V::W;
    using H = typename V::H;

    static OKEY_INLINE H Even(W p) { return reinterpret_cast<H>(p) & 0xff; }
    static OKEY_INLINE H Odd(W p) { return reinterpret_cast<H>(p) >> 8; }
    static OKEY_INLINE W Join(H even, H odd) { return reinterpret_cast<W>(even | (odd << 8)); }
    static OKEY_INLINE H Lanes(uint32_t pair) { return reinterpret_cast<H>(W{} + pair); }

    // Runs `kernel(source, target)` over V::kPixels pixels at a time, so
    // that every pixel is made by one formula. The pixels left at a row's
    // end come with the last V::kPixels of the row, made from the target as
    // it was before the row was drawn (the ones drawn twice get the same
    // value twice); a row narrower than that goes through a copy.
    template <class Kernel>
    static OKEY_INLINE void Rows(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h,
                                 Kernel kernel) {
        constexpr int n = V::kPixels;
        const int whole = w / n * n;
        const int last = (w - n) * 4;
        const auto source = [src](const uint8_t* s, int at) OKEY_LAMBDA { return src ? Load<W>(s + at) : W{}; };
        // Rows lie a target's width apart, each likely out of the caches:
        // the next rows are asked for ahead, so that their misses overlap.
        const int lines = std::min(kPrefetchLines, (w * 4 + 63) / 64);
        const auto prefetch = [=](int y) OKEY_LAMBDA {
            if (y >= h) return;
            const uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
            const uint8_t* s = src ? src + static_cast<std::ptrdiff_t>(y) * srcPitch : nullptr;
            for (int k = 0; k < lines; ++k) {
                __builtin_prefetch(d + k * 64, 1);
                if (s) __builtin_prefetch(s + k * 64, 0);
            }
        };
        for (int y = 0; y < kPrefetchRows; ++y) prefetch(y);
        for (int y = 0; y < h; ++y) {
            prefetch(y + kPrefetchRows);
            uint8_t* d = dst + static_cast<std::ptrdiff_t>(y) * dstPitch;
            const uint8_t* s = src ? src + static_cast<std::ptrdiff_t>(y) * srcPitch : nullptr;
            if (w < n) {
                uint8_t sb[sizeof(W)] = {}, db[sizeof(W)] = {};
                const size_t bytes = static_cast<size_t>(w) * 4;
                if (s) std::memcpy(sb, s, bytes);
                std::memcpy(db, d, bytes);
                Store(db, kernel(Load<W>(sb), Load<W>(db)));
                std::memcpy(d, db, bytes);
                continue;
            }
            const W lastTarget = Load<W>(d + last), lastSource = source(s, last);
            if (s)
                for (int x = 0; x < whole; x += n) Store(d + x * 4, kernel(Load<W>(s + x * 4), Load<W>(d + x * 4)));
            else
                for (int x = 0; x < whole; x += n) Store(d + x * 4, kernel(W{}, Load<W>(d + x * 4)));
            if (whole < w) Store(d + last, kernel(lastSource, lastTarget));
        }
    }

    static OKEY_INLINE void CopyTinted(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h,
                                       Tint t) {
        // Colours times the tint (/255); the alpha stays.
        const H me = Lanes(Pair(t.b, t.r)), mo = Lanes(Pair(t.g, 255));
        Rows(dst, dstPitch, src, srcPitch, w, h,
             [=](W s, W) OKEY_LAMBDA { return Join(Div255(Even(s) * me), Div255(Odd(s) * mo)); });
    }

    static OKEY_INLINE void Blend(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h) {
        // Per colour byte (s * a >> 8) + (d * (255 - a) >> 8), the alpha byte
        // taking 255 for s; a transparent pixel leaves the target, an opaque
        // one replaces it.
        Rows(dst, dstPitch, src, srcPitch, w, h, [](W s, W d) OKEY_LAMBDA {
            const W a = s >> 24;
            if (AllZero(a)) return d;
            if (AllZero(a ^ 255)) return s;
            const W none = reinterpret_cast<W>(a == 0), all = reinterpret_cast<W>(a == 255);
            const H sa = reinterpret_cast<H>(a | (a << 16));
            const H da = 255 - sa;
            const W s1 = s | 0xff000000u;
            const H even = ((Even(s1) * sa) >> 8) + ((Even(d) * da) >> 8);
            const H odd = ((Odd(s1) * sa) >> 8) + ((Odd(d) * da) >> 8);
            return (Join(even, odd) & ~(none | all)) | (d & none) | (s & all);
        });
    }

    static OKEY_INLINE void BlendTinted(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h,
                                        Tint t) {
        // The source's bytes times the tint's (/255), its colours times its
        // new alpha (/255), then source + (255 - alpha) * target / 255.
        const H me = Lanes(Pair(t.b, t.r)), mo = Lanes(Pair(t.g, t.a));
        Rows(dst, dstPitch, src, srcPitch, w, h, [=](W s, W d) OKEY_LAMBDA {
            if (AllZero(s >> 24)) return d;
            const H even = Div255(Even(s) * me), odd = Div255(Odd(s) * mo);
            const W a = reinterpret_cast<W>(odd) >> 16;  // the tinted alpha, per pixel
            const H sa = reinterpret_cast<H>(a | (a << 16));
            const H so = reinterpret_cast<H>(a | (255u << 16));  // (alpha, 255): the alpha byte stays
            const H da = 255 - sa;
            return Join(Div255(even * sa) + Div255(Even(d) * da), Div255(odd * so) + Div255(Odd(d) * da));
        });
    }

    static OKEY_INLINE void BlendFill(uint8_t* dst, int dstPitch, int w, int h, Tint c) {
        // The colour times its alpha (/255), then + (255 - alpha) * target / 255.
        const auto pre = [&](uint8_t v) { return static_cast<uint32_t>(v * c.a / 255); };
        const H ce = Lanes(Pair(pre(c.b), pre(c.r))), co = Lanes(Pair(pre(c.g), c.a));
        const H da = Lanes(Pair(255u - c.a, 255u - c.a));
        Rows(dst, dstPitch, nullptr, 0, w, h,
             [=](W, W d) OKEY_LAMBDA { return Join(ce + Div255(Even(d) * da), co + Div255(Odd(d) * da)); });
    }

    static OKEY_INLINE void Fill(uint8_t* dst, int dstPitch, int w, int h, uint32_t word) {
        const W v = W{} + word;
        Rows(dst, dstPitch, nullptr, 0, w, h, [=](W, W) OKEY_LAMBDA { return v; });
    }
};

using Narrow = Kernels<Vec<16>>;

// Where the machine has AVX2, the same kernels on eight pixels at a time.
#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
using Wide = Kernels<Vec<32>>;
#define OKEY_WIDE __attribute__((target("avx2")))
OKEY_WIDE void WideCopyTinted(uint8_t* d, int dp, const uint8_t* s, int sp, int w, int h, Tint t) {
    Wide::CopyTinted(d, dp, s, sp, w, h, t);
}
OKEY_WIDE void WideBlend(uint8_t* d, int dp, const uint8_t* s, int sp, int w, int h) { Wide::Blend(d, dp, s, sp, w, h); }
OKEY_WIDE void WideBlendTinted(uint8_t* d, int dp, const uint8_t* s, int sp, int w, int h, Tint t) {
    Wide::BlendTinted(d, dp, s, sp, w, h, t);
}
OKEY_WIDE void WideBlendFill(uint8_t* d, int dp, int w, int h, Tint c) { Wide::BlendFill(d, dp, w, h, c); }
OKEY_WIDE void WideFill(uint8_t* d, int dp, int w, int h, uint32_t word) { Wide::Fill(d, dp, w, h, word); }
bool WideKernels() {
    static const bool wide = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return wide;
}
std::atomic<bool> allowWide{true};
#define OKEY_DISPATCH(call) \
    if (allowWide.load(std::memory_order_relaxed) && WideKernels()) return Wide##call;
#else
#define OKEY_DISPATCH(call)
#endif

bool Empty(int w, int h) { return w <= 0 || h <= 0; }

}  // namespace

void UseWideKernels(bool use) {
#ifdef OKEY_WIDE
    allowWide.store(use, std::memory_order_relaxed);
#else
    (void)use;
#endif
}

void Copy(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h) {
    if (Empty(w, h)) return;
    for (int y = 0; y < h; ++y)
        std::memcpy(dst + static_cast<std::ptrdiff_t>(y) * dstPitch, src + static_cast<std::ptrdiff_t>(y) * srcPitch,
                    static_cast<size_t>(w) * 4);
}

void CopyTinted(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h, Tint tint) {
    if (Empty(w, h)) return;
    OKEY_DISPATCH(CopyTinted(dst, dstPitch, src, srcPitch, w, h, tint))
    Narrow::CopyTinted(dst, dstPitch, src, srcPitch, w, h, tint);
}

void Blend(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h) {
    if (Empty(w, h)) return;
    OKEY_DISPATCH(Blend(dst, dstPitch, src, srcPitch, w, h))
    Narrow::Blend(dst, dstPitch, src, srcPitch, w, h);
}

void BlendTinted(uint8_t* dst, int dstPitch, const uint8_t* src, int srcPitch, int w, int h, Tint tint) {
    if (Empty(w, h)) return;
    OKEY_DISPATCH(BlendTinted(dst, dstPitch, src, srcPitch, w, h, tint))
    Narrow::BlendTinted(dst, dstPitch, src, srcPitch, w, h, tint);
}

void Fill(uint8_t* dst, int dstPitch, int w, int h, Tint color) {
    if (Empty(w, h)) return;
    const uint32_t word = Word(color.a, color.r, color.g, color.b);
    OKEY_DISPATCH(Fill(dst, dstPitch, w, h, word))
    Narrow::Fill(dst, dstPitch, w, h, word);
}

void BlendFill(uint8_t* dst, int dstPitch, int w, int h, Tint color) {
    if (Empty(w, h)) return;
    OKEY_DISPATCH(BlendFill(dst, dstPitch, w, h, color))
    Narrow::BlendFill(dst, dstPitch, w, h, color);
}

}  // namespace engine::sdl::soft
