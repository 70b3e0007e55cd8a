#include "widgets/ComStackWgt.h"

#include "widgets/BaseContentWidget.h"

ComStackWgt::ComStackWgt(QWidget *parent) : QStackedWidget(parent) { }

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
