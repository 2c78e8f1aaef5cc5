// A HEIF photo's first bytes: whatever its boxes claim, finding the EXIF item neither crashes
// nor reads outside the bytes given, and a block found starts with a TIFF header.
#include "FuzzInput.h"

#include "thumbnails/HeifExif.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head = inputBytes(data, size);
    const QByteArray block = heifExifBlock(head);
    if (!block.isEmpty()) {
        require(block.size() < head.size(), "the block lies inside the bytes given");
        require(block.startsWith(QByteArrayView("MM\0*", 4)) || block.startsWith(QByteArrayView("II*\0", 4)),
                "a block starts with a TIFF header");
    }
    return 0;
}
