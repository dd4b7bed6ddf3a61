/*
 * Loads picture files into RGBA buffers, or makes such buffers at run time, and reads and writes
 * their pixels. By default loading a PNG reads only its header for the size and remembers the
 * path; the first access to the pixels then runs DecodePending, once. Width and height are thus
 * fixed before the pixels exist, and the decoded picture must match them. Each texture takes a
 * fresh id, which its destructor reports to the one registered listener, while version_ lets
 * holders of a copy notice changes.
 */
#include "engine/render/Texture.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"

namespace engine {
namespace {

// Ids start at 1 and are not reused, so an id kept after its texture has gone does not name a
// newer one.
uint64_t NextTextureId() {
    static uint64_t next = 0;
    return ++next;
}

Texture::ReleaseListener& Listener() {
    static Texture::ReleaseListener listener = nullptr;
    return listener;
}

uint8_t ToByte(float channel) {
    // Clamps first, since a larger value would not fit the byte; 0.5 gives 127.5, which rounds to
    // 128.
    return static_cast<uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

// The size a PNG's header claims (signature, then the IHDR chunk), checked before anything is
// decoded; false with the reason when the file is no PNG or the size is refused.
bool ReadPngHeader(const std::string& filePath, int& width, int& height, std::string& why) {
    static constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Long enough for the signature (8 bytes), the chunk's length and type (4 each), and the width
    // at 16 and height at 20.
    unsigned char header[24] = {};
    // Plain reads: a headless start reads the header of every picture and nothing else.
    const int fd = ::open(filePath.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        why = "cannot be opened";
        return false;
    }
    // A regular file gives all it has in one read.
    const ssize_t got = ::read(fd, header, sizeof(header));
    ::close(fd);
    if (got < static_cast<ssize_t>(sizeof(header)) ||
        std::memcmp(header, kSignature, sizeof(kSignature)) != 0 ||
        std::memcmp(header + 12, "IHDR", 4) != 0) {
        why = "not a PNG file";
        return false;
    }
    auto bigEndian = [&](int at) {
        return (uint32_t{header[at]} << 24) | (uint32_t{header[at + 1]} << 16) |
               (uint32_t{header[at + 2]} << 8) | uint32_t{header[at + 3]};
    };
    const uint32_t claimedWidth = bigEndian(16);
    const uint32_t claimedHeight = bigEndian(20);
    const auto limit = static_cast<uint32_t>(Texture::kMaxFileSide);
    // Compared while still unsigned, so a claim beyond the range of int is refused before the
    // casts below.
    if (claimedWidth == 0 || claimedHeight == 0 || claimedWidth > limit || claimedHeight > limit) {
        why = fmt::format("{0} x {1} pixels; a picture may be at most {2} x {2}", claimedWidth,
                          claimedHeight, limit);
        return false;
    }
    width = static_cast<int>(claimedWidth);
    height = static_cast<int>(claimedHeight);
    return true;
}

// The whole file as RGBA rows, top to bottom; false with the reason in `why`.
bool DecodeRgba(const std::string& filePath, bool svg, RgbaImage& image, std::string& why) {
    Platform* platform = Platform::Get();
    if (platform == nullptr) {
        why = Platform::problem();
        return false;
    }
    return platform->DecodeImage(filePath, svg, image, why);
}

// The art's SVG source stands for its PNG when a source folder is checked before a build.
bool IsSvgSource(const std::string& filePath) {
    static constexpr std::string_view kSvg = ".svg";
    return filePath.size() >= kSvg.size() &&
           filePath.compare(filePath.size() - kSvg.size(), kSvg.size(), kSvg) == 0;
}

}  // namespace

// width_ and height_ are declared before pixels_, so the buffer is sized from the raised values: 0
// x 5 becomes 1 x 5 with 20 bytes.
Texture::Texture(int width, int height, FilterMode filter)
    : width_(std::max(width, 1)),
      height_(std::max(height, 1)),
      filter_(filter),
      pixels_(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0),
      id_(NextTextureId()) {}

Texture::~Texture() {
    if (Listener() != nullptr) {
        Listener()(id_);
    }
}

std::unique_ptr<Texture> Texture::FromImage(RgbaImage image, FilterMode filter) {
    auto texture = std::make_unique<Texture>(0, 0, filter);
    texture->width_ = std::max(image.width, 1);
    texture->height_ = std::max(image.height, 1);
    const size_t size =
        static_cast<size_t>(texture->width_) * static_cast<size_t>(texture->height_) * 4;
    // Offset relies on the buffer matching the sides, so missing bytes are added as clear and
    // surplus ones are cut.
    image.pixels.resize(size, 0);
    texture->pixels_ = std::move(image.pixels);
    return texture;
}

std::shared_ptr<Texture> Texture::Create(int width, int height, FilterMode filter) {
    return std::make_shared<Texture>(width, height, filter);
}

// name_ is declared before pendingFile_, so it copies the path before the move takes it. pixels_
// stays empty until DecodePending fills it.
Texture::Texture(Pending, int width, int height, std::string filePath)
    : width_(width),
      height_(height),
      filter_(FilterMode::Bilinear),
      name_(filePath),
      pendingFile_(std::move(filePath)),
      id_(NextTextureId()),
      fromFile_(true) {}

std::unique_ptr<Texture> Texture::Load(const std::string& filePath, std::string* error,
                                       Decode when) {
    auto fail = [&](const std::string& reason) -> std::unique_ptr<Texture> {
        std::string message = fmt::format("not a readable image ({0})", reason);
        if (error != nullptr) {
            *error = message;
        } else {
            Log::Error("Texture {0}: {1}", filePath, message);
        }
        return nullptr;
    };
    const bool svg = IsSvgSource(filePath);
    int width = 0;
    int height = 0;
    if (std::string why; !svg && !ReadPngHeader(filePath, width, height, why)) {
        return fail(why);
    }
    // No header is read for an SVG, so its size is known only after decoding and it cannot be left
    // pending.
    if (!svg && when == Decode::OnFirstUse) {
        return std::unique_ptr<Texture>(new Texture(Pending{}, width, height, filePath));
    }
    std::string why;
    RgbaImage image;
    if (!DecodeRgba(filePath, svg, image, why)) {
        return fail(why);
    }
    std::unique_ptr<Texture> texture = FromImage(std::move(image));
    // FromImage makes textures that count as run-time ones, so the marks of a loaded picture are
    // added here.
    texture->name_ = filePath;
    texture->fromFile_ = true;
    return texture;
}

// A file that changed or broke since its header was read draws as clear, at the header's size.
void Texture::DecodePending() const {
    // The path is taken out before decoding, so there is one attempt even when it fails, and the
    // log can still name the file.
    const std::string file = std::move(pendingFile_);
    pendingFile_.clear();
    std::string why;
    RgbaImage image;
    bool decoded = DecodeRgba(file, false, image, why);
    // Callers may already have used the header's size, so a picture of another size is refused
    // instead of changing the sides.
    if (decoded && (image.width != width_ || image.height != height_)) {
        why = fmt::format("{0} x {1} pixels where its header said {2} x {3}", image.width,
                          image.height, width_, height_);
        decoded = false;
    }
    if (!decoded) {
        Log::Error("Texture {0}: not a readable image ({1})", file, why);
        pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4, 0);
        return;
    }
    pixels_ = std::move(image.pixels);
}

void Texture::SetFilterMode(FilterMode filter) {
    // A new version marks copies held elsewhere as outdated; setting the same mode again leaves
    // them valid.
    if (filter_ != filter) {
        filter_ = filter;
        ++version_;
    }
}

size_t Texture::Offset(int x, int y) const {
    // Rows are stored top first while y counts from the bottom: in a texture 3 wide and 4 high,
    // (1, 0) lies in row 3, at (3 * 3 + 1) * 4 = 40. The caller must check the range first.
    int row = height_ - 1 - y;
    return (static_cast<size_t>(row) * static_cast<size_t>(width_) + static_cast<size_t>(x)) * 4;
}

void Texture::SetPixel(int x, int y, const Color& color) {
    // Must come before the write: the buffer is empty while a decode is pending, and a later
    // decode would replace the pixel.
    DecodeIfPending();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return;
    }
    uint8_t* p = pixels_.data() + Offset(x, y);
    p[0] = ToByte(color.r);
    p[1] = ToByte(color.g);
    p[2] = ToByte(color.b);
    p[3] = ToByte(color.a);
}

Color Texture::GetPixel(int x, int y) const {
    DecodeIfPending();
    if (x < 0 || y < 0 || x >= width_ || y >= height_) {
        return Color::clear();
    }
    const uint8_t* p = pixels_.data() + Offset(x, y);
    return {p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f};
}

void Texture::SetReleaseListener(ReleaseListener listener) {
    // Replaces the previous listener; null ends the reports.
    Listener() = listener;
}

}  // namespace engine
