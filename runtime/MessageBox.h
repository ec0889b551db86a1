#pragma once

// The message box a procedure shows: no title, no icon, the text as one wrapped paragraph and a
// single "OK" button. It is modal to one window only: it has no parent (disabling a widget
// disables its child windows too), it is transient for the window, and the window is disabled
// while the box is up. Esc and the title bar's close do nothing; closing it from the program
// (quitting) still works. Ctrl+C copies it to the clipboard, on every platform.

#include <QMessageBox>
#include <QPointer>

#include <functional>
#include <optional>

namespace rt {

class MessageBox : public QMessageBox {
    Q_OBJECT
public:
    MessageBox(const QString& text, QWidget* window, std::function<void()> closed);
    ~MessageBox() override;

    void setVisible(bool visible) override;

    // Closes every box still up (the program is ending): releases the threads waiting on them.
    static void closeAll();

    // Where a box of outer size `box` goes: centred over the frame while it is visible (given),
    // else over the part of the work area that the window covers (the whole work area if it
    // covers none); then moved so that it starts at no negative coordinate and ends inside the
    // work area.
    static QPoint position(QSize box, std::optional<QRect> frame, QRect window, QRect work);

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void holdOthers();
    void finish();
    // Where the box's outer top-left corner goes, for a decoration of this size.
    QPoint placement(const QMargins& decoration) const;

    QPointer<QWidget> window_;
    QPointer<QWidget> focus_;
    std::function<void()> closed_;
};

} // namespace rt
