/*
 * Replaces the default popup view with a QListView it owns.
 */
#include "widgets/CusComboBox.h"

#include <QListView>

CusComboBox::CusComboBox(QWidget *parent) : QComboBox(parent)
{
    setView(new QListView(this));
}
