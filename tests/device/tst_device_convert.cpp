// The device's conversions: core paths to painter paths, pixmaps and masks to
// images, and the page-rotation transform.
#include "DeviceConvert.h"
#include "DeviceImages.h"
#include "PathDots.h"
#include "SplashQPainter.h"

#include <QtTest>

#include <cstring>

// Builds small core paths and pixmaps by hand, converts them, and checks the Qt result element by
// element or pixel by pixel against values worked out from the input. A slot whose name ends in
// _data only fills a table; Qt Test then runs the slot of the same name once per row, which reads
// the columns by name with QFETCH, so the names and types in both must agree. The conversion tests
// look at geometry, image format, alpha and the visibility flag, while the turning tests check
// that points, paths, images and text rectangles land in matching places on a page 842 high and
// 595 wide. Each test makes its own objects, so no state passes from one to the next.
class TstDeviceConvert : public QObject {
    Q_OBJECT

    static pixmap* filled(colorspace* cs, int w, int h, std::initializer_list<int> bytes)
    {
        // The colour space decides how many samples a pixel has: four inks and alpha for CMYK,
        // three and alpha for RGB, one and alpha for gray, a single one for a null colour space.
        // The caller lists exactly w * h times that many bytes, because the loop copies the list
        // without looking at the buffer's size.
        pixmap* p = pixmap_create(cs, w, h);
        int i = 0;
        for (int b : bytes)
            p->samples[i++] = (unsigned char)b;
        return p;
    }

private slots:
    void painterPath()
    {
        path* p = path_create();
        QVERIFY(pathToPainterPath(p, matrix_identity).isEmpty());
        path_move_to(p, 1, 2);
        path_line_to(p, 3, 4);
        path_curve_to(p, 5, 6, 7, 8, 9, 10);
        path_close(p);
        // The matrix maps x to 2x + 10 and y to 100 - y, so the move to (1, 2) becomes (12, 98)
        // and the line to (3, 4) becomes (16, 96).
        const QPainterPath q = pathToPainterPath(p, matrix{2, 0, 0, -1, 10, 100});
        QCOMPARE(q.elementCount(), 6);   // move, line, curve (3 elements), close
        QCOMPARE(QPointF(q.elementAt(0)), QPointF(12, 98));
        QCOMPARE(QPointF(q.elementAt(1)), QPointF(16, 96));
        // Elements 2 and 3 are the curve's control points; element 4 is its end, (9, 10) mapped to
        // (28, 90).
        QCOMPARE(QPointF(q.elementAt(4)), QPointF(28, 90));
        // A path whose first cell is not a move gives nothing.
        p->items[0].op = PATH_LINE;
        QVERIFY(pathToPainterPath(p, matrix_identity).isEmpty());
        path_release(p);
    }

    // A stroke's zero-length subpaths come through as dots (a move and a
    // zero-length line), kept by the page rotation; other subpaths and
    // fills come through as Qt builds them. `ops`: m x y, l x y,
    // c x1 y1 x2 y2 x y, h.
    void painterPathDots_data()
    {
        QTest::addColumn<QString>("ops");
        QTest::addColumn<bool>("stroke");
        QTest::addColumn<int>("elements");
        QTest::addColumn<int>("dots");
        QTest::newRow("line to the same point") << "m 5 6 l 5 6" << true << 2 << 1;
        // Steps of 0.0001 count as no movement, and both lines collapse into the one zero-length
        // line of the dot.
        QTest::newRow("lines within a hair") << "m 5 6 l 5.0001 6 l 5 6.0001" << true << 2 << 1;
        QTest::newRow("move and close") << "m 5 6 h" << true << 2 << 1;
        // The dot takes two elements; the line after the close needs a move back to the start,
        // which makes four.
        QTest::newRow("close, then on from the start") << "m 5 6 h l 9 6" << true << 4 << 1;
        QTest::newRow("curve that stays") << "m 5 6 c 5 6 5 6 5 6" << true << 2 << 1;
        QTest::newRow("lone move") << "m 5 6" << true << 1 << 0;
        // The zero-length line is dropped here because the subpath goes on to a real length: only
        // the move and the line to (9, 6) remain.
        QTest::newRow("zero, then a line") << "m 5 6 l 5 6 l 9 6" << true << 2 << 0;
        QTest::newRow("two dots and a line") << "m 1 1 l 1 1 m 2 2 l 3 3 m 4 4 h" << true << 6 << 2;
        // Qt adds nothing for a line to the current point, and a move straight after a move
        // replaces it, so a single move is left.
        QTest::newRow("a fill has no dots") << "m 5 6 l 5 6 m 7 7 h" << false << 1 << 0;
    }

