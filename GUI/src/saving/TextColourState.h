#pragma once
// The colours last written into a page's content stream for text runs, so
// that consecutive runs of one colour do not repeat their colour operators.
// Images, paths and clipped-image text change the writer's colour and alpha
// state behind its back: after them the state is unknown again.

#include <QColor>

#include <cstdint>

class QPDFWriter;

class TextColourState {
public:
    // Writes the run's colours when they differ from the last ones written
    // or the state is unknown: the fill colour alone at `fillAlpha` for
    // render mode 0 (and negative modes), otherwise the fill at `fillAlpha`
    // and the stroke at `strokeAlpha`. A stroking mode writes fill and
    // stroke even when nothing changed.
    void select(QPDFWriter& writer, const QColor& fill, const QColor& stroke, std::uint8_t fillAlpha,
                std::uint8_t strokeAlpha, int renderMode);
    // After a run: its colours are now current unless the group it was drawn
    // in has been closed (a clipped run), which drops them.
    void written(const QColor& fill, const QColor& stroke, std::uint8_t fillAlpha, std::uint8_t strokeAlpha,
                 bool groupClosed);
    void forget() { m_unknown = true; }
    bool unknown() const { return m_unknown; }

private:
    QColor m_fill;
    QColor m_stroke;
    std::uint8_t m_fillAlpha = 255;
    std::uint8_t m_strokeAlpha = 255;
    bool m_unknown = true;
};
