// A JPEG's first bytes through libexif: whatever the EXIF block holds, reading its preview
// neither crashes nor reads outside the bytes given, and a preview found is a JPEG.
#include "FuzzInput.h"

#include "thumbnails/ExifPreview.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray head = inputBytes(data, size);
    const ExifPreview preview = exifPreview(head);
    require(preview.orientation >= 1 && preview.orientation <= 8, "an orientation EXIF defines");
    if (!preview.jpeg.isEmpty()) {
        require(preview.jpeg.size() < head.size(), "the preview lies inside the bytes given");
        require(preview.jpeg.startsWith("\xFF\xD8"), "a preview is a JPEG");
    }
    return 0;
}
