#pragma once

#include <QString>
#include <QVariant>

// Reference limits are stored as the operator's texts. A limit that is not set
// is an empty text, never NULL (which a reader could take for 0), and a NULL
// left by an older row reads back as not set.
inline QString limitToStore(const QString &text)
{
    return text.isNull() ? QStringLiteral("") : text;
}

inline QString limitFromColumn(const QVariant &value)
{
    return value.isNull() ? QStringLiteral("") : value.toString();
}
