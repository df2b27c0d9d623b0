/*
 * Leaves out the colour operators of a filled run whose colours match the last ones reported. The
 * select method decides and writes but records nothing; the caller has to call written after the
 * run, or the next select compares with stale colours.
 */
#include "TextColourState.h"

#include "QPDFWriter.h"

namespace {

// The colour at the run's opacity: the text is written with the opacity
// the window draws it with.
QColor atOpacity(QColor colour, std::uint8_t alpha)
{
    // Multiplies the two alphas, rounded to the nearest: 128 with 128 gives (16384 + 127) / 255 =
    // 64, and a run alpha of 255 leaves the colour's own alpha.
    colour.setAlpha((colour.alpha() * int(alpha) + 127) / 255);
    return colour;
}

} // namespace

void TextColourState::select(QPDFWriter& writer, const QColor& fill, const QColor& stroke, std::uint8_t fillAlpha,
                             std::uint8_t strokeAlpha, int renderMode)
{
    const bool changed = m_unknown || stroke != m_stroke || fill != m_fill || fillAlpha != m_fillAlpha
                         || strokeAlpha != m_strokeAlpha;
    if (renderMode <= 0) {
        if (changed)
            writer.setFillColor(atOpacity(fill, fillAlpha));
        return;
    }
    writer.setFillStrokeColor(atOpacity(fill, fillAlpha), atOpacity(stroke, strokeAlpha));
}

void TextColourState::written(const QColor& fill, const QColor& stroke, std::uint8_t fillAlpha,
                              std::uint8_t strokeAlpha, bool groupClosed)
{
    m_fill = fill;
    m_stroke = stroke;
    m_fillAlpha = fillAlpha;
    m_strokeAlpha = strokeAlpha;
    m_unknown = groupClosed;
}
