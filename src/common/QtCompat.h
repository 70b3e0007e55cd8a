#pragma once

// What the code uses of Qt 5.13 and later, for builds against Qt 5.12. The
// build forces this header into every file when Qt is older than 5.13; with a
// newer Qt it changes nothing.
#include <QtGlobal>

#ifndef Q_DISABLE_COPY_MOVE
#define Q_DISABLE_COPY_MOVE(Class)                                                                                     \
    Q_DISABLE_COPY(Class)                                                                                              \
    Class(Class &&) = delete;                                                                                          \
    Class &operator=(Class &&) = delete;
#endif
