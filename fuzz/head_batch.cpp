// The phone's answer to a batched read of file heads: whatever it prints, the records taken
// are in the order asked for, one per file at most, none longer than the limit or its file,
// and they come from the answer itself.
#include "FuzzInput.h"

#include "thumbnails/HeadBatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 2)
        return 0;
    // The first byte picks how many files were asked for and the limit.
    const qsizetype asked = 1 + data[0] % 8;
    const qint64 limit = 1 + (data[0] >> 3) * 16;
    const QByteArray answer = inputBytes(data + 1, size - 1);
    const QList<FileHead> heads = parseHeads(answer, asked, limit);
    require(heads.size() <= asked, "no more records than files asked for");
    qsizetype bytes = 0;
    for (qsizetype i = 0; i < heads.size(); ++i) {
        const FileHead &head = heads.at(i);
        require(head.index == i, "records in the order asked, each once");
        require(head.bytes.size() <= limit, "no head longer than the limit");
        require(head.size >= 0 ? head.bytes.size() <= head.size : head.bytes.isEmpty(),
                "no head longer than its file; none for a file that could not be read");
        bytes += head.bytes.size();
    }
    require(bytes <= answer.size(), "the heads come from the answer");
    return 0;
}
