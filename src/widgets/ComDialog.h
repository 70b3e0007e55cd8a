#pragma once

#include "widgets/TitleBarDrag.h"

#include <QDialog>

class QLabel;

// The frameless base of the edit dialogs: a bordered frame and a gradient
// title bar laid over the dialog, the title bar dragging the window.
// Subclasses build their form on the dialog itself after this constructor,
// leaving the top 30 px to the title bar, and run with exec (Accepted or
// Rejected), which goes through the dialog test seam of BaseDialog.
class ComDialog : public QDialog
{
    Q_DISABLE_COPY_MOVE(ComDialog)

public:
    explicit ComDialog(QWidget *parent = nullptr);

    void setTitle(const QString &title);
    QString title() const;

    int exec() override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *m_frameWgt = nullptr;
    QWidget *m_titleBar = nullptr;
    QLabel *m_titleLabel = nullptr;
    TitleBarDrag m_drag;
};
