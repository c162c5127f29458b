// The stored value of an image or file field, as it comes out of a record's column. Any
// bytes read as a file, and that file must be stored and read back unchanged.
#include "FuzzSupport.h"

#include "Data/StoredFile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace brevastol;
    fuzz::run([&] {
        const StoredFile file = StoredFile::read(fuzz::bytes(data, size));
        const StoredFile stored = StoredFile::read(file.storage());
        // A "size" beside no usable "blob" is read but not written again; all else stays.
        fuzz::expect(stored.name == file.name && stored.type == file.type && stored.created == file.created
                         && stored.modified == file.modified && stored.blobIdentifier == file.blobIdentifier
                         && (file.blobIdentifier || stored.bytes == file.bytes),
                     "a stored file reads back as stored");
        fuzz::expect(StoredFile::read(stored.storage()) == stored, "a stored file stores the same again");
        (void)file.readableSize();
        (void)file.isImage();
    });
    return 0;
}
