#pragma once

#include <QStackedWidget>

// The stacked widget that holds the main pages and switches between them,
// calling the pages' leave and enter hooks. It needs the room of the page it
// shows, not that of its largest page: a large page kept behind would
// otherwise force its size on every other page and on the window.
class ComStackWgt : public QStackedWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ComStackWgt)

public:
    explicit ComStackWgt(QWidget *parent = nullptr);

    // Leaves the page entered last, then enters and shows the page at index.
    // An index without a BaseContentWidget only leaves the current page.
    virtual void switchPage(int index);
    // Whether the page entered last may be left (it asks about unsaved
    // typing); true when there is none.
    bool mayLeaveCurrentPage() const;

    // The index of the page entered last; -1 before the first switch.
    int enteredIndex() const { return m_enteredIndex; }

    // The least room of the page on show.
    QSize minimumSizeHint() const override;

private:
    int m_enteredIndex = -1;
};
