/*
 * Ties the key strings of templates and scenes to the UI types' accessors and members. The enums
 * come first, then the components and the small structs they hold, with shared keys registered on
 * a base type and taken over through Base. Property goes through a getter and a setter, Field
 * binds a member directly, and Custom hands the value to a function such as ReadFontSize, which
 * can refuse it. The strings are the file format: a C++ member can be renamed freely, but a
 * changed string no longer matches the files that use it.
 */
#include "engine/ui/UiTypes.h"

#include "engine/data/Reflect.h"
#include "engine/tween/Ease.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectMask2D.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

// A size the glyph pictures of which stay within bounds; larger is refused, not drawn smaller.
void ReadFontSize(Text& text, const Json& value, ReadContext& context, const std::string& pointer) {
    // Starts from the present size, and a failed read returns before the setter, so a value that
    // is not an integer leaves the text as it was.
    int32_t size = text.fontSize();
    if (!reading::Int32(value, size, context, pointer)) {
        return;
    }
    // The limit itself is accepted; one more is reported at the value's place in the file, and the
    // text keeps its old size.
    if (size > Text::kMaxFontSize) {
        context.Error(pointer, fmt::format("a font size is at most {0}", Text::kMaxFontSize));
        return;
    }
    text.SetFontSize(size);
}

}  // namespace

