#pragma once

#include <QLabel>

namespace platform {

// A label that answers a click, for the addresses a window shows as links: a press and a release
// of the left button both on the label, or Enter or Space while it has the focus, which Tab
// gives it. Its designed colour is made lighter where the window's background is dark, as far
// as it takes to read it there.
class LinkLabel : public QLabel {
    Q_OBJECT
    // The height of the font's characters in pixels, written negative as the designs give it
    // (-19); 0 keeps the size the font has.
    Q_PROPERTY(int fontHeight READ fontHeight WRITE setFontHeight)

public:
    explicit LinkLabel(QWidget* parent = nullptr);

    int fontHeight() const { return fontHeight_; }
    void setFontHeight(int height);

signals:
    void clicked();

protected:
    void changeEvent(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    void applyFontHeight();
    void keepReadable();

    int fontHeight_ = 0;
    bool pressed_ = false;
    bool applying_ = false;
    // The colour the design gave, before any lightening; invalid until the first look.
    QColor designed_;
    // The colour shown in its place, when lighter.
    QColor lightened_;
    bool colouring_ = false;
};

} // namespace platform
