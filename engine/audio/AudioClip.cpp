/*
 * Builds clips and numbers them from a run-wide counter that starts at 1, so 0 is no clip's id.
 */
#include "engine/audio/AudioClip.h"

#include <utility>

namespace engine {
namespace {

uint64_t NextClipId() {
    static uint64_t next = 0;
    return ++next;
}

}  // namespace

AudioClip::AudioClip(std::string name, float length, std::vector<uint8_t> encoded)
    : name_(std::move(name)), length_(length), encoded_(std::move(encoded)), id_(NextClipId()) {}

}  // namespace engine
