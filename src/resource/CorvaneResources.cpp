#include "resource/CorvaneResources.h"

#include <QtGlobal>

// Defined at global scope, as Q_INIT_RESOURCE requires.
void initCorvaneResources()
{
    Q_INIT_RESOURCE(corvane);
}
