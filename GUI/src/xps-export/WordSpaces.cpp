#include "WordSpaces.h"

QVector<bool> blankBeforeGlyphs(const ExportTextRun& run)
{
    const qsizetype glyphs = run.glyphIds.size();
    QVector<bool> before(glyphs + 1, false);
    // UTF-16 unit i belongs to glyph i, so the characters on either side of
    // the place are the units before and at it.
    auto blankAt = [&run](qsizetype i) { return i >= 0 && i < run.text.size() && run.text[i].isSpace(); };
    for (int place : run.wordSpaces) {
        if (place < 0 || place > glyphs)
            continue;
        before[place] = !blankAt(place - 1) && !blankAt(place);
    }
    return before;
}
