#pragma once

// A tab sheet whose tabs' controls stand on the window, not inside pages: the sheet only draws
// the headings and the page frame, and says which tab is current. The window shows and hides
// each tab's controls when the current tab changes.

#include <QWidget>

class QTabBar;

namespace rt {

class TabSheet : public QWidget {
    Q_OBJECT
public:
    explicit TabSheet(QWidget* parent);

    void addTab(const QString& text);
    void setTabText(int tab, const QString& text); // tab 1..count
    int count() const;
    int current() const { return current_; } // 1..count, 0 = none
    void setCurrent(int tab);                // from the program: reports nothing
    bool wizard() const { return wizard_; }
    bool noSheet() const { return noSheet_; }
    void setWizard(bool on);
    void setNoSheet(bool on);
    QTabBar* tabBar() const { return bar_; }

signals:
    void currentChanged(int tab);
    void userChangedTab(int tab);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutBar();
    QRect pageRect() const;

    QTabBar* bar_;
    int current_ = 0;
    int shownIndex_ = -1; // the heading row's current tab, for screen readers
    bool wizard_ = false;
    bool noSheet_ = false;
    bool programChange_ = false;
};

} // namespace rt
