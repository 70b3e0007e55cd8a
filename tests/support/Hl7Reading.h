#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"

#include <QByteArray>

class LisClient;

// Reads one result frame into the records as the link's receive side does:
// the bytes between the start and end block are cut at every carriage
// return, and each segment's bytes go to its parser (the byte form, which
// reads up to the first NUL) by its first three bytes and the processing id of the last
// MSH ("P" sample, else "Q" QC run), and the applier of the message kind
// runs last. The records are filled as given; pass fresh ones.
void readResultFrame(LisClient &client, const QByteArray &frame, SampleData &sample, QcResultData &qc);