    void painterPathDots()
    {
        QFETCH(QString, ops);
        QFETCH(bool, stroke);
        QFETCH(int, elements);
        QFETCH(int, dots);
        path* p = path_create();
        const QStringList t = ops.split(QLatin1Char(' '));
        const auto v = [&](int i) { return t[i].toFloat(); };
        // Each branch steps over its operator and operands: 3 tokens for m and l, 7 for c, 1 for a
        // close. Any token other than m, l or c is taken as a close.
        for (int i = 0; i < t.size();) {
            if (t[i] == QLatin1String("m")) {
                path_move_to(p, v(i + 1), v(i + 2));
                i += 3;
            } else if (t[i] == QLatin1String("l")) {
                path_line_to(p, v(i + 1), v(i + 2));
                i += 3;
            } else if (t[i] == QLatin1String("c")) {
                path_curve_to(p, v(i + 1), v(i + 2), v(i + 3), v(i + 4), v(i + 5), v(i + 6));
                i += 7;
            } else {
                path_close(p);
                i += 1;
            }
        }
        QPainterPath q = pathToPainterPath(p, matrix{2, 0, 0, -1, 10, 100}, stroke);
        path_release(p);
        QCOMPARE(q.elementCount(), elements);
        QCOMPARE(pathDots(q).size(), dots);
        // The first dot is compared with the path's first element, so a row that expects dots has
        // to begin with one.
        if (dots > 0)
            QCOMPARE(pathDots(q).first(), QPointF(q.elementAt(0)));
        // The path is turned in place. A dot has to keep both its elements through this, or
        // pathDots would find fewer than before.
        pageRotatePath(842, 595, 90, q);
        QCOMPARE(pathDots(q).size(), dots);
    }

    void pageRotation_data()
    {
        QTest::addColumn<int>("rotation");
        QTest::addColumn<QPointF>("in");
        QTest::addColumn<QPointF>("out");
        // Page height 842 (a), width 595 (b).
        QTest::newRow("90 origin") << 90 << QPointF(0, 0) << QPointF(842, 0);
        // A quarter turn takes (x, y) to (842 - y, x), so the corner (595, 842) ends at (0, 595).
        QTest::newRow("90 corner") << 90 << QPointF(595, 842) << QPointF(0, 595);
        QTest::newRow("180") << 180 << QPointF(10, 20) << QPointF(585, 822);
        // Here (x, y) goes to (y + 595 - 842, 842 - x), which gives (-227, 832).
        QTest::newRow("270") << 270 << QPointF(10, 20) << QPointF(20 + 595 - 842, 832);
        QTest::newRow("0") << 0 << QPointF(10, 20) << QPointF(10, 20);
        // An angle that is not a quarter turn leaves the point where it was.
        QTest::newRow("45 stays") << 45 << QPointF(10, 20) << QPointF(10, 20);
    }

    void pageRotation()
    {
        QFETCH(int, rotation);
        QFETCH(QPointF, in);
        QFETCH(QPointF, out);
        QCOMPARE(pageRotationTransform(842, 595, rotation).map(in), out);
        QPainterPath p;
        p.moveTo(in);
        // The path version has to agree with the transform, so the same point goes through both.
        pageRotatePath(842, 595, rotation, p);
        QCOMPARE(QPointF(p.elementAt(0)), out);
    }

    void cmykPixmapBecomesRgb()
    {
        // No ink in any of the four channels and full alpha: opaque white is expected.
        pixmap* p = filled(colorspace_device_cmyk, 1, 1, {0, 0, 0, 0, 255});
        bool visible = false;
        const QImage img = pixmapToQImage(p, &visible, 255);
        QCOMPARE(img.format(), QImage::Format_ARGB32);
        QVERIFY(visible);
        QCOMPARE(img.pixel(0, 0), qRgba(255, 255, 255, 255));
        pixmap_release(p);
    }

