#pragma once

#include <string>
#include <string_view>

#include "engine/render/TextRenderer.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Where text sits in its rectangle.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

// A label in the game's font (Chinese included). Sizes are in canvas units; the text is
// rasterised at the size it shows on screen, so it stays sharp in any window.
class Text final : public ComponentOf<Text, Graphic> {
public:
    const std::string& text() const { return text_; }
    void SetText(std::string text) { text_ = std::move(text); }
    // These two keep the text's own room, for a label changed every few frames.
    void AssignText(std::string_view text) { text_.assign(text.data(), text.size()); }
    void AppendText(std::string_view more) { text_.append(more); }
    // The largest size, in canvas units and in screen pixels when drawn: far above any text of
    // the game, and a bound on the glyph pictures an authored size can make us allocate.
    static constexpr int kMaxFontSize = 1024;

    int fontSize() const { return fontSize_; }
    // Sizes are taken into [1, kMaxFontSize]; content above it is refused when read.
    void SetFontSize(int size);
    FontStyle fontStyle() const { return fontStyle_; }
    void SetFontStyle(FontStyle style) { fontStyle_ = style; }
    TextAnchor alignment() const { return alignment_; }
    void SetAlignment(TextAnchor alignment) { alignment_ = alignment; }
    // Breaks lines at the rectangle's width; otherwise each line runs on.
    bool wrap() const { return wrap_; }
    void SetWrap(bool wrap) { wrap_ = wrap; }

    void Draw(const UiDrawState& state, DrawList& out) const override;

private:
    std::string text_;
    int fontSize_ = 14;
    FontStyle fontStyle_ = FontStyle::Normal;
    TextAnchor alignment_ = TextAnchor::UpperLeft;
    bool wrap_ = true;
};

}  // namespace engine
