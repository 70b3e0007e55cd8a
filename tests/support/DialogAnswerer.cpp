/*
 * Installs a process-wide callback that answers dialogs from a queue of actions and falls back to
 * the default answer when the queue is empty. Plain result codes are wrapped as actions, so both
 * kinds share one queue and keep their order. Nested instances must end in reverse order, as each
 * restores the answerer it found.
 */
#include "DialogAnswerer.h"

#include <QDialog>

DialogAnswerer::DialogAnswerer(const QList<int> &answers, int defaultAnswer)
    : m_previous(BaseDialog::testAnswerer()), m_defaultAnswer(defaultAnswer)
{
    for (int result : answers)
        answer(result);
    BaseDialog::setTestAnswerer([this](QWidget *dialog, const QString &text) { return respond(dialog, text); });
}

DialogAnswerer::~DialogAnswerer()
{
    BaseDialog::setTestAnswerer(m_previous);
}

void DialogAnswerer::answer(int result)
{
    m_queue.append([result](QWidget *) { return result; });
}

void DialogAnswerer::answerWith(Action action)
{
    m_queue.append(std::move(action));
}

int DialogAnswerer::respond(QWidget *dialog, const QString &text)
{
    m_texts << text;
    m_titles << dialog->windowTitle();
    if (!m_queue.isEmpty()) {
        m_lastDefaulted.clear();
        // The action leaves the queue before it runs, so a dialog opened from inside it takes the
        // next answer.
        return m_queue.takeFirst()(dialog);
    }
    // The QPointer turns null when its dialog is destroyed, so a new dialog at the same address is
    // not mistaken for the old one.
    if (m_lastDefaulted == dialog) {
        // The default answer did not close it the last time either.
        ++m_forcedCloses;
        if (auto *qdialog = qobject_cast<QDialog *>(dialog))
            qdialog->reject();
        dialog->close();
        return m_defaultAnswer;
    }
    m_lastDefaulted = dialog;
    return m_defaultAnswer;
}
