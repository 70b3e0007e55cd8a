#pragma once

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLatin1Char>
#include <QString>
#include <QTabWidget>
#include <QTableView>
#include <QTranslator>

// While it lives, answers every text with "<context>|<source>", so that a
// test sees in which translation context each text the user meets was looked
// up. Build the screens after creating it: a form translates its texts when
// it is set up.
class ContextTranslator : public QTranslator
{
public:
    ContextTranslator() { QCoreApplication::installTranslator(this); }
    ~ContextTranslator() override { QCoreApplication::removeTranslator(this); }
    ContextTranslator(const ContextTranslator &) = delete;
    ContextTranslator &operator=(const ContextTranslator &) = delete;

    QString translate(const char *context, const char *sourceText, const char *, int) const override
    {
        return QString::fromLatin1(context) + QLatin1Char('|') + QString::fromUtf8(sourceText);
    }
    bool isEmpty() const override { return false; }
};

// The text the user sees on the widget of root with this object name: item
// index of a combo box, the header of column index of a table, the text of
// tab index of a tab widget, the text of a button, label or group box; with
// an empty name, root's window title. A missing widget gives "(no <name>)".
inline QString shownText(QWidget *root, const QString &name, int index = 0)
{
    if (name.isEmpty())
        return root->windowTitle();
    QWidget *widget = root->findChild<QWidget *>(name);
    if (auto *combo = qobject_cast<QComboBox *>(widget))
        return combo->itemText(index);
    if (auto *table = qobject_cast<QTableView *>(widget))
        return table->model()->headerData(index, Qt::Horizontal).toString();
    if (auto *tabs = qobject_cast<QTabWidget *>(widget))
        return tabs->tabText(index);
    if (auto *button = qobject_cast<QAbstractButton *>(widget))
        return button->text();
    if (auto *label = qobject_cast<QLabel *>(widget))
        return label->text();
    if (auto *box = qobject_cast<QGroupBox *>(widget))
        return box->title();
    return QStringLiteral("(no %1)").arg(name);
}