void RegisterUiTypes() {
    // The names on the left are what files write, the values on the right what the code gets. A
    // new enumerator needs its line here before a file can name it.
    ReflectEnum<Ease>("Ease", {{"Linear", Ease::Linear},
                               {"InQuad", Ease::InQuad},
                               {"OutQuad", Ease::OutQuad},
                               {"InOutQuad", Ease::InOutQuad},
                               {"InBack", Ease::InBack},
                               {"OutBack", Ease::OutBack}});
    ReflectEnum<TextAnchor>("TextAnchor", {{"UpperLeft", TextAnchor::UpperLeft},
                                           {"UpperCenter", TextAnchor::UpperCenter},
                                           {"UpperRight", TextAnchor::UpperRight},
                                           {"MiddleLeft", TextAnchor::MiddleLeft},
                                           {"MiddleCenter", TextAnchor::MiddleCenter},
                                           {"MiddleRight", TextAnchor::MiddleRight},
                                           {"LowerLeft", TextAnchor::LowerLeft},
                                           {"LowerCenter", TextAnchor::LowerCenter},
                                           {"LowerRight", TextAnchor::LowerRight}});
    ReflectEnum<FontStyle>("FontStyle", {{"Normal", FontStyle::Normal},
                                         {"Bold", FontStyle::Bold},
                                         {"Italic", FontStyle::Italic},
                                         {"BoldAndItalic", FontStyle::BoldAndItalic}});
    // Image::Type is nested, so it gets a registered name of its own, apart from the "type" key
    // that names a component.
    ReflectEnum<Image::Type>("ImageType",
                             {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}});
    ReflectEnum<Image::FillMethod>("FillMethod", {{"Horizontal", Image::FillMethod::Horizontal},
                                                  {"Vertical", Image::FillMethod::Vertical},
                                                  {"Radial360", Image::FillMethod::Radial360}});
    ReflectEnum<Image::FillOrigin>("FillOrigin", {{"Bottom", Image::FillOrigin::Bottom},
                                                  {"Right", Image::FillOrigin::Right},
                                                  {"Top", Image::FillOrigin::Top},
                                                  {"Left", Image::FillOrigin::Left}});
    using Grid = GridLayoutGroup;
    // The grid's nested enums carry a Grid prefix in their registered names, since Corner, Axis
    // and Constraint would say little without their class.
    ReflectEnum<Grid::Corner>("GridCorner", {{"UpperLeft", Grid::Corner::UpperLeft},
                                             {"UpperRight", Grid::Corner::UpperRight},
                                             {"LowerLeft", Grid::Corner::LowerLeft},
                                             {"LowerRight", Grid::Corner::LowerRight}});
    ReflectEnum<Grid::Axis>(
        "GridAxis", {{"Horizontal", Grid::Axis::Horizontal}, {"Vertical", Grid::Axis::Vertical}});
    ReflectEnum<Grid::Constraint>("GridConstraint",
                                  {{"Flexible", Grid::Constraint::Flexible},
                                   {"FixedColumnCount", Grid::Constraint::FixedColumnCount},
                                   {"FixedRowCount", Grid::Constraint::FixedRowCount}});

    // All five go through setters rather than into the members, so whatever a setter does besides
    // storing also happens when a file is read.
    Reflect<RectTransform>("RectTransform")
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition,
                  &RectTransform::SetAnchoredPosition);

    Reflect<Canvas>("Canvas")
        .Property("sortingOrder", &Canvas::sortingOrder, &Canvas::SetSortingOrder)
        .Property("overrideSorting", &Canvas::overrideSorting, &Canvas::SetOverrideSorting);
    Reflect<CanvasGroup>("CanvasGroup")
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Property("interactable", &CanvasGroup::interactable, &CanvasGroup::SetInteractable)
        .Property("blocksRaycasts", &CanvasGroup::blocksRaycasts, &CanvasGroup::SetBlocksRaycasts);
    // No keys to set: the registration only makes the component known by name, and its presence on
    // an object is the whole setting.
    Reflect<RectMask2D>("RectMask2D");

    // Image and Text both name this as their Base, so color and raycastTarget are registered once
    // and a key added here reaches both.
    Reflect<Graphic>("Graphic")
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Property("raycastTarget", &Graphic::raycastTarget, &Graphic::SetRaycastTarget);
    // The cast on SetSprite picks the overload that takes a const Sprite pointer; the bare name of
    // an overloaded method would not tell the compiler which one is meant.
    Reflect<Image>("Image")
        .Base<Graphic>()
        .Property("sprite", &Image::sprite,
                  static_cast<void (Image::*)(const Sprite*)>(&Image::SetSprite))
        // "type" names the component in files, so the image type goes by another key.
        .Property("imageType", &Image::type, &Image::SetType)
        .Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod)
        .Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin)
        .Property("fillClockwise", &Image::fillClockwise, &Image::SetFillClockwise)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount);
    // The font size is the one key here that goes through a reader of its own, because a plain
    // Property would pass an oversized value straight to the setter without the error.
    Reflect<Text>("Text")
        .Base<Graphic>()
        .Property("text", &Text::text, &Text::SetText)
        .Custom("fontSize", ReadFontSize)
        .Property("fontStyle", &Text::fontStyle, &Text::SetFontStyle)
        .Property("alignment", &Text::alignment, &Text::SetAlignment)
        .Property("wrap", &Text::wrap, &Text::SetWrap);

    // A plain struct of four colours, registered so that the "colors" key of Selectable can be
    // read as a nested object.
    Reflect<ColorBlock>("ColorBlock")
        .Field("normal", &ColorBlock::normal)
        .Field("highlighted", &ColorBlock::highlighted)
        .Field("pressed", &ColorBlock::pressed)
        .Field("disabled", &ColorBlock::disabled);
    // The "targetGraphic" key fills targetGraphicRef: the key and the member differ in name, so a
    // search for one does not find the other.
    Reflect<Selectable>("Selectable")
        .Property("interactable", &Selectable::interactable, &Selectable::SetInteractable)
        .Property("colors", &Selectable::colors, &Selectable::SetColors)
        .Field("targetGraphic", &Selectable::targetGraphicRef);
    // Adds no key to those of Selectable.
    Reflect<Button>("Button").Base<Selectable>();
    // The value is set through SetValueWithoutNotify, not the setter that play code would use to
    // announce a change, so reading a file is not treated as the player moving the slider.
    Reflect<Slider>("Slider")
        .Base<Selectable>()
        .Property("minValue", &Slider::minValue, &Slider::SetMinValue)
        .Property("maxValue", &Slider::maxValue, &Slider::SetMaxValue)
        .Property("wholeNumbers", &Slider::wholeNumbers, &Slider::SetWholeNumbers)
        .Property("value", &Slider::value, &Slider::SetValueWithoutNotify)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
    Reflect<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);

    // Registered for the padding member of the grid below, whose four sides are read as one nested
    // object.
    Reflect<Grid::Padding>("GridPadding")
        .Field("left", &Grid::Padding::left)
        .Field("right", &Grid::Padding::right)
        .Field("top", &Grid::Padding::top)
        .Field("bottom", &Grid::Padding::bottom);
    // These are bare members with no setter to note a change. UiSystem::PrepareLayout therefore
    // asks GridLayoutGroup::AnySettingsChanged before each layout, and a yes lays out every active
    // root canvas again.
    Reflect<Grid>("GridLayoutGroup")
        .Field("cellSize", &Grid::cellSize)
        .Field("spacing", &Grid::spacing)
        .Field("padding", &Grid::padding)
        .Field("startCorner", &Grid::startCorner)
        .Field("startAxis", &Grid::startAxis)
        .Field("childAlignment", &Grid::childAlignment)
        .Field("constraint", &Grid::constraint)
        .Field("constraintCount", &Grid::constraintCount);
}

}  // namespace engine
