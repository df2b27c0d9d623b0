// Shadings loaded and painted, and the device's layer stack: shadings,
// groups, soft masks and clips that need pixels come out as Image objects
// at page level, pops take back exactly what their push made, and nothing
// drawn as mask content reaches the page.
#include "ContentRun.h"
#include "DocPage.h"
#include "Document.h"
#include "ImageFixtures.h"
#include "InterpreterState.h"
#include "QPDFParser.h"
#include "ShadingLoading.h"
#include "SplashQPainter.h"
#include "path.h"
#include "pixmap.h"
#include "raster/shading_paint.h"
#include "shading.h"
#include "text_span.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <array>

#include <memory>

namespace {

const QByteArray kRedToBlue = "/Function << /FunctionType 2 /Domain [0 1] /C0 [1 0 0] /C1 [0 0 1] /N 1 >>";

struct ShadingHolder {
    shading* s = nullptr;
    ~ShadingHolder() { shading_release(s); }
};

int loadDict(const QByteArray& dict, ShadingHolder& out)
{
    std::unique_ptr<PdfObject> object(parsePdf(dict));
    return load_shading_pattern(nullptr, &out.s, object.get());
}

// The RGB and alpha bytes of pixel x of a one-row pixmap.
QList<int> pixelAt(const pixmap* p, int x, int y = 0)
{
    const unsigned char* s = p->samples + (std::int64_t(y) * p->w + x) * p->n;
    return {s[0], s[1], s[2], s[3]};
}

// A page of 200 x 200 on a fresh document with the content run on it.
struct Page {
    Document doc{nullptr, 400, 400, QString()};
    QPDFParser loader{nullptr, 0};
    Page(float w = 200, float h = 200)
    {
        doc.insertPage(int(w), int(h), 0, 0, int(w), int(h), -1);
        loader.setDocument(doc.model());
        loader.device()->beginPage(w, h, 0);
        loader.device()->clearObjects(0);
    }
    int run(const QByteArray& content, PdfObject* resources = nullptr)
    {
        InterpreterState* state = create_interpreter_state(&loader, nullptr, matrix_identity);
        ContentCursor cursor;
        cursor.data = content.constData();
        cursor.length = int(content.size());
        const int r = run_content_buffer(&loader, state, resources, nullptr, cursor);
        destroy_interpreter_state(&loader, state);
        return r;
    }
    QList<PdfShape> shapes()
    {
        loader.device()->endPage();
        return doc.page(0)->model().shapes;
    }
    SplashQPainter* device() { return loader.device(); }
};

int count(const QList<PdfShape>& shapes, PdfShape::Type type)
{
    int n = 0;
    for (const PdfShape& s : shapes)
        n += s.type == type ? 1 : 0;
    return n;
}

path* square(float x, float y, float w, float h)
{
    path* p = path_create();
    path_move_to(p, x, y);
    path_line_to(p, x + w, y);
    path_line_to(p, x + w, y + h);
    path_line_to(p, x, y + h);
    path_close(p);
    return p;
}

path* triangle()
{
    path* p = path_create();
    path_move_to(p, 10, 10);
    path_line_to(p, 150, 20);
    path_line_to(p, 60, 170);
    path_close(p);
    return p;
}

} // namespace

class TstShadings : public QObject {
    Q_OBJECT
private slots:
    // The substitute fonts ("fonts/") sit beside the programs of the build.
    void initTestCase() { QDir::setCurrent(QFileInfo(QStringLiteral(QUILL_INSPECT)).absolutePath()); }

