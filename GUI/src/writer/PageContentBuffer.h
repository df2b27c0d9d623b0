#pragma once
// The content stream of the page being written, with the resources its
// operators name. The writer makes one per page and writes the page's
// content, resource dictionary and annotations array from it when the next
// page starts or the file ends. Resources are named by object number:
// /Im<n>, /F<n>, /GState<n>, /Pat<n>.

#include "ByteStream.h"
#include "OptionalContent.h"
#include "OriginalImage.h"

#include <QByteArray>
#include <QVector>

struct AlphaState {
    int object = 0;
    double fillAlpha = 1.0;    // /ca
    double strokeAlpha = 1.0;  // /CA
};

class PageContentBuffer : public ByteStream {
public:
    PageContentBuffer() = default;

    // "w 0 0 -h 0 h cm /Im<object>  Do\n"; lists the image once.
    void streamImage(int width, int height, int object);

    QVector<int> images;               // image XObjects, each once
    QVector<AlphaState> graphicStates; // alpha states made for this page
    QVector<int> patterns;
    QVector<int> fonts;                // Type0 fonts, each once
    QVector<int> annotations;
    // Optional-content groups the content's marks name: /oc<k> is the k-th
    // reference text ("12 0 R"), each once.
    QVector<QByteArray> markedGroups;
    // The marks open in the content, the outermost first (OptionalContent.h).
    QVector<OptionalContentPtr> openMarks;
    // A text object shared by the runs written into it is open
    // (QPDFWriter::beginTextObject): runs write no BT or ET of their own.
    bool textObjectOpen = false;

    // Alphas (0-255) of the alpha state selected last in this page's content.
    int lastFillAlpha = 255;
    int lastStrokeAlpha = 255;

    // Page size and crop box in points, set when the page starts.
    double width = -1, height = -1;
    double cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
};
