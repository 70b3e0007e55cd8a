#include "widgets/BaseContentWidget.h"

BaseContentWidget::BaseContentWidget(QWidget *parent) : QWidget(parent)
{
    // Derived pages are not plain QWidgets, so the style sheet paints their
    // background only when asked to.
    setAttribute(Qt::WA_StyledBackground, true);
}

void BaseContentWidget::enterPage() { }

void BaseContentWidget::leavePage() { }
