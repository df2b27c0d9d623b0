#include "TextColourState.h"

#include "QPDFWriter.h"

void TextColourState::select(QPDFWriter& writer, const QColor& fill, const QColor& stroke, std::uint8_t alpha,
                             int renderMode)
{
    const bool changed = m_unknown || stroke != m_stroke || fill != m_fill || alpha != m_alpha;
    if (renderMode <= 0) {
        if (changed)
            writer.setFillColor(fill);
        return;
    }
    writer.setFillStrokeColor(fill, stroke);
}

void TextColourState::written(const QColor& fill, const QColor& stroke, std::uint8_t alpha, bool groupClosed)
{
    m_fill = fill;
    m_stroke = stroke;
    m_alpha = alpha;
    m_unknown = groupClosed;
}
