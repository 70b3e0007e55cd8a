#pragma once

#include "widgets/BaseContentWidget.h"

#include <QStringList>

// A page that records the order in which the stack calls its hooks:
// "enter<id>" and "leave<id>" are appended to the shared log.
class RecordingPage : public BaseContentWidget
{
public:
    RecordingPage(int id, QStringList *log) : m_id(id), m_log(log) { }
    void enterPage() override { *m_log << QStringLiteral("enter%1").arg(m_id); }
    void leavePage() override { *m_log << QStringLiteral("leave%1").arg(m_id); }

private:
    int m_id = 0;
    QStringList *m_log = nullptr;
};
