// The menu bar ("menus/menubar.json"), read as a running application reads it (a bad file
// gives the standard menus) and as the editor reads it (a bad file is a clear error).
#include "FuzzSupport.h"

#include "Menus/MenuBar.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using brevastol::MenuBar;
    const QByteArray bytes = brevastol::fuzz::bytes(data, size);
    brevastol::fuzz::run([&] { (void)MenuBar::fromStoredFile(bytes); });
    brevastol::fuzz::run([&] {
        const MenuBar bar = MenuBar::fromJSON(bytes);
        brevastol::fuzz::expect(MenuBar::fromJSON(bar.jsonData()) == bar,
                                "what was read writes back and reads back the same");
    });
    return 0;
}
