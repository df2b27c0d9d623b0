#include "TextColourState.h"

#include "QPDFWriter.h"

namespace {

// The colour at the run's opacity: the text is written with the opacity
// the window draws it with.
QColor atOpacity(QColor colour, std::uint8_t alpha)
{
    colour.setAlpha((colour.alpha() * int(alpha) + 127) / 255);
    return colour;
}

} // namespace

void TextColourState::select(QPDFWriter& writer, const QColor& fill, const QColor& stroke, std::uint8_t alpha,
                             int renderMode)
{
    const bool changed = m_unknown || stroke != m_stroke || fill != m_fill || alpha != m_alpha;
    if (renderMode <= 0) {
        if (changed)
            writer.setFillColor(atOpacity(fill, alpha));
        return;
    }
    // The window draws the outlines at the run's opacity too.
    writer.setFillStrokeColor(atOpacity(fill, alpha), atOpacity(stroke, alpha));
}

void TextColourState::written(const QColor& fill, const QColor& stroke, std::uint8_t alpha, bool groupClosed)
{
    m_fill = fill;
    m_stroke = stroke;
    m_alpha = alpha;
    m_unknown = groupClosed;
}
