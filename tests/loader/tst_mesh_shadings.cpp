// Mesh and patch shadings: the bit reader on hand-packed bytes, the
// triangles each mesh type builds (shared edges, lattices, patches cut into
// quadrilaterals with their colours), streams that end early or ask for
// more than the bounds, and the ghostscript fixture against pdftoppm.
#include "ImageFixtures.h"
#include "MeshShadings.h"
#include "QPDFParser.h"
#include "ShadingLoading.h"
#include "input_bounds.h"
#include "render_compare.h"
#include "shading.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Packs values most significant bit first, without alignment.
struct BitPacker {
    QByteArray bytes;
    int used = 8;   // bits used in the last byte
    BitPacker& put(std::uint32_t value, int bits)
    {
        for (int i = bits - 1; i >= 0; --i) {
            if (used == 8) {
                bytes.append('\0');
                used = 0;
            }
            if ((value >> i) & 1u)
                bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) | char(0x80 >> used));
            ++used;
        }
        return *this;
    }
};

struct Loaded {
    shading* s = nullptr;
    int result = -1;
    ~Loaded() { shading_release(s); }
    int stride() const { return s->use_function ? 3 : 2 + s->colorspace->n; }
    int vertices() const { return s->mesh_len / stride(); }
    const float* vertex(int i) const { return s->mesh + std::int64_t(i) * stride(); }
};

// Loads a shading stream of `dict` over `data` through the loader's road.
void loadMesh(const QByteArray& dict, const QByteArray& data, Loaded& out)
{
    QPDFParser loader(nullptr, 0);
    std::unique_ptr<PdfStream> stream(imageStream(dict, data));
    out.result = load_shading(&loader, &out.s, stream.get(), matrix_identity);
}

// Gray 8-bit meshes whose coordinates are the bytes themselves.
const QByteArray kGray8 = "/ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 /BitsPerFlag 8 "
                          "/Decode [0 255 0 255 0 1] ";

// One free-form vertex numbered k: x = 10 k, y = k, gray k / 10.
void freeFormVertex(BitPacker& b, int flag, int k)
{
    b.put(std::uint32_t(flag), 8).put(std::uint32_t(10 * k), 8).put(std::uint32_t(k), 8).put(std::uint32_t(k * 25), 8);
}

// A patch on the square 0..240 whose control points sit at thirds of its
// edges (and, for type 7, inside): the surface is the plain square and its
// colour is bilinear between the corners 0, 0.5, 1, 0.5 (p00, p03, p33, p30),
// which makes the gray of any point (x + y) / 480.
void squarePatch(BitPacker& b, int type, int flag)
{
    static const int kBoundary[12][2] = {{0, 0},     {80, 0},    {160, 0},  {240, 0},  {240, 80}, {240, 160},
                                         {240, 240}, {160, 240}, {80, 240}, {0, 240},  {0, 160},  {0, 80}};
    static const int kInner[4][2] = {{80, 80}, {160, 80}, {160, 160}, {80, 160}};
    static const int kCorner[4] = {0, 128, 255, 128};
    b.put(std::uint32_t(flag), 8);
    const int first = flag == 0 ? 0 : 4;
    for (int i = first; i < 12; ++i)
        b.put(std::uint32_t(kBoundary[i][0]), 8).put(std::uint32_t(kBoundary[i][1]), 8);
    if (type == 7)
        for (const auto& p : kInner)
            b.put(std::uint32_t(p[0]), 8).put(std::uint32_t(p[1]), 8);
    for (int c = flag == 0 ? 0 : 2; c < 4; ++c)
        b.put(std::uint32_t(kCorner[c]), 8);
}

} // namespace

class TstMeshShadings : public QObject {
    Q_OBJECT
private slots:
    // Values of mixed widths read across byte boundaries, most significant
    // bit first: 10 | 1101 | 0100 1111 0011 | 1100 | 00.
    void bitReader()
    {
        const char bytes[] = {char(0xB5), char(0x3C), char(0xF0)};
        ContentCursor c;
        c.data = bytes;
        c.length = 3;
        QCOMPARE(mesh_bits_left(c), std::int64_t(24));
        QCOMPARE(read_mesh_bits(c, 2), 2u);
        QCOMPARE(read_mesh_bits(c, 4), 13u);
        QCOMPARE(read_mesh_bits(c, 12), 0x4F3u);
        QCOMPARE(mesh_bits_left(c), std::int64_t(6));
        QCOMPARE(read_mesh_bits(c, 4), 12u);
        QCOMPARE(read_mesh_bits(c, 2), 0u);
        QCOMPARE(mesh_bits_left(c), std::int64_t(0));
        // Past the end: 0, and the cursor stays at its end.
        QCOMPARE(read_mesh_bits(c, 8), 0u);
        QCOMPARE(c.position, 3);
    }

