#pragma once

#include <QList>
#include <QString>

#include <functional>

// What the save question needs of one editing panel of a page.
struct UnsavedTyping
{
    // True while the panel holds typing that is not stored.
    std::function<bool()> pending;
    // Stores the typing into the sample it was typed for and clears the
    // panel's mark; false, with the typing and the mark kept, when it could
    // not be stored.
    std::function<bool()> store;
    // Clears the mark: the typing is given up, and the panel shows what is
    // stored again.
    std::function<void()> discard;
};

// The one question a page asks before anything shows another sample or reads
// the shown one again: "Whether to save changes?", once for every panel that
// holds unsaved typing. "ok" stores each of them and reports the outcome,
// "cancel" gives the typing up. Returns false only when a store failed: the
// operator was told, the typing stays, and the action asked for must not go
// on. With nothing pending nothing is asked and true is returned. The title
// is the box's own ("Attention") unless one is given.
bool askSaveChanges(const QList<UnsavedTyping> &panels, const QString &title = QString());
