#pragma once

#include <QString>

// What tells one received result message from another: the kind of its
// record (DataUpdateType), its MSH-10, the record's number (the sample
// number, or lot and file number of a QC run) and its measurement time. An
// analyzer that sends a message again because the acknowledgement was lost
// sends the same key.
struct ReceivedMessageKey
{
    int Kind = 0;
    QString ControlId;
    QString RecordNo;
    qint64 MeasureTime = -1; // seconds since 1970, -1 without a time
};
