#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/render/QuadRasterizer.h"

namespace engine {

// Quads queued for one target and laid at Flush in horizontal bands, on worker threads started
// once with it. Every band lays the quads that reach it in the order they came, so each pixel
// comes out to the bit as from one pass. The pictures a queued quad draws from must stay as they
// are until the next Flush.
class BandedRasterizer {
public:
    static constexpr int kMaxThreads = 4;

    // `threads` in all, this one included: 0 for as many as the cores this process may run on
    // (at most kMaxThreads), 1 to lay everything on the flushing thread.
    explicit BandedRasterizer(int threads = 0);
    ~BandedRasterizer();
    BandedRasterizer(const BandedRasterizer&) = delete;
    BandedRasterizer& operator=(const BandedRasterizer&) = delete;

    // As QuadRasterizer's own, laid at the next Flush; a quad for another target than the
    // pending ones' flushes them first.
    void Blit(const PremultipliedPicture& picture, int x, int y, const Paint& paint,
              const PixelTarget& target);
    void Draw(const PremultipliedPicture& picture, const QuadMap& map, bool nearest,
              QuadRasterizer::Edges edges, const Paint& paint, const PixelTarget& target);
    // Lays every queued quad and forgets them.
    void Flush();
    bool empty() const { return quads_.empty(); }
    int threads() const { return static_cast<int>(workers_.size()) + 1; }

private:
    struct Quad {
        const PremultipliedPicture* picture = nullptr;
        QuadMap map;
        Paint paint;
        int x = 0;
        int y = 0;
        bool mapped = false;
        bool nearest = false;
        QuadRasterizer::Edges edges = QuadRasterizer::Edges::Held;
    };
    void Queue(const Quad& quad, RowSpan rows, int64_t pixels, const PixelTarget& target);
    void Work();
    // Claims bands until none is left, then tells the flushing thread once all are laid.
    void LayClaimedBands();
    void LayBand(int band);

    std::vector<Quad> quads_;
    std::vector<RowSpan> rows_;  // the rows each queued quad reaches, kept apart to scan quickly
    int64_t pendingPixels_ = 0;  // about what the queued quads cover
    PixelTarget target_;
    int bands_ = 0;
    int bandHeight_ = 0;

    std::vector<std::thread> workers_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    uint64_t generation_ = 0;  // one more at each flush the workers join
    bool stopping_ = false;
    std::atomic<int> nextBand_{0};
    std::atomic<int> bandsLaid_{0};
};

}  // namespace engine
