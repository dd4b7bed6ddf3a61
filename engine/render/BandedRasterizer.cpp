/*
 * Collects quads and lays them later, split into horizontal bands shared between threads. Blit and
 * Draw work out the rows a quad reaches and pass it to Queue, which flushes first if the target
 * changes. Flush either lays everything itself or wakes the workers, joins them in claiming bands
 * from an atomic counter, and waits until all bands are counted as laid. Only then does it clear
 * the queue, which the workers read without a lock.
 */
#include "engine/render/BandedRasterizer.h"

#include <algorithm>
#include <cmath>
#include <system_error>

#include "engine/core/Log.h"

#if defined(__linux__)
#include <sched.h>
#endif

namespace engine {
namespace {

// Fewer pixels than this are laid at once by the flushing thread: waking the others costs more.
constexpr int64_t kBandedPixels = 32 * 1024;
// More bands than threads, so that a thread done with a light band takes another.
constexpr int kBandsPerThread = 4;

int UsableCores() {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    return 1;
#else
#if defined(__linux__)
    // The cores this process is allowed on, not all the machine has.
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof(set), &set) == 0) {
        return std::max(1, CPU_COUNT(&set));
    }
#endif
    // hardware_concurrency may return 0 when the count is unknown, hence the floor of 1.
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

bool SameTarget(const PixelTarget& a, const PixelTarget& b) {
    return a.pixels == b.pixels && a.width == b.width && a.height == b.height &&
           a.stride == b.stride;
}

// Ends are exclusive: rows 0..68 and 68..136 do not overlap.
bool Overlap(const RowSpan& a, const RowSpan& b) {
    return a.first < b.end && b.first < a.end;
}

}  // namespace

BandedRasterizer::BandedRasterizer(int threads) {
    const int wanted = std::clamp(threads > 0 ? threads : UsableCores(), 1, kMaxThreads);
    bands_ = wanted * kBandsPerThread;
    // The flushing thread lays bands too, so one worker fewer is started.
    workers_.reserve(static_cast<size_t>(wanted - 1));
    for (int i = 1; i < wanted; ++i) {
        try {
            // Started in the body, once the mutex and conditions declared after workers_ exist,
            // because Work uses them at once.
            workers_.emplace_back(&BandedRasterizer::Work, this);
        } catch (const std::system_error& error) {
            Log::Warning("Drawing: {0} threads instead of {1} ({2})", workers_.size() + 1, wanted,
                         error.what());
            // Drawing goes on with the workers already started; bands are claimed, not assigned,
            // so none is left without a thread.
            break;
        }
    }
}

