#pragma once
// Printing pages: each page of a range rasterised and fitted to a sheet of a
// paged device (a printer, or a PDF writer in the headless tool), with its
// proportions kept, one sheet per page. The pages are drawn by a renderer the
// caller gives, so that printing needs no view.

#include "PrintRange.h"

#include <QImage>

#include <functional>

class QPagedPaintDevice;

// Image pixels per page unit a page is printed at: 237.6 dpi for 72-unit
// pages, enough for text on paper while one A4 page stays near 22 MB.
constexpr double kPrintZoom = 3.3;

// The image of page `index` (from 0) at `zoom` in ARGB32; a null image for a
// page that is not to be drawn (not loaded yet): its sheet stays blank.
using PrintPageRenderer = std::function<QImage(int index, double zoom)>;

// Prints pages range.first..range.last (from 1) on device, starting a new
// sheet before every page after the first. Nothing for an empty range or a
// device that cannot be painted on.
void printPages(QPagedPaintDevice& device, const PrintRange& range, const PrintPageRenderer& render);
