// libFuzzer entry point of the document target (built with QUILL_FUZZ).
#include "FuzzInputs.h"
#include "FuzzApp.h"

#include <QByteArray>
#include <QList>

namespace {

// A one-page file that strokes a line: run once before the first input, it
// builds what Qt and the model make once per process (the default pen, the
// application font, the raster engine's tables, the shared shape
// properties). Without it the first input leaves more allocations than it
// frees, and libFuzzer runs that input a second time to look for a leak:
// twice the time for the first (or only) input of every run.
QByteArray warmUpFile()
{
    const QByteArray content = "0 0 m 10 10 l S\n";
    const QList<QByteArray> objects = {
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 20 20] /Contents 4 0 R >>",
        "<< /Length " + QByteArray::number(content.size()) + " >>\nstream\n" + content + "endstream",
    };
    QByteArray file = "%PDF-1.7\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets.append(file.size());
        file += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = file.size();
    file += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (qsizetype offset : offsets)
        file += QByteArray::number(offset).rightJustified(10, '0') + " 00000 n \n";
    file += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n"
            + QByteArray::number(xref) + "\n%%EOF\n";
    return file;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    startFuzzApplication(argc, argv);
    const QByteArray file = warmUpFile();
    fuzzDocumentInput(reinterpret_cast<const std::uint8_t*>(file.constData()), std::size_t(file.size()));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzDocumentInput(data, size);
    return 0;
}
