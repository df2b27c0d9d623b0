#pragma once
// Which text runs share a text object, and where the span marks around
// them are written: inside the text object, around the glyphs they hold,
// since that is where readers take a span's /ActualText from (a span closed
// after the text object and the group of its clip ended reads as a word of
// no size of its own, away from its line).
//
// A span (OptionalContent::isSpan) the loader read often holds one cluster,
// and the run it holds ends where the span does; a span around a word holds
// several runs. Runs in a row that share a span are written as one text
// object, so the span opens and closes once inside it, nested as read. Only
// the spans a run shares with no object written outside its text object go
// inside; the rest, and the optional-content marks around them, open
// before the object as any object's marks do.
//
// A run of word spaces alone (a browser places each glyph by itself) goes
// into the text object of the run next to it: a text object of nothing but
// spaces bounds no area, and readers that leave out text outside the clip
// leave such spaces out, joining the words around them.
//
// Runs that can share a text object: text runs with text, without a soft
// mask, not in a font the file held (a copied Type 3 font writes its own),
// of one clip, render mode and line width, lying inside the same marks
// outside their spans. Any other run is written on its own as before.

#include "OptionalContent.h"

#include <QHash>
#include <QList>

class PdfShape;
class QPDFWriter;

struct TextRunPlacement {
    // The marks written before the text object opens (null: none); the
    // run's marks inside them open inside it.
    OptionalContentPtr outside;
    bool opensObject = true;   // the run starts its text object
    bool closesObject = true;  // the run ends it
};

// The placement of each text run of `order` (indexes into shapes, in the
// order they are written one after another; -1 marks a break, something
// written between that is not a page object) that goes into a text object
// with its spans, by index into shapes. Runs not listed are written on their
// own, their marks outside.
QHash<qsizetype, TextRunPlacement> placeTextSpans(const QPDFWriter& writer, const QList<PdfShape>& shapes,
                                                  const QList<qsizetype>& order);
