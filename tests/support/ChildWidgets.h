#pragma once

#include <QObject>
#include <QPushButton>
#include <QString>

// The first descendant of parent with this object name and class; a warning
// names it when there is none.
template<typename T> T *child(QObject *parent, const char *name)
{
    T *widget = parent->findChild<T *>(QString::fromLatin1(name));
    if (!widget)
        qWarning("no child %s", name);
    return widget;
}

inline QPushButton *button(QObject *parent, const char *name)
{
    return child<QPushButton>(parent, name);
}
