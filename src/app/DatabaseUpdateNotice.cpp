/*
 * Fills the base dialog's content widget with one centred label, all in the constructor; label and
 * layout are owned by that widget, so the destructor has nothing to release.
 */
#include "app/DatabaseUpdateNotice.h"

#include <QLabel>
#include <QVBoxLayout>

DatabaseUpdateNotice::DatabaseUpdateNotice(QWidget *parent) : BaseDialog(parent)
{
    setObjectName(QStringLiteral("databaseUpdateNotice"));
    setTitle(QObject::tr("Attention"));
    auto *text = new QLabel(QObject::tr("Updating the database, please wait..."), contentWidget());
    text->setObjectName(QStringLiteral("contentLable"));
    text->setAlignment(Qt::AlignCenter);
    // The size is fixed below, so a longer translation must wrap rather than widen the window.
    text->setWordWrap(true);
    auto *layout = new QVBoxLayout(contentWidget());
    layout->setContentsMargins(15, 10, 15, 10);
    layout->addWidget(text);
    setFixedSize(300, 120);
}

DatabaseUpdateNotice::~DatabaseUpdateNotice() = default;
