#pragma once

#include "common/QcRecords.h"
#include "common/SampleRecords.h"

#include <QByteArray>

class LisClient;

// Reads one result frame into the records as the link's receive side does:
// the MLLP receiver cuts the message out of the frame, the client's segment
// dispatch (LisClient::readSegments) reads it, and the applier of the
// message kind (processing id "P" sample, else "Q" QC run) runs last. The
// records are filled as given; pass fresh ones.
void readResultFrame(LisClient &client, const QByteArray &frame, SampleData &sample, QcResultData &qc);
