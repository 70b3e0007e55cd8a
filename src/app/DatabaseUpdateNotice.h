#pragma once

#include "widgets/BaseDialog.h"

// The small window start-up shows while it changes the base database (new or
// changed indexes, an older layout): on a large database that takes seconds
// in which the program would otherwise show nothing at all. It has no button
// and is closed by deleting it once the work is done.
class DatabaseUpdateNotice : public BaseDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DatabaseUpdateNotice)

public:
    explicit DatabaseUpdateNotice(QWidget *parent = nullptr);
    ~DatabaseUpdateNotice() override;
};
