/*
 * Builds a fixed-size modal box whose buttons and Return key end in the same two handlers, which
 * close the box and then emit the matching signal. The static helpers run such a box on the stack
 * and read the answer from that signal. A separate path shows the standard warning box, or runs an
 * equal one through the test seam when a test answerer is set.
 */
#include "widgets/Messagebox.h"

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

Messagebox::Messagebox(QWidget *parent) : BaseDialog(parent)
{
    m_contentLable = new QLabel(contentWidget());
    m_contentLable->setObjectName("contentLable");
    m_contentLable->setWordWrap(true);

    m_okBtn = new QPushButton(QCoreApplication::translate("Messagebox", "ok"), contentWidget());
    m_okBtn->setObjectName("okBtn");
    m_okBtn->setDefault(true);
    m_cancelBtn = new QPushButton(QCoreApplication::translate("Messagebox", "cancel"), contentWidget());
    m_cancelBtn->setObjectName("cancelBtn");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_okBtn);
    buttons->addWidget(m_cancelBtn);
    buttons->addStretch();

    auto *layout = new QVBoxLayout(contentWidget());
    const QMargins margins = layout->contentsMargins();
    layout->setContentsMargins(15, margins.top(), 15, margins.bottom());
    layout->addWidget(m_contentLable, 1);
    layout->addLayout(buttons);

    setFixedSize(300, 180);
    // This text is looked up in the QObject context and the button texts in Messagebox, so
    // changing either call changes which translation is found.
    setTitle(QObject::tr("Attention"));
    m_cancelBtn->hide();
    // The keyboard starts on the default button, as the box takes it.
    m_okBtn->setFocus();

    connect(m_okBtn, &QPushButton::clicked, this, &Messagebox::okClicked);
    connect(m_cancelBtn, &QPushButton::clicked, this, &Messagebox::cancelClicked);
}

void Messagebox::setText(const QString &text)
{
    m_contentLable->setText(text);
}

QString Messagebox::text() const
{
    return m_contentLable->text();
}

bool Messagebox::showsWholeText()
{
    // The box has its size from the start: its layouts place the label now,
    // as they will when it shows.
    layout()->activate();
    // The outer layout has to run first: it sizes the content widget, and this inner layout then
    // divides that size between label and buttons.
    contentWidget()->layout()->activate();
    return m_contentLable->heightForWidth(m_contentLable->width()) <= m_contentLable->height();
}

void Messagebox::setCancelVisible(bool visible)
{
    m_cancelBtn->setVisible(visible);
}

void Messagebox::inform(const QString &text)
{
    Messagebox box;
    box.setText(text);
    box.exec();
}

bool Messagebox::confirm(const QString &text, const QString &title)
{
    Messagebox box;
    if (!title.isEmpty())
        box.setTitle(title);
    box.setText(text);
    box.setCancelVisible(true);
    // Stays false unless okSignal arrives, so closing the box in another way counts as a refusal.
    bool ok = false;
    connect(&box, &Messagebox::okSignal, &box, [&ok] { ok = true; });
    box.exec();
    return ok;
}

QMessageBox::StandardButton Messagebox::warning(QWidget *parent, const QString &title, const QString &text,
    QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton)
{
    if (!BaseDialog::testAnswerer())
        return QMessageBox::warning(parent, title, text, buttons, defaultButton);

    // The box QMessageBox::warning builds, run through the test seam.
    QMessageBox box(QMessageBox::Warning, title, text, buttons, parent);
    box.setDefaultButton(defaultButton);
    // Cancel is returned here even if it is not among the buttons offered, so callers must be
    // ready for it with the default single Ok.
    if (BaseDialog::execDialog(&box) == -1 || !box.clickedButton())
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

void Messagebox::keyPressEvent(QKeyEvent *event)
{
    // A button that has the focus passes Return and Enter on to the box.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // A hidden cancel button must not take the key, or a plain notice would report a cancel.
        if (m_cancelBtn->isVisible() && m_cancelBtn->hasFocus())
            cancelClicked();
        else
            okClicked();
        // Returning here keeps the base class from handling the same key a second time.
        return;
    }
    BaseDialog::keyPressEvent(event);
}

QString Messagebox::testAnswerText() const
{
    return text();
}

void Messagebox::applyTestAnswer(int answer)
{
    // isHidden tells whether the button itself was hidden, even while the box is not on screen;
    // isVisible would then be false for a question too.
    if (answer == QDialog::Accepted || m_cancelBtn->isHidden())
        okClicked();
    else
        cancelClicked();
}

void Messagebox::okClicked()
{
    // Closing ends exec once the connected slots have run.
    close();
    emit okSignal();
}

void Messagebox::cancelClicked()
{
    close();
    emit cancelSignal();
}