    // Axial and radial shadings painted into a transparent row: the band
    // between the ends, the extensions, and pixels no ring reaches.
    void painted_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<int>("x");
        QTest::addColumn<QList<int>>("rgba");
        const QByteArray axial = "/ShadingType 2 /ColorSpace /DeviceRGB /Coords [20 0 80 0] " + kRedToBlue;
        QTest::newRow("axial start") << axial << 20 << QList<int>{255, 0, 0, 255};
        QTest::newRow("axial middle") << axial << 50 << QList<int>{127, 0, 127, 255};
        QTest::newRow("axial before, no extend") << axial << 5 << QList<int>{0, 0, 0, 0};
        QTest::newRow("axial after, no extend") << axial << 95 << QList<int>{0, 0, 0, 0};
        QTest::newRow("axial before, extended") << axial + " /Extend [true true]" << 5 << QList<int>{255, 0, 0, 255};
        QTest::newRow("axial after, extended") << axial + " /Extend [true true]" << 95 << QList<int>{0, 0, 255, 255};
        QTest::newRow("axial after, start only") << axial + " /Extend [true false]" << 95 << QList<int>{0, 0, 0, 0};
        const QByteArray radial = "/ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 0 0 50 0 40] " + kRedToBlue;
        QTest::newRow("radial inside") << radial << 70 << QList<int>{127, 0, 127, 255};
        QTest::newRow("radial outside, no extend") << radial << 95 << QList<int>{0, 0, 0, 0};
        QTest::newRow("radial outside, extended") << radial + " /Extend [false true]" << 95 << QList<int>{0, 0, 255, 255};
        // r0 > r1: the start circle is the larger one.
        const QByteArray shrinking = "/ShadingType 3 /ColorSpace /DeviceRGB /Coords [50 0 40 50 0 0] " + kRedToBlue;
        QTest::newRow("shrinking radial") << shrinking << 70 << QList<int>{127, 0, 127, 255};
        QTest::newRow("shrinking radial extended before") << shrinking + " /Extend [true false]" << 95
                                                          << QList<int>{255, 0, 0, 255};
        QTest::newRow("gray shading into RGB") << QByteArray("/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 100 0] "
                                                            "/Function << /FunctionType 2 /Domain [0 1] /C0 [0] /C1 [1] /N 1 >>")
                                               << 0 << QList<int>{0, 0, 0, 255};
    }

    void painted()
    {
        QFETCH(QByteArray, dict);
        QFETCH(int, x);
        QFETCH(QList<int>, rgba);
        ShadingHolder h;
        QCOMPARE(loadDict(dict, h), 0);
        pixmap* row = pixmap_create(colorspace_device_rgb, 100, 1);
        pixmap_clear(row);
        shading_paint(h.s, matrix_identity, row, bbox{0, 0, 100, 1});
        const QList<int> got = pixelAt(row, x);
        pixmap_release(row);
        for (int k = 0; k < 4; ++k)
            QVERIFY2(qAbs(got[k] - rgba[k]) <= 4, qPrintable(QStringLiteral("%1 %2 %3 %4").arg(got[0]).arg(got[1]).arg(got[2]).arg(got[3])));
    }

    // What loads, what fails, and the record a load builds.
    void loading_data()
    {
        QTest::addColumn<QByteArray>("dict");
        QTest::addColumn<bool>("loads");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("meshFloats");
        QTest::addColumn<int>("extendStart");
        QTest::addColumn<int>("extendEnd");
        const QByteArray rgb = "/ColorSpace /DeviceRGB ";
        const QByteArray one = "<< /FunctionType 2 /Domain [0 1] /N 1 >>";
        QTest::newRow("axial") << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0] " + kRedToBlue << true << 0 << 6 << 0 << 0;
        QTest::newRow("radial holds both circles") << "/ShadingType 3 " + rgb + "/Coords [0 0 1 2 2 3] " + kRedToBlue
                                                   << true << 1 << 6 << 0 << 0;
        QTest::newRow("extend start only") << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0] /Extend [true false] " + kRedToBlue
                                           << true << 0 << 6 << 1 << 0;
        QTest::newRow("extend numbers count as true") << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0] /Extend [1 1] " + kRedToBlue
                                                      << true << 0 << 6 << 1 << 1;
        QTest::newRow("three-element extend ignored")
            << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0] /Extend [true true true] " + kRedToBlue << true << 0 << 6 << 0 << 0;
        QTest::newRow("one function per component")
            << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0] /Function [" + one + one + one + "]" << true << 0 << 6 << 0 << 0;
        QTest::newRow("function-based is 2048 triangles")
            << "/ShadingType 1 " + rgb + "/Function [" + one + one + one + "]" << true << 2 << 2048 * 3 * 5 << 0 << 0;
        QTest::newRow("two functions on RGB fail") << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0] /Function [" + one + one + "]"
                                                   << false << 0 << 0 << 0 << 0;
        QTest::newRow("axial without a function fails") << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0]" << false << 0 << 0
                                                        << 0 << 0;
        QTest::newRow("function-based without a function fails") << "/ShadingType 1 " + rgb << false << 0 << 0 << 0 << 0;
        QTest::newRow("no colour space") << "/ShadingType 2 /Coords [0 0 1 0] " + kRedToBlue << false << 0 << 0 << 0 << 0;
        QTest::newRow("unknown colour space") << "/ShadingType 2 /ColorSpace /Nowhere /Coords [0 0 1 0] " + kRedToBlue
                                              << false << 0 << 0 << 0 << 0;
        QTest::newRow("a function that does not load") << "/ShadingType 2 " + rgb + "/Coords [0 0 1 0] /Function << /FunctionType 7 >>"
                                                       << false << 0 << 0 << 0 << 0;
        QTest::newRow("unknown type") << "/ShadingType 9 " + rgb + kRedToBlue << false << 0 << 0 << 0 << 0;
        QTest::newRow("pattern without /Shading") << QByteArray("/PatternType 2") << false << 0 << 0 << 0 << 0;
        QTest::newRow("pattern with its matrix") << "/PatternType 2 /Matrix [2 0 0 2 5 5] /Shading << /ShadingType 2 " + rgb
                                                        + "/Coords [0 0 1 0] " + kRedToBlue + " >>"
                                                 << true << 0 << 6 << 0 << 0;
    }

    void loading()
    {
        QFETCH(QByteArray, dict);
        QFETCH(bool, loads);
        QFETCH(int, kind);
        QFETCH(int, meshFloats);
        QFETCH(int, extendStart);
        QFETCH(int, extendEnd);
        ShadingHolder h;
        QCOMPARE(loadDict(dict, h) == 0, loads);
        if (!loads) {
            QVERIFY(!h.s);
            return;
        }
        QCOMPARE(h.s->kind, kind);
        QCOMPARE(h.s->mesh_len, meshFloats);
        QCOMPARE(h.s->extend[0], extendStart);
        QCOMPARE(h.s->extend[1], extendEnd);
        if (dict.contains("/Matrix"))
            QCOMPARE(h.s->matrix.a, 2.0f);
    }

    // A shading's table spans its /Domain: entry i is the colour at
    // t0 + (t1 - t0) i / 255.
    void tableFollowsDomain()
    {
        ShadingHolder h;
        QCOMPARE(loadDict("/ShadingType 2 /ColorSpace /DeviceGray /Coords [0 0 1 0] /Domain [0 2] "
                          "/Function << /FunctionType 2 /Domain [0 2] /N 1 /C0 [0] /C1 [0.5] >>", h), 0);
        QCOMPARE(h.s->function_table[255][0], 1.0f);
        QVERIFY(qAbs(h.s->function_table[1][0] - 0.5f * 2.0f / 255.0f) < 1e-5);
        QCOMPARE(h.s->function_table[0][1], 1.0f);   // alpha after the components
    }

    // Triangles clipped at the area keep interpolated values at the cut and
    // leave the rest alone; a triangle flat after rounding paints nothing.
    void triangles()
    {
        pixmap* p = pixmap_create(colorspace_device_gray, 10, 10);
        pixmap_clear(p);
        const float a[3] = {-10, 0, 0}, b[3] = {30, 0, 255}, c[3] = {-10, 40, 0};
        triangle_fill(p, a, b, c, 3, bbox{0, 0, 10, 10});
        // At x = 0 the value is a quarter of the way along the top edge.
        QVERIFY(qAbs(int(p->samples[0]) - 64) <= 3);
        QCOMPARE(int(p->samples[1]), 255);
        // Below the hypotenuse x + y < 20, inside; (9, 9) is inside too.
        QCOMPARE(int(p->samples[(9 * 10 + 9) * 2 + 1]), 255);
        pixmap_clear(p);
        const float d[3] = {0, 5.2f, 255}, e[3] = {9, 5.4f, 255}, f[3] = {4, 4.9f, 255};
        triangle_fill(p, d, e, f, 3, bbox{0, 0, 10, 10});
        for (int i = 0; i < 100; ++i)
            QCOMPARE(int(p->samples[i * 2 + 1]), 0);
        pixmap_release(p);
    }

    // Shadings drawn at page level are Image objects: by sh, with an alpha
    // below 1, inside a group, inside a clip that is not a rectangle, and as
    // the paint of a filled path.
    void shadingsBecomeImages_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("images");
        QTest::newRow("sh") << QByteArray("/Ax sh") << 1;
        QTest::newRow("sh at half alpha") << QByteArray("/Half gs /Ax sh") << 1;
        QTest::newRow("sh in a rectangle clip") << QByteArray("q 10 10 50 50 re W n /Ax sh Q") << 1;
        QTest::newRow("sh in a triangle clip") << QByteArray("q 10 10 m 150 20 l 60 170 l h W n /Ax sh Q 0 0 5 5 re f") << 1;
        QTest::newRow("sh in a group form") << QByteArray("/Fm Do") << 1;
        QTest::newRow("sh in a group form at half alpha") << QByteArray("/Half gs /Fm Do") << 1;
        QTest::newRow("shading paint") << QByteArray("/Pattern cs /P scn 20 20 100 100 re f") << 1;
        QTest::newRow("missing name") << QByteArray("/Nowhere sh") << 0;
    }

    void shadingsBecomeImages()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, images);
        const QByteArray ax = "<< /ShadingType 2 /ColorSpace /DeviceRGB /Coords [0 0 200 0] " + kRedToBlue + " >>";
        auto* resources = static_cast<PdfDictionary*>(parsePdf(
            "/Shading << /Ax " + ax + " >> /Pattern << /P << /PatternType 2 /Shading " + ax
            + " >> >> /ExtGState << /Half << /ca 0.5 >> >>"));
        std::unique_ptr<PdfObject> holder(resources);
        auto* xobjects = static_cast<PdfDictionary*>(parsePdf(""));
        xobjects->Set("Fm", imageStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Group << /S /Transparency >> "
                                        "/Resources << /Shading << /Ax " + ax + " >> >>",
                                        "/Ax sh"));
        resources->Set("XObject", xobjects);
        auto* gs = static_cast<PdfDictionary*>(GetDictValue(resources, "ExtGState"));
        auto* mask = new PdfDictionary;
        mask->Set("S", new PdfName("Luminosity"));
        mask->Set("G", imageStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >> "
                                   "/Resources << /Shading << /Ax " + ax + " >> >>",
                                   "/Ax sh"));
        auto* sm = new PdfDictionary;
        sm->Set("SMask", mask);
        gs->Set("SM", sm);
        Page page;
        page.run(content, resources);
        const QList<PdfShape> shapes = page.shapes();
        QCOMPARE(count(shapes, PdfShape::Image), images);
        QCOMPARE(shapes.size(), count(shapes, PdfShape::Image) + count(shapes, PdfShape::Path));
    }

    // A push past the layer stack (or the clip list) is skipped with its pop:
    // every pop takes back what its own push made, so the stacks end empty
    // and a clip opened before stays in force.
    void fullStacksKeepPairs()
    {
        Page page;
        SplashQPainter* d = page.device();
        path* outer = square(0, 0, 100, 100);
        d->clipPath(outer, 0, matrix_identity);
        path* t = triangle();
        for (int i = 0; i < 120; ++i)
            d->beginGroup(rect{0, 0, 50, 50}, 1, 0, 1, 0.9f);
        QCOMPARE(d->layerDepth(), kLayerStackSize);
        for (int i = 0; i < 120; ++i)
            d->clipPath(t, 0, matrix_identity);
        for (int i = 0; i < 120; ++i)
            d->popClip();
        for (int i = 0; i < 120; ++i)
            d->endGroup();
        QCOMPARE(d->layerDepth(), 1);
        QCOMPARE(d->clipDepth(), 1);
        // The clip opened first still clips: a fill becomes an object with
        // that outline.
        d->fillPath(t, 0, matrix_identity, colorspace_device_rgb, std::array<float, 3>{1, 0, 0}.data(), 1);
        d->popClip();
        QCOMPARE(d->layerDepth(), 0);
        QCOMPARE(d->clipDepth(), 0);
        // A soft mask begun on a full stack ends with endMask all the same.
        for (int i = 0; i < kLayerStackSize; ++i)
            d->beginGroup(rect{0, 0, 50, 50}, 1, 0, 0, 1);
        d->beginMask(rect{0, 0, 50, 50}, 1, nullptr, nullptr);
        QVERIFY(d->softMaskActive());
        d->endMask();
        QVERIFY(!d->softMaskActive());
        d->popClip();
        for (int i = 0; i < kLayerStackSize; ++i)
            d->endGroup();
        QCOMPARE(d->layerDepth(), 0);
        path_release(t);
        path_release(outer);
        const QList<PdfShape> shapes = page.shapes();
        QCOMPARE(count(shapes, PdfShape::Path), 1);
        QVERIFY(!shapes.last().unzoomedClipPath.isEmpty());
    }

    // Soft-mask content never reaches the page; the masked painting comes
    // out as one Image object through the mask.
    void softMaskedPainting()
    {
        Page page;
        SplashQPainter* d = page.device();
        path* sq = square(50, 50, 100, 100);
        const float white[1] = {1};
        const float red[3] = {1, 0, 0};
        d->beginMask(rect{0, 0, 200, 200}, 1, colorspace_device_gray, std::array<float, 1>{0}.data());
        d->fillPath(sq, 0, matrix_identity, colorspace_device_gray, white, 1);
        d->endMask();
        path* big = square(0, 0, 200, 200);
        d->fillPath(big, 0, matrix_identity, colorspace_device_rgb, red, 1);
        d->popClip();
        path_release(big);
        path_release(sq);
        QCOMPARE(d->layerDepth(), 0);
        const QList<PdfShape> shapes = page.shapes();
        QCOMPARE(shapes.size(), 1);
        QCOMPARE(shapes[0].type, PdfShape::Image);
        // Red where the mask is white, nothing where it is black.
        const QImage img = shapes[0].image;
        const QRectF r = shapes[0].unzoomedRect;
        QVERIFY(!img.isNull());
        const QColor inside = img.pixelColor(int((100 - r.x()) * img.width() / r.width()),
                                             int((100 - r.y()) * img.height() / r.height()));
        const QColor outside = img.pixelColor(int((10 - r.x()) * img.width() / r.width()),
                                              int((10 - r.y()) * img.height() / r.height()));
        QCOMPARE(inside.red(), 255);
        QCOMPARE(inside.alpha(), 255);
        QCOMPARE(outside.alpha(), 0);
    }

    // Text drawn while a soft mask is drawn is no page text; group alpha
    // reaches text objects.
    void textUnderEffects()
    {
        std::unique_ptr<PdfObject> resources(parsePdf(
            "/Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> "
            "/ExtGState << /Half << /ca 0.5 >> >>"));
        auto* xobjects = static_cast<PdfDictionary*>(parsePdf(""));
        xobjects->Set("Fm", imageStream("/Type /XObject /Subtype /Form /BBox [0 0 200 200] /Group << /S /Transparency >> "
                                        "/Resources << /Font << /F1 << /Type /Font /Subtype /Type1 /BaseFont /Helvetica >> >> >>",
                                        "BT /F1 12 Tf 10 10 Td (Hi) Tj ET"));
        static_cast<PdfDictionary*>(resources.get())->Set("XObject", xobjects);
        {
            Page page;
            page.run("/Half gs /Fm Do", resources.get());
            const QList<PdfShape> shapes = page.shapes();
            QCOMPARE(count(shapes, PdfShape::Text), 1);
            for (const PdfShape& s : shapes)
                if (s.type == PdfShape::Text)
                    QVERIFY(qAbs(int(s.alpha) - 127) <= 1);
        }
        {
            Page page;
            page.device()->beginMask(rect{0, 0, 200, 200}, 1, nullptr, nullptr);
            page.run("BT /F1 12 Tf 10 10 Td (Hi) Tj ET", resources.get());
            page.device()->endMask();
            page.device()->popClip();
            QCOMPARE(count(page.shapes(), PdfShape::Text), 0);
        }
    }

    // A huge page does not allocate page-sized layers past the bound: the
    // group is drawn without its layer, and nothing crashes.
    void hugePageLayersBounded()
    {
        Page page(28800, 28800);
        SplashQPainter* d = page.device();
        for (int i = 0; i < 8; ++i)
            d->beginGroup(rect{0, 0, 28800, 28800}, 1, 0, 1, 0.5f);
        for (int i = 0; i < 8; ++i)
            d->endGroup();
        QCOMPARE(d->layerDepth(), 0);
        QCOMPARE(d->clipDepth(), 0);
    }
};

QTEST_MAIN(TstShadings)
#include "tst_shadings.moc"
