#pragma once

#include <QCoreApplication>
#include <QLatin1Char>
#include <QString>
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
