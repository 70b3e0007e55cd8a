#include "widgets/ComStackWgt.h"

#include "widgets/BaseContentWidget.h"

#include <QWidgetItem>

ComStackWgt::ComStackWgt(QWidget *parent) : QStackedWidget(parent)
{
    // The least room changes with the page on show.
    connect(this, &QStackedWidget::currentChanged, this, [this] { updateGeometry(); });
}

void ComStackWgt::switchPage(int index)
{
    if (auto *old = qobject_cast<BaseContentWidget *>(widget(m_enteredIndex)))
        old->leavePage();

    auto *page = qobject_cast<BaseContentWidget *>(widget(index));
    if (!page)
        return;
    // Entering before showing lets the page fill itself while still hidden.
    page->enterPage();
    setCurrentWidget(page);
    m_enteredIndex = index;
}

bool ComStackWgt::mayLeaveCurrentPage() const
{
    auto *page = qobject_cast<BaseContentWidget *>(widget(m_enteredIndex));
    return !page || page->mayLeavePage();
}

QSize ComStackWgt::minimumSizeHint() const
{
    QWidget *page = currentWidget();
    if (!page)
        return QStackedWidget::minimumSizeHint();
    // As a layout sees the page: its own minimum size and size policy count.
    const QMargins margins = contentsMargins();
    return QWidgetItem(page).minimumSize() + QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
}
