/*
 * Turns JSON values into engine values, reporting anything unfit to the context at its JSON
 * pointer and returning false. The readers of plain values, vectors, colours, layers, masks,
 * curves and enums work on locals or check first, so a failure leaves the caller's value as it
 * was. Record differs: it fills its object in place through the type's registered fields.
 * ObjectReference queues paths inside the current tree for later, but loads templates from the
 * store at once.
 */
#include "engine/data/ValueReader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/data/TypeRegistry.h"

namespace engine::reading {
namespace {

bool Number(const Json& json, double& out) {
    // Integers convert too; those beyond 2^53 may be rounded to the nearest double.
    if (!json.is_number()) {
        return false;
    }
    out = json.get<double>();
    return true;
}

// Leaves `out` alone on failure. The negated comparison also turns away NaN, for which every
// ordered comparison is false.
bool FloatOf(const Json& json, float& out) {
    double value = 0.0;
    if (!Number(json, value)) {
        return false;
    }
    // Checked as a double: narrowing one beyond float's range is undefined.
    if (!(std::fabs(value) <= std::numeric_limits<float>::max())) {
        return false;
    }
    out = static_cast<float>(value);
    return true;
}

// Numbers from a list [a, b, ...] or from named keys {"x": a, ...}; keys left out keep the
// value in `out`, and a list may stop after `required` numbers.
template <size_t N>
bool Components(const Json& json, const char* const (&names)[N], size_t required, float (&out)[N]) {
    if (json.is_array()) {
        // With names x, y, z and `required` 2, lists of two or three numbers pass and the missing
        // third keeps what the caller put in `out`.
        if (json.size() < required || json.size() > N) {
            return false;
        }
        for (size_t i = 0; i < json.size(); ++i) {
            if (!FloatOf(json[i], out[i])) {
                return false;
            }
        }
        return true;
    }
    // An empty object succeeds and changes nothing. On failure earlier keys may already be stored
    // in `out`, so callers pass a local copy.
    if (json.is_object()) {
        for (auto it = json.begin(); it != json.end(); ++it) {
            const std::string& key = it.key();
            auto name = std::find_if(std::begin(names), std::end(names),
                                     [&](const char* n) { return key == n; });
            // The end test must come first, as it keeps an unknown key from indexing past `out`.
            if (name == std::end(names) || !FloatOf(*it, out[name - std::begin(names)])) {
                return false;
            }
        }
        return true;
    }
    return false;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool HexColour(const std::string& text, Color& out) {
    // Both lengths leave an even number of digits after the "#", so text[i + 1] below stays inside
    // the string.
    if ((text.size() != 7 && text.size() != 9) || text[0] != '#') {
        return false;
    }
    // Alpha starts opaque for the six-digit form. "#FF8000" gives 1, 128 / 255 = about 0.502, 0
    // and alpha 1.
    float channels[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    for (size_t i = 1, c = 0; i < text.size(); i += 2, ++c) {
        int high = HexDigit(text[i]);
        int low = HexDigit(text[i + 1]);
        if (high < 0 || low < 0) {
            return false;
        }
        channels[c] = static_cast<float>(high * 16 + low) / 255.0f;
    }
    out = Color(channels[0], channels[1], channels[2], channels[3]);
    return true;
}

// Remembers which tangents the file gave, so that Curve computes only the others. A tangent of 0
// could not serve as the mark, because it is a legal value.
struct AuthoredKey {
    Keyframe key;
    bool hasIn = false;
    bool hasOut = false;
};

// Reads one key as a list or an object. The list stops at its first bad number, while the object
// form goes on to report each bad field; in either case `out` may be partly filled on failure.
bool CurveKey(const Json& json, AuthoredKey& out, ReadContext& context,
              const std::string& pointer) {
    if (json.is_array()) {
        float values[4] = {};
        // Types are checked for the whole list first, so a FloatOf failure below can only mean a
        // number out of range.
        if ((json.size() != 2 && json.size() != 4) ||
            !std::all_of(json.begin(), json.end(), [](const Json& v) { return v.is_number(); })) {
            context.Error(pointer, "expected a key [time, value] or [time, value, in, out]");
            return false;
        }
        for (size_t i = 0; i < json.size(); ++i) {
            if (!FloatOf(json[i], values[i])) {
                context.Error(ReadContext::Child(pointer, i), "number out of range");
                return false;
            }
        }
        out.key = Keyframe{values[0], values[1], values[2], values[3]};
        // [0, 1] leaves both tangents to be computed; [0, 1, 2, 2] fixes both at 2.
        out.hasIn = out.hasOut = json.size() == 4;
        return true;
    }
    if (!json.is_object()) {
        context.Error(pointer, "expected a key {\"time\": t, \"value\": v}");
        return false;
    }
    bool hasTime = false;
    bool hasValue = false;
    bool ok = true;
    for (const auto& [name, value] : json.items()) {
        const std::string at = ReadContext::Child(pointer, name);
        float* target = name == "time"         ? &out.key.time
                        : name == "value"      ? &out.key.value
                        : name == "inTangent"  ? &out.key.inTangent
                        : name == "outTangent" ? &out.key.outTangent
                                               : nullptr;
        if (target == nullptr) {
            context.Error(at, fmt::format("unknown field \"{0}\" of a curve key", name));
            ok = false;
            continue;
        }
        if (!Float(value, *target, context, at)) {
            ok = false;
            continue;
        }
        // Reached only after a good read, so the flags mean that a usable value is present.
        hasTime |= name == "time";
        hasValue |= name == "value";
        out.hasIn |= name == "inTangent";
        out.hasOut |= name == "outTangent";
    }
    // Skipped when a field has already failed, since a bad time would otherwise be reported as
    // missing too.
    if (ok && (!hasTime || !hasValue)) {
        context.Error(pointer, "a curve key needs a time and a value");
        return false;
    }
    return ok;
}

}  // namespace

bool Bool(const Json& json, bool& out, ReadContext& context, const std::string& pointer) {
    if (!json.is_boolean()) {
        context.Error(pointer, "expected true or false");
        return false;
    }
    out = json.get<bool>();
    return true;
}

bool Int32(const Json& json, int32_t& out, ReadContext& context, const std::string& pointer) {
    double value = 0.0;
    // Whole numbers written as floats count as integers: 3.0 passes, 3.5 does not.
    if (!Number(json, value) || std::trunc(value) != value) {
        context.Error(pointer, "expected an integer");
        return false;
    }
    // Unsigned values are compared in their own type; the rest are compared as doubles, which hold
    // both int32 limits exactly.
    if (json.is_number_unsigned() ? json.get<uint64_t>() > INT32_MAX
                                  : (value < INT32_MIN || value > INT32_MAX)) {
        context.Error(pointer, "integer out of range");
        return false;
    }
    // The range check must come before this cast, because converting an out-of-range double is
    // undefined.
    out = json.is_number_float() ? static_cast<int32_t>(value) : json.get<int32_t>();
    return true;
}

bool Float(const Json& json, float& out, ReadContext& context, const std::string& pointer) {
    // Tested apart from FloatOf, which returns the same false for a wrong type and for a number
    // too large.
    if (!json.is_number()) {
        context.Error(pointer, "expected a number");
        return false;
    }
    float value = 0.0f;
    if (!FloatOf(json, value)) {
        context.Error(pointer, "number out of range");
        return false;
    }
    out = value;
    return true;
}

bool Double(const Json& json, double& out, ReadContext& context, const std::string& pointer) {
    if (!Number(json, out)) {
        context.Error(pointer, "expected a number");
        return false;
    }
    return true;
}

bool String(const Json& json, std::string& out, ReadContext& context, const std::string& pointer) {
    if (!json.is_string()) {
        context.Error(pointer, "expected a string");
        return false;
    }
    out = json.get<std::string>();
    return true;
}

bool Vec2(const Json& json, Vector2& out, ReadContext& context, const std::string& pointer) {
    static const char* const kNames[] = {"x", "y"};
    // Starting from the current value lets {"y": 5} change y and keep x.
    float values[2] = {out.x, out.y};
    if (!Components(json, kNames, 2, values)) {
        context.Error(pointer, "expected [x, y]");
        return false;
    }
    out = Vector2(values[0], values[1]);
    return true;
}

bool Vec3(const Json& json, Vector3& out, ReadContext& context, const std::string& pointer) {
    static const char* const kNames[] = {"x", "y", "z"};
    // A list states the whole vector, so [1, 2] sets z to 0, whereas {"x": 1} keeps the present z.
    float values[3] = {out.x, out.y, json.is_array() ? 0.0f : out.z};
    if (!Components(json, kNames, 2, values)) {
        context.Error(pointer, "expected [x, y, z]");
        return false;
    }
    out = Vector3(values[0], values[1], values[2]);
    return true;
}

bool Colour(const Json& json, Color& out, ReadContext& context, const std::string& pointer) {
    static const char* const kNames[] = {"r", "g", "b", "a"};
    // A malformed hex string falls through to the shared error below.
    if (json.is_string() && HexColour(json.get<std::string>(), out)) {
        return true;
    }
    // [1, 0, 0] comes out opaque whatever alpha was before; an object without "a" keeps the
    // current alpha.
    float values[4] = {out.r, out.g, out.b, json.is_array() ? 1.0f : out.a};
    if (json.is_string() || !Components(json, kNames, 3, values)) {
        context.Error(pointer, "expected a colour [r, g, b, a] or \"#RRGGBB\"");
        return false;
    }
    out = Color(values[0], values[1], values[2], values[3]);
    return true;
}

bool Layer(const Json& json, int& out, ReadContext& context, const std::string& pointer) {
    if (json.is_string()) {
        int layer = LayerMask::NameToLayer(json.get<std::string>());
        if (layer < 0) {
            context.Error(pointer, fmt::format("unknown layer \"{0}\"", json.get<std::string>()));
            return false;
        }
        out = layer;
        return true;
    }
    int32_t number = 0;
    // Stricter than Int32 alone, which would let 3.0 through as a layer.
    if (!json.is_number_integer()) {
        context.Error(pointer, "expected a layer name or number");
        return false;
    }
    // Int32 reports its own range error, so nothing is added here.
    if (!Int32(json, number, context, pointer)) {
        return false;
    }
    // Mask shifts 1u by the result, so the number has to stay within the bits of a mask.
    if (number < 0 || number >= LayerMask::kLayerCount) {
        context.Error(pointer, "a layer is a number from 0 to 31");
        return false;
    }
    out = number;
    return true;
}

bool Mask(const Json& json, LayerMask& out, ReadContext& context, const std::string& pointer) {
    if (json.is_number_integer()) {
        // Accepts -2147483648 to 4294967295, the signed and unsigned readings of 32 bits. Large
        // unsigned values are tested as uint64_t because reading them as int64_t could wrap.
        if (json.is_number_unsigned() ? json.get<uint64_t>() > UINT32_MAX
                                      : json.get<int64_t>() < INT32_MIN) {
            context.Error(pointer, "mask out of range");
            return false;
        }
        // A negative integer is the mask's bits read as signed (-1 is every layer).
        out = LayerMask(static_cast<uint32_t>(json.get<int64_t>()));
        return true;
    }
    if (!json.is_array()) {
        context.Error(pointer, "expected a list of layer names or a mask integer");
        return false;
    }
    LayerMask mask;
    bool ok = true;
    // Goes through the whole list even after a bad name, so each one is reported, but `out` is set
    // only if all were good.
    for (size_t i = 0; i < json.size(); ++i) {
        int layer = 0;
        if (!json[i].is_string()) {
            context.Error(ReadContext::Child(pointer, i), "expected a layer name");
            ok = false;
        } else if (Layer(json[i], layer, context, ReadContext::Child(pointer, i))) {
            // Layers 0 and 3 give binary 1001, which is 9; a repeated name changes nothing.
            mask.value |= 1u << layer;
        } else {
            ok = false;
        }
    }
    if (ok) {
        out = mask;
    }
    return ok;
}

// Takes either a bare list of keys or an object whose one field is "keys". The keys may come in
// any order, are sorted by time, and get smooth tangents where the file gives none.
bool Curve(const Json& json, AnimationCurve& out, ReadContext& context,
           const std::string& pointer) {
    const Json* keys = &json;
    std::string keysPointer = pointer;
    if (json.is_object()) {
        for (const auto& [name, value] : json.items()) {
            if (name != "keys") {
                context.Error(ReadContext::Child(pointer, name),
                              fmt::format("unknown field \"{0}\" of a curve", name));
                return false;
            }
        }
        if (!json.contains("keys")) {
            context.Error(pointer, "a curve needs \"keys\"");
            return false;
        }
        // Indexing a const Json with a key that is not there is undefined, so the contains test
        // has to come first.
        keys = &json["keys"];
        keysPointer = ReadContext::Child(pointer, "keys");
    }
    if (!keys->is_array()) {
        context.Error(keysPointer, "expected a list of curve keys");
        return false;
    }
    std::vector<AuthoredKey> authored(keys->size());
    for (size_t i = 0; i < keys->size(); ++i) {
        if (!CurveKey((*keys)[i], authored[i], context, ReadContext::Child(keysPointer, i))) {
            return false;
        }
    }
    // Sorting the authored keys, not bare keyframes, keeps each key's tangent flags with it. It
    // also brings equal times next to each other for the check below.
    std::stable_sort(
        authored.begin(), authored.end(),
        [](const AuthoredKey& a, const AuthoredKey& b) { return a.key.time < b.key.time; });
    std::vector<Keyframe> sorted;
    for (size_t i = 0; i < authored.size(); ++i) {
        if (i > 0 && authored[i].key.time == authored[i - 1].key.time) {
            context.Error(keysPointer, fmt::format("two keys at time {0}", authored[i].key.time));
            return false;
        }
        sorted.push_back(authored[i].key);
    }
    // A separate pass, because SmoothTangent takes the complete sorted list. `sorted` and
    // `authored` share indexes, so the flags at i belong to the keyframe at i.
    for (size_t i = 0; i < sorted.size(); ++i) {
        float smooth = AnimationCurve::SmoothTangent(sorted, static_cast<int>(i));
        // Each side is decided alone: a key with only "inTangent" keeps it and gets the computed
        // outgoing one.
        if (!authored[i].hasIn) {
            sorted[i].inTangent = smooth;
        }
        if (!authored[i].hasOut) {
            sorted[i].outTangent = smooth;
        }
    }
    out = AnimationCurve(std::move(sorted));
    return true;
}

bool Enum(const Json& json, const std::string& typeName,
          const std::vector<std::pair<std::string, int64_t>>& values, int64_t& out,
          ReadContext& context, const std::string& pointer) {
    const std::string shown = typeName.empty() ? "enum" : typeName;
    if (json.is_string()) {
        const std::string name = json.get<std::string>();
        auto it = std::find_if(values.begin(), values.end(),
                               [&](const auto& entry) { return entry.first == name; });
        if (it == values.end()) {
            context.Error(pointer, fmt::format("unknown {0} \"{1}\"", shown, name));
            return false;
        }
        out = it->second;
        return true;
    }
    if (json.is_number_integer()) {
        // Such a number would wrap to a negative int64_t and might match a real value. The message
        // uses dump() to show it as written.
        if (json.is_number_unsigned() && json.get<uint64_t>() > INT64_MAX) {
            context.Error(pointer, fmt::format("{0} has no value {1}", shown, json.dump()));
            return false;
        }
        int64_t value = json.get<int64_t>();
        bool known = std::any_of(values.begin(), values.end(),
                                 [&](const auto& entry) { return entry.second == value; });
        // With no names registered there is nothing to check against, so any integer that fits is
        // accepted.
        if (!values.empty() && !known) {
            context.Error(pointer, fmt::format("{0} has no value {1}", shown, value));
            return false;
        }
        out = value;
        return true;
    }
    context.Error(pointer, fmt::format("expected a {0} name or value", shown));
    return false;
}

bool Record(const Json& json, void* object, std::type_index type, ReadContext& context,
            const std::string& pointer) {
    const TypeInfo* info = TypeRegistry::Find(type);
    if (info == nullptr) {
        context.Error(pointer,
                      fmt::format("{0} is not a registered type", TypeRegistry::NameOf(type)));
        return false;
    }
    // ReadFields returns nothing, so success is judged by whether the error count grew, nested
    // records included. Fields read before or after a failure keep their new values.
    const size_t errors = context.errors().size();
    info->ReadFields(object, json, context, pointer);
    return context.errors().size() == errors;
}

// For a path string, true means only that the reference was queued; a missing target shows up in
// ResolveReferences. For {"asset": path} the setter has already run when this returns true.
bool ObjectReference(const Json& json, const std::string& wanted, ReadContext& context,
                     const std::string& pointer, const ReadContext::Assign& assign) {
    if (json.is_string()) {
        if (context.holder() == nullptr) {
            context.Error(pointer,
                          "only templates and scenes refer to objects by path; "
                          "use {\"asset\": path} for a template");
            return false;
        }
        // The holder is stored now because SetHolder may have moved on by the time the path is
        // resolved.
        context.DeferReference(context.holder(), json.get<std::string>(), pointer, wanted, assign);
        return true;
    }
    if (json.is_object() && json.size() == 1 && json.contains("asset")) {
        const std::string at = ReadContext::Child(pointer, "asset");
        std::string path;
        bool isNull = false;
        if (!AssetPath(json["asset"], path, isNull, context, at)) {
            // AssetPath stays silent for null and for an empty string, so those need an error
            // here; for other types it has already reported one.
            if (isNull) {
                context.Error(at, "expected an asset path");
            }
            return false;
        }
        // Without a store the template counts as missing.
        GameObject* root =
            context.store() != nullptr ? context.store()->Load<GameObject>(path) : nullptr;
        if (root == nullptr) {
            MissingAsset("template", path, context, at);
            return false;
        }
        if (!assign(root)) {
            context.Error(at, fmt::format("template \"{0}\" has no {1}", path, wanted));
            return false;
        }
        return true;
    }
    context.Error(pointer, "expected an object path, {\"asset\": path} or null");
    return false;
}

// Has three outcomes: true with a path, false with isNull set and no error, or false with isNull
// clear and an error reported. Callers must look at isNull to tell the last two apart, and `out`
// is written only on true.
bool AssetPath(const Json& json, std::string& out, bool& isNull, ReadContext& context,
               const std::string& pointer) {
    isNull = json.is_null() || (json.is_string() && json.get<std::string>().empty());
    if (isNull) {
        return false;
    }
    if (!json.is_string()) {
        context.Error(pointer, "expected an asset path or null");
        return false;
    }
    out = json.get<std::string>();
    return true;
}

void MissingAsset(const std::string& typeName, const std::string& path, ReadContext& context,
                  const std::string& pointer) {
    context.Error(pointer, fmt::format("no {0} at \"{1}\"", typeName, path));
}

}  // namespace engine::reading
