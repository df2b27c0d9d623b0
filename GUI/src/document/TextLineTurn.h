#pragma once
// A turned or slanted text run edited along its own baseline. The in-place
// editor lays text out on level lines, so the run is handed to it upright:
// every glyph turned about the run's first glyph until the baseline runs
// left to right, and the glyph matrix turned with it. When editing ends
// the editor's run is turned back: typed glyphs then continue along the
// run's line, and the run keeps its direction. While editing, the page draws
// the editor's run turned back, with its caret and frame, where the run is;
// the level editor takes the keys and draws nothing. A run whose baseline
// already runs left to right is not turned.

class PdfShape;

class TextLineTurn {
public:
    // The turn of s's baseline (its glyph matrix), about its first glyph.
    static TextLineTurn of(const PdfShape& s);

    bool turned() const { return m_turned; }
    // Page direction of the baseline (y down): (cosine, -sine).
    double cosine() const { return m_cos; }
    double sine() const { return m_sin; }
    // The first glyph's place, page units.
    double originX() const { return m_x; }
    double originY() const { return m_y; }

    // Glyph places and matrix of s turned level, and back; s is measured
    // again by the caller.
    void toLevel(PdfShape* s) const;
    void fromLevel(PdfShape* s) const;
    // A point of the level run on the page (page units).
    void levelToPage(double x, double y, double* px, double* py) const;

private:
    bool m_turned = false;
    double m_x = 0, m_y = 0;
    double m_cos = 1, m_sin = 0;
};