    // Pixmaps of each kind as images: the format and every pixel. Nine
    // pixels wide where a conversion works in groups (two, four or eight
    // pixels), so that the row's last pixels take the single-pixel path.
    void rowConversions_data()
    {
        QTest::addColumn<bool>("rgb");
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("bits");
        QTest::addColumn<int>("alpha");
        QTest::addColumn<QByteArray>("samples");
        QTest::addColumn<int>("format");
        QTest::addColumn<QList<uint>>("pixels");

        QByteArray rgb, gray, rgbBits, grayBits;
        QList<uint> rgbOut, grayOut, bitsOut;
        for (int i = 0; i < 9; ++i) {
            const int r = i * 20, g = 255 - i * 20, b = i * 7, v = i * 30;
            rgb.append(char(r)).append(char(g)).append(char(b)).append(char(255));
            rgbOut << qRgba(r, g, b, 255);
            gray.append(char(v)).append(char(255));
            grayOut << qRgba(v, v, v, 255);
            // Pixels 0, 3 and 6 are black and the rest white. A mono row packs eight pixels to a
            // byte, so the ninth, a white one, lies in the second byte.
            const int level = i % 3 == 0 ? 0 : 255;
            rgbBits.append(3, char(level)).append(char(255));
            grayBits.append(char(level)).append(char(255));
            bitsOut << qRgb(level, level, level);
        }
        const int argb = QImage::Format_ARGB32, mono = QImage::Format_Mono;
        QTest::newRow("opaque RGB") << true << 9 << 8 << 255 << rgb << argb << rgbOut;
        // Samples are stored times their alpha and come out divided by it: 0x32 is 50, and 50 *
        // 255 / 128 rounds to 100; likewise 25 becomes 50.
        QTest::newRow("RGB with hidden and see-through pixels")
            << true << 3 << 8 << 255 << QByteArray::fromHex("0a141eff" "00000000" "32190080") << argb
            << QList<uint>{qRgba(10, 20, 30, 255), qRgba(0, 0, 0, 0), qRgba(100, 50, 0, 128)};
        // The alpha argument goes into the alpha channel alone; the colours stay 10, 20, 30 and
        // 40, 50, 60.
        QTest::newRow("opaque RGB drawn at half alpha")
            << true << 2 << 8 << 128 << QByteArray::fromHex("0a141eff" "28323cff") << argb
            << QList<uint>{qRgba(10, 20, 30, 128), qRgba(40, 50, 60, 128)};
        QTest::newRow("opaque gray") << false << 9 << 8 << 255 << gray << argb << grayOut;
        QTest::newRow("gray with a see-through pixel")
            << false << 2 << 8 << 255 << QByteArray::fromHex("64ff" "3280") << argb
            << QList<uint>{qRgba(100, 100, 100, 255), qRgba(100, 100, 100, 128)};
        QTest::newRow("one-bit gray stays one bit") << false << 9 << 1 << 255 << grayBits << mono << bitsOut;
        QTest::newRow("one-bit RGB stays one bit") << true << 9 << 1 << 255 << rgbBits << mono << bitsOut;
        // A depth of one bit is not enough for a mono image: the sample 0x80 is neither black nor
        // white, so the result has to be ARGB32 to keep it.
        QTest::newRow("one-bit gray with a gray pixel")
            << false << 2 << 1 << 255 << QByteArray::fromHex("00ff" "80ff") << argb
            << QList<uint>{qRgba(0, 0, 0, 255), qRgba(128, 128, 128, 255)};
    }

    void rowConversions()
    {
        QFETCH(bool, rgb);
        QFETCH(int, width);
        QFETCH(int, bits);
        QFETCH(int, alpha);
        QFETCH(QByteArray, samples);
        QFETCH(int, format);
        QFETCH(QList<uint>, pixels);
        pixmap* p = pixmap_create(rgb ? colorspace_device_rgb : colorspace_device_gray, width, 1);
        // A mismatch ends the test here, before the memcpy, which relies on both sizes being
        // equal. With one row, w * n is the whole buffer.
        QCOMPARE(qsizetype(p->w) * p->n, samples.size());
        std::memcpy(p->samples, samples.constData(), size_t(samples.size()));
        p->source_bpc = bits;
        bool visible = false;
        const QImage img = pixmapToQImage(p, &visible, alpha);
        // The pixmap is gone before the pixels are compared, so the image has to hold its own copy
        // of them.
        pixmap_release(p);
        QCOMPARE(int(img.format()), format);
        QCOMPARE(img.size(), QSize(width, 1));
        for (int x = 0; x < width; ++x)
            QCOMPARE(img.pixel(x, 0), QRgb(pixels[x]));
    }

