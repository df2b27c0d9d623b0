#pragma once
// Helpers shared by the codec tests: the outside oracles (qpdf, pdfimages)
// run on the fixtures of tests/data/codecs, a collector for the reader's log
// lines, and bit strings written out as bytes.

#include "hang_bound.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace oracle {

inline QString fixture(const QString& name)
{
    return QStringLiteral(QUILL_TEST_DATA "/codecs/") + name;
}

// Runs a program and returns its standard output; empty when it failed to run.
inline QByteArray run(const QString& program, const QStringList& args, int* exitCode = nullptr)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(kHangMs)) return {};
    if (exitCode) *exitCode = p.exitCode();
    return p.readAllStandardOutput();
}

// Object number of the first image `pdfimages -list` reports, or 0.
inline int imageObject(const QString& pdf)
{
    const QList<QByteArray> lines = run("pdfimages", {"-list", pdf}).split('\n');
    if (lines.size() < 3) return 0;
    const QList<QByteArray> fields = lines[2].simplified().split(' ');
    return fields.size() > 10 ? fields[10].toInt() : 0;
}

inline QByteArray rawStream(const QString& pdf, int object)
{
    return run("qpdf", {QStringLiteral("--show-object=%1").arg(object), "--raw-stream-data", pdf});
}

// The stream dictionary as qpdf's JSON writes it ("/Name" keys and names).
inline QJsonObject streamDict(const QString& pdf, int object)
{
    const QByteArray json = run("qpdf", {"--json=2", "--json-key=qpdf",
                                         QStringLiteral("--json-object=%1").arg(object), pdf});
    const QJsonArray top = QJsonDocument::fromJson(json).object().value("qpdf").toArray();
    if (top.size() < 2) return {};
    return top[1].toObject().value(QStringLiteral("obj:%1 0 R").arg(object)).toObject()
        .value("stream").toObject().value("dict").toObject();
}

// A decoded image from pdfimages: size, components and the samples (for a
// 1-bit image the packed rows exactly as in the PBM file: 1 is black).
struct Image {
    int width = 0, height = 0, components = 0, bits = 8;
    QByteArray samples;
};

namespace detail {

inline bool readPnm(const QByteArray& file, Image* out)
{
    // P4 / P5 / P6 with a single whitespace after the last header number.
    if (file.size() < 3 || file[0] != 'P') return false;
    const char kind = file[1];
    int pos = 2;
    auto number = [&](int* v) {
        while (pos < file.size() && QChar(file[pos]).isSpace()) ++pos;
        int start = pos;
        while (pos < file.size() && QChar(file[pos]).isDigit()) ++pos;
        bool ok = false;
        *v = file.mid(start, pos - start).toInt(&ok);
        return ok;
    };
    int maxval = 1;
    if (!number(&out->width) || !number(&out->height)) return false;
    if (kind != '4' && !number(&maxval)) return false;
    ++pos;
    out->components = kind == '6' ? 3 : 1;
    out->bits = kind == '4' ? 1 : 8;
    out->samples = file.mid(pos);
    return true;
}

// Little-endian baseline TIFF without compression, as pdfimages -tiff writes it.
inline bool readTiff(const QByteArray& f, Image* out)
{
    if (f.size() < 8 || !f.startsWith("II*")) return false;
    auto u16 = [&](qsizetype at) { return at + 2 <= f.size() ? int(uchar(f[at]) | uchar(f[at + 1]) << 8) : 0; };
    auto u32 = [&](qsizetype at) { return at + 4 <= f.size() ? quint32(u16(at)) | quint32(u16(at + 2)) << 16 : 0u; };
    const quint32 ifd = u32(4);
    const int entries = u16(ifd);
    quint32 offsetsAt = 0, countsAt = 0, strips = 0;
    int offsetType = 4, countType = 4;
    for (int i = 0; i < entries; ++i) {
        const qsizetype e = ifd + 2 + 12 * i;
        const int tag = u16(e), type = u16(e + 2);
        const quint32 count = u32(e + 4);
        const quint32 value = type == 3 && count == 1 ? quint32(u16(e + 8)) : u32(e + 8);
        if (tag == 256) out->width = int(value);
        if (tag == 257) out->height = int(value);
        if (tag == 259 && value != 1) return false;   // compressed
        if (tag == 277) out->components = int(value);
        // Arrays of up to four bytes are stored in the entry itself.
        const bool inlined = count * (type == 3 ? 2u : 4u) <= 4u;
        if (tag == 273) { strips = count; offsetType = type; offsetsAt = inlined ? e + 8 : u32(e + 8); }
        if (tag == 279) { countType = type; countsAt = inlined ? e + 8 : u32(e + 8); }
    }
    out->samples.clear();
    for (quint32 s = 0; s < strips; ++s) {
        const quint32 off = offsetType == 3 ? quint32(u16(offsetsAt + 2 * s)) : u32(offsetsAt + 4 * s);
        const quint32 len = countType == 3 ? quint32(u16(countsAt + 2 * s)) : u32(countsAt + 4 * s);
        out->samples += f.mid(off, len);
    }
    return true;
}

} // namespace detail

// The first image of `pdf` as pdfimages decodes it (`tiff` for CMYK, which
// the default output would convert to RGB). Files go to `scratch`.
inline bool pdfimages(const QString& pdf, const QString& scratch, bool tiff, Image* out)
{
    QDir dir(scratch);
    const QString prefix = dir.filePath(QFileInfo(pdf).completeBaseName());
    for (const QString& old : dir.entryList({QFileInfo(pdf).completeBaseName() + "-*"}))
        dir.remove(old);
    QStringList args;
    if (tiff) args << "-tiff";
    args << pdf << prefix;
    run("pdfimages", args);
    const QStringList made = dir.entryList({QFileInfo(pdf).completeBaseName() + "-000.*"});
    if (made.isEmpty()) return false;
    QFile file(dir.filePath(made.first()));
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray bytes = file.readAll();
    return tiff ? detail::readTiff(bytes, out) : detail::readPnm(bytes, out);
}

// Largest difference between two sample buffers of the same length, or -1
// when the lengths differ.
inline int maxDifference(const QByteArray& a, const QByteArray& b)
{
    if (a.size() != b.size()) return -1;
    int worst = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        worst = qMax(worst, qAbs(int(uchar(a[i])) - int(uchar(b[i]))));
    return worst;
}

// Collects the lines the reader logs while it is alive.
class LogCapture {
public:
    LogCapture() { instance() = this; previous_ = qInstallMessageHandler(handler); }
    ~LogCapture() { qInstallMessageHandler(previous_); instance() = nullptr; }
    QStringList lines;
    bool contains(const QString& text) const
    {
        for (const QString& l : lines)
            if (l.contains(text)) return true;
        return false;
    }

private:
    static LogCapture*& instance() { static LogCapture* p = nullptr; return p; }
    static void handler(QtMsgType, const QMessageLogContext&, const QString& msg)
    {
        if (instance()) instance()->lines << msg;
    }
    QtMessageHandler previous_ = nullptr;
};

} // namespace oracle

// "0111 10 1000" -> bytes, most significant bit first, zero-padded.
inline QByteArray bits(const QString& text)
{
    QByteArray out;
    int n = 0;
    for (QChar c : text) {
        if (c != '0' && c != '1') continue;
        if (n % 8 == 0) out.append('\0');
        if (c == '1') out[out.size() - 1] = char(uchar(out.back()) | (0x80 >> (n % 8)));
        ++n;
    }
    return out;
}
