// Painting files of both product lines opened by the document controller: the header lines, the
// chunk framing and every chunk handler, the layer stack built from the layer chunks and the
// pictures of the older files. The input goes to a file, since the readers open files.
#include <cstddef>
#include <cstdint>
#include <fstream>

#include "app/document/gPaintingFile.h"
#include "tests/support/DocumentController.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20)) return 0;
    static testsupport::StandaloneController controller; // every input opens over the last one's painting
    {
        std::ofstream out(controller.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    (void)OpenPaintingFile(&controller.backbone, &controller.request);
    return 0;
}
