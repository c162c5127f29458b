// An XML document as imports and scripts read it, from bytes in whatever encoding it
// declares. Nesting and entity expansion are limited.
#include "FuzzSupport.h"

#include "Transfer/Formats/XMLToolkit.h"

namespace {

int depth(const brevastol::XMLToolkit::Element &element)
{
    int deepest = 0;
    for (const auto &child : element.children)
        deepest = std::max(deepest, depth(child));
    return deepest + 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::run([&] {
        const XMLToolkit::Element root = XMLToolkit::parse(fuzz::bytes(data, size));
        fuzz::expect(depth(root) <= XMLToolkit::maximumDepth, "no tree is deeper than the limit");
        (void)root.asJavaScriptObject();
        // The tree keeps only some of a document (no CDATA, no text before a child), but a
        // written tree reads back as what was written.
        const QString written = XMLToolkit::write(root, 0);
        fuzz::expect(XMLToolkit::write(XMLToolkit::parse(written), 0) == written,
                     "a written tree reads back as written");
    });
    return 0;
}
