// Arbitrary bytes through the quick JSON reader: whatever it reads, the library's parser must
// read too, to the same document; whatever it gives up on is left to the library.
#include <nlohmann/json.hpp>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/data/JsonReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<nlohmann::json> quick = engine::JsonReader::Read(text);
    if (!quick) {
        return 0;
    }
    const nlohmann::json library = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    // dump() tells 1 from 1.0 and a signed from an unsigned number, which == does not.
    if (library.is_discarded() || library != *quick || library.dump() != quick->dump()) {
        std::abort();
    }
    return 0;
}
