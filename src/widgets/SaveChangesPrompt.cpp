/*
 * Collects the panels with unsaved typing, asks about them once, then stores or discards just
 * those panels.
 */
#include "widgets/SaveChangesPrompt.h"

#include "widgets/Messagebox.h"

bool askSaveChanges(const QList<UnsavedTyping> &panels, const QString &title)
{
    QList<UnsavedTyping> pending;
    for (const UnsavedTyping &panel : panels) {
        if (panel.pending())
            pending << panel;
    }
    if (pending.isEmpty())
        return true;

    if (!Messagebox::confirm(QObject::tr("Whether to save changes?"), title)) {
        for (const UnsavedTyping &panel : qAsConst(pending))
            panel.discard();
        return true;
    }
    for (const UnsavedTyping &panel : qAsConst(pending)) {
        if (!panel.store()) {
            Messagebox::inform(QObject::tr("Save failed!"));
            // Panels stored before the failing one stay stored, and those after it are not tried.
            return false;
        }
    }
    Messagebox::inform(QObject::tr("Save successfully"));
    return true;
}
