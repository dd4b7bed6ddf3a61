#pragma once

#include <memory>

#include "engine/render/Sprite.h"
#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

// A sprite, or a flat colour without one, stretched over the rectangle. A filled image shows
// only part of itself: a band growing from one edge, or a pie growing around the centre (the
// cooldown masks of seed cards).
class Image final : public ComponentOf<Image, Graphic> {
public:
    enum class Type { Simple, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };
    // Where the fill starts. Horizontal: Left or Right; vertical: Bottom or Top; radial: any.
    enum class FillOrigin { Bottom, Right, Top, Left };

    const Sprite* sprite() const { return sprite_; }
    // An asset sprite: the store keeps it alive.
    void SetSprite(const Sprite* sprite);
    // A run-time sprite: the image shares in keeping it alive.
    void SetSprite(std::shared_ptr<const Sprite> sprite);

    Type type() const { return type_; }
    void SetType(Type type) { type_ = type; }
    FillMethod fillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method) { fillMethod_ = method; }
    FillOrigin fillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin origin) { fillOrigin_ = origin; }
    bool fillClockwise() const { return fillClockwise_; }
    void SetFillClockwise(bool clockwise) { fillClockwise_ = clockwise; }
    float fillAmount() const { return fillAmount_; }
    // Kept within 0..1.
    void SetFillAmount(float amount);

    void Draw(const UiDrawState& state, DrawList& out) const override;

private:
    void DrawBand(const UiDrawState& state, DrawList& out) const;
    void DrawRadial(const UiDrawState& state, DrawList& out) const;
    const Texture* RadialMask() const;

    const Sprite* sprite_ = nullptr;
    std::shared_ptr<const Sprite> ownedSprite_;
    Type type_ = Type::Simple;
    FillMethod fillMethod_ = FillMethod::Vertical;
    FillOrigin fillOrigin_ = FillOrigin::Bottom;
    bool fillClockwise_ = true;
    float fillAmount_ = 1.0f;

    // The pie is a run-time texture, made again when the fill moves by a visible step.
    struct RadialCache {
        std::shared_ptr<Texture> texture;
        const Sprite* sprite = nullptr;
        int step = -1;
        FillOrigin origin = FillOrigin::Bottom;
        bool clockwise = true;
    };
    mutable RadialCache radial_;
};

}  // namespace engine
