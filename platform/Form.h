#pragma once

#include <QMainWindow>
#include <QRect>

#include <type_traits>

namespace platform {

// A window whose place and size are its outer ones, frame, title bar and menu bar included, as
// its design and its code give them. Controls are placed on the client area below the menu bar.
//
// The window manager's frame is known only once the window is on the screen; until then the
// frame counts as nothing, and the window is put right as soon as the frame is known.
class Form : public QMainWindow {
    Q_OBJECT
    // The designed place of the window on the screen (Qt's designs keep only the size).
    Q_PROPERTY(int designLeft READ outerLeft WRITE setOuterLeft)
    Q_PROPERTY(int designTop READ outerTop WRITE setOuterTop)

public:
    explicit Form(QWidget* parent = nullptr);

    int outerLeft() const { return outer_.left(); }
    int outerTop() const { return outer_.top(); }
    int outerWidth() const { return outer_.width(); }
    int outerHeight() const { return outer_.height(); }
    void setOuterLeft(int left);
    void setOuterTop(int top);
    void setOuterWidth(int width);
    void setOuterHeight(int height);

    // The smallest outer size the user can drag the window to.
    void setMinimumTrackSize(int width, int height);

    // Shows the window with every other window of the program disabled, and returns once it has
    // been hidden again. Over an owner, the window is transient for the owner's window.
    void showModal(QWidget* owner = nullptr);

    // Asks the close query; the window may close when it answers yes.
    bool closeQueryAllows();

signals:
    // After the design has been loaded.
    void created();
    void resized();
    // Each time the window is about to appear.
    void shown();
    void closeQuery(bool& canClose);
    void hidden();

protected:
    // Builds the window from its design: setupUi, then the conventions the designs rely on.
    // A design's top-level widget is the window's own class, so that the connections uic writes
    // name its handlers as members and a handler renamed or gone fails the build: window is this
    // window, as that class.
    template <class Window, class Design> void loadDesign(Window* window, Design& design) {
        static_assert(std::is_base_of_v<Form, Window>);
        Q_ASSERT(window == this);
        const QRect designed = geometry();
        design.setupUi(window);
        adoptDesign(designed);
        emit created();
    }

    bool event(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void closeEvent(QCloseEvent* e) override;

private:
    void adoptDesign(const QRect& before);
    QSize frameExtra() const;
    void applyGeometry();
    void followFrame();
    // Keeps the window on its screen's free area as it is shown.
    void fitToScreen();

    QRect outer_;
    QSize minimumTrack_;
    QSize knownExtra_{0, 0};
    bool applying_ = false;
    bool adopted_ = false;
};

} // namespace platform
