// A form definition, read as the product reads the file. Whatever it accepts
// must write and read back as the same value, or saving would change the developer's work.
#include "FuzzSupport.h"

#include "FormModel/FormDefinition.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    brevastol::fuzz::run([&] {
        const auto document = brevastol::FormDefinition::fromJSON(brevastol::fuzz::bytes(data, size));
        brevastol::fuzz::expect(brevastol::FormDefinition::fromJSON(document.jsonData()) == document,
                                "what was read writes back and reads back the same");
    });
    return 0;
}
