#pragma once

#include <QLabel>

namespace platform {

// A label that answers a click, for the addresses a window shows as links. It takes no focus;
// the click is a press and a release of the left button both on the label.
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

private:
    void applyFontHeight();

    int fontHeight_ = 0;
    bool pressed_ = false;
    bool applying_ = false;
};

} // namespace platform
