// A saved search as the user's folder holds it: any bytes read as one. Whatever is read
// must write and read back as the same search, and build its query and summary.
#include "FuzzSupport.h"

#include "Data/Presets/SavedSearch.h"

#include <cmath>

namespace {

// A number rule holding NaN never equals itself, so such a search cannot compare equal.
bool holdsNaN(const brevastol::SavedSearch &search)
{
    for (const auto &block : search.blocks) {
        for (const auto &rule : block.rules) {
            if (rule.value.kind == brevastol::SavedSearch::Value::Kind::number && std::isnan(rule.value.numberValue))
                return true;
        }
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::run([&] {
        const SavedSearch search = SavedSearch::fromJson(fuzz::bytes(data, size));
        if (!holdsNaN(search))
            fuzz::expect(SavedSearch::fromJson(QJsonValue(search.toJson())) == search,
                         "what was read writes back and reads back the same");
        (void)search.query();
        (void)search.summary(std::nullopt, std::nullopt);
        (void)search.summary(qint64(3), qint64(40));
        for (const auto &block : search.blocks) {
            for (const auto &rule : block.usableRules()) {
                (void)rule.value.boxed();
                (void)rule.value.displayText();
            }
        }
    });
    return 0;
}
