#pragma once
// The side panel: a tab widget with vertical tabs that folds down to its
// tab bar. A press on the showing tab, or on any tab while the panel is
// folded, asks the owner to open or close the panel (CurrentIndex); a
// press on another tab of the open panel only switches tabs. The owner
// resizes the panel and reports the new state with setExpanded.

#include <QTabBar>
#include <QTabWidget>

class TabBar : public QTabBar {
    Q_OBJECT
public:
    explicit TabBar(QWidget* parent);

    // True while the panel is open; a mirror of what the owner last did.
    bool expanded = false;

signals:
    void iscurrentIndex();

protected:
    // Replaces the base press handling: tabs change on the press itself
    // and cannot be dragged.
    void mousePressEvent(QMouseEvent* event) override;
};

class TabWidget : public QTabWidget {
    Q_OBJECT
public:
    explicit TabWidget(QWidget* parent);
    ~TabWidget() override;

    void setExpanded(bool on);
    bool isExpanded() const { return tabBar->expanded; }
    TabBar* sideTabBar() const { return tabBar; }

signals:
    // The toggle request; the value carries no information.
    void CurrentIndex(int);

public slots:
    void iscurrentIndex();

private:
    TabBar* tabBar = nullptr;
};
