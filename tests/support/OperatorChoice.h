#pragma once

#include "ChildWidgets.h"
#include "DialogAnswerer.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>

// Runs the operation-choice dialog that the action opens: picks "All" or
// leaves "Selected", then presses ok.
inline DialogAnswerer::Action chooseRows(bool all)
{
    return [all](QWidget *dialog) {
        if (all)
            child<QRadioButton>(dialog, "allRadio")->setChecked(true);
        child<QPushButton>(dialog, "okBtn")->click();
        return int(QDialog::Accepted);
    };
}