    // A value maps onto its /Decode range: 0 at min, all ones at max.
    void values_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("bits");
        QTest::addColumn<float>("min");
        QTest::addColumn<float>("max");
        QTest::addColumn<float>("expected");
        QTest::newRow("byte 255 of 0..100") << QByteArray("\xFF") << 8 << 0.0f << 100.0f << 100.0f;
        QTest::newRow("byte 51 of 0..100") << QByteArray("\x33") << 8 << 0.0f << 100.0f << 20.0f;
        QTest::newRow("one bit set") << QByteArray("\x80") << 1 << -5.0f << 5.0f << 5.0f;
        QTest::newRow("16 bits, reversed range") << QByteArray("\xFF\xFF") << 16 << 1.0f << 0.0f << 0.0f;
        QTest::newRow("32 bits, all ones") << QByteArray("\xFF\xFF\xFF\xFF") << 32 << -16384.0f << 16384.0f << 16384.0f;
        QTest::newRow("32 bits, middle") << QByteArray("\x80\x00\x00\x00", 4) << 32 << -16384.0f << 16384.0f << 0.0f;
    }

    void values()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, bits);
        QFETCH(float, min);
        QFETCH(float, max);
        QFETCH(float, expected);
        ContentCursor c;
        c.data = bytes.constData();
        c.length = int(bytes.size());
        QVERIFY(qAbs(read_mesh_value(c, bits, min, max) - expected) < 1e-3f * qMax(1.0f, qAbs(max - min)));
    }

    // Widths that are not allowed read as 8 bits; /Decode gives the ranges
    // only with at least 6 entries.
    void parameters()
    {
        std::unique_ptr<PdfObject> dict(parsePdf("/BitsPerCoordinate 10 /BitsPerComponent 3 /BitsPerFlag 1 "
                                                 "/VerticesPerRow 1 /Decode [0 100 -1 1 0 10 2 3]"));
        mesh_params p;
        read_mesh_parameters(nullptr, dict.get(), &p);
        QCOMPARE(p.bitsPerCoordinate, 8);
        QCOMPARE(p.bitsPerComponent, 8);
        QCOMPARE(p.bitsPerFlag, 8);
        QCOMPARE(p.verticesPerRow, 2);
        QCOMPARE(p.x[1], 100.0f);
        QCOMPARE(p.y[0], -1.0f);
        QCOMPARE(p.ranges[0][1], 10.0f);
        QCOMPARE(p.ranges[1][0], 2.0f);
        QCOMPARE(p.ranges[2][1], 1.0f);   // not given: 0..1
        std::unique_ptr<PdfObject> shortDecode(parsePdf("/BitsPerCoordinate 24 /Decode [0 100 0 100]"));
        read_mesh_parameters(nullptr, shortDecode.get(), &p);
        QCOMPARE(p.bitsPerCoordinate, 24);
        QCOMPARE(p.x[1], 1.0f);
    }

    // Free-form meshes: the triangles as the numbers of their vertices in
    // stream order (vertex k lies at x = 10 k).
    void freeForm_data()
    {
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<bool>("cutLast");
        QTest::addColumn<QList<int>>("triangles");
        QTest::newRow("flag 1 shares the last edge") << QList<int>{0, 0, 0, 1, 1} << false
                                                     << QList<int>{1, 2, 3, 2, 3, 4, 3, 4, 5};
        QTest::newRow("flag 2 shares the first vertex") << QList<int>{0, 0, 0, 2, 2} << false
                                                        << QList<int>{1, 2, 3, 1, 3, 4, 1, 4, 5};
        QTest::newRow("flags of the second and third vertex skipped") << QList<int>{0, 2, 1, 1} << false
                                                                      << QList<int>{1, 2, 3, 2, 3, 4};
        QTest::newRow("flag 1 before any triangle dropped") << QList<int>{1, 0, 0, 0} << false << QList<int>{2, 3, 4};
        QTest::newRow("unknown flag drops its vertex") << QList<int>{0, 0, 0, 5, 1} << false
                                                       << QList<int>{1, 2, 3, 2, 3, 5};
        QTest::newRow("data ends inside a vertex") << QList<int>{0, 0, 0, 1, 1} << true
                                                   << QList<int>{1, 2, 3, 2, 3, 4};
        QTest::newRow("data ends inside the first triangle") << QList<int>{0, 0, 0} << true << QList<int>{};
    }

    void freeForm()
    {
        QFETCH(QList<int>, flags);
        QFETCH(bool, cutLast);
        QFETCH(QList<int>, triangles);
        BitPacker b;
        for (int k = 0; k < flags.size(); ++k)
            freeFormVertex(b, flags[k], k + 1);
        if (cutLast)
            b.bytes.chop(2);
        Loaded m;
        loadMesh("/ShadingType 4 " + kGray8, b.bytes, m);
        QCOMPARE(m.result, 0);
        QList<int> got;
        for (int i = 0; i < m.vertices(); ++i) {
            const float* v = m.vertex(i);
            const int k = qRound(v[0] / 10);
            QCOMPARE(v[1], float(k));
            QVERIFY(qAbs(v[2] - k * 25 / 255.0f) < 1e-5f);
            got << k;
        }
        QCOMPARE(got, triangles);
    }

    // A lattice of 3 rows of 4: 12 triangles, each cell's pair sharing its
    // diagonal; with a function, t goes onto the table's scale whatever its
    // /Decode range, and the table spans that range.
    void lattice()
    {
        BitPacker b;
        for (int row = 0; row < 3; ++row)
            for (int i = 0; i < 4; ++i)
                b.put(std::uint32_t(50 * i), 8).put(std::uint32_t(50 * row), 8).put(std::uint32_t(51 * (row + i)), 8);
        Loaded m;
        loadMesh("/ShadingType 5 /VerticesPerRow 4 /ColorSpace /DeviceGray /BitsPerCoordinate 8 /BitsPerComponent 8 "
                 "/Decode [0 255 0 255 0 10] /Function << /FunctionType 2 /Domain [0 10] /C0 [0] /C1 [0.1] /N 1 >>",
                 b.bytes, m);
        QCOMPARE(m.result, 0);
        QVERIFY(m.s->use_function);
        QCOMPARE(m.vertices(), 12 * 3);
        // (previous[0], previous[1], current[0]) then (previous[1], current[0], current[1]).
        const float expected[6][3] = {{0, 0, 0}, {50, 0, 0.2f}, {0, 50, 0.2f}, {50, 0, 0.2f}, {0, 50, 0.2f}, {50, 50, 0.4f}};
        for (int i = 0; i < 6; ++i)
            for (int k = 0; k < 3; ++k)
                QVERIFY2(qAbs(m.vertex(i)[k] - expected[i][k]) < 1e-5f, qPrintable(QString::number(i)));
        // The last vertex: row 2, column 3, t = 255 of 255.
        QCOMPARE(m.vertex(m.vertices() - 1)[2], 1.0f);
        QVERIFY(qAbs(m.s->function_table[255][0] - 1.0f) < 1e-5f);
        QVERIFY(qAbs(m.s->function_table[51][0] - 0.2f) < 1e-5f);
    }

    // Patches become 128 triangles whose corners lie on the surface and
    // carry the bilinear colour of the patch's corners; a patch that shares
    // an edge with no previous patch is dropped; a shared edge takes the
    // previous patch's points and colours.
    void patches_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QList<int>>("flags");
        QTest::addColumn<int>("patches");
        QTest::newRow("Coons") << 6 << QList<int>{0} << 1;
        QTest::newRow("tensor") << 7 << QList<int>{0} << 1;
        QTest::newRow("Coons, first patch flagged 1 dropped") << 6 << QList<int>{1, 0} << 1;
        QTest::newRow("tensor, unknown flag dropped") << 7 << QList<int>{0, 4} << 1;
    }

    void patches()
    {
        QFETCH(int, type);
        QFETCH(QList<int>, flags);
        QFETCH(int, patches);
        BitPacker b;
        for (int f : flags)
            squarePatch(b, type, f);
        Loaded m;
        loadMesh("/ShadingType " + QByteArray::number(type) + " " + kGray8, b.bytes, m);
        QCOMPARE(m.result, 0);
        QCOMPARE(m.vertices(), patches * 128 * 3);
        for (int i = 0; i < m.vertices(); ++i) {
            const float* v = m.vertex(i);
            // Corners of an 8 x 8 cut of the square 0..240 lie 30 apart.
            QVERIFY2(qAbs(v[0] / 30 - qRound(v[0] / 30)) < 1e-4f && qAbs(v[1] / 30 - qRound(v[1] / 30)) < 1e-4f,
                     qPrintable(QStringLiteral("%1 %2").arg(v[0]).arg(v[1])));
            QVERIFY2(qAbs(v[2] - (v[0] + v[1]) / 480) < 0.01f,
                     qPrintable(QStringLiteral("%1 %2: %3").arg(v[0]).arg(v[1]).arg(v[2])));
        }
    }

    // A patch flagged 2 starts on the previous patch's points 6 to 9 (here
    // the bottom edge, from (240, 240) to (0, 240)) with its colours 2 and 3.
    void sharedPatchEdge()
    {
        BitPacker b;
        squarePatch(b, 6, 0);
        squarePatch(b, 6, 2);
        Loaded m;
        loadMesh("/ShadingType 6 " + kGray8, b.bytes, m);
        QCOMPARE(m.vertices(), 2 * 128 * 3);
        // The second patch's first quad begins at its corner p00 with colour 0.
        const float* first = m.vertex(128 * 3);
        QCOMPARE(first[0], 240.0f);
        QCOMPARE(first[1], 240.0f);
        QVERIFY(qAbs(first[2] - 1.0f) < 1e-5f);
    }

    // Hostile streams end with what was read, within the bounds.
    void hostile_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<bool>("someTriangles");
        QByteArray manyPatches;
        {
            BitPacker b;
            // Far more patches than the mesh may hold (each 128 triangles).
            for (int i = 0; i < 20000; ++i)
                squarePatch(b, 6, 0);
            manyPatches = b.bytes;
        }
        QTest::newRow("patches past the bounds") << "/ShadingType 6 " + kGray8 << manyPatches << true << true;
        QTest::newRow("huge row of a short lattice")
            << "/ShadingType 5 /VerticesPerRow 1000000 " + kGray8 << QByteArray(64, '\x11') << true << false;
        QTest::newRow("huge row past the vertex bound")
            << "/ShadingType 5 /VerticesPerRow 2000000 " + kGray8 << QByteArray(1 << 20, '\x11') << true << false;
        QTest::newRow("empty stream") << "/ShadingType 7 " + kGray8 << QByteArray() << true << false;
        QTest::newRow("one byte") << "/ShadingType 4 " + kGray8 << QByteArray("\x00", 1) << true << false;
        QTest::newRow("32-bit coordinates, 2-bit flags")
            << QByteArray("/ShadingType 4 /ColorSpace /DeviceRGB /BitsPerCoordinate 32 /BitsPerComponent 16 /BitsPerFlag 2")
            << QByteArray(400, '\0') << true << true;
        QTest::newRow("no colour space") << QByteArray("/ShadingType 4") << QByteArray(400, '\0') << false << false;
    }

    void hostile()
    {
        QFETCH(QByteArray, dict);
        QFETCH(QByteArray, data);
        QFETCH(bool, loads);
        QFETCH(bool, someTriangles);
        Loaded m;
        loadMesh(dict, data, m);
        QCOMPARE(m.result == 0, loads);
        if (!loads)
            return;
        QVERIFY(m.s->mesh_len <= bounds::kMaxShadingMeshFloats);
        QCOMPARE(m.s->mesh_len > 0, someTriangles);
        QCOMPARE(m.s->mesh_len % (3 * m.stride()), 0);
    }

    // A mesh shading given as a dictionary, not a stream, does not load.
    void meshNeedsStream()
    {
        QPDFParser loader(nullptr, 0);
        std::unique_ptr<PdfObject> dict(parsePdf("/ShadingType 4 " + kGray8));
        shading* s = nullptr;
        QCOMPARE(load_shading(&loader, &s, dict.get(), matrix_identity), -1);
        QVERIFY(!s);
    }

    // The ghostscript pages (one mesh type each) become one Image object
    // apiece and render as pdftoppm renders them at 72 dpi.
    void fixture_data()
    {
        QTest::addColumn<int>("page");
        QTest::newRow("free-form triangles") << 1;
        QTest::newRow("lattice with a function") << 2;
        QTest::newRow("Coons patches sharing an edge") << 3;
        QTest::newRow("tensor-product patch") << 4;
    }

    void fixture()
    {
        QFETCH(int, page);
        const QString file = QStringLiteral(QUILL_TEST_DATA "/meshes/meshes.pdf");
        const Run objects = run(QStringLiteral(QUILL_INSPECT),
                                {QStringLiteral("objects"), file, QStringLiteral("--page"), QString::number(page)});
        QCOMPARE(objects.exitCode, 0);
        const QJsonArray pages = QJsonDocument::fromJson(objects.out).object().value("pages").toArray();
        QCOMPARE(pages.size(), 1);
        const QJsonArray shapes = pages.at(0).toObject().value("objects").toArray();
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes.at(0).toObject().value("kind").toString(), QStringLiteral("Image"));
        QTemporaryDir scratch;
        QVERIFY(scratch.isValid());
        const QImage ours = renderWithInspect(QStringLiteral(QUILL_INSPECT), file, page, 72, scratch.path());
        const QImage theirs = renderWithPdftoppm(file, page, 72, scratch.path());
        const PixelDifference d = compareGray(ours, theirs);
        QVERIFY2(d.compared, qPrintable(d.why));
        QVERIFY2(d.mean <= 4.0 && d.p99 <= 48, qPrintable(QStringLiteral("mean %1, p99 %2").arg(d.mean).arg(d.p99)));
    }
};

QTEST_MAIN(TstMeshShadings)
#include "tst_mesh_shadings.moc"