BandedRasterizer::~BandedRasterizer() {
    {
        // Set under the mutex so that a worker about to sleep cannot miss it.
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    for (std::thread& worker : workers_) {
        worker.join();
    }
}

void BandedRasterizer::Blit(const PremultipliedPicture& picture, int x, int y, const Paint& paint,
                            const PixelTarget& target) {
    Quad quad;
    quad.picture = &picture;
    quad.paint = paint;
    quad.x = x;
    quad.y = y;
    const RowSpan rows = QuadRasterizer::BlitRows(picture, y, target.height);
    Queue(quad, rows, int64_t{rows.end - rows.first} * picture.width, target);
}

void BandedRasterizer::Draw(const PremultipliedPicture& picture, const QuadMap& map, bool nearest,
                            QuadRasterizer::Edges edges, const Paint& paint,
                            const PixelTarget& target) {
    Quad quad;
    quad.picture = &picture;
    quad.map = map;
    quad.paint = paint;
    quad.mapped = true;
    quad.nearest = nearest;
    quad.edges = edges;
    const RowSpan rows = QuadRasterizer::DrawRows(picture, map, nearest, edges, target.height);
    // A picture pixel covers 1 / |det| target pixels.
    const double det = std::fabs(map.ux * map.vy - map.uy * map.vx);
    // The floor on det avoids dividing by zero for a map that is flat or nearly so; the next value
    // caps the estimate at the full width of the rows reached.
    const double area = static_cast<double>(picture.width) * picture.height / std::max(det, 1e-6);
    const double widest = static_cast<double>(rows.end - rows.first) * target.width;
    Queue(quad, rows, static_cast<int64_t>(std::min(area, widest)), target);
}

void BandedRasterizer::Queue(const Quad& quad, RowSpan rows, int64_t pixels,
                             const PixelTarget& target) {
    if (rows.first >= rows.end) {
        return;  // off the target
    }
    // All queued quads share the one target_, so those pending must be laid before it changes.
    if (!quads_.empty() && !SameTarget(target, target_)) {
        Flush();
    }
    target_ = target;
    quads_.push_back(quad);
    rows_.push_back(rows);
    pendingPixels_ += pixels;
}

void BandedRasterizer::Flush() {
    if (quads_.empty()) {
        return;
    }
    if (workers_.empty() || pendingPixels_ < kBandedPixels) {
        // One band as tall as the target, so LayBand(0) covers every row.
        bandHeight_ = target_.height;
        LayBand(0);
    } else {
        // Rounded up so that the bands reach the last row: 1080 rows in 16 bands give 68 each, and
        // the last band is cut to 1020..1080.
        bandHeight_ = (target_.height + bands_ - 1) / bands_;
        // Reset before nextBand_: a worker still looping from the last flush may claim a band as
        // soon as that store lands, and its count must not be wiped. The release store also
        // publishes the queue and band height to whoever claims.
        bandsLaid_.store(0, std::memory_order_relaxed);
        nextBand_.store(0, std::memory_order_release);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ++generation_;
        }
        wake_.notify_all();
        LayClaimedBands();
        std::unique_lock<std::mutex> lock(mutex_);
        // Running out of bands to claim is not enough, as a worker may still be laying its last
        // one.
        done_.wait(lock, [this] { return bandsLaid_.load(std::memory_order_acquire) == bands_; });
    }
    quads_.clear();
    rows_.clear();
    pendingPixels_ = 0;
}

void BandedRasterizer::Work() {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // Comparing with the last generation seen lets a worker ignore spurious wakes and still
        // catch a flush that began while it was busy.
        wake_.wait(lock, [&] { return stopping_ || generation_ != seen; });
        if (stopping_) {
            return;
        }
        seen = generation_;
        lock.unlock();
        LayClaimedBands();
        lock.lock();
    }
}

void BandedRasterizer::LayClaimedBands() {
    // The counter runs past bands_, once for each thread that finds nothing left; the next flush
    // resets it.
    for (int band = nextBand_.fetch_add(1, std::memory_order_acq_rel); band < bands_;
         band = nextBand_.fetch_add(1, std::memory_order_acq_rel)) {
        LayBand(band);
        if (bandsLaid_.fetch_add(1, std::memory_order_acq_rel) + 1 == bands_) {
            // The lock keeps this notice from falling between the flushing thread's check and its
            // sleep, where it would be lost.
            std::lock_guard<std::mutex> lock(mutex_);
            done_.notify_one();
        }
    }
}

void BandedRasterizer::LayBand(int band) {
    // Bands share no rows, so threads can write to the same target without locking.
    const RowSpan rows{band * bandHeight_, std::min((band + 1) * bandHeight_, target_.height)};
    PixelTarget target = target_;
    for (size_t i = 0; i < quads_.size(); ++i) {
        if (!Overlap(rows_[i], rows)) {
            continue;
        }
        const Quad& quad = quads_[i];
        if (quad.mapped) {
            QuadRasterizer::Draw(*quad.picture, quad.map, quad.nearest, quad.edges, quad.paint,
                                 target, rows);
        } else {
            QuadRasterizer::Blit(*quad.picture, quad.x, quad.y, quad.paint, target, rows);
        }
    }
}

}  // namespace engine