    void oneBitGray()
    {
        pixmap* p = filled(colorspace_device_gray, 2, 1, {0, 255, 255, 255});
        p->source_bpc = 1;
        bool visible = false;
        const QImage img = pixmapToQImage(p, &visible, 255);
        QCOMPARE(img.format(), QImage::Format_Mono);
        QCOMPARE(img.pixel(0, 0), qRgb(0, 0, 0));
        QCOMPARE(img.pixel(1, 0), qRgb(255, 255, 255));
        pixmap_release(p);
    }

    void rgbVisibility()
    {
        pixmap* p = filled(colorspace_device_rgb, 2, 1, {10, 20, 30, 0, 1, 2, 3, 0});
        p->source_bpc = 8;
        // Starts as true so that the check below passes only if the conversion itself writes false
        // when both alphas are 0.
        bool visible = true;
        pixmapToQImage(p, &visible, 255);
        QVERIFY(!visible);
        // Sample 7 is the alpha of the second pixel (1 * 4 + 3); one pixel that shows is enough to
        // make the whole image visible.
        p->samples[7] = 255;
        const QImage img = pixmapToQImage(p, &visible, 255);
        QVERIFY(visible);
        QCOMPARE(img.pixel(1, 0), qRgba(1, 2, 3, 255));
        pixmap_release(p);
    }

    void maskImage()
    {
        pixmap* m = filled(nullptr, 2, 1, {0, 128});
        // The mask value 128 gets the full alpha of 200, not a share of it, while 0 stays clear.
        // The stored pixel is then (8, 16, 24) at alpha 200.
        const QImage img = maskToQImage(m, 200, QColor(10, 20, 30));
        QCOMPARE(qAlpha(img.pixel(0, 0)), 0);
        // Stored times its alpha, as the premultiplied format wants it.
        QCOMPARE(img.pixel(1, 0), qPremultiply(qRgba(10, 20, 30, 200)));
        pixmap_release(m);
    }

    void imageTurnedWithPage()
    {
        QImage img(4, 2, QImage::Format_ARGB32);
        img.fill(Qt::white);
        img.setPixel(0, 0, qRgb(255, 0, 0));
        // The image is replaced by its turned copy and the returned rectangle says where it goes:
        // y from 0 to 2 becomes x from 840 to 842, and x from 0 to 4 becomes y.
        const QRectF r = rotateImageForPage(QRectF(0, 0, 4, 2), 842, 595, 90, img);
        QCOMPARE(img.size(), QSize(2, 4));
        QCOMPARE(img.pixel(1, 0), qRgb(255, 0, 0));   // (x, y) -> (h - 1 - y, x)
        QCOMPARE(r, QRectF(840, 0, 2, 4));
    }

    void textTurnedWithPage()
    {
        QList<glyph_pos_t> glyphs(2);
        glyphs[0].x = 0;
        glyphs[0].y = 0;
        glyphs[1].x = 595;
        glyphs[1].y = 842;
        QRect r(0, 0, 10, 20);
        // Glyph positions and rectangle are both changed in place. The rectangle swaps its sides,
        // and its new left edge is 842 - 20 = 822.
        SplashQPainter::mapTextToPage(842, 595, 90, glyphs, r);
        QCOMPARE(QPointF(glyphs[0].x, glyphs[0].y), QPointF(842, 0));
        QCOMPARE(QPointF(glyphs[1].x, glyphs[1].y), QPointF(0, 595));
        QCOMPARE(r, QRect(822, 0, 20, 10));
    }

    void objectColourClamped()
    {
        const float rgb[3] = {1.5f, -0.2f, 0.5f};
        // Components are first limited to 0..1, then scaled and cut, not rounded: 0.5 * 255 =
        // 127.5 gives 127.
        QCOMPARE(SplashQPainter::objectColor(colorspace_device_rgb, rgb), QColor(255, 0, 127));
        // A NaN passes no ordinary range comparison, so it is checked separately; it has to come
        // out as black.
        const float gray[1] = {std::numeric_limits<float>::quiet_NaN()};
        QCOMPARE(SplashQPainter::objectColor(colorspace_device_gray, gray), QColor(0, 0, 0));
    }
};

QTEST_MAIN(TstDeviceConvert)
#include "tst_device_convert.moc"
