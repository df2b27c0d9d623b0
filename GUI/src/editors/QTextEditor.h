#pragma once
// The editing widget of the formatted-text window: a rich-text edit that can
// show a picture of the page under the text. The picture is drawn in document
// coordinates, so it scrolls with the text; the page's right and bottom edges
// are always drawn, shown picture or not, so the user sees where the page
// ends.
//
// GUI thread only.

#include <QImage>
#include <QTextEdit>

class QTextEditor : public QTextEdit {
    Q_OBJECT
public:
    explicit QTextEditor(QWidget* parent = nullptr);
    ~QTextEditor() override;

    // Stores the picture and hides it, without a repaint.
    void setImage(const QImage& image);
    // Shows or hides the stored picture and repaints.
    void setShowImage(bool show);

    const QImage& image() const { return m_image; }
    bool showsImage() const { return m_showImage; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage m_image;
    bool m_showImage = false;
};
