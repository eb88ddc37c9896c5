#include "DesktopKeys.h"

#include "editor/EditorView.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QRadioButton>

namespace platform {

namespace {

class DesktopKeys : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() != QEvent::KeyPress)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        const auto* key = static_cast<QKeyEvent*>(e);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_F10 && modifiers == Qt::ShiftModifier) {
            openContextMenu(*widget);
            return true;
        }
        if (auto* edit = qobject_cast<editor::EditorView*>(widget)) {
            if (key->key() == Qt::Key_Y && modifiers == Qt::ControlModifier) {
                edit->redo();
                return true;
            }
            return false;
        }
        if (qobject_cast<QRadioButton*>(widget) && modifiers == Qt::NoModifier &&
            (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down)) {
            // Qt moves Up and Down only to a button above or below; the mode buttons stand in
            // a row.
            QKeyEvent sideways(QEvent::KeyPress,
                               key->key() == Qt::Key_Up ? Qt::Key_Left : Qt::Key_Right,
                               key->modifiers());
            QApplication::sendEvent(widget, &sideways);
            return true;
        }
        return false;
    }

private:
    // Where the Menu key opens it: at the text cursor of a control that has one, else at the
    // control's middle.
    static void openContextMenu(QWidget& widget) {
        const QRect cursor = widget.inputMethodQuery(Qt::ImCursorRectangle).toRect();
        const QPoint at = cursor.isValid() ? cursor.center() : widget.rect().center();
        QContextMenuEvent menu(QContextMenuEvent::Keyboard, at, widget.mapToGlobal(at));
        QApplication::sendEvent(&widget, &menu);
    }
};

} // namespace

void teachDesktopKeys(QWidget& window) {
    auto* keys = new DesktopKeys(&window);
    for (QWidget* control : window.findChildren<QWidget*>())
        if (control->focusPolicy() != Qt::NoFocus)
            control->installEventFilter(keys);
}

} // namespace platform
